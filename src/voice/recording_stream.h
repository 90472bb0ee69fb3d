#pragma once

#include <QString>

namespace tuvo {

// Wraps the ADTS stream of a recording into the M4A `target` through "<target>.tmp" and
// removes the stream once the M4A is in place. A stream cut off mid-frame keeps every
// complete frame. False, with the target untouched, when nothing could be wrapped (a
// stream without a single frame is removed). Safe on a worker thread.
[[nodiscard]] bool wrapAdtsFile(const QString &stream, const QString &target);

}  // namespace tuvo
