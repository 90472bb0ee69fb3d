#include "ui/sidebar/recap_timeline.h"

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

void RecapFoldState::toggle(const RecapPeriod &period) {
  if (!m_opened.remove(period)) m_opened.insert(period);
  emit changed();
}

}  // namespace tuvo
