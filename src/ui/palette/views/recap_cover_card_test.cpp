/*
 * Checks the two parts of a recap cover through their measured values, without painting them: what
 * a year changes against a month, how long text and narrow widths are handled, and where the
 * mascot goes.
 */
#include "ui/palette/views/recap_cover_card.h"

#include "testing/test_environment.h"
#include "ui/theme/theme_palettes.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class RecapCoverCardTest : public ::testing::Test {
protected:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
  // Only the kind and the headline vary between tests; the date and the last text stay fixed, and
  // a week shares the month's title.
  static RecapCoverStory story(RecapPeriodKind kind, const QString &headline) {
    return {kind, QDate(2026, 1, 1), kind == RecapPeriodKind::year ? u"Your year in Tuvo Notes"_s : u"June 2026"_s,
            headline, u"12 notes, 4 tasks done and 2 voice notes"_s};
  }
};

TEST_F(RecapCoverCardTest, OnlyAYearShowsItsNumberAndAShorterHeadline) {
  RecapCoverTop month(story(RecapPeriodKind::month, u"A quiet month"_s), Qt::black, Qt::black);
  EXPECT_FALSE(month.showsYear());
  EXPECT_EQ(month.headlineMaxLines(), 10);
  EXPECT_EQ(month.headlineSize(), 44);
  RecapCoverTop year(story(RecapPeriodKind::year, u"A quiet year"_s), Qt::black, Qt::black);
  EXPECT_TRUE(year.showsYear());
  EXPECT_EQ(year.headlineMaxLines(), 6);
  EXPECT_EQ(year.headlineSize(), 30);
  // The year must reach 198 at this width, while the month stays under 146, the sum of the first
  // three terms. Both headlines are short, so the kind makes the difference.
  EXPECT_GE(year.heightForWidth(320), 20 + 10 + 116 + 14 + 38);
  EXPECT_LT(month.heightForWidth(320), 20 + 10 + 116);
}

TEST_F(RecapCoverCardTest, LongYearHeadlineIsCutAndTheYearNeverGrows) {
  // 80 times five characters gives 400, too long for the lines a year allows at a width of 240.
  QString longHeadline;
  for (int i = 0; i < 80; ++i) longHeadline += u"word "_s;
  RecapCoverTop year(story(RecapPeriodKind::year, longHeadline), Qt::black, Qt::black);
  const QString shown = year.shownHeadline(240);
  // 0x2026 is the ellipsis character, the sign that the text was cut.
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_LT(shown.size(), longHeadline.size());
  EXPECT_DOUBLE_EQ(year.yearScale(4000), 1.0) << "never scaled up";
  EXPECT_LT(year.yearScale(60), 1.0);
}

TEST_F(RecapCoverCardTest, MascotSitsAtTheBottomRight) {
  RecapCoverBottom bottom(story(RecapPeriodKind::week, u"x"_s), Qt::black, QImage());
  bottom.resize(360, 212);
  // 210 + 150 = 360 and 0 + 212 = 212, so the rectangle touches the right and bottom edges, even
  // with a null image.
  EXPECT_EQ(bottom.mascotRect(), QRect(210, 0, 150, 212));
  EXPECT_EQ(bottom.accessibleName(), u"12 notes, 4 tasks done and 2 voice notes"_s);
}

}  // namespace
}  // namespace tuvo
