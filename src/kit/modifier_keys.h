#pragma once

namespace tuvo {

// Whether Shift (left or right) / Alt (left or right) is down according to the platform
// keyboard state; false without a GUI application.
[[nodiscard]] bool isShiftHeld();
[[nodiscard]] bool isAltHeld();

}  // namespace tuvo
