/*
 * Turns loosely typed stored values into valid settings: number() reads them, and the other
 * functions clamp, round or replace what doesn't fit.
 */
#include "settings/settings_rules.h"

#include "core/text/text.h"

#include <QLocale>

#include <cmath>

namespace tuvo::settingsrules {

// Accepts numbers and numeric strings. Non-finite values are returned as numbers, leaving the
// callers to replace them.
std::optional<double> number(const json::Value &value) {
  if (value.isNumber()) return value.toDouble();
  if (!value.isString()) return std::nullopt;
  const QString text = text::trim(value.stringView());
  QLocale c = QLocale::c();
  // Without this, "1,000" would be read as 1000.
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double parsed = c.toDouble(text, &ok);
  if (ok) return parsed;
  // The C locale refuses these spellings of the non-finite values.
  if (text == u"NaN") return std::nan("");
  if (text == u"Infinity") return HUGE_VAL;
  if (text == u"-Infinity") return -HUGE_VAL;
  return std::nullopt;
}

double sidebarWidth(double width) {
  // Checked first, since clamp would let NaN through.
  if (!std::isfinite(width)) return kSidebarDefault;
  return std::clamp(width, kSidebarMin, kSidebarMax);
}

qint64 roundHalfAwayFromZero(double value) {
  return static_cast<qint64>(std::round(value));
}

double textScale(double scale) {
  if (!std::isfinite(scale)) return 1.0;
  const double clamped = std::clamp(scale, kTextScaleMin, kTextScaleMax);
  // Rounds to tenths: 1.26 becomes 12.6, then 13, then 1.3.
  return double(roundHalfAwayFromZero(clamped * 10)) / 10;
}

double zoomStep(double zoom) {
  if (!std::isfinite(zoom)) return 1.0;
  double best = kZoomSteps[0];
  for (double step : kZoomSteps) {
    // The strict comparison keeps the earlier step on a tie, so 1.375 gives 1.25, not 1.5.
    if (std::abs(step - zoom) < std::abs(best - zoom)) best = step;
  }
  return best;
}

QSizeF windowSize(double width, double height) {
  // One non-finite side resets both.
  if (!std::isfinite(width) || !std::isfinite(height)) return {kWindowWidth, kWindowHeight};
  return {std::clamp(width, 400.0, 2400.0), std::clamp(height, 520.0, 1800.0)};
}

NightThemeSchedule nightTheme(const json::Value &value) {
  NightThemeSchedule schedule;
  if (!value.isObject()) return schedule;
  const json::Object &object = value.toObject();
  schedule.enabled = object.value(u"enabled") == json::Value(true);
  schedule.theme = enumOr(object.value(u"theme"), AppTheme::lamplight);
  auto minute = [&](QStringView key, int def) {
    const json::Value v = object.value(key);
    // Minutes run from 0 to 1439; 1440 or a non-integer gives the default.
    return v.isInt() && v.toInt() >= 0 && v.toInt() <= 1439 ? int(v.toInt()) : def;
  };
  schedule.from = minute(u"from", 1320);
  schedule.to = minute(u"to", 360);
  return schedule;
}

// Uses the same keys that nightTheme() reads, so the two must change together.
json::Object nightThemeJson(const NightThemeSchedule &schedule) {
  return json::Object{{QStringLiteral("enabled"), schedule.enabled},
                      {QStringLiteral("theme"), valueName(schedule.theme)},
                      {QStringLiteral("from"), schedule.from},
                      {QStringLiteral("to"), schedule.to}};
}

}  // namespace tuvo::settingsrules
