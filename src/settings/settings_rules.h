#pragma once

#include "core/json/json_value.h"
#include "settings/settings_enums.h"

#include <QSizeF>

#include <optional>

// The reading rules of the settings: what a stored value becomes, and the ranges that the
// setters apply too.
namespace tuvo::settingsrules {

inline constexpr double kSidebarDefault = 344;
inline constexpr double kSidebarMin = 150;
inline constexpr double kSidebarMax = 420;
inline constexpr double kTextScaleMin = 0.8;
inline constexpr double kTextScaleMax = 1.8;
inline constexpr std::array<double, 8> kZoomSteps{0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};
inline constexpr double kWindowWidth = 600;
inline constexpr double kWindowHeight = 720;

// A JSON number, or a text that parses as a decimal floating-point number.
[[nodiscard]] std::optional<double> number(const json::Value &value);
[[nodiscard]] double sidebarWidth(double width);
// Clamped to 0.8..1.8 and rounded to one decimal, halves away from zero.
[[nodiscard]] double textScale(double scale);
// The nearest zoom step, the lower one on a tie.
[[nodiscard]] double zoomStep(double zoom);
// Width 400..2400, height 520..1800; a non-finite side gives 600 x 720.
[[nodiscard]] QSizeF windowSize(double width, double height);
[[nodiscard]] NightThemeSchedule nightTheme(const json::Value &value);
[[nodiscard]] json::Object nightThemeJson(const NightThemeSchedule &schedule);
[[nodiscard]] qint64 roundHalfAwayFromZero(double value);

template <typename E>
[[nodiscard]] E enumOr(const json::Value &value, E def) {
  E out = def;
  if (value.isString() && enumFromName(value.stringView(), out)) return out;
  return def;
}

}  // namespace tuvo::settingsrules
