/*
 * Turns a recap period into the text that the sidebar list appends to its timeline item keys.
 */
#include "ui/sidebar/recap_timeline.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QString recapPeriodKey(const RecapPeriod &period) {
  return u"%1-%2-%3-%4"_s.arg(recapKindName(period.kind))
      .arg(period.first.year())
      .arg(period.first.month())
      .arg(period.first.day());
}

}  // namespace tuvo
