// The recap sheet's periods, texts and placement beside the sidebar.
#include "ai/recaps/recap_sheet_layout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using Kind = RecapKind;

TEST(RecapSheetLayoutTest, ChoicesCentreOnTheOpenedPeriodOrToday) {
  const QDate today(2026, 3, 4);  // a Wednesday
  struct Case {
    RecapPeriod opened;
    QList<RecapPeriod> want;
    const char *why;
  };
  // 4 March 2026 lies in the Sunday week from 1 March. January does not hold it, so that row turns
  // on 31 January, a Saturday, whose week began on Sunday the 25th. The week from 18 February ends
  // on the 24th, which becomes its day.
  const Case cases[] = {
      {{Kind::day, today},
       {{Kind::day, today}, {Kind::week, QDate(2026, 3, 1)}, {Kind::month, QDate(2026, 3, 1)}, {Kind::year, QDate(2026, 1, 1)}},
       "today: the week from Sunday, the month and the year holding it"},
      {{Kind::month, QDate(2026, 1, 1)},
       {{Kind::day, QDate(2026, 1, 31)}, {Kind::week, QDate(2026, 1, 25)}, {Kind::month, QDate(2026, 1, 1)},
        {Kind::year, QDate(2026, 1, 1)}},
       "a past month: around its last day"},
      {{Kind::week, QDate(2026, 2, 18)},
       {{Kind::day, QDate(2026, 2, 24)}, {Kind::week, QDate(2026, 2, 18)}, {Kind::month, QDate(2026, 2, 1)},
        {Kind::year, QDate(2026, 1, 1)}},
       "a week from a Wednesday keeps itself"},
      {{Kind::week, QDate(2026, 3, 4)},
       {{Kind::day, today}, {Kind::week, QDate(2026, 3, 4)}, {Kind::month, QDate(2026, 3, 1)}, {Kind::year, QDate(2026, 1, 1)}},
       "a week holding today: around today"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Sunday is passed for each row, yet the weeks opened on a Wednesday must come back unchanged
    // in their slot.
    EXPECT_EQ(recapSheetChoices(c.opened, today, Qt::Sunday), c.want);
  }
}

TEST(RecapSheetLayoutTest, TitlesAndSubtitles) {
  // A Sunday and the first of its month, so that yesterday falls in February and the month so far
  // still shows its full range.
  const QDate today(2026, 3, 1);
  EXPECT_EQ(recapSheetTitle({Kind::month, QDate(2026, 1, 1)}), u"January recap"_s);
  struct Case {
    RecapPeriod period;
    QString subtitle;
  };
  // The rows that hold today get the words "so far", the day before gets "Yesterday", and the rest
  // show the bare range, even the day just before yesterday.
  const Case cases[] = {
      {{Kind::day, today}, u"Today so far · Sunday, 1 March"_s},
      {{Kind::day, QDate(2026, 2, 28)}, u"Yesterday · Saturday, 28 February"_s},
      {{Kind::day, QDate(2026, 2, 27)}, u"Friday, 27 February"_s},
      {{Kind::week, QDate(2025, 12, 29)}, u"29 December to 4 January"_s},
      {{Kind::week, QDate(2026, 2, 8)}, u"8 to 14 February"_s},
      {{Kind::month, QDate(2026, 1, 1)}, u"1 to 31 January"_s},
      {{Kind::month, QDate(2026, 3, 1)}, u"This month so far · 1 to 31 March"_s},
      {{Kind::year, QDate(2025, 1, 1)}, u"1 January to 31 December"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(recapSheetSubtitle(c.period, today), c.subtitle) << debugText(c.period).toStdString();
}

TEST(RecapSheetLayoutTest, ThePopoverOpensBesideTheSidebarOrOnTheOtherSide) {
  const QSizeF popover(kRecapSheetWidth, 300);
  // The anchor reaches the list's right edge at 280.
  const QRectF anchor(250, 200, 30, 18);
  // 280 + 8 gives 288, and 288 + 372 = 660 stays within 1188. The top is 200 - 24 = 176.
  EXPECT_EQ(recapPopoverPosition(anchor, QSizeF(1200, 800), popover), QPointF(288, 176));
  // 660 passes 488, and the left side would start at 250 - 8 - 372 = -130.
  EXPECT_EQ(recapPopoverPosition(anchor, QSizeF(500, 800), popover).x(), 12) << "fits nowhere: held at 12";
  // On the right it would end at 620 + 8 + 372 = 1000, past 888, so it moves left to 220.
  EXPECT_EQ(recapPopoverPosition(QRectF(600, 200, 20, 18), QSizeF(900, 800), popover).x(), 600 - 8 - kRecapSheetWidth)
      << "no room on the right: left of the anchor";
  // 700 - 24 = 676 is more than the 488 that leaves room for the popover and its margin.
  EXPECT_EQ(recapPopoverPosition(QRectF(250, 700, 30, 18), QSizeF(1200, 800), popover).y(), 800 - 12 - 300)
      << "kept above the bottom edge";
  EXPECT_EQ(recapPopoverPosition(anchor, QSizeF(1200, 200), popover).y(), 12) << "taller than the window: 12 from the top";
}

}  // namespace
}  // namespace tuvo
