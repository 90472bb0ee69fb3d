#pragma once

#include <optional>

namespace tuvo::sidebar_layout {

// Room kept for the page beside a docked sidebar, and the strip of page left visible beside
// one laid over it.
inline constexpr double kDockedReserve = 320;
inline constexpr double kOverlayReserve = 48;
// Shorter windows clip the sidebar rather than squeezing it.
inline constexpr double kMinHeight = 240;
inline constexpr double kHandleWidth = 15;

// The widest the sidebar may be in an area `availableWidth` wide: 150 ... 420.
[[nodiscard]] double upperLimit(double availableWidth, bool overlay);
// The width the sidebar is laid out at: the drag's while one runs, else the stored one,
// within 150 ... `upper`.
[[nodiscard]] double sidebarWidth(double storedWidth, std::optional<double> dragWidth, double upper);
// One step of a drag: the width moved by `dx`, within 150 ... `upper`.
[[nodiscard]] double dragStep(double dragWidth, double dx, double upper);
[[nodiscard]] double sidebarHeight(double availableHeight);

}  // namespace tuvo::sidebar_layout
