/*
 * Builds complete text styles from a colour, size and weight. The requested weight is raised if
 * bold text is on, then goes two ways: rounded to a class that picks a static font, and kept exact
 * on the "wght" axis. Most builders funnel into makeTextStyle, which also fills in spacing, line
 * height and fallbacks. The bold flag is read while a style is built, so existing styles keep
 * their weight when it changes and have to be built again.
 */
#include "kit/theme/text_style.h"

#include <atomic>
#include <cmath>

namespace tuvo {
namespace {

std::atomic<bool> g_boldText{false};

// Each limit belongs to the class above it: 449.9 gives 400 and 450 gives 500. Nothing comes out
// below 400, so a weight of 300 has class 400 while its axis still says 300.
FontWeightClass classFor(double w) {
  if (w < 450) return 400;
  if (w < 550) return 500;
  if (w < 650) return 600;
  return 700;
}

// w700 and w800 both fold to 600: the builders never ask for more than semi-bold.
double foldWeightClass(FontWeightClass weightClass) {
  if (weightClass >= 600) return 600;
  if (weightClass >= 500) return 500;
  if (weightClass >= 400) return 400;
  return weightClass;
}

}  // namespace

void setBoldTextRequested(bool requested) {
  g_boldText.store(requested);
}
bool boldTextRequested() {
  return g_boldText.load();
}

double adjustWeightForBoldText(double weight) {
  if (!boldTextRequested()) return weight;
  // 400 becomes 600, and 550 stops at 700 instead of 750.
  return std::min(weight + 200, 700.0);
}

FontWeightClass fontWeightFor(double weight) {
  return classFor(adjustWeightForBoldText(weight));
}

FontVariations weightAxisFor(double weight) {
  return {FontVariation{QStringLiteral("wght"), adjustWeightForBoldText(weight)}};
}

FontVariations setWeightAxis(const FontVariations &variations, double weight) {
  FontVariations out;
  for (const FontVariation &v : variations) {
    if (v.axis != u"wght") out.append(v);
  }
  // Older "wght" entries were skipped above, so exactly one remains, in last place.
  out.append(FontVariation{QStringLiteral("wght"), weight});
  return out;
}

TextStyle withVariableWeight(const TextStyle &style, double weight) {
  const double w = adjustWeightForBoldText(weight);
  TextStyle out = style;
  out.weight = classFor(w);
  // setWeightAxis does not adjust, so it gets the same w as the class and the two cannot disagree.
  out.variations = setWeightAxis(style.variations.value_or(FontVariations{}), w);
  return out;
}

double letterSpacingFor(double fontSize) {
  const long size = std::lround(fontSize);
  if (size <= 12) return 0.15;
  switch (size) {
    case 13:
      return 0.1;
    case 14:
      return 0;
    case 15:
      return -0.05;
    case 16:
      return -0.1;
    case 17:
      return -0.2;
    default:
      return 0;
  }
}

QStringList systemFontFallbacks() {
  // The generic name comes last because it always resolves and so ends the search for a usable
  // family. "Noto Sans" appears twice; resolveFamilies keeps the first.
  return {QStringLiteral("Noto Sans"), QStringLiteral(".SF Pro Text"), QStringLiteral("Segoe UI"),
          QStringLiteral("Roboto"),    QStringLiteral("Noto Sans"),    QStringLiteral("Arial"),
          QStringLiteral("sans-serif")};
}

TextStyle makeTextStyle(const Colour &colour, std::optional<double> lineHeight, double fontSize, double weight,
                        const TextStyleOptions &options) {
  // Adjusted once, here. Calling fontWeightFor(w) further down would add the bold step again,
  // taking 400 to 600 and then to 700.
  const double w = adjustWeightForBoldText(weight);
  TextStyle style;
  style.colour = colour;
  style.fontSize = fontSize;
  style.weight = classFor(w);
  style.variations = setWeightAxis(options.variations, w);
  // An explicit spacing wins, even 0. The size table was made for the interface family and applies
  // to it alone; other families get 0.
  if (options.letterSpacing) {
    style.letterSpacing = options.letterSpacing;
  } else if (!options.family || *options.family == kInterfaceFamily) {
    style.letterSpacing = letterSpacingFor(fontSize);
  } else {
    style.letterSpacing = 0;
  }
  // The height is a factor, so 20 px lines at size 16 store 1.25. A size of 0 would divide by
  // zero, so the height stays unset.
  if (lineHeight && fontSize != 0) style.height = *lineHeight / fontSize;
  style.evenLeading = true;
  if (options.tabular) {
    // FontLibrary::fontFor looks for "tnum" to choose the tabular family; "lnum" plays no part in
    // that choice.
    style.features = {FontFeature{QStringLiteral("tnum"), 1}, FontFeature{QStringLiteral("lnum"), 1}};
  }
  style.family = options.family.value_or(kInterfaceFamily);
  style.fallbacks = systemFontFallbacks();
  return style;
}

TextStyle makeDisplayTextStyle(const Colour &colour, double fontSize, std::optional<double> lineHeight, double weight,
                               bool tabular, std::optional<double> letterSpacing) {
  // Unlike letterSpacingFor this compares the exact size: 13.5 takes the 13 row.
  auto spacing = [fontSize] {
    if (fontSize >= 18) return 0.0;
    if (fontSize >= 17) return -0.2;
    if (fontSize >= 16) return -0.1;
    if (fontSize >= 15) return -0.05;
    if (fontSize >= 14) return 0.0;
    if (fontSize >= 13) return 0.1;
    return 0.15;
  };
  return makeTextStyle(
      colour, lineHeight, fontSize, weight,
      TextStyleOptions().spacing(letterSpacing.value_or(spacing())).inFamily(kInterfaceFamily).tabularFigures(tabular));
}

TextStyle makeGeistTextStyle(const Colour &colour, double fontSize, double lineHeight, FontWeightClass weightClass) {
  const double n = foldWeightClass(weightClass);
  TextStyle style;
  style.colour = colour;
  style.fontSize = fontSize;
  // Both helpers adjust for bold text themselves, so n has to go in unadjusted. Class 700 folds to
  // 600 and returns to 700 only with bold text on.
  style.weight = fontWeightFor(n);
  style.variations = weightAxisFor(n);
  style.letterSpacing = letterSpacingFor(fontSize);
  if (fontSize != 0) style.height = lineHeight / fontSize;
  style.family = kInterfaceFamily;
  style.fallbacks = systemFontFallbacks();
  return style;
}

TextStyle makeTextStyleForWeight(FontWeightClass weightClass, const Colour &colour, double fontSize,
                                 std::optional<double> lineHeight, bool tabular, std::optional<double> numericWeight) {
  // A numeric weight bypasses the fold: class 500 with 560 puts 560 on the axis and selects class
  // 600.
  return makeTextStyle(colour, lineHeight, fontSize, numericWeight.value_or(foldWeightClass(weightClass)),
                       TextStyleOptions().tabularFigures(tabular));
}

TextStyle makeTextStyleForWeightPlain(FontWeightClass weightClass, const Colour &colour, double fontSize,
                                      std::optional<double> lineHeight, std::optional<double> numericWeight) {
  return makeTextStyleForWeight(weightClass, colour, fontSize, lineHeight, false, numericWeight);
}

TextStyle makeHandwrittenTextStyle(const Colour &colour, double fontSize, std::optional<double> lineHeight,
                                   double weight, double letterSpacing) {
  return makeTextStyle(colour, lineHeight, fontSize, weight,
                       TextStyleOptions().spacing(letterSpacing).inFamily(kHandwrittenFamily));
}

}  // namespace tuvo
