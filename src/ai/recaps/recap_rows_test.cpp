// What the sidebar's recap rows say and which stage their icon shows.
#include "ai/recaps/recap_rows.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(RecapRows, SpokenLabelsOfThePeriods) {
  // Crosses both a month and a year, so each end must name its month.
  EXPECT_EQ(recapPeriodSpokenLabel({RecapKind::week, QDate(2025, 12, 29)}), u"29 December – 4 January"_s);
  EXPECT_EQ(recapPeriodSpokenLabel({RecapKind::week, QDate(2026, 1, 5)}), u"5–11 January"_s);
  EXPECT_EQ(recapPeriodSpokenLabel({RecapKind::month, QDate(2026, 6, 1)}), u"June"_s);
  EXPECT_EQ(recapPeriodSpokenLabel({RecapKind::year, QDate(2025, 1, 1)}), u"2025"_s);
  // Compared with the period's own label, so the test does not depend on how a day is worded.
  const RecapPeriod day{RecapKind::day, QDate(2026, 1, 5)};
  EXPECT_EQ(recapPeriodSpokenLabel(day), day.label());
}

TEST(RecapRows, CountsLineAndGroupLabel) {
  const RecapPeriod january{RecapKind::month, QDate(2026, 1, 1)};
  // The order is notes, tasks done, voice notes, minutes. The 3 minutes must not turn up in any
  // text below.
  const RecapCounts counts{4, 1, 2, 3};
  EXPECT_EQ(recapGroupCounts(counts), u"4 notes · 1 task done · 2 voice notes"_s);
  EXPECT_EQ(recapGroupSpokenLabel(january, counts, true), u"January, 4 notes, 1 task done, 2 voice notes, open"_s);
  EXPECT_EQ(recapGroupSpokenLabel(january, counts, false), u"January, 4 notes, 1 task done, 2 voice notes, folded"_s);
  // Parts that are 0 vanish with their separators, so the line does not start with one.
  EXPECT_EQ(recapGroupCounts({0, 0, 3, 0}), u"3 voice notes"_s);
  EXPECT_EQ(recapGroupCounts({}), QString());
  // 41 characters lose the voice part; 40 keep it.
  EXPECT_EQ(recapGroupCounts({1234, 1234, 12, 0}), u"1234 notes · 1234 tasks done"_s);
  // 10 + 3 + 11 + 3 + 14 makes 41 characters, separators included. One digit less in the notes
  // below brings it to exactly 40.
  EXPECT_EQ(recapGroupCounts({1234, 1, 12, 0}), u"1234 notes · 1 task done"_s);
  const QString forty = recapGroupCounts({123, 1, 12, 0});
  EXPECT_EQ(forty.size(), 40);
  EXPECT_TRUE(forty.endsWith(u"12 voice notes"_s));
}

TEST(RecapRows, TheIconsStageAsTheStoreConfirmsIt) {
  const QDate today(2026, 1, 7);
  // This week runs from 4 to 10 January and holds today; last week is wholly past. That difference
  // decides the last two cases.
  const RecapPeriod thisWeek = RecapPeriod::containing(today, RecapKind::week, Qt::Sunday);
  const RecapPeriod lastWeek = thisWeek.previous();
  const std::pair<int, int> progress{2, 5};
  struct Case {
    const char *name;
    RecapPeriod period;
    RecapStage scheduled;
    std::optional<std::pair<int, int>> progress;
    bool hasRecap;
    RecapStage shown;
  };
  // The first case has both progress and a kept recap, which shows that progress wins. The last
  // two have neither, so the stage the schedule claims gives way to the date.
  const Case cases[] = {
      {"a making under way", lastWeek, RecapStage::ready, progress, true, RecapStage::making},
      {"a kept recap", lastWeek, RecapStage::ready, std::nullopt, true, RecapStage::made},
      {"the schedule's own stage", lastWeek, RecapStage::tooLittle, std::nullopt, false, RecapStage::tooLittle},
      {"made unconfirmed, running", thisWeek, RecapStage::made, std::nullopt, false, RecapStage::going},
      {"making unconfirmed, past", lastWeek, RecapStage::making, std::nullopt, false, RecapStage::ready},
  };
  // The stages are compared by name so that a failure prints words. The 0.3 is the schedule's
  // fraction, which does not affect the stage.
  for (const Case &c : cases)
    EXPECT_EQ(recapStageName(recapRowStage(c.period, {c.scheduled, 0.3}, c.progress, c.hasRecap, today)),
              recapStageName(c.shown))
        << c.name;
}

TEST(RecapRows, IconLabels) {
  const RecapPeriod june{RecapKind::month, QDate(2026, 6, 1)};
  // The only stage here whose label uses the progress; the others are given none.
  EXPECT_EQ(recapRowLabel(june, RecapStage::making, std::pair{2, 5}), u"Making the recap of June, 2 of 5 parts done"_s);
  EXPECT_EQ(recapRowLabel(june, RecapStage::ready, std::nullopt), u"Make a recap of June"_s);
  EXPECT_EQ(recapRowLabel(june, RecapStage::made, std::nullopt), u"Watch the recap of June"_s);
  EXPECT_EQ(recapRowLabel(june, RecapStage::going, std::nullopt), u"Recap of June so far"_s);
  // A month is "in" and a day is "on", so both are tried.
  EXPECT_EQ(recapRowLabel({RecapKind::month, QDate(2026, 3, 1)}, RecapStage::tooLittle, std::nullopt),
            u"Too little in March for a recap"_s);
  const RecapPeriod monday{RecapKind::day, QDate(2026, 1, 5)};
  EXPECT_EQ(recapRowLabel(monday, RecapStage::tooLittle, std::nullopt),
            u"Too little on "_s + monday.label() + u" for a recap"_s);
  // The heading depends on the period's kind: a month gives its name, a year its number, and no
  // period the general wording.
  EXPECT_EQ(recapEarlierHeading(RecapPeriod{RecapKind::month, QDate(2026, 3, 1)}), u"Earlier in March"_s);
  EXPECT_EQ(recapEarlierHeading(RecapPeriod{RecapKind::year, QDate(2025, 1, 1)}), u"Earlier in 2025"_s);
  EXPECT_EQ(recapEarlierHeading(std::nullopt), u"Earlier years"_s);
}

}  // namespace
}  // namespace tuvo
