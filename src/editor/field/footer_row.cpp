/*
 * Builds the texts of the row below a note from plain values, in display order. footerSegments
 * returns nothing without a valid day; otherwise the date comes first and each other segment
 * follows if its input calls for it. It takes the co-editor sentence from typingPresenceText, but
 * leaves the total as given without calling compactCurrencyGap.
 */
#include "editor/field/footer_row.h"

#include "core/text/formatters.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tuvo {

std::optional<QString> typingPresenceText(const QStringList &names) {
  QStringList kept;
  for (const QString &name : names) {
    const QString trimmed = name.trimmed();
    // Compared after trimming, so " Ann " and "Ann" count once.
    if (!trimmed.isEmpty() && !kept.contains(trimmed)) kept << trimmed;
  }
  if (kept.isEmpty()) return std::nullopt;
  if (kept.size() == 1) return kept[0] + u" is typing…"_s;
  if (kept.size() == 2) return kept[0] + u" and "_s + kept[1] + u" are typing…"_s;
  return kept[0] + u" and "_s + QString::number(kept.size() - 1) + u" others are typing…"_s;
}

QString compactCurrencyGap(const QString &text) {
  const qsizetype n = text.size();
  // The shortest match is a digit, a space and three letters; this also keeps n - 5 from going
  // negative.
  if (n < 5) return text;
  const auto upper = [&](qsizetype i) { return text[i] >= u'A' && text[i] <= u'Z'; };
  if (!upper(n - 1) || !upper(n - 2) || !upper(n - 3) || text[n - 4] != u' ' || !text[n - 5].isDigit()) return text;
  QString out = text;
  out[n - 4] = QChar(0x00A0);
  return out;
}

QList<FooterSegment> footerSegments(const FooterInputs &in) {
  QList<FooterSegment> out;
  // The C locale gives English day and month names whatever the user's locale.
  const QLocale c = QLocale::c();
  // A shown day replaces only the date; the clock time below still comes from editedAt.
  const QDate day = in.shownDay.value_or(in.editedAt.date());
  if (!day.isValid()) return out;  // nothing known yet: an empty row
  QString date = c.toString(day, u"ddd d MMM"_s);
  if (in.now.isValid() && in.now.date().year() != day.year()) date += u' ' + QString::number(day.year());
  const QString clock = in.editedAt.isValid() ? formatClockTime(in.editedAt.time()) : QString();
  out.append({FooterSegmentKind::edited, u"note-edited"_s, clock.isEmpty() ? date : date + u" · "_s + clock});
  if (in.total > 0)
    out.append({FooterSegmentKind::progress, u"note-progress"_s,
                QString::number(in.done) + u" of "_s + QString::number(in.total) + u" done"_s});
  if (in.totalText) out.append({FooterSegmentKind::total, u"note-total"_s, *in.totalText});
  QStringList names;
  for (const FooterCoEditor &person : in.coEditors) names << person.name;
  if (const std::optional<QString> typing = typingPresenceText(names))
    out.append({FooterSegmentKind::presence, u"typing-presence"_s, *typing});
  if (in.readOnlyLabel) out.append({FooterSegmentKind::readOnly, u"view-only-status"_s, *in.readOnlyLabel});
  return out;
}

}  // namespace tuvo
