#include "model/edit_range.h"

#include "core/text/text.h"

#include <QStringList>

#include <algorithm>

namespace tuvo {
namespace {

constexpr char16_t kRule = u'\u2500';

bool isLineTerminator(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

}  // namespace

// Both rule runs are maximal, so the space after the leading run and before the trailing run
// fix where the middle text lies.
bool isDividerLine(QStringView line) {
  const QString t = text::trim(line);
  if (!t.startsWith(u"// ")) return false;
  const QStringView rest = QStringView(t).mid(3);
  qsizetype a = 0;
  while (a < rest.size() && rest[a] == kRule) ++a;
  if (a == 0 || a >= rest.size() || rest[a] != u' ') return false;
  qsizetype b = rest.size();
  while (b > 0 && rest[b - 1] == kRule) --b;
  if (b == rest.size() || b == 0 || rest[b - 1] != u' ') return false;
  const qsizetype middleStart = a + 1;
  const qsizetype middleEnd = b - 1;
  if (middleEnd <= middleStart) return false;
  for (qsizetype i = middleStart; i < middleEnd; ++i) {
    if (isLineTerminator(rest[i])) return false;
  }
  return true;
}

EditRange mergeEditRange(const EditRange &s, const EditRange &e) {
  const qsizetype end = std::max(s.newEnd, e.oldEnd);
  return EditRange{std::min(s.start, e.start), end + s.oldEnd - s.newEnd, end + e.newEnd - e.oldEnd};
}

EditRanges addEditRange(const EditRanges &ranges, const EditRange &next) {
  EditRanges out;
  out.reserve(ranges.size() + 1);
  const qsizetype shift = next.newEnd - next.oldEnd;
  // A range touching the edit (sharing an end counts) joins it: the units between them are
  // the same in both texts, so the joined range holds them once on each side.
  EditRange joined = next;
  qsizetype joinedShift = 0;  // what the joined stored ranges added to the text
  bool placed = false;
  for (const EditRange &r : ranges) {
    if (r.newEnd < next.start) {
      out.append(r);
    } else if (r.start > next.oldEnd) {
      if (!placed) {
        out.append({joined.start, joined.oldEnd - joinedShift, joined.newEnd});
        placed = true;
      }
      out.append({r.start + shift, r.oldEnd + shift, r.newEnd + shift});
    } else {
      const qsizetype start = std::min(joined.start, r.start);
      const qsizetype end = std::max(joined.oldEnd, r.newEnd);  // in the text before `next`
      joinedShift += r.newEnd - r.oldEnd;
      joined = {start, end, end + shift};
    }
  }
  if (!placed) out.append({joined.start, joined.oldEnd - joinedShift, joined.newEnd});
  if (out.size() <= kMaxEditRanges) return out;
  EditRange all{out.first().start, out.last().newEnd, out.last().newEnd};
  for (const EditRange &r : out) all.oldEnd -= r.newEnd - r.oldEnd;
  return {all};
}

QList<ChangedRange> changedPlaces(const std::optional<EditRanges> &ranges) {
  QList<ChangedRange> places;
  if (!ranges) return places;
  for (const EditRange &r : *ranges) places.append({r.start, r.oldEnd, r.newEnd});
  return places;
}

QString dropTrailingDivider(QStringView body) {
  const QList<QStringView> lines = body.split(u'\n');
  qsizetype last = lines.size() - 1;
  while (last >= 0 && text::isBlank(lines[last])) --last;
  if (last < 0 || !isDividerLine(lines[last])) return body.toString();
  qsizetype keep = last - 1;
  while (keep >= 0 && text::isBlank(lines[keep])) --keep;
  QStringList out;
  for (qsizetype i = 0; i <= keep; ++i) out.append(lines[i].toString());
  return out.join(u'\n');
}

QString ensureTrailingBlankLine(QStringView body) {
  const QString b = dropTrailingDivider(body);
  if (text::isBlank(b) || b == u"New Note\n" || b.endsWith(u"\n\n")) return b;
  return b.endsWith(u'\n') ? b + u'\n' : b + QStringLiteral("\n\n");
}

}  // namespace tuvo
