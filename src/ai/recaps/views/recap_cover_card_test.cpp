/*
 * Checks what the cover card shows for each kind of recap tried here, how its text is scaled and
 * cut, and where the mascot goes, mostly by asking the widgets for numbers without showing them.
 * The last test loads the real mascot, shows a whole year card, counts the pixels that differ from
 * the background and saves the picture as an artefact.
 */
#include "ai/recaps/views/recap_cover_card.h"

#include "kit/views/mascot_image.h"

#include "testing/test_environment.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class RecapCoverCardTest : public ::testing::Test {
protected:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
  // The kind only picks the title; the date stays 1 January 2026, and no test ties the title to
  // it.
  static RecapCoverStory story(RecapKind kind, const QString &headline) {
    return {kind, QDate(2026, 1, 1), kind == RecapKind::year ? u"Your year in Tuvo Notes"_s : u"June 2026"_s,
            headline, u"12 notes, 4 tasks done and 2 voice notes"_s};
  }
};

TEST_F(RecapCoverCardTest, OnlyAYearShowsItsNumberAndAShorterHeadline) {
  RecapCoverTop month(story(RecapKind::month, u"A quiet month"_s), Qt::black, Qt::black);
  EXPECT_FALSE(month.showsYear());
  EXPECT_EQ(month.headlineMaxLines(), 5);
  EXPECT_EQ(month.headlineSize(), 44);
  RecapCoverTop year(story(RecapKind::year, u"A quiet year"_s), Qt::black, Qt::black);
  EXPECT_TRUE(year.showsYear());
  EXPECT_EQ(year.headlineMaxLines(), 3);
  EXPECT_EQ(year.headlineSize(), 30);
  EXPECT_GE(year.heightForWidth(320), 20 + 10 + 116 + 14 + 38);
  // Without a year the height is 20 + 14 = 34 px plus the headline, which at 50 px a line may take
  // two lines (134) and still stay under 146.
  EXPECT_LT(month.heightForWidth(320), 20 + 10 + 116);
}

TEST_F(RecapCoverCardTest, LongYearHeadlineIsCutAndTheYearNeverGrows) {
  QString longHeadline;
  // 80 words of 5 characters cannot fit in three lines of 240 px at size 30, so the headline has
  // to be cut.
  for (int i = 0; i < 80; ++i) longHeadline += u"word "_s;
  RecapCoverTop year(story(RecapKind::year, longHeadline), Qt::black, Qt::black);
  const QString shown = year.shownHeadline(240);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_LT(shown.size(), longHeadline.size());
  EXPECT_DOUBLE_EQ(year.yearScale(4000), 1.0) << "never scaled up";
  EXPECT_LT(year.yearScale(60), 1.0);
}

TEST_F(RecapCoverCardTest, MascotSitsAtTheBottomRight) {
  RecapCoverBottom bottom(story(RecapKind::week, u"x"_s), Qt::black, QImage());
  bottom.resize(360, 212);
  EXPECT_EQ(bottom.mascotRect(), QRect(210, 0, 150, 212));
  EXPECT_EQ(bottom.accessibleName(), u"12 notes, 4 tasks done and 2 voice notes"_s);
}

TEST_F(RecapCoverCardTest, MascotAssetLoadsAndShowsInItsCorner) {
  // The first folder does not exist, so the loader has to go on to the second. Below, given the
  // first alone, it must return a null image.
  const QImage mascot = loadMascotFrom(kStandingMascotAsset, {u"/nonexistent"_s, QStringLiteral(TUVO_BIN_DIR)});
  ASSERT_FALSE(mascot.isNull()) << "the asset beside the executable, read through the WebP plugin";
  EXPECT_TRUE(mascot.hasAlphaChannel());
  EXPECT_NEAR(double(mascot.width()) / mascot.height(), 150.0 / 212.0, 0.02);
  EXPECT_TRUE(loadMascotFrom(kStandingMascotAsset, {u"/nonexistent"_s}).isNull());

  QWidget card;
  QPalette palette = card.palette();
  palette.setColor(QPalette::Window, QColor(0xF6, 0xD3, 0x65));
  card.setPalette(palette);
  card.setAutoFillBackground(true);
  auto *column = new QVBoxLayout(&card);
  column->setContentsMargins(24, 24, 24, 24);
  const RecapCoverStory s = story(RecapKind::year, u"You wrote more in spring than all winter"_s);
  column->addWidget(new RecapCoverTop(s, QColor(0x3A, 0x3F, 0x58), QColor(0x3A, 0x3F, 0x58)));
  column->addStretch();
  auto *bottom = new RecapCoverBottom(s, QColor(0x3A, 0x3F, 0x58), mascot);
  column->addWidget(bottom);
  card.resize(400, 620);
  card.show();
  const QImage shot = card.grab().toImage();
  // Something of the mascot is drawn inside its box.
  const QRect box = bottom->mascotRect().translated(bottom->pos());
  // A pixel just inside the box's corner stands for the background, which relies on the mascot
  // leaving that corner bare.
  const QRgb background = shot.pixel(box.topLeft() + QPoint(1, 1));
  int drawn = 0;
  // Every fourth pixel in both directions makes 53 × 38 = 2014 samples, so passing 200 means about
  // a tenth of the box is painted.
  for (int y = box.top(); y <= box.bottom(); y += 4)
    for (int x = box.left(); x <= box.right(); x += 4) drawn += shot.pixel(x, y) != background;
  EXPECT_GT(drawn, 200);
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/recap-cover-card-year.png"));
}

}  // namespace
}  // namespace tuvo
