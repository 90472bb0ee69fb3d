/*
 * Tests the text style builders, the writing-font adjustments that start from a finished style,
 * and the family lookup. Weight tests read both results of a weight, the class and the exact axis
 * value, because they round differently. The bold flag is global to the process, so tests switch
 * it through a scoped guard that turns it off again. Family lookup is tested with stand-alone
 * predicates, which keeps the results independent of the fonts installed on the machine.
 */
#include "kit/theme/text_style.h"
#include "kit/theme/font_library.h"
#include "kit/theme/writing_font.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Holds the bold flag for one scope. The destructor sets it to false rather than to its earlier
// value, so guards must not be nested. Copying is deleted because the end of a copy would clear
// the flag while the original is still in use.
class BoldText {
public:
  explicit BoldText(bool on) { setBoldTextRequested(on); }
  ~BoldText() { setBoldTextRequested(false); }
  BoldText(const BoldText &) = delete;
  BoldText &operator=(const BoldText &) = delete;
};

double axis(const TextStyle &style, const char *tag) {
  for (const FontVariation &v : style.variations.value_or(FontVariations{})) {
    if (v.axis == QLatin1String(tag)) return v.value;
  }
  // Marks a missing axis; the weights tested here are all positive, so it cannot be mistaken for
  // one.
  return -1;
}

TEST(TextStyle, WeightPicksTheInstanceAndKeepsTheExactAxis) {
  struct Case {
    double weight;
    bool bold;
    int weightClass;
    double axis;
  };
  // Pairs such as 449.9 and 450 pin the limits from both sides. 560 selects class 600 but keeps
  // 560 on its axis, and with bold text 550 + 200 is capped at 700.
  const Case cases[] = {
      {449.9, false, 400, 449.9}, {450, false, 500, 450}, {549.9, false, 500, 549.9}, {560, false, 600, 560},
      {650, false, 700, 650},     {400, true, 600, 600},  {550, true, 700, 700},      {700, true, 700, 700},
  };
  for (const Case &c : cases) {
    // The guard ends with each pass, so a bold row cannot leak into the next one.
    BoldText bold(c.bold);
    const TextStyle s = makeTextStyle(Colour::black(), std::nullopt, 14, c.weight);
    EXPECT_EQ(s.weight, c.weightClass) << c.weight << (c.bold ? " bold" : "");
    EXPECT_DOUBLE_EQ(axis(s, "wght"), c.axis) << c.weight;
    EXPECT_EQ(fontWeightFor(c.weight), c.weightClass) << c.weight;
  }
}

TEST(TextStyle, LetterSpacingBySize) {
  // 12.49 rounds to 12 and 12.5 to 13, which moves them to different rows; 13.5 rounds up to 14
  // and gets 0.
  const std::pair<double, double> sizes[] = {{10, 0.15},  {12.49, 0.15}, {12.5, 0.1}, {13, 0.1}, {13.5, 0}, {14, 0},
                                             {15, -0.05}, {16, -0.1},    {17, -0.2},  {18, 0},   {40, 0}};
  for (auto [size, spacing] : sizes) EXPECT_DOUBLE_EQ(letterSpacingFor(size), spacing) << size;
  EXPECT_DOUBLE_EQ(*makeDisplayTextStyle(Colour::black(), 13.5, std::nullopt, 400).letterSpacing, 0.1);
  // Rounded to 18 this size would get 0; the display builder compares the exact value, so it stays
  // in the 17 row.
  EXPECT_DOUBLE_EQ(*makeDisplayTextStyle(Colour::black(), 17.9, std::nullopt, 400).letterSpacing, -0.2);
  EXPECT_DOUBLE_EQ(*makeDisplayTextStyle(Colour::black(), 12, std::nullopt, 400, false, 0.4).letterSpacing, 0.4);
}

TEST(TextStyle, MakeTextStyleFamilyRules) {
  const TextStyle plain = makeTextStyle(Colour::black(), 20, 16, 400);
  EXPECT_EQ(plain.family, QStringLiteral("Geist"));
  EXPECT_DOUBLE_EQ(*plain.letterSpacing, -0.1);
  EXPECT_DOUBLE_EQ(*plain.height, 20.0 / 16);
  EXPECT_TRUE(plain.evenLeading);
  EXPECT_TRUE(plain.features.isEmpty());
  EXPECT_EQ(plain.fallbacks, systemFontFallbacks());
  const TextStyle hand = makeTextStyle(Colour::black(), std::nullopt, 16, 400,
                                       TextStyleOptions().inFamily(QStringLiteral("Shantell Sans")));
  // At 16 the interface family would get -0.1; another family gets 0.
  EXPECT_DOUBLE_EQ(*hand.letterSpacing, 0);
  // Without a line height the factor stays unset, leaving it to the surrounding style.
  EXPECT_FALSE(hand.height.has_value());
  const TextStyle tab = makeTextStyle(Colour::black(), std::nullopt, 13, 400, TextStyleOptions().tabularFigures());
  EXPECT_EQ(tab.features, (QList<FontFeature>{{QStringLiteral("tnum"), 1}, {QStringLiteral("lnum"), 1}}));
}

TEST(TextStyle, WeightClassBuildersFoldToSemiBold) {
  EXPECT_DOUBLE_EQ(axis(makeTextStyleForWeight(700, Colour::black(), 14, 20), "wght"), 600);
  EXPECT_DOUBLE_EQ(axis(makeTextStyleForWeight(800, Colour::black(), 14, 20), "wght"), 600);
  // The explicit 560 replaces the folded class value.
  EXPECT_DOUBLE_EQ(axis(makeTextStyleForWeight(500, Colour::black(), 14, 20, false, 560), "wght"), 560);
  // The fold only limits the top end; light weights pass through unchanged.
  EXPECT_DOUBLE_EQ(axis(makeTextStyleForWeight(300, Colour::black(), 14, 20), "wght"), 300);
  EXPECT_TRUE(makeTextStyleForWeightPlain(600, Colour::black(), 14, 20).features.isEmpty());
  const TextStyle geist = makeGeistTextStyle(Colour::black(), 13, 18, 700);
  EXPECT_EQ(geist.weight, 600);
  // This builder does not go through makeTextStyle, which would have set even leading.
  EXPECT_FALSE(geist.evenLeading);
  EXPECT_DOUBLE_EQ(*geist.letterSpacing, 0.1);
  EXPECT_EQ(makeHandwrittenTextStyle(Colour::black(), 17, 24, 400).family, QStringLiteral("Shantell Sans"));
}

TEST(TextStyle, WeightAxisHelpers) {
  const FontVariations in{{QStringLiteral("INFM"), 16}, {QStringLiteral("wght"), 300}, {QStringLiteral("SPAC"), 0}};
  const FontVariations expected{
      {QStringLiteral("INFM"), 16}, {QStringLiteral("SPAC"), 0}, {QStringLiteral("wght"), 500}};
  // The old weight is taken out of the middle and the new one added at the end, so the order
  // matters in this comparison.
  EXPECT_EQ(setWeightAxis(in, 500), expected);
  TextStyle bare;
  // A style without variations gains a list holding the weight alone.
  const TextStyle weighted = withVariableWeight(bare, 600);
  EXPECT_EQ(weighted.weight, 600);
  EXPECT_EQ(weighted.variations, (FontVariations{{QStringLiteral("wght"), 600}}));
  // Only the lines from here on see the flag; the 600 above was computed without it and would have
  // become 700.
  BoldText bold(true);
  EXPECT_EQ(weightAxisFor(400), (FontVariations{{QStringLiteral("wght"), 600}}));
  EXPECT_DOUBLE_EQ(setWeightAxis({}, 400).front().value, 400);  // never adjusted
}

TEST(WritingFont, TitleLineStyle) {
  // A body of size 15 with 24 px lines is the unzoomed base for the title sizes below.
  const TextStyle body = makeTextStyle(Colour::black(), 24, 15, 400);
  const TextStyle clean = applyWritingFont(body, WritingFont::clean);
  EXPECT_DOUBLE_EQ(*clean.fontSize, 28);
  EXPECT_DOUBLE_EQ(*clean.height, 30.0 / 28);
  EXPECT_EQ(clean.weight, 600);
  EXPECT_DOUBLE_EQ(*clean.letterSpacing, -0.3);
  EXPECT_EQ(clean.family, QStringLiteral("Geist"));
  const TextStyle pixel = applyWritingFont(body, WritingFont::pixel);
  EXPECT_DOUBLE_EQ(*pixel.fontSize, 29);
  EXPECT_DOUBLE_EQ(*pixel.height, 30.0 / 29);
  EXPECT_EQ(pixel.weight, 400);
  EXPECT_DOUBLE_EQ(*pixel.letterSpacing, -0.26);
  const TextStyle mixed = applyWritingFont(body, WritingFont::mixed);
  // The mixed font's title uses the handwritten family, fallbacks and axes, although its general
  // fallbacks match the clean font's, as the next test shows.
  EXPECT_EQ(mixed.family, QStringLiteral("Shantell Sans"));
  EXPECT_EQ(mixed.fallbacks, noteFontFallbacks(WritingFont::handwritten));
  EXPECT_EQ(mixed.variations, fontVariationsFor(WritingFont::handwritten));
  // A body twice as large, 30 instead of 15, doubles the title from 28 to 56, so zoom carries over
  // through the body size.
  const TextStyle zoomed = applyWritingFont(makeTextStyle(Colour::black(), 48, 30, 400), WritingFont::clean);
  EXPECT_DOUBLE_EQ(*zoomed.fontSize, 56);
  TextStyle sizeless;
  // With no body size there is nothing to scale from, and none is made up.
  EXPECT_FALSE(applyWritingFont(sizeless, WritingFont::clean).fontSize.has_value());
}

TEST(WritingFont, FamiliesFallbacksAndStrut) {
  EXPECT_EQ(noteFontFallbacks(WritingFont::pixel).front(), QStringLiteral("Geist"));
  EXPECT_EQ(noteFontFallbacks(WritingFont::mixed), noteFontFallbacks(WritingFont::clean));
  // The repeated entry is expected in the raw list; only resolveFamilies removes it.
  EXPECT_EQ(systemFontFallbacks().count(QStringLiteral("Noto Sans")), 2);
  EXPECT_FALSE(fontVariationsFor(WritingFont::clean).has_value());
  EXPECT_TRUE(fontVariationsOrEmpty(WritingFont::monospace).isEmpty());
  for (WritingFont font :
       {WritingFont::mixed, WritingFont::handwritten, WritingFont::clean, WritingFont::monospace, WritingFont::pixel}) {
    for (double zoom : {1.0, 1.25}) {
      const StrutStyle strut = writingFontStrut(font, zoom);
      // Size times factor comes to 24 px per unit of zoom whatever the font, so switching fonts
      // does not change the line height. At zoom 1.25 that is 30 px.
      EXPECT_DOUBLE_EQ(strut.fontSize * strut.height, 24 * zoom) << valueName(font).toStdString();
    }
  }
  EXPECT_EQ(writingFontStrut(WritingFont::mixed, 1).family, QStringLiteral("Geist"));
  EXPECT_DOUBLE_EQ(writingFontStrut(WritingFont::monospace, 1).fontSize, 13);
}

TEST(FontResolution, FirstKnownFamilyThenFallbacks) {
  const QStringList bundled{QStringLiteral("Geist"), QStringLiteral("Shantell Sans")};
  auto withBundled = [&](const QString &f) { return bundled.contains(f) || f == u"Noto Sans"; };
  auto systemOnly = [](const QString &f) { return f == u"Noto Sans" || f == u"DejaVu Sans Mono"; };
  // Unknown names drop out, the second "Noto Sans" is skipped, and "sans-serif" stays although the
  // predicate does not know it.
  EXPECT_EQ(resolveFamilies(QStringLiteral("Geist"), systemFontFallbacks(), withBundled),
            (QStringList{QStringLiteral("Geist"), QStringLiteral("Noto Sans"), QStringLiteral("sans-serif")}));
  // When the requested family is missing, the first known fallback moves to the front.
  EXPECT_EQ(resolveFamilies(QStringLiteral("Geist"), systemFontFallbacks(), systemOnly),
            (QStringList{QStringLiteral("Noto Sans"), QStringLiteral("sans-serif")}));
  EXPECT_EQ(resolveFamilies(QStringLiteral("Geist Mono"), noteFontFallbacks(WritingFont::monospace), systemOnly),
            (QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")}));
  // No generic name is added on its own, so an unknown family without fallbacks gives an empty
  // list.
  EXPECT_TRUE(resolveFamilies(QStringLiteral("Nope"), {}, systemOnly).isEmpty());
}

}  // namespace
}  // namespace tuvo
