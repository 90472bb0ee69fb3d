#include "kit/icon_glyph.h"

#include <gtest/gtest.h>

#include <QSet>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

int moveCount(const QPainterPath &path) {
  int n = 0;
  for (int i = 0; i < path.elementCount(); ++i)
    if (path.elementAt(i).type == QPainterPath::MoveToElement) ++n;
  return n;
}

// Every glyph parses to the end of its data and stays on the 24 x 24 grid.
TEST(IconSet, EveryGlyphParsesWhollyOnTheGrid) {
  const auto icons = allIcons();
  ASSERT_EQ(icons.size(), 126);
  QSet<QString> names;
  for (const IconGlyph *g : icons) {
    names.insert(g->name.toString());
    EXPECT_GE(g->codePoint, 57345);
    EXPECT_LE(g->codePoint, 57590);
    const QPainterPath path = iconPath(*g);
    EXPECT_FALSE(path.isEmpty()) << g->name.toString().toStdString();
    const int moves = int(g->pathData.count(u'M') + g->pathData.count(u'm')) + (g->circleR > 0 ? 1 : 0);
    EXPECT_EQ(moveCount(path), moves) << g->name.toString().toStdString() << " stopped parsing early";
    const QRectF box = path.boundingRect();
    EXPECT_TRUE(box.left() >= 0 && box.top() >= 0 && box.right() <= 24 && box.bottom() <= 24)
        << g->name.toString().toStdString();
  }
  EXPECT_EQ(names.size(), 126);
}

TEST(IconSet, SharedCodePointsAreDifferentGlyphs) {
  EXPECT_EQ(iconSun().codePoint, iconMoreHorizontal().codePoint);
  EXPECT_FALSE(iconSun() == iconMoreHorizontal());
  EXPECT_NE(iconSun().pathData, iconMoreHorizontal().pathData);
  EXPECT_EQ(iconTick().pathData, u"M5 14L8.5 17.5L19 6.5");
  EXPECT_EQ(iconTick().codePoint, 57361);
}

TEST(IconPath, MalformedDataEndsThePath) {
  EXPECT_TRUE(parseSvgPath(u"").isEmpty());
  EXPECT_EQ(parseSvgPath(u"M1 1L2 x3 4").elementCount(), 1);
  EXPECT_EQ(parseSvgPath(u"M1 1l2 2h3v-1z").currentPosition(), QPointF(1, 1));
}

QPainterPath freshPath(const IconGlyph &g) {
  QPainterPath path = parseSvgPath(g.pathData);
  if (g.circleR > 0) path.addEllipse(QPointF(g.circleX, g.circleY), g.circleR, g.circleR);
  return path;
}

// The path read once serves every later paint, and stays the one its data parses to.
TEST(IconPath, RepeatedReadsEqualAFreshParse) {
  for (int round = 0; round < 2; ++round)
    for (const IconGlyph *g : allIcons()) EXPECT_EQ(iconPath(*g), freshPath(*g)) << g->name.toString().toStdString();
}

// Glyphs made at run time may reuse storage or share data with another circle: each is read
// from what it holds now.
TEST(IconPath, ReusedStorageIsReadAgain) {
  QString data = QString::fromLatin1("M1 1L5 5");  // owned: the edit below writes in place
  IconGlyph glyph{1, u"runtime", data};
  EXPECT_EQ(iconPath(glyph), freshPath(glyph));
  data[5] = u'2';
  EXPECT_EQ(iconPath(glyph), freshPath(glyph));
  EXPECT_EQ(QPointF(iconPath(glyph).elementAt(1)), QPointF(2, 5));
  glyph.circleR = 3;
  glyph.circleX = glyph.circleY = 6;
  EXPECT_EQ(iconPath(glyph), freshPath(glyph));
  IconGlyph empty{2, u"empty", u"", 12, 12, 0};
  EXPECT_TRUE(iconPath(empty).isEmpty());
}

}  // namespace
}  // namespace tuvo
