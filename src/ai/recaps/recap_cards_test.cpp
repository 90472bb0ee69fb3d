/*
 * Pins down what recap_cards.h works out for a recap's cards: which cards a story gets and in what
 * order, the wording on them, and the arithmetic behind the calendar, charts and bars. The tests
 * build small Recap and RecapStory values by hand and compare whole results, so a changed order,
 * plural or rounding shows up as a failure. No state passes from one test to another.
 */
#include "ai/recaps/recap_cards.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Sets just the period, chart and run; the other facts keep their defaults, so a test that needs
// counts fills them in afterwards.
Recap recapOf(RecapKind kind, QDate first, QList<qint64> chart = {}, qint64 run = 0) {
  Recap recap;
  recap.period = {kind, first};
  recap.facts.chart = std::move(chart);
  recap.facts.run = run;
  return recap;
}

// Cards depend on the kind and on which parts of the story are filled. Each story grows step by
// step, so a new card can be traced to the field set just before it.
TEST(RecapCards, CardsPerKind) {
  using C = RecapCard;
  RecapStory day;
  day.recap = recapOf(RecapKind::day, QDate(2026, 1, 5));
  EXPECT_EQ(day.cards(), (QList<C>{C::cover, C::numbers, C::closing}));
  day.answer.highlights.append({u"n1"_s, u"Plan"_s, u"Beds"_s});
  day.answer.quote = RecapQuote{u"n2"_s, u"v"_s, u"Walk"_s, 75'000, u"the words"_s};
  EXPECT_EQ(day.cards(), (QList<C>{C::cover, C::numbers, C::highlights, C::voice, C::closing}));
  // Open titles alone bring the tasks card, and it goes between highlights and voice although it
  // was filled last: the order is fixed, not that of filling.
  day.openTitles = {u"Seeds"_s};
  EXPECT_EQ(day.cards(), (QList<C>{C::cover, C::numbers, C::highlights, C::tasks, C::voice, C::closing}));

  RecapStory month;
  month.recap = recapOf(RecapKind::month, QDate(2026, 1, 1));
  month.answer.highlights.append({u"n1"_s, u"Plan"_s, u"Beds"_s});
  EXPECT_EQ(month.cards(), (QList<C>{C::cover, C::calendar, C::topics, C::closing})) << "never highlights";

  RecapStory week;
  week.recap = recapOf(RecapKind::week, QDate(2026, 1, 4));
  EXPECT_EQ(week.cards(), (QList<C>{C::cover, C::week, C::closing}));
  // For a week, topics are enough to bring the highlights card; no highlight is set here.
  week.answer.topics.append({u"Sleep"_s, u"Slept well"_s});
  EXPECT_EQ(week.cards(), (QList<C>{C::cover, C::week, C::highlights, C::closing}));

  RecapStory year;
  year.recap = recapOf(RecapKind::year, QDate(2026, 1, 1));
  year.answer.moments.append({9, u"A trip"_s});
  year.answer.line = u"A good year"_s;
  EXPECT_EQ(year.cards(), (QList<C>{C::cover, C::numbers, C::months, C::moments, C::line, C::closing}));
}

TEST(RecapCards, CoverCaptionAndSummary) {
  struct Case {
    RecapPeriod period;
    QString caption;
  };
  // A week inside one month names the month once, after the range; a week across two months names
  // both. Neither shows a year, even from 2025 into 2026.
  const Case cases[] = {
      {{RecapKind::day, QDate(2026, 1, 5)}, u"Monday, 5 January"_s},
      {{RecapKind::week, QDate(2026, 1, 5)}, u"5–11 January"_s},
      {{RecapKind::week, QDate(2025, 12, 29)}, u"29 December – 4 January"_s},
      {{RecapKind::month, QDate(2026, 1, 1)}, u"January 2026"_s},
      {{RecapKind::year, QDate(2026, 1, 1)}, u"Your year in Tuvo Notes"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(recapCoverDate(c.period), c.caption) << debugText(c.period).toStdString();

  // The counts are notes, tasks done, voice notes and minutes. A day names its voice notes and
  // leaves out the 90 minutes.
  EXPECT_EQ(recapSummaryLine(RecapKind::day, {12, 3, 2, 90}), u"12 notes, 3 tasks done and 2 voice notes"_s);
  EXPECT_EQ(recapSummaryLine(RecapKind::day, {1, 1, 1, 0}), u"1 note, 1 task done and a voice note"_s);
  // A year gives recorded time instead of voice notes: 200 minutes become 3 h 20, the 9 voice
  // notes go unmentioned, and the zero tasks drop out.
  EXPECT_EQ(recapSummaryLine(RecapKind::year, {1204, 0, 9, 200}), u"1,204 notes and 3 h 20 recorded"_s);
  // Notes stay in the line even at 0, while four voice notes without a recorded minute add nothing
  // to a week's line.
  EXPECT_EQ(recapSummaryLine(RecapKind::week, {0, 0, 4, 0}), u"0 notes"_s);
  EXPECT_EQ(joinWithAnd({u"Work"_s, u"Family"_s, u"Running"_s}), u"Work, Family and Running"_s);
}

TEST(RecapCards, CalendarBlanksInitialsAndHeat) {
  const QDate wednesdayFirst(2025, 10, 1);
  ASSERT_EQ(wednesdayFirst.dayOfWeek(), 3);
  // Weekdays count from Monday as 1 to Sunday as 7. A Wednesday, 3, has two days before it in a
  // Monday week and three in a Sunday week.
  EXPECT_EQ(recapCalendarBlanks(wednesdayFirst, 1), 2);
  EXPECT_EQ(recapCalendarBlanks(wednesdayFirst, 7), 3);
  EXPECT_EQ(recapCalendarBlanks(QDate(2026, 6, 1), 1), 0) << "a Monday first with Monday weeks";
  EXPECT_EQ(recapWeekdayInitials(1), u"MTWTFSS"_s);
  EXPECT_EQ(recapWeekdayInitials(7), u"SMTWTFS"_s);

  struct Case {
    qint64 count;
    RecapHeat heat;
  };
  // The levels fit thirds of the maximum, rounded up: 3 of 8 gives 9/8, so level 2. The flag
  // separates 6 from 7, which share level 3.
  const Case cases[] = {{0, {0, false}}, {1, {1, false}}, {3, {2, false}}, {6, {3, false}},
                        {7, {3, true}},  {8, {3, true}}};
  for (const Case &c : cases) EXPECT_EQ(recapHeat(c.count, 8), c.heat) << c.count << " of 8";
}

TEST(RecapCards, ChartsRunsBusiestAndQuietest) {
  EXPECT_EQ(recapBusiestIndex({0, 3, 1, 3, 0}), 1) << "the earlier of ties";
  EXPECT_EQ(recapBusiestIndex({0, 0, 0}), std::nullopt);
  EXPECT_EQ(recapBusiestIndex({}), std::nullopt);
  // January and April are both 0, and the earlier one wins, as with the busiest.
  const QList<qint64> year{0, 4, 2, 0, 5, 5, 5, 5, 5, 5, 5, 5};
  EXPECT_EQ(recapQuietestIndex(year), 0) << "January, with no notes";
  EXPECT_EQ(recapQuietestIndex(QList<qint64>(12, 3)), 0);
  QList<qint64> marchOnly(12, 0);
  marchOnly[2] = 7;
  EXPECT_EQ(recapBusiestIndex(marchOnly), 2);
  EXPECT_EQ(recapQuietestIndex(marchOnly), 0);

  EXPECT_EQ(recapBarHeight(0, 0, 150), 4) << "all zero: stubs";
  EXPECT_EQ(recapBarHeight(0, 5, 150), 4);
  EXPECT_EQ(recapBarHeight(5, 5, 150), 150);
  // The height is the value's share of the maximum: 2/5 of 150 is 60. A zero value still gets a
  // stub of 4.
  EXPECT_EQ(recapBarHeight(2, 5, 150), 60);

  QList<qint64> days(31, 0);
  days[2] = days[3] = 1;                               // a streak of two on the 3rd
  // Index 0 is the 1st, so indexes 11 to 15 are the 12th to the 16th.
  for (int d = 11; d < 16; ++d) days[d] = 2;           // five from the 12th
  // The run length comes from the facts, and the chart serves to find its dates: a run of 5 skips
  // the two days from the 3rd.
  const auto run = recapLongestRun(recapOf(RecapKind::month, QDate(2026, 1, 1), days, 5));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->first, QDate(2026, 1, 12));
  EXPECT_EQ(run->second, QDate(2026, 1, 16));
  EXPECT_FALSE(recapLongestRun(recapOf(RecapKind::month, QDate(2026, 1, 1), days, 1)));
  EXPECT_FALSE(recapLongestRun(recapOf(RecapKind::year, QDate(2026, 1, 1), days, 5)));
  EXPECT_FALSE(recapLongestRun(recapOf(RecapKind::month, QDate(2026, 1, 1), days, 6))) << "no such streak";
}

TEST(RecapCards, NumbersWording) {
  EXPECT_EQ(recapRecordedParts(45, u" recorded"_s), (RecapValueLabel{u"45"_s, u"minutes recorded"_s}));
  EXPECT_EQ(recapRecordedParts(59, u" recorded"_s), (RecapValueLabel{u"59"_s, u"minutes recorded"_s}));
  EXPECT_EQ(recapRecordedParts(60, u" recorded"_s), (RecapValueLabel{u"1"_s, u"hour recorded"_s}));
  // Once the value carries its own unit, the label is just "recorded", without the suffix's
  // leading space; below that, the suffix follows "minutes" or "hour".
  EXPECT_EQ(recapRecordedParts(61, u" recorded"_s), (RecapValueLabel{u"1 h 1"_s, u"recorded"_s}));
  EXPECT_EQ(recapRecordedParts(120, {}), (RecapValueLabel{u"2"_s, u"hours"_s}));
  EXPECT_EQ(recapRecordedParts(200, {}), (RecapValueLabel{u"3 h 20"_s, u"recorded"_s}));

  Recap day = recapOf(RecapKind::day, QDate(2026, 1, 5));
  day.facts.counts.notes = 3;
  // `before` holds the counts of the day before, Sunday the 4th: 3 against 5 gives "2 fewer".
  day.facts.before.notes = 5;
  EXPECT_EQ(recapDayComparison(day), u"2 fewer notes than Sun 4."_s);
  day.facts.before.notes = 4;
  EXPECT_EQ(recapDayComparison(day), u"1 fewer note than Sun 4."_s);
  day.facts.before.notes = 3;
  EXPECT_EQ(recapDayComparison(day), u"As many notes as Sun 4."_s);
  day.facts.before.notes = 1;
  EXPECT_EQ(recapDayComparison(day), u"2 more notes than Sun 4."_s);
}

TEST(RecapCards, TaskSegmentsAndVoicePlace) {
  struct Case {
    qint64 done, open;
    RecapTaskSegments bar;
  };
  // Up to 12 tasks get a segment each; beyond that the done share is scaled to 12 and rounded. 30
  // of 40 gives 9, 1 of 21 gives 0.57 and so 1, 1 of 31 gives 0.39 and so 0.
  const Case cases[] = {{3, 1, {4, 3}}, {30, 10, {12, 9}}, {1, 20, {12, 1}}, {1, 30, {12, 0}},
                        {0, 0, {0, 0}}, {1, 1, {2, 1}},   {1, 7, {8, 1}}};
  for (const Case &c : cases) EXPECT_EQ(recapTaskSegments(c.done, c.open), c.bar) << c.done << "/" << c.open;

  const RecapQuote quote{u"n"_s, u"v"_s, u"Garden walk"_s, 75'000, u"the beans"_s};
  EXPECT_EQ(recapVoicePlace(quote), u"Garden walk · at 1:15"_s);
  EXPECT_EQ(recapVoiceProgress(quote, 300'000), 0.25);
  // A length of 0 gives no progress at all, rather than a division by zero.
  EXPECT_EQ(recapVoiceProgress(quote, 0), std::nullopt);
  EXPECT_EQ(recapVoiceProgress(quote, 60'000), 1.0) << "clamped";
  RecapQuote late = quote;
  // 3,725 seconds are 1 h 2 min 5 s; with hours in front, the minutes are padded to two digits.
  late.atMs = 3'725'000;
  EXPECT_EQ(recapVoicePlace(late), u"Garden walk · at 1:02:05"_s);
}

}  // namespace
}  // namespace tuvo
