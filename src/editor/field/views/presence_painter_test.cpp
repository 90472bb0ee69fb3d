/*
 * Checks the paint plan of other people's carets against a fake text grid whose positions can be
 * worked out by hand. Tests set names or a pointer on the painter, hand it a state (the text a
 * caret was reported against plus the carets) and ask for a plan against the current text. The
 * plan's rectangles, colours, labels and tabs are then compared with the grid's own. One test also
 * paints a plan into an image and reads back pixels.
 */
#include "editor/field/views/presence_painter.h"

#include "kit/colours.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A grid of 20 characters a row, 8 wide and 20 high, scrolled by `scroll`.
struct GridText {
  static constexpr double kCell = 8;
  static constexpr double kRow = 20;
  double scroll = 0;
  QRectF field{0, 0, 400, 100};
  // Left empty in most tests, so carets come from the plain grid; a test that sets it overrides
  // single offsets.
  std::function<std::optional<QRectF>(qsizetype)> tableCaret;

  // Column and row follow from offset % 20 and offset / 20: offset 43 is column 3, row 2, so x is
  // 24 and y is 40 when nothing is scrolled.
  [[nodiscard]] QRectF caretAt(qsizetype offset) const {
    return {double(offset % 20) * kCell, double(offset / 20) * kRow - scroll, 2, kRow};
  }
  // The callbacks capture this grid by pointer, so the geometry must not outlive it.
  [[nodiscard]] PresenceGeometry geometry() const {
    PresenceGeometry g;
    g.field = field;
    g.caretRect = [this](qsizetype o) -> std::optional<QRectF> { return caretAt(o); };
    // One box a character over the half-open range from..to, so a range of three gives three boxes
    // and an empty one gives none.
    g.textBoxes = [this](qsizetype from, qsizetype to) {
      QList<QRectF> out;
      for (qsizetype o = from; o < to; ++o) out.append(QRectF(caretAt(o).topLeft(), QSizeF(kCell, kRow)));
      return out;
    };
    g.tableCaret = tableCaret;
    return g;
  }
};

// 72 characters, which fill rows 0 to 2 and part of row 3; tests with larger offsets double it.
const QString kText = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_s;

// The user string doubles as the name, except for "bo", whose name "Bo" differs from the key so
// that a label test can tell which of the two is drawn.
CoEditorCaret caret(const QString &user, qsizetype anchor, qsizetype head, bool dimmed = false) {
  return {user, user, user == u"bo" ? u"Bo"_s : user, anchor, head, dimmed};
}

// Typing five characters at 2 moves offset 10 to 15 and leaves 1 alone. Deleting 4..7 pulls 12
// back to 8 and drops 6 onto the cut at 4. Offsets outside the text end at 0 or at its length.
TEST(PresenceOffsets, FollowTheOneEditBetweenTheTexts) {
  const QString seen = u"0123456789abcdef"_s;
  struct Case {
    const char *what;
    QString current;
    qsizetype offset;
    qsizetype expected;
  } cases[] = {
      {"same text", seen, 10, 10},
      {"five typed at 2 since", seen.left(2) + u"xxxxx"_s + seen.mid(2), 10, 15},
      {"before the insert", seen.left(2) + u"xxxxx"_s + seen.mid(2), 1, 1},
      {"inside a deleted stretch: at its new end", seen.left(4) + seen.mid(8), 6, 4},
      {"after a deleted stretch", seen.left(4) + seen.mid(8), 12, 8},
      {"negative", seen, -3, 0},
      {"past the end", seen.left(5), 16, 5},
  };
  for (const Case &c : cases) EXPECT_EQ(mapPresenceOffset(c.offset, seen, c.current), c.expected) << c.what;
}

class PresencePainterTest : public ::testing::Test {
protected:
  // A fixed pixel size and a width equal to the field's keep label measurements steady between
  // tests.
  PresencePainterTest() {
    QFont font;
    font.setPixelSize(12);
    painter.setLabelFont(font);
    painter.setWidth(400);
  }
  // Names and pointer are set on the painter before this call and must survive setState(), which
  // replaces the text and the carets.
  PresencePaintPlan plan(QList<CoEditorCaret> carets, const QString &seen = kText, const QString &now = kText) {
    painter.setState({seen, std::move(carets)});
    return painter.plan(grid.geometry(), now);
  }
  GridText grid;
  PresencePainter painter;
};

TEST_F(PresencePainterTest, ACaretOfAnOlderTextIsDrawnWhereItsCharacterMovedTo) {
  const QString now = kText.left(2) + u"xxxxx"_s + kText.mid(2);
  const PresencePaintPlan p = plan({caret(u"bo"_s, 10, 10)}, kText, now);
  ASSERT_EQ(p.carets.size(), 1);
  // The painted caret is centred on the left edge of its character, here 15 * 8 = 120.
  EXPECT_DOUBLE_EQ(p.carets[0].rect.center().x(), grid.caretAt(15).left());
  EXPECT_EQ(p.carets[0].colour, personColour(u"bo", false));
  EXPECT_TRUE(p.selections.isEmpty()) << "a collapsed caret selects nothing";
  EXPECT_EQ(p.tabs.size(), 1) << "not named, not pointed at: the small tab";
  EXPECT_TRUE(p.labels.isEmpty());
}

TEST_F(PresencePainterTest, SelectionsAreTintedBandsAndDimmedPeopleFaint) {
  painter.setNamed({u"bo"_s, u"cy"_s});
  painter.setPointer(grid.caretAt(45).center());
  const PresencePaintPlan p = plan({caret(u"bo"_s, 2, 5), caret(u"cy"_s, 42, 45, true)});
  // Three characters for each person, in caret order: boxes 0 to 2 are the first person's and 3 to
  // 5 the dimmed one's.
  ASSERT_EQ(p.selections.size(), 6);
  EXPECT_NEAR(p.selections[0].colour.alphaF(), 0.22, 0.005);
  EXPECT_NEAR(p.selections[3].colour.alphaF(), 0.10, 0.005);
  ASSERT_EQ(p.carets.size(), 2);
  EXPECT_NEAR(p.carets[0].colour.alphaF(), 1.0, 0.005);
  EXPECT_NEAR(p.carets[1].colour.alphaF(), 0.45, 0.005);
  ASSERT_EQ(p.labels.size(), 1) << "a dimmed person is never named, even named and pointed at";
  EXPECT_EQ(p.labels[0].userKey, u"bo"_s);
  // The dimmed person still gets the small tab in place of a label.
  EXPECT_EQ(p.tabs.size(), 1);
}

TEST_F(PresencePainterTest, ALabelSitsAboveItsCaretUnlessThereIsNoRoom) {
  painter.setNamed({u"bo"_s, u"cy"_s});
  const PresencePaintPlan p = plan({caret(u"bo"_s, 3, 3), caret(u"cy"_s, 43, 43)});
  ASSERT_EQ(p.labels.size(), 2);
  const QRectF first = grid.caretAt(3);
  EXPECT_FALSE(p.labels[0].above) << "first row: no room above";
  EXPECT_DOUBLE_EQ(p.labels[0].box.top(), first.bottom());
  // The label starts level with the painted caret, which is centred on 24 and so begins at 23.
  EXPECT_DOUBLE_EQ(p.labels[0].box.left(), first.left() - 1);
  EXPECT_TRUE(p.labels[1].above);
  EXPECT_DOUBLE_EQ(p.labels[1].box.bottom(), grid.caretAt(43).top());
  EXPECT_DOUBLE_EQ(p.labels[0].box.height(), 15 + 3);
  EXPECT_EQ(p.labels[0].text, u"Bo"_s);
}

// The reach around a caret includes 6 to the left and above, but no longer 6.5 to the left.
TEST_F(PresencePainterTest, PointingAtACaretNamesIt) {
  painter.setPointer(grid.caretAt(43).topLeft() - QPointF(6, 6));
  EXPECT_EQ(plan({caret(u"bo"_s, 43, 43)}).labels.size(), 1);
  painter.setPointer(grid.caretAt(43).topLeft() - QPointF(6.5, 0));
  EXPECT_EQ(plan({caret(u"bo"_s, 43, 43)}).labels.size(), 0);
}

TEST_F(PresencePainterTest, ALongNameIsCutAtItsRoom) {
  painter.setNamed({u"long"_s});
  const QString name = QString(60, u'W');
  // Set directly, as the caret() helper has no way to give a name apart from the key.
  painter.setState({kText, {{u"long"_s, u"long"_s, name, 43, 43, false}}});
  const PresencePaintPlan p = painter.plan(grid.geometry(), kText);
  ASSERT_EQ(p.labels.size(), 1);
  EXPECT_TRUE(p.labels[0].text.endsWith(QChar(0x2026)));
  EXPECT_LE(p.labels[0].box.width(), PresencePainter::kLabelMaxWidth + 10);
  EXPECT_GT(p.labels[0].box.width(), PresencePainter::kLabelMaxWidth - 20);
}

TEST_F(PresencePainterTest, CaretsOutsideTheFieldAreNotPaintedAndEdgesCut) {
  grid.scroll = 30;  // row 0 sits at -30..-10, row 1 at -10..10, row 6 at 90..110
  // Offset 143 needs the doubled text of 144 characters; in the single one it would be clamped to
  // 72 and land on another row.
  const PresencePaintPlan p =
      plan({caret(u"a"_s, 3, 3), caret(u"b"_s, 23, 23), caret(u"c"_s, 123, 123), caret(u"d"_s, 143, 143)},
           kText + kText, kText + kText);
  ASSERT_EQ(p.carets.size(), 2);
  EXPECT_DOUBLE_EQ(p.carets[0].rect.top(), 0) << "half in view: cut at the top";
  EXPECT_DOUBLE_EQ(p.carets[0].rect.bottom(), 10);
  EXPECT_DOUBLE_EQ(p.carets[1].rect.bottom(), 100) << "cut at the bottom";
  // The one tab belongs to the caret at 90, whose top is in view; the one cut at the top has a
  // caret but no tab.
  EXPECT_EQ(p.tabs.size(), 1) << "no tab for a caret whose top is above the field";
}

TEST_F(PresencePainterTest, ACaretInATableCellIsPlacedByTheTableSource) {
  const QRectF cell(200, 60, 2, 18);
  grid.tableCaret = [cell](qsizetype o) -> std::optional<QRectF> {
    return o == 25 ? std::optional<QRectF>(cell) : std::nullopt;
  };
  // The grid would put offset 25 at x 40, y 20, so the cell's position can only come from the
  // table source; offset 3 gets no answer there and falls back to the grid.
  const PresencePaintPlan p = plan({caret(u"a"_s, 25, 25), caret(u"b"_s, 3, 3)});
  ASSERT_EQ(p.carets.size(), 2);
  EXPECT_DOUBLE_EQ(p.carets[0].rect.top(), cell.top());
  EXPECT_DOUBLE_EQ(p.carets[0].rect.left(), cell.left() - 1);
  EXPECT_DOUBLE_EQ(p.carets[1].rect.left(), grid.caretAt(3).left() - 1);
}

TEST_F(PresencePainterTest, TheCornerNextToTheCaretIsSquare) {
  painter.setNamed({u"bo"_s});
  const PresencePaintPlan p = plan({caret(u"bo"_s, 3, 3)});
  ASSERT_EQ(p.labels.size(), 1);
  QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
  // A cleared image makes the alpha of a corner pixel tell directly whether the label covers it.
  image.fill(Qt::transparent);
  {
    QPainter canvas(&image);
    painter.paint(canvas, p);
  }
  const QRect box = p.labels[0].box.toAlignedRect();
  EXPECT_GT(qAlpha(image.pixel(box.topLeft())), 200) << "below the caret: the top-left corner is square";
  EXPECT_LT(qAlpha(image.pixel(box.topRight() - QPoint(1, 0))), 200) << "the others are round";
}

}  // namespace
}  // namespace tuvo
