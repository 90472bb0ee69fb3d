/*
 * Works out the sidebar's width limits, laid-out width, drag steps and height as pure functions of
 * the space available.
 */
#include "ui/home/sidebar_layout_rules.h"

#include "settings/settings_rules.h"

#include <algorithm>
#include <cmath>

namespace tuvo::sidebar_layout {

double upperLimit(double availableWidth, bool overlay) {
  const double reserve = overlay ? kOverlayReserve : kDockedReserve;
  if (!std::isfinite(availableWidth)) availableWidth = 0;
  // An area of 600 leaves 280 when docked; overlaid it leaves 552, which is capped at 420.
  return std::clamp(availableWidth - reserve, settingsrules::kSidebarMin, settingsrules::kSidebarMax);
}

double sidebarWidth(double storedWidth, std::optional<double> dragWidth, double upper) {
  const double width = settingsrules::sidebarWidth(dragWidth.value_or(storedWidth));
  // The inner max keeps the bounds in order when `upper` is below the minimum, since std::clamp is
  // undefined for reversed bounds.
  return std::clamp(width, settingsrules::kSidebarMin, std::max(settingsrules::kSidebarMin, upper));
}

double dragStep(double dragWidth, double dx, double upper) {
  if (!std::isfinite(dx)) dx = 0;
  return std::clamp(dragWidth + dx, settingsrules::kSidebarMin, std::max(settingsrules::kSidebarMin, upper));
}

double sidebarHeight(double availableHeight) { return std::max(availableHeight, kMinHeight); }

}  // namespace tuvo::sidebar_layout
