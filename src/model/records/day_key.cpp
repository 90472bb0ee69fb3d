/*
 * Writes a calendar date as zero-padded text and reads back only text that formatting the date
 * again would reproduce.
 */
#include "model/records/day_key.h"

namespace tuvo {

QString dayKey(QDate date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> parseDayKey(QStringView text) {
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  // Digits are checked by hand because toInt would accept a sign, as in "+024".
  for (qsizetype i = 0; i < 10; ++i) {
    if (i != 4 && i != 7 && (text[i] < u'0' || text[i] > u'9')) return std::nullopt;
  }
  const QDate date(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
  if (!date.isValid() || dayKey(date) != text) return std::nullopt;
  return date;
}

}  // namespace tuvo
