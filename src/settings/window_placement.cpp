/*
 * Puts the window back at its saved place or at the right edge, and passes the glass setting on to
 * the platform. restoreWindow first asks whether the session runs on Wayland, then checks the
 * saved bounds against the displays, moves or aligns the window, and finally stores the bounds it
 * ended up with. A std::exception in one of these window steps is logged there, so the next step
 * still runs.
 */
#include "settings/window_placement.h"

#include "core/log.h"
#include "platform/platform_channels.h"
#include "settings/app_settings.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

QString describe(const std::exception &error) {
  return QString::fromUtf8(error.what());
}

}  // namespace

// Displays are measured one by one and their shares are not added up: 40 px on each of two
// neighbours does not make the 80. Non-finite bounds are refused first, since an infinite right
// edge would otherwise pass as a very wide window.
bool titleStripVisible(const WindowBounds &bounds, const QList<DisplayArea> &areas) {
  if (!bounds.isFinite()) return false;
  const double stripHeight = std::min(bounds.height(), 48.0);
  const double needW = std::min(bounds.width(), 80.0);
  const double needH = std::min(stripHeight, 24.0);
  for (const DisplayArea &area : areas) {
    const double left = std::max(bounds.left, area.x);
    const double right = std::min(bounds.left + bounds.width(), area.x + area.width);
    const double top = std::max(bounds.top, area.y);
    const double bottom = std::min(bounds.top + stripHeight, area.y + area.height);
    if (right - left >= needW && bottom - top >= needH) return true;
  }
  return false;
}

bool validateSavedDisplay(WindowManager &windows, const WindowBounds &bounds) {
  try {
    return titleStripVisible(bounds, windows.displays());
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not validate the saved display: "), describe(error));
    return true;
  }
}

WindowBounds currentWindowBounds(const AppSettings &settings, WindowManager &windows, bool isWayland) {
  const WindowBounds reported = windows.bounds();
  if (!isWayland) return reported;
  const QPointF position = settings.windowPosition().value_or(QPointF(0, 0));
  return {position.x(), position.y(), position.x() + reported.width(), position.y() + reported.height()};
}

QFuture<bool> askIsWayland(PlatformChannels *channels) {
  if (!channels) return QtFuture::makeReadyFuture(false);
  return channels->isWayland().then([](std::optional<bool> answer) { return answer.value_or(false); }).onFailed([] {
    return false;
  });
}

QFuture<void> restoreWindow(AppSettings &settings, WindowManager &windows, PlatformChannels *channels) {
  // The settings object is the context of the continuation, which runs in its thread. The window
  // manager is held by reference and must outlive the future.
  return askIsWayland(channels).then(&settings, [&settings, &windows](bool wayland) {
    const std::optional<WindowBounds> saved = settings.savedWindowBounds();
    // Starting as true on Wayland skips both the move and the alignment below.
    bool placed = wayland;
    if (!wayland && saved && validateSavedDisplay(windows, *saved)) {
      try {
        windows.setPosition(QPointF(saved->left, saved->top));
        // Set only once the move has returned, so a move that throws still falls through to the
        // alignment.
        placed = true;
      } catch (const std::exception &error) {
        logFailure(QStringLiteral("could not restore the window position: "), describe(error));
      }
    }
    if (!placed) {
      try {
        windows.alignRightMiddle();
      } catch (const std::exception &error) {
        logFailure(QStringLiteral("could not place the window on the right: "), describe(error));
      }
    }
    try {
      settings.saveWindowBounds(currentWindowBounds(settings, windows, wayland));
    } catch (const std::exception &error) {
      logFailure(QStringLiteral("could not read the initial window bounds: "), describe(error));
    }
  });
}

QFuture<bool> setWindowGlass(PlatformChannels &channels, bool enabled, double amount) {
  // NaN is handled apart because std::clamp would hand it through unchanged.
  const double clamped = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
  return channels.setGlass(enabled, clamped)
      .then([](std::optional<bool> answer) { return answer.value_or(false); })
      .onFailed([](const ChannelError &error) -> bool {
        // Rethrown, so the returned future fails for this one kind instead of giving false.
        if (error.kind() == ChannelFailure::other) throw error;
        return false;
      });
}

}  // namespace tuvo
