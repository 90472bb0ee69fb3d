#include "ui/sidebar/recap_timeline.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tuvo {

QString recapPeriodKindName(RecapPeriodKind kind) {
  switch (kind) {
    case RecapPeriodKind::day: return u"day"_s;
    case RecapPeriodKind::week: return u"week"_s;
    case RecapPeriodKind::month: return u"month"_s;
    case RecapPeriodKind::year: return u"year"_s;
  }
  return {};
}

QString recapPeriodKey(const RecapPeriod &period) {
  return u"%1-%2-%3-%4"_s.arg(recapPeriodKindName(period.kind))
      .arg(period.first.year())
      .arg(period.first.month())
      .arg(period.first.day());
}

QString recapPeriodLabel(const RecapPeriod &period) {
  const QLocale english(QLocale::English);
  const QDate first = period.first;
  switch (period.kind) {
    case RecapPeriodKind::day:
      return english.toString(first, u"ddd d MMM"_s);
    case RecapPeriodKind::week: {
      const QDate last = first.addDays(6);
      if (first.month() == last.month())
        return u"%1\u2013%2 %3"_s.arg(first.day()).arg(last.day()).arg(english.toString(last, u"MMM"_s));
      return english.toString(first, u"d MMM"_s) + u" \u2013 "_s + english.toString(last, u"d MMM"_s);
    }
    case RecapPeriodKind::month:
      return english.standaloneMonthName(first.month());
    case RecapPeriodKind::year:
      return QString::number(first.year());
  }
  return {};
}

void RecapFoldState::toggle(const RecapPeriod &period) {
  if (!m_opened.remove(period)) m_opened.insert(period);
  emit changed();
}

}  // namespace tuvo
