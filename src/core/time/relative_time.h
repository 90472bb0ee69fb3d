#pragma once

#include "core/time/instant.h"

#include <QString>

namespace tuvo {

// "just now", "5 min ago", "3 h ago", "2 d ago": whole units, truncated. A moment in the
// future counts as just now.
[[nodiscard]] QString relativeTimeLabel(Instant moment, Instant now);

}  // namespace tuvo
