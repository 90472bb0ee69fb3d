#pragma once

#include "kit/theme/colour.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

struct FontVariation {
  QString axis;
  double value = 0;
  friend bool operator==(const FontVariation &, const FontVariation &) = default;
};
using FontVariations = QList<FontVariation>;

struct FontFeature {
  QString tag;
  int value = 1;
  friend bool operator==(const FontFeature &, const FontFeature &) = default;
};

// Weight classes as numbers (400, 500, 600, 700 ...), the toolkit's steps of 100.
using FontWeightClass = int;

// What a piece of text looks like; unset fields come from the surrounding style. The
// variations and features are kept although Qt 6.4 cannot apply them: the font library
// picks the static instance of the weight class instead.
struct TextStyle {
  bool inherit = true;
  std::optional<Colour> colour;
  std::optional<double> fontSize;
  std::optional<FontWeightClass> weight;
  std::optional<double> letterSpacing;
  // Line height as a factor of the font size.
  std::optional<double> height;
  bool evenLeading = false;
  QList<FontFeature> features;
  std::optional<FontVariations> variations;
  std::optional<QString> family;
  std::optional<QStringList> fallbacks;
  friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

inline const QString kInterfaceFamily = QStringLiteral("Geist");
inline const QString kHandwrittenFamily = QStringLiteral("Shantell Sans");
inline constexpr double kSmallTextSize = 13;

// The platform's bold-text accessibility flag; Linux has none, so it stays false unless set.
void setBoldTextRequested(bool requested);
[[nodiscard]] bool boldTextRequested();

[[nodiscard]] double adjustWeightForBoldText(double weight);
// Bold-text adjusted, then the thresholds 450 / 550 / 650.
[[nodiscard]] FontWeightClass fontWeightFor(double weight);
[[nodiscard]] FontVariations weightAxisFor(double weight);
// Every non-"wght" variation in order, then "wght" at `weight` (not adjusted).
[[nodiscard]] FontVariations setWeightAxis(const FontVariations &variations, double weight);
[[nodiscard]] TextStyle withVariableWeight(const TextStyle &style, double weight);
// By the size rounded to a whole number, halves away from zero.
[[nodiscard]] double letterSpacingFor(double fontSize);
[[nodiscard]] QStringList systemFontFallbacks();

struct TextStyleOptions {
  std::optional<double> letterSpacing;
  std::optional<QString> family;
  bool tabular = false;
  FontVariations variations;

  TextStyleOptions &spacing(double value) {
    letterSpacing = value;
    return *this;
  }
  TextStyleOptions &inFamily(QString value) {
    family = std::move(value);
    return *this;
  }
  TextStyleOptions &tabularFigures(bool value = true) {
    tabular = value;
    return *this;
  }
  TextStyleOptions &withVariations(FontVariations value) {
    variations = std::move(value);
    return *this;
  }
};

[[nodiscard]] TextStyle makeTextStyle(const Colour &colour, std::optional<double> lineHeight, double fontSize,
                                      double weight, const TextStyleOptions &options = {});
[[nodiscard]] TextStyle makeDisplayTextStyle(const Colour &colour, double fontSize, std::optional<double> lineHeight,
                                             double weight, bool tabular = false,
                                             std::optional<double> letterSpacing = std::nullopt);
[[nodiscard]] TextStyle makeGeistTextStyle(const Colour &colour, double fontSize, double lineHeight,
                                           FontWeightClass weightClass = 400);
[[nodiscard]] TextStyle makeTextStyleForWeight(FontWeightClass weightClass, const Colour &colour, double fontSize,
                                               std::optional<double> lineHeight, bool tabular = false,
                                               std::optional<double> numericWeight = std::nullopt);
[[nodiscard]] TextStyle makeTextStyleForWeightPlain(FontWeightClass weightClass, const Colour &colour, double fontSize,
                                                    std::optional<double> lineHeight,
                                                    std::optional<double> numericWeight = std::nullopt);
[[nodiscard]] TextStyle makeHandwrittenTextStyle(const Colour &colour, double fontSize,
                                                 std::optional<double> lineHeight, double weight,
                                                 double letterSpacing = 0);

}  // namespace tuvo
