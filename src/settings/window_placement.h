#pragma once

#include "platform/window_manager.h"

#include <QFuture>
#include <QList>

namespace tuvo {

class AppSettings;
class PlatformChannels;

// Enough of the title strip (top 48 px) shows on some display to grab the window: 80 px
// wide (or the whole width when narrower) and 24 px high.
[[nodiscard]] bool titleStripVisible(const WindowBounds &bounds, const QList<DisplayArea> &areas);
// A failed display query counts as valid, so the saved place is tried.
[[nodiscard]] bool validateSavedDisplay(WindowManager &windows, const WindowBounds &bounds);
// On Wayland the reported position is not reliable: the saved one (or 0, 0) is kept.
[[nodiscard]] WindowBounds currentWindowBounds(const AppSettings &settings, WindowManager &windows, bool isWayland);
// Puts the window back where it was when that place still shows on a display, otherwise
// at the middle of the right edge (not on Wayland), and remembers the bounds it got.
// Never fails outward.
QFuture<void> restoreWindow(AppSettings &settings, WindowManager &windows, PlatformChannels *channels);
// "isWayland" on "veverized/linux"; false when the call fails or gives no answer.
[[nodiscard]] QFuture<bool> askIsWayland(PlatformChannels *channels);
// "setGlass" on "veverized/window_material" with the amount clamped to 0..1; no answer, a
// platform error or a missing handler give false.
[[nodiscard]] QFuture<bool> setWindowGlass(PlatformChannels &channels, bool enabled, double amount);

}  // namespace tuvo
