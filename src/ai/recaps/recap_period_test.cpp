/*
 * Pins down the calendar arithmetic, JSON form and English wording of recap periods. Most tests
 * walk a table of cases and print the case name or compare whole strings, so a failure points at
 * its row. Dates cluster around year ends, leap Februaries and weeks that start midweek, where the
 * arithmetic is easiest to break. The last test covers the date name helpers that the period
 * labels are built from.
 */
#include "ai/recaps/recap_period.h"

#include "core/json/json.h"
#include "core/time/date_names.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Goes through fromJson() with all three keys present, so a refusal comes from the values. Callers
// that dereference the result must pass a valid period.
std::optional<RecapPeriod> read(const QString &kind, const QString &first, const QString &last) {
  return RecapPeriod::fromJson(json::Object{{u"kind"_s, kind}, {u"first"_s, first}, {u"last"_s, last}});
}

// A period reads only if its last day is exactly the one that follows from its kind and first day.
TEST(RecapPeriod, FromJsonTakesOnlyWholePeriods) {
  struct Case {
    const char *name;
    QString kind, first, last;
    bool reads;
  };
  // The week from 7 January must end on the 13th, so the 12th is refused. The year from 1 February
  // is also 365 days long but fails, because a year is rebuilt from 1 January.
  const Case cases[] = {
      {"Wednesday to Tuesday week", u"week"_s, u"2026-01-07"_s, u"2026-01-13"_s, true},
      {"six-day week", u"week"_s, u"2026-01-07"_s, u"2026-01-12"_s, false},
      {"February", u"month"_s, u"2026-02-01"_s, u"2026-02-28"_s, true},
      {"February a day short", u"month"_s, u"2026-02-01"_s, u"2026-02-27"_s, false},
      {"leap February needs the 29th", u"month"_s, u"2024-02-01"_s, u"2024-02-28"_s, false},
      {"leap February", u"month"_s, u"2024-02-01"_s, u"2024-02-29"_s, true},
      {"impossible day", u"day"_s, u"2026-02-30"_s, u"2026-02-30"_s, false},
      {"digits not padded", u"day"_s, u"2026-1-5"_s, u"2026-1-5"_s, false},
      {"capital kind", u"Week"_s, u"2026-01-07"_s, u"2026-01-13"_s, false},
      {"year", u"year"_s, u"2026-01-01"_s, u"2026-12-31"_s, true},
      {"year not from January", u"year"_s, u"2026-02-01"_s, u"2027-01-31"_s, false},
      {"day", u"day"_s, u"2026-03-09"_s, u"2026-03-09"_s, true},
      {"non-ASCII digits", u"day"_s, u"\u0662\u0660\u0662\u0666-03-09"_s, u"2026-03-09"_s, false},
  };
  for (const Case &c : cases) EXPECT_EQ(read(c.kind, c.first, c.last).has_value(), c.reads) << c.name;
  // A bare string and an object without "last" must both give none.
  EXPECT_FALSE(RecapPeriod::fromJson(json::Value(u"week"_s)));
  EXPECT_FALSE(RecapPeriod::fromJson(json::Object{{u"kind"_s, u"day"_s}, {u"first"_s, u"2026-03-09"_s}}));

  const std::optional<RecapPeriod> week = read(u"week"_s, u"2026-01-07"_s, u"2026-01-13"_s);
  ASSERT_TRUE(week);
  // Compares the encoded text, so the order of the keys counts as well as their values.
  EXPECT_EQ(json::encode(week->toJson()), u"{\"kind\":\"week\",\"first\":\"2026-01-07\",\"last\":\"2026-01-13\"}"_s);
}

TEST(RecapPeriod, ContainingSameAndHash) {
  const QDate wednesday(2026, 1, 7);
  // 7 January 2026 is a Wednesday: a Sunday start goes back three days to the 4th, while a Monday
  // start gives the 5th, hence the last day on the 11th.
  EXPECT_EQ(RecapPeriod::containing(wednesday, RecapKind::week, Qt::Sunday).first, QDate(2026, 1, 4));
  EXPECT_EQ(RecapPeriod::containing(wednesday, RecapKind::week, Qt::Monday).last(), QDate(2026, 1, 11));
  EXPECT_EQ(RecapPeriod::containing(QDate(2024, 2, 10), RecapKind::month, Qt::Sunday).last(), QDate(2024, 2, 29));

  const RecapPeriod a = *read(u"week"_s, u"2026-01-07"_s, u"2026-01-13"_s);
  // Built from the 10th, in the middle of the week, yet equal to the week read from JSON, since
  // only the kind and first day are compared.
  const RecapPeriod b = RecapPeriod::containing(QDate(2026, 1, 10), RecapKind::week, Qt::Wednesday);
  EXPECT_TRUE(a.isSame(b));
  EXPECT_EQ(qHash(a), qHash(b));
  // The same day under a Sunday start falls in the week from the 4th, which is a different period.
  EXPECT_FALSE(a.isSame(RecapPeriod::containing(QDate(2026, 1, 10), RecapKind::week, Qt::Sunday)));
  // Equal periods must collapse to one entry, which takes both qHash() and operator== agreeing.
  EXPECT_EQ(QSet<RecapPeriod>({a, b}).size(), 1);
  EXPECT_TRUE(a.contains(QDate(2026, 1, 13)));
  EXPECT_FALSE(a.contains(QDate(2026, 1, 14)));
  EXPECT_EQ(epochDay(QDate(1970, 1, 2)), 1);
}

TEST(RecapPeriod, LabelsAndTitle) {
  struct Case {
    RecapPeriod period;
    QString label;
  };
  // The week across New Year shows no year in its label; aboutLine() is where the years appear.
  const Case cases[] = {
      {{RecapKind::day, QDate(2026, 1, 5)}, u"Mon 5"_s},
      {{RecapKind::week, QDate(2026, 1, 5)}, u"5\u201311 Jan"_s},
      {{RecapKind::week, QDate(2025, 12, 29)}, u"29 Dec \u2013 4 Jan"_s},
      {{RecapKind::month, QDate(2026, 1, 1)}, u"January"_s},
      {{RecapKind::year, QDate(2026, 1, 1)}, u"2026"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(c.period.label(), c.label);
  EXPECT_EQ((RecapPeriod{RecapKind::month, QDate(2026, 6, 1)}).title(), u"Recap \u00b7 June"_s);
  // A year below 1000 keeps its four digits, which parseIsoDate() depends on for its length check.
  EXPECT_EQ(formatIsoDate(QDate(987, 3, 4)), u"0987-03-04"_s);
}

TEST(RecapPeriod, RelativeLabel) {
  const QDate today(2026, 1, 7);  // a Wednesday
  struct Case {
    const char *name;
    RecapPeriod period;
    QString text;
  };
  // Both weeks holding the 7th count as "this week", whichever weekday they start on. Tomorrow and
  // next year have no wording of their own and show their label.
  const Case cases[] = {
      {"today", {RecapKind::day, today}, u"today"_s},
      {"yesterday", {RecapKind::day, QDate(2026, 1, 6)}, u"yesterday"_s},
      {"the day before yesterday", {RecapKind::day, QDate(2026, 1, 5)}, u"Mon 5"_s},
      {"tomorrow", {RecapKind::day, QDate(2026, 1, 8)}, u"Thu 8"_s},
      {"this Sunday week", {RecapKind::week, QDate(2026, 1, 4)}, u"this week"_s},
      {"this Monday week", {RecapKind::week, QDate(2026, 1, 5)}, u"this week"_s},
      {"last week", {RecapKind::week, QDate(2025, 12, 28)}, u"last week"_s},
      {"two weeks back", {RecapKind::week, QDate(2025, 12, 21)}, u"21–27 Dec"_s},
      {"this month", {RecapKind::month, QDate(2026, 1, 1)}, u"this month"_s},
      {"last month across the year end", {RecapKind::month, QDate(2025, 12, 1)}, u"last month"_s},
      {"two months back", {RecapKind::month, QDate(2025, 11, 1)}, u"November"_s},
      {"this year", {RecapKind::year, QDate(2026, 1, 1)}, u"this year"_s},
      {"last year", {RecapKind::year, QDate(2025, 1, 1)}, u"last year"_s},
      {"next year", {RecapKind::year, QDate(2027, 1, 1)}, u"2027"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(c.period.relativeLabel(today), c.text) << c.name;
}

TEST(RecapPeriod, WalkingAndCountingDays) {
  struct Case {
    const char *name;
    RecapPeriod period;
    QDate previousFirst, nextFirst;
    qint64 days;
  };
  // `days` is the full length, counting both ends: 29 for a leap February and 366 for a leap year.
  const Case cases[] = {
      {"day over a month end", {RecapKind::day, QDate(2026, 3, 1)}, QDate(2026, 2, 28), QDate(2026, 3, 2), 1},
      {"day over a year end", {RecapKind::day, QDate(2025, 12, 31)}, QDate(2025, 12, 30), QDate(2026, 1, 1), 1},
      {"Wednesday week over a year end", {RecapKind::week, QDate(2025, 12, 31)}, QDate(2025, 12, 24),
       QDate(2026, 1, 7), 7},
      {"January", {RecapKind::month, QDate(2026, 1, 1)}, QDate(2025, 12, 1), QDate(2026, 2, 1), 31},
      {"leap February", {RecapKind::month, QDate(2024, 2, 1)}, QDate(2024, 1, 1), QDate(2024, 3, 1), 29},
      {"December", {RecapKind::month, QDate(2025, 12, 1)}, QDate(2025, 11, 1), QDate(2026, 1, 1), 31},
      {"year", {RecapKind::year, QDate(2026, 1, 1)}, QDate(2025, 1, 1), QDate(2027, 1, 1), 365},
      {"leap year", {RecapKind::year, QDate(2024, 1, 1)}, QDate(2023, 1, 1), QDate(2025, 1, 1), 366},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.period.previous(), (RecapPeriod{c.period.kind, c.previousFirst})) << c.name;
    EXPECT_EQ(c.period.next(), (RecapPeriod{c.period.kind, c.nextFirst})) << c.name;
    // Going forward and back must land on the same period, even where neighbouring months differ
    // in length.
    EXPECT_EQ(c.period.next().previous(), c.period) << c.name;
    EXPECT_EQ(c.period.dayCount(), c.days) << c.name;
    EXPECT_EQ(c.period.dayIndex(c.period.first), 0) << c.name;
    // Indexes start at 0, so the last day of a 7-day week is 6 and the day after it has none.
    EXPECT_EQ(c.period.dayIndex(c.period.last()), c.days - 1) << c.name;
    EXPECT_EQ(c.period.dayIndex(c.period.first.addDays(-1)), std::nullopt) << c.name;
    EXPECT_EQ(c.period.dayIndex(c.period.last().addDays(1)), std::nullopt) << c.name;
    EXPECT_FALSE(c.period.contains(c.period.last().addDays(1))) << c.name;
  }
  EXPECT_EQ((RecapPeriod{RecapKind::day, QDate(2026, 1, 1)}).dayIndex(QDate()), std::nullopt);

  const RecapPeriod wednesdayWeek = RecapPeriod::containing(QDate(2026, 1, 7), RecapKind::week, Qt::Wednesday);
  // Stepping back must keep the Wednesday start rather than fall back to a fixed weekday.
  EXPECT_EQ(wednesdayWeek.previous().first.dayOfWeek(), Qt::Wednesday);
  EXPECT_EQ(wednesdayWeek.dayIndex(QDate(2026, 1, 9)), 2);
}

TEST(RecapPeriod, AboutLines) {
  struct Case {
    RecapPeriod period;
    QString about;
  };
  // The week from 29 December carries a year on each end, while one inside a single year names it
  // once.
  const Case cases[] = {
      {{RecapKind::day, QDate(2026, 1, 5)}, u"About Mon 5 Jan 2026:"_s},
      {{RecapKind::week, QDate(2026, 1, 5)}, u"About 5–11 Jan 2026:"_s},
      {{RecapKind::week, QDate(2025, 12, 29)}, u"About 29 Dec 2025 – 4 Jan 2026:"_s},
      {{RecapKind::month, QDate(2026, 1, 1)}, u"About January 2026:"_s},
      {{RecapKind::year, QDate(2026, 1, 1)}, u"About 2026:"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(c.period.aboutLine(), c.about);
}

TEST(RecapPeriod, DebugTexts) {
  // The year printed is that of the first day, so a week ending on 3 January 2026 still shows
  // 2025.
  EXPECT_EQ(debugText(RecapPeriod{RecapKind::week, QDate(2025, 12, 28)}), u"RecapPeriod(week, 28 Dec \u2013 3 Jan 2025)"_s);
  EXPECT_EQ(debugText(RecapState{RecapStage::tooLittle, 0}), u"RecapState(tooLittle)"_s);
}

// These texts must stay English under any system locale, as the recap labels are made from them.
TEST(DateLabels, EnglishWhateverTheLocale) {
  const QDate monday(2026, 1, 5);
  EXPECT_EQ(shortDayLabel(monday), u"Mon 5"_s);
  EXPECT_EQ(longDayLabel(monday), u"Monday, 5 January"_s);
  EXPECT_EQ(shortDateLabel(monday), u"5 Jan 2026"_s);
  EXPECT_EQ(monthName(QDate(2026, 9, 30)), u"September"_s);
  EXPECT_EQ(weekdayShortName(QDate(2026, 1, 11)), u"Sun"_s);
  EXPECT_EQ(dayRangeLabel(QDate(2026, 1, 30), QDate(2026, 2, 5)), u"30 Jan – 5 Feb"_s);
  // Only the months decide the short form here, which is why aboutLine() compares the years itself
  // before calling this helper.
  EXPECT_EQ(dayRangeLabel(QDate(2025, 1, 30), QDate(2026, 1, 5)), u"30–5 Jan"_s) << "the years are not compared";
  EXPECT_EQ(recapMinimumItems(RecapKind::year), 30);
}

}  // namespace
}  // namespace tuvo
