/*
 * Tests how FontLibrary turns a TextStyle into a QFont, first without bundled fonts and then with
 * them. The first test runs on any machine; the BundledFonts tests need the generated font folder
 * and are skipped otherwise. Most checks go through QFontInfo, which reports the font Qt actually
 * matched, not the one requested.
 */
#include "kit/theme/font_library.h"
#include "kit/theme/writing_font.h"

#include "testing/test_environment.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(FontLibrary, WithoutBundledFontsTheFallbacksResolve) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  EXPECT_TRUE(FontLibrary::registerFolder(empty.path()).isEmpty());
  TextStyle style = makeTextStyle(Colour::black(), std::nullopt, 15, 400);
  // A family that is not installed must be dropped from the list, not merely passed over when Qt
  // matches the font.
  style.family = QStringLiteral("No Such Family 7f3a");
  const QFont font = FontLibrary::fontFor(style);
  EXPECT_FALSE(font.families().contains(QStringLiteral("No Such Family 7f3a")));
  // "sans-serif" closes every list, so something always resolves.
  EXPECT_FALSE(font.families().isEmpty());
  EXPECT_FALSE(QFontInfo(font).family().isEmpty());
}

// The folder is registered once for the whole suite, before the first SetUp, and the family names
// are kept in a static for the tests. Skipping happens in SetUp, so each test is reported as
// skipped rather than failed.
class BundledFonts : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (TUVO_FONTS_GENERATED) s_families = FontLibrary::registerFolder(QStringLiteral(TUVO_FONT_DIR));
  }
  void SetUp() override {
    if (!TUVO_FONTS_GENERATED) GTEST_SKIP() << "font packages were not in the npm cache at configure time";
  }
  static QStringList s_families;
};
QStringList BundledFonts::s_families;

TEST_F(BundledFonts, EveryNoteFamilyIsRegistered) {
  for (const char *family : {"Geist", "Geist Mono", "Shantell Sans", "Geist Pixel"}) {
    EXPECT_TRUE(s_families.contains(QLatin1String(family))) << family << " in " << s_families.join(u',').toStdString();
  }
  for (WritingFont font : {WritingFont::clean, WritingFont::handwritten, WritingFont::monospace, WritingFont::pixel}) {
    TextStyle body = makeTextStyle(Colour::black(), 24, noteFontSize(font), 400,
                                   TextStyleOptions().inFamily(writingFontFamily(font)));
    body.fallbacks = noteFontFallbacks(font);
    const QFont f = FontLibrary::fontFor(body);
    // The first check sees what was matched, the second what was asked for first. A silent
    // substitution would show only in the first.
    EXPECT_EQ(QFontInfo(f).family(), writingFontFamily(font)) << valueName(font).toStdString();
    EXPECT_EQ(f.families().value(0), writingFontFamily(font)) << valueName(font).toStdString();
  }
}

TEST_F(BundledFonts, WeightSelectsTheStaticInstance) {
  struct Case {
    double weight;
    const char *style;
  };
  // 449.9 and 450 sit on either side of the step from Regular to Medium, so a weight rounded too
  // early would fail here.
  const Case cases[] = {{449.9, "Regular"}, {450, "Medium"}, {560, "SemiBold"}, {650, "Bold"}};
  for (const Case &c : cases) {
    const QFont geist = FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, 15, c.weight));
    EXPECT_EQ(QFontInfo(geist).family(), u"Geist") << c.weight;
    EXPECT_EQ(QFontInfo(geist).styleName(), QLatin1String(c.style)) << c.weight;
    const QFont hand = FontLibrary::fontFor(makeHandwrittenTextStyle(Colour::black(), 17, 24, c.weight));
    EXPECT_EQ(QFontInfo(hand).family(), u"Shantell Sans") << c.weight;
    EXPECT_EQ(QFontInfo(hand).styleName(), QLatin1String(c.style)) << c.weight;
  }
}

TEST_F(BundledFonts, TabularStylesGetEvenDigits) {
  const QFont tabular =
      FontLibrary::fontFor(makeTextStyle(Colour::black(), 16, 13, 600, TextStyleOptions().tabularFigures()));
  const QFontMetricsF metrics(tabular);
  EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("1111")),
                   metrics.horizontalAdvance(QStringLiteral("0000")));
  // The control: without tabular figures "1" is narrower than "0" in this font, so the equal
  // widths above do come from the feature.
  const QFontMetricsF plain(FontLibrary::fontFor(makeTextStyle(Colour::black(), 16, 13, 600)));
  EXPECT_LT(plain.horizontalAdvance(QStringLiteral("1111")), plain.horizontalAdvance(QStringLiteral("0000")));
}

}  // namespace
}  // namespace tuvo
