// The code block box behind the text and the link icon's point reader.
#include "editor/markdown/styling/decoration_geometry.h"

#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::makeController;

// One line per "\n"; hidden fence lines laid out at their metrics' heights.
class FakeLines final : public FieldLineLayout {
public:
  FakeLines(QString text, QList<double> heights) : m_text(std::move(text)), m_heights(std::move(heights)) {}
  int lineOf(qsizetype offset) const override {
    // Counts the breaks before the offset, so a line break belongs to the line it ends.
    return static_cast<int>(QStringView(m_text).left(offset).count(u'\n'));
  }
  double lineTop(int line) const override {
    double y = 0;
    // Lines past the given heights are 24 high, so an empty list lays out an even grid; passing
    // the line count gives the bottom of the last line.
    for (int i = 0; i < line; ++i) y += i < m_heights.size() ? m_heights[i] : 24;
    return y;
  }

private:
  QString m_text;
  QList<double> m_heights;
};

TEST(CodeBlockBox, HiddenFencesGiveHeaderRuleAndScaledEdges) {
  const QString text = u"t\n```\nx\n```\nend"_s;
  // The caret at the end of the text is outside the block, so both fences are hidden.
  auto c = makeController(text, text.size());
  const ParsedNotePtr parsed = c->parsedNote(text);
  const BlockDecorationSpan block = parsed->spans().blocks.first();
  // Zoom 1.5: the head 66 high, the closing line 27.
  const FakeLines lines(text, {24, 66, 36, 27});
  // The top and bottom passed as 0 must not show in the result, since each hidden fence replaces
  // its edge.
  const CodeBlockBox box = codeBlockBox(*parsed, c->concealMask().hidden, block, lines, 100, 0, 680, 0, 0);
  EXPECT_DOUBLE_EQ(box.rect.top(), 100 + 24 + 8 * 1.5);
  // The closing line starts at 24 + 66 + 36 = 126, and its inset is 10 * 27 / 18 = 15, so the
  // bottom is 241.
  EXPECT_DOUBLE_EQ(box.rect.bottom(), 100 + 24 + 66 + 36 + 10 * 1.5);
  ASSERT_TRUE(box.headerRuleY.has_value());
  // The rule is 30 * 1.5 = 45 under the box top of 136, at 181.
  EXPECT_DOUBLE_EQ(*box.headerRuleY, std::round(box.rect.top() + 45));
}

TEST(CodeBlockBox, ShownFencesUseTheGivenBoxWithoutRule) {
  const QString text = u"t\n```\nx\n```\nend"_s;
  // Offset 7 is just after the x, inside the block, which keeps its fences shown.
  auto c = makeController(text, 7);
  const ParsedNotePtr parsed = c->parsedNote(text);
  const FakeLines lines(text, {});
  const CodeBlockBox box =
      codeBlockBox(*parsed, c->concealMask().hidden, parsed->spans().blocks.first(), lines, 0, 4, 600, 24, 96);
  EXPECT_EQ(box, (CodeBlockBox{QRectF(QPointF(4, 24), QPointF(600, 96)), std::nullopt}));

  // Unclosed: the rule shows, the box ends at the given bottom.
  const QString open = u"t\n```\nx"_s;
  auto d = makeController(open, 0);
  const ParsedNotePtr p = d->parsedNote(open);
  // The opening line is 44 high, so the factor is 1: the top moves to 24 + 8 = 32 and the rule to
  // 62.
  const CodeBlockBox unclosed =
      codeBlockBox(*p, d->concealMask().hidden, p->spans().blocks.first(), FakeLines(open, {24, 44}), 0, 0, 600, 0, 90);
  EXPECT_TRUE(unclosed.headerRuleY.has_value());
  EXPECT_EQ(unclosed.rect.bottom(), 90);
}

TEST(IconPointReader, ScalesToFourteenPixels) {
  // No space parts 24, L and -6, or 0, C and 1.5: letters and the minus sign also start tokens.
  const QStringList tokens = iconPathTokens(u"M12 24L-6 0C1.5 2 3 4 5 6");
  EXPECT_EQ(tokens, (QStringList{u"M"_s, u"12"_s, u"24"_s, u"L"_s, u"-6"_s, u"0"_s, u"C"_s, u"1.5"_s, u"2"_s, u"3"_s,
                                 u"4"_s, u"5"_s, u"6"_s}));
  IconPointReader reader(tokens, {10, 20});
  EXPECT_EQ(reader.nextCommand(), u"M"_s);
  const QPointF p = reader.nextPoint();
  // 12 * 14 / 24 = 7, plus the origin's 10; likewise 24 gives 14, plus 20.
  EXPECT_DOUBLE_EQ(p.x(), 17);
  EXPECT_DOUBLE_EQ(p.y(), 34);
  EXPECT_EQ(reader.nextCommand(), u"L"_s);
  EXPECT_DOUBLE_EQ(reader.nextPoint().x(), 10 - 3.5);
}

}  // namespace
}  // namespace tuvo::markdown
