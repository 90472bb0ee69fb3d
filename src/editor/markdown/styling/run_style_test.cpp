// Run styles: headings, code, inline styles, super- and subscript, token colours.
#include "editor/markdown/styling/run_style.h"

#include "calc/notes/calc_line_scanner.h"
#include "editor/markdown/styling/code_highlighter.h"
#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"
#include "kit/theme/ui_theme.h"

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::bodyStyle;

const UiTheme &theme() {
  return *ThemePalettes::riverbankDark();
}

StyleTest only(MarkdownStyle s) {
  return [s](MarkdownStyle x) { return x == s; };
}

// The body is 15 pixels at a height of 1.6, a 24 pixel line. Heading 2 scales it by 19 / 15 and
// heading 1 by 22 / 15, with lines of 36 and 40 pixels at this zoom.
TEST(RunStyle, HeadingSizesKeepTheirLineHeights) {
  const RunStyle body = bodyStyle(theme());
  const StyleContext ctx{theme(), WritingFont::clean};
  const RunStyle h2 = blockStyle(body, body, only(MarkdownStyle::Heading2), ctx);
  EXPECT_DOUBLE_EQ(*h2.text.fontSize, 19);
  EXPECT_DOUBLE_EQ(*h2.text.fontSize * *h2.text.height, 36);
  EXPECT_EQ(h2.text.weight, 600);
  EXPECT_EQ(h2.text.family, body.text.family);
  const RunStyle h1 = blockStyle(body, body, only(MarkdownStyle::Heading1), ctx);
  EXPECT_DOUBLE_EQ(*h1.text.fontSize, 22);
  EXPECT_DOUBLE_EQ(*h1.text.fontSize * *h1.text.height, 40);
  EXPECT_EQ(h1.text.colour, body.text.colour);
  // The colour changes between levels 4 and 5: up to 4 a heading keeps the body colour, after that
  // it takes the secondary one.
  EXPECT_EQ(blockStyle(body, body, only(MarkdownStyle::Heading5), ctx).text.colour, theme().textSecondary);
  EXPECT_EQ(blockStyle(body, body, only(MarkdownStyle::Heading4), ctx).text.colour, body.text.colour);

  const RunStyle mixed =
      blockStyle(body, body, only(MarkdownStyle::Heading2), StyleContext{theme(), WritingFont::mixed});
  EXPECT_EQ(mixed.text.family, kHandwrittenFamily);
  ASSERT_TRUE(mixed.text.variations.has_value());
  // The axis has to come from the handwritten font, since the variations must change together with
  // the family.
  EXPECT_EQ(mixed.text.variations->first().axis, u"INFM"_s);
}

TEST(RunStyle, InlineCodeIsMonospacedOnTheSameLine) {
  const RunStyle body = bodyStyle(theme());
  const RunStyle code = blockStyle(body, body, only(MarkdownStyle::Code), {theme(), WritingFont::clean});
  EXPECT_DOUBLE_EQ(*code.text.fontSize, 13);
  // The size drops from 15 to 13 while the line stays at 24 pixels, so inline code does not push
  // lines apart.
  EXPECT_DOUBLE_EQ(*code.text.height, 24.0 / 13);
  EXPECT_EQ(code.text.family, u"Geist Mono"_s);
  EXPECT_EQ(code.text.colour, theme().textStrong);
}

TEST(RunStyle, SuperscriptUsesFeatureOnlyForAllowedCharacters) {
  RunStyle hand = bodyStyle(theme());
  hand.text.family = kHandwrittenFamily;
  // A digit is in the handwritten font's allowed set, so the glyph feature does the work and the
  // size stays 15.
  const RunStyle two = superSubStyle(hand, u"2"_s, true);
  EXPECT_EQ(two.text.features, (QList<FontFeature>{{u"sups"_s, 1}}));
  EXPECT_EQ(two.text.fontSize, 15);
  // A letter is not in that set. The run is scaled to 11.25 instead, with the height divided by
  // 0.75 to hold the 24 pixel line.
  const RunStyle n = superSubStyle(hand, u"n"_s, true);
  EXPECT_TRUE(n.text.features.isEmpty());
  EXPECT_DOUBLE_EQ(*n.text.fontSize, 15 * 0.75);
  EXPECT_DOUBLE_EQ(*n.text.height, 1.6 / 0.75);
  EXPECT_EQ(superSubStyle(hand, u"2"_s, false).text.features.first().tag, u"sinf"_s);
}

TEST(RunStyle, InlineStylesCombine) {
  const RunStyle body = bodyStyle(theme());
  const StyleContext ctx{theme(), WritingFont::clean};
  const QList<MarkdownStyle> styles{MarkdownStyle::Strong, MarkdownStyle::Emphasis, MarkdownStyle::Strikethrough,
                                    MarkdownStyle::Underline};
  const RunStyle s = styleFor(body, styles, theme().accentText, ctx);
  EXPECT_EQ(s.text.weight, 600);
  EXPECT_TRUE(*s.italic);
  EXPECT_EQ(s.decoration, kUnderline | kLineThrough);
  // The line colour is copied from the text colour at that step, which is still the body's as no
  // earlier style here changes it.
  EXPECT_EQ(s.decorationColour, body.text.colour);
  EXPECT_EQ(styleFor(body, {MarkdownStyle::Link}, theme().accentText, ctx).text.colour, theme().accentText);
  EXPECT_EQ(styleFor(body, {MarkdownStyle::Html}, theme().accentText, ctx).text.colour, theme().hintText);
}

TEST(RunStyle, TokenColours) {
  // Plain tokens must set no field at all, or merging them would change the surrounding text.
  EXPECT_EQ(calculationTokenStyle(HighlightKind::plain, theme()), RunStyle{});
  const RunStyle comment = calculationTokenStyle(HighlightKind::comment, theme());
  EXPECT_TRUE(*comment.italic);
  EXPECT_EQ(comment.text.colour, theme().hintText);
  EXPECT_EQ(calculationTokenStyle(HighlightKind::operatorKind, theme()).text.colour, theme().calcOperatorText);
  EXPECT_EQ(codeTokenStyle(CodeTokenKind::builtIn, theme())->text.colour, theme().codeType);
  EXPECT_EQ(codeTokenStyle(CodeTokenKind::title, theme())->text.weight, 500);
}

TEST(RunStyle, BareLinkKeepsTheLineHeight) {
  const RunStyle s = bareLinkStyle(bodyStyle(theme()), theme());
  // 12.5 / 16 of 15 is 11.71875, so the height has to grow to 2.048 for the product to stay 24.
  EXPECT_DOUBLE_EQ(*s.text.fontSize * *s.text.height, 24);
  EXPECT_EQ(s.text.colour, theme().textSubtle);
  // Compared as a set value: an unset decoration would let an underline through in a merge.
  EXPECT_EQ(s.decoration, kNoDecoration);
}

}  // namespace
}  // namespace tuvo::markdown
