#include "model/text_diff.h"

#include "core/text/attachment_char.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace tuvo {

namespace {

struct Step {
  qsizetype x;  // base position
  bool insert;
  qsizetype y;  // the inserted element's position in the other sequence
};

// Myers' O((N+M)D) difference bounded to kMaxEditDistance steps; none beyond the bound.
template <typename Sequence>
std::optional<std::vector<Step>> myers(const Sequence &a, const Sequence &b) {
  const qsizetype n = qsizetype(a.size());
  const qsizetype m = qsizetype(b.size());
  const qsizetype bound = std::min(n + m, TextDiff::kMaxEditDistance);
  const qsizetype offset = bound + 1;
  std::vector<qsizetype> v(size_t(2 * bound + 3), 0);
  std::vector<std::vector<qsizetype>> trace;
  qsizetype steps = -1;
  for (qsizetype d = 0; d <= bound && steps < 0; ++d) {
    trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
    for (qsizetype k = -d; k <= d; k += 2) {
      qsizetype x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                 : v[offset + k - 1] + 1;
      qsizetype y = x - k;
      while (x < n && y < m && a[x] == b[y]) {
        ++x;
        ++y;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) {
        steps = d;
        break;
      }
    }
  }
  if (steps < 0) return std::nullopt;
  std::vector<Step> script;
  qsizetype x = n;
  qsizetype y = m;
  for (qsizetype d = steps; d >= 1; --d) {
    const std::vector<qsizetype> &vd = trace[d];
    // trace[d] holds V for diagonals -d-1 ... d+1 before pass d.
    const auto at = [&](qsizetype k) { return vd[k + d + 1]; };
    const qsizetype k = x - y;
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const qsizetype prevK = down ? k + 1 : k - 1;
    const qsizetype px = at(prevK);
    const qsizetype py = px - prevK;
    while (x > px && y > py) {
      --x;
      --y;
    }
    if (down) {
      script.push_back({px, true, py});
    } else {
      script.push_back({px, false, 0});
    }
    x = px;
    y = py;
  }
  std::reverse(script.begin(), script.end());
  return script;
}

}  // namespace

QList<TextEdit> TextDiff::editsBetween(QStringView base, QStringView other) {
  const qsizetype baseLength = base.size();
  const qsizetype otherLength = other.size();
  const qsizetype shorter = std::min(baseLength, otherLength);
  qsizetype p = 0;
  while (p < shorter && base[p] == other[p]) ++p;
  qsizetype s = 0;
  while (s < shorter - p && base[baseLength - 1 - s] == other[otherLength - 1 - s]) ++s;
  const QStringView a = base.sliced(p, baseLength - s - p);
  const QStringView b = other.sliced(p, otherLength - s - p);
  if (a.isEmpty() && b.isEmpty()) return {};
  const TextEdit whole{p, baseLength - s, b.toString()};
  if (a.isEmpty() || b.isEmpty()) return {whole};
  const auto script = myers(a, b);
  if (!script) return {whole};
  QList<TextEdit> edits;
  bool open = false;
  for (const Step &step : *script) {
    if (!open || step.x != edits.last().end - p) {
      edits.append({step.x + p, step.x + p, {}});
      open = true;
    }
    if (step.insert) {
      edits.last().text.append(b[step.y]);
    } else {
      edits.last().end = step.x + p + 1;
    }
  }
  return edits;
}

std::optional<QList<TextEdit>> TextDiff::lineEditsBetween(QStringView base, QStringView other) {
  const qsizetype baseLength = base.size();
  const qsizetype otherLength = other.size();
  const qsizetype shorter = std::min(baseLength, otherLength);
  // The agreeing lines at both ends are kept as they are.
  qsizetype p = 0;
  while (p < shorter && base[p] == other[p]) ++p;
  // As between texts, the agreeing end does not reach into the agreeing start.
  const qsizetype agreed = p;
  while (p > 0 && base[p - 1] != u'\n') --p;
  qsizetype s = 0;
  while (s < shorter - agreed && base[baseLength - 1 - s] == other[otherLength - 1 - s]) ++s;
  // An end that is the whole base starts a line too.
  while (s > 0 && s < baseLength && base[baseLength - 1 - s] != u'\n') --s;
  const QStringView a = base.sliced(p, baseLength - s - p);
  const QStringView b = other.sliced(p, otherLength - s - p);
  if (a.isEmpty() && b.isEmpty()) return QList<TextEdit>{};
  if (a.isEmpty() || b.isEmpty()) return QList<TextEdit>{{p, baseLength - s, b.toString()}};

  // Each line becomes a number, its line break aside (only the last line can lack one); equal
  // lines share one, except a line that is an attachment character alone, which gets its own
  // wherever it stands.
  QHash<QStringView, qint32> numbers;
  qint32 next = 0;
  const auto linesOf = [&](QStringView text, std::vector<qint32> &tokens, std::vector<qsizetype> &starts) {
    for (qsizetype at = 0; at < text.size();) {
      const qsizetype lineBreak = text.indexOf(u'\n', at);
      const qsizetype end = lineBreak < 0 ? text.size() : lineBreak + 1;
      const QStringView line = text.sliced(at, (lineBreak < 0 ? end : lineBreak) - at);
      if (line == QChar(kAttachmentChar)) {
        tokens.push_back(next++);
      } else {
        auto it = numbers.constFind(line);
        if (it == numbers.cend()) it = numbers.insert(line, next++);
        tokens.push_back(*it);
      }
      starts.push_back(at);
      at = end;
    }
    starts.push_back(text.size());
  };
  std::vector<qint32> aLines, bLines;
  std::vector<qsizetype> aStarts, bStarts;
  linesOf(a, aLines, aStarts);
  linesOf(b, bLines, bStarts);
  const auto script = myers(aLines, bLines);
  if (!script) return std::nullopt;
  // Runs of steps at one base line become one edit of whole lines.
  struct Run {
    qsizetype from, to;  // base lines [from, to)
    qsizetype otherFrom, otherTo;  // the lines of other written there
  };
  std::vector<Run> runs;
  for (const Step &step : *script) {
    if (runs.empty() || step.x != runs.back().to) runs.push_back({step.x, step.x, -1, -1});
    Run &run = runs.back();
    if (step.insert) {
      if (run.otherFrom < 0) run.otherFrom = step.y;
      run.otherTo = step.y + 1;
    } else {
      run.to = step.x + 1;
    }
  }
  QList<TextEdit> edits;
  for (const Run &run : runs) {
    const QStringView written = run.otherFrom < 0
                                    ? QStringView()
                                    : b.sliced(bStarts[size_t(run.otherFrom)],
                                               bStarts[size_t(run.otherTo)] - bStarts[size_t(run.otherFrom)]);
    edits.append({p + aStarts[size_t(run.from)], p + aStarts[size_t(run.to)], written.toString()});
  }
  // A last line without its break may match a line with one on the other side (at most one
  // such pair, matches being in order): the break is written or removed there, joined with an
  // edit it touches.
  const qsizetype lastA = qsizetype(aLines.size()) - 1;
  const qsizetype lastB = qsizetype(bLines.size()) - 1;
  const bool aEndBreak = a.endsWith(u'\n');
  const bool bEndBreak = b.endsWith(u'\n');
  {
    std::optional<TextEdit> lineBreak;
    qsizetype x = 0;
    qsizetype y = 0;
    size_t step = 0;
    // The script's path: its steps in order, the lines between them matched.
    while (x <= lastA && y <= lastB) {
      if (step < script->size() && (*script)[step].x == x) {
        ((*script)[step++].insert ? y : x) += 1;
        continue;
      }
      const bool aBreak = x < lastA || aEndBreak;
      const bool bBreak = y < lastB || bEndBreak;
      if (!aBreak && bBreak) lineBreak = TextEdit{p + a.size(), p + a.size(), QStringLiteral("\n")};
      if (aBreak && !bBreak) lineBreak = TextEdit{p + aStarts[size_t(x + 1)] - 1, p + aStarts[size_t(x + 1)], {}};
      ++x;
      ++y;
    }
    // Else the lines that differ in their break are unmatched ones, written as they are.
    if (!lineBreak) return edits;
    const auto at = std::lower_bound(edits.begin(), edits.end(), lineBreak->start,
                                     [](const TextEdit &e, qsizetype start) { return e.end < start; });
    if (at != edits.end() && at->start <= lineBreak->end && at->end >= lineBreak->start) {
      // Touching: one edit. The break comes first in the written text when it is inserted at
      // the same place (the matched line stands before what follows it).
      at->text = lineBreak->text + at->text;
      at->start = std::min(at->start, lineBreak->start);
      at->end = std::max(at->end, lineBreak->end);
    } else {
      edits.insert(at, *lineBreak);
    }
  }
  return edits;
}

TextDiff TextDiff::between(QStringView base, QStringView ours, QStringView theirs) {
  const QList<TextEdit> e1 = editsBetween(base, ours);
  const QList<TextEdit> e2 = editsBetween(base, theirs);
  TextDiff out;
  out.oursStart.resize(size_t(ours.size()));
  out.oursEnd.resize(size_t(ours.size()));
  out.theirsStart.resize(size_t(theirs.size()));
  out.theirsEnd.resize(size_t(theirs.size()));
  out.text.reserve(std::max(ours.size(), theirs.size()));
  struct Side {
    const QList<TextEdit> &edits;
    std::vector<qint32> &start;
    std::vector<qint32> &end;
    qsizetype nextEdit = 0;
    qsizetype nextUnit = 0;
    qsizetype deletedUpTo = 0;
  };
  Side sides[2] = {{e1, out.oursStart, out.oursEnd}, {e2, out.theirsStart, out.theirsEnd}};
  qint32 c = 0;
  for (qsizetype j = 0; j <= base.size(); ++j) {
    for (Side &side : sides) {
      if (side.nextEdit < side.edits.size() && side.edits[side.nextEdit].start == j) {
        const TextEdit &edit = side.edits[side.nextEdit++];
        for (const QChar unit : edit.text) {
          side.start[side.nextUnit] = c;
          out.text.append(unit);
          ++c;
          side.end[side.nextUnit++] = c;
        }
        side.deletedUpTo = edit.end;
      }
    }
    if (j == base.size()) break;
    const bool kept[2] = {j >= sides[0].deletedUpTo, j >= sides[1].deletedUpTo};
    for (int i = 0; i < 2; ++i) {
      if (kept[i]) sides[i].start[sides[i].nextUnit] = c;
    }
    if (kept[0] && kept[1]) {
      out.text.append(base[j]);
      ++c;
    }
    for (int i = 0; i < 2; ++i) {
      if (kept[i]) sides[i].end[sides[i].nextUnit++] = c;
    }
  }
  return out;
}

qsizetype TextDiff::compute(const std::vector<qint32> &table, qsizetype offset) const {
  if (offset > 0) return offset < qsizetype(table.size()) ? table[size_t(offset)] : text.size();
  return table.empty() ? 0 : table.front();
}

qsizetype TextDiff::lineStartOf(qsizetype offset) const {
  const qsizetype i = std::min<qsizetype>(offset, qsizetype(oursEnd.size()));
  return i > 0 ? oursEnd[size_t(i - 1)] : 0;
}

}  // namespace tuvo
