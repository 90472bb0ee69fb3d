// The sidebar's recap periods on fixed dates: which rows appear in which order, the stages
// and what selecting an older note unfolds.
#include "ai/recaps/recap_schedule.h"

#include "ai/recaps/testdata/recap_fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using recap_test::at;

// "day Wed 7" / "week 28 Dec – 3 Jan open" / "header 2026" / "header earlier"; depth as indent.
QStringList describe(const QList<RecapScheduleRow> &rows) {
  QStringList out;
  for (const RecapScheduleRow &row : rows) {
    if (const auto *d = std::get_if<RecapDayRow>(&row))
      out.append(QString(d->depth * 2, u' ') + u"day "_s + d->period.label());
    else if (const auto *p = std::get_if<RecapPeriodRow>(&row))
      out.append(QString(p->depth * 2, u' ') + recapKindName(p->period.kind) + u' ' + p->period.label() +
                 (p->open ? u" open"_s : QString()));
    else if (const auto *h = std::get_if<RecapHeaderRow>(&row))
      out.append(u"header "_s + (h->period ? h->period->label() : u"earlier"_s));
  }
  return out;
}

// Collects notes, tasks and a running recap for build, so one Schedule can be extended and built
// again while the schedules built before keep their state. No cache is set, so each build works
// out the days afresh.
struct Schedule {
  QList<Note> notes;
  QHash<QString, QDate> placed;
  QList<RecapTask> done;
  std::optional<RecapPeriod> making;
  int next = 0;

  // Returns the id of the last note added. The counter runs on across calls, so ids stay unique; a
  // count of 0 adds nothing and returns a null string.
  QString on(QDate day, int count = 1) {
    QString id;
    for (int i = 0; i < count; ++i) {
      id = u"n%1"_s.arg(next++);
      notes.append(recap_test::note({id, u"Note"_s, at(day)}));
    }
    return id;
  }
  RecapPeriodSchedule build(QDateTime now, Qt::DayOfWeek weekStart = Qt::Sunday) const {
    RecapScheduleInputs in;
    in.inTimeZone = [](Instant i) { return i.toDateTime(QTimeZone::utc()); };
    in.weekStart = weekStart;
    in.notes = notes;
    in.now = Instant::fromDateTime(now);
    // Reads placed through this rather than from a copy, which holds because the schedule asks for
    // note days only while it is being constructed.
    in.noteDay = [this](const QString &id) -> std::optional<QDate> {
      if (const auto it = placed.constFind(id); it != placed.constEnd()) return *it;
      return std::nullopt;
    };
    in.doneTasks = done;
    // Copied because progressOf is asked later, on each stageOf: setting making after build does
    // not alter a schedule already built.
    const std::optional<RecapPeriod> run = making;
    in.progressOf = [run](const RecapPeriod &p) -> std::optional<std::pair<int, int>> {
      if (run && *run == p) return std::pair{0, 2};
      return std::nullopt;
    };
    return RecapPeriodSchedule(std::move(in));
  }
};

QDateTime utc(QDate day, int hour = 12) { return QDateTime(day, QTime(hour, 0), QTimeZone::utc()); }

TEST(RecapScheduleTest, RowsOnFixedDates) {
  // Wednesday 7 January 2026, weeks from Sunday: the days of this week with notes, newest
  // first; January is the year's first month, so the year's group holds its weeks.
  {
    Schedule s;
    s.on(QDate(2026, 1, 4));
    s.on(QDate(2026, 1, 5));
    s.on(QDate(2026, 1, 7));
    const QString tomorrow = s.on(QDate(2026, 1, 7));
    // The note's update day is 7 January, but the given day is looked at first.
    s.placed.insert(tomorrow, QDate(2026, 1, 8));
    // A Friday in the week 28 Dec – 3 Jan, which starts in 2025 but ends in January and so is
    // listed under 2026.
    s.on(QDate(2026, 1, 2));
    s.on(QDate(2025, 11, 12));
    const RecapPeriodSchedule schedule = s.build(utc(QDate(2026, 1, 7)));
    EXPECT_EQ(describe(schedule.rows({})),
              (QStringList{u"day Wed 7"_s, u"day Mon 5"_s, u"day Sun 4"_s, u"header 2026"_s,
                           u"week 28 Dec – 3 Jan"_s, u"header earlier"_s, u"year 2025"_s}));
    EXPECT_EQ(schedule.countsOf({RecapKind::day, QDate(2026, 1, 7)}).notes, 1);  // the one placed tomorrow is left out
    const QSet<RecapPeriod> open{{RecapKind::year, QDate(2025, 1, 1)}, {RecapKind::month, QDate(2025, 11, 1)}};
    // Skips the five rows checked above: three days, the 2026 header and its week. The November
    // week is not in the set, so its row is closed and no day follows it.
    EXPECT_EQ(describe(schedule.rows(open)).mid(5),
              (QStringList{u"header earlier"_s, u"year 2025 open"_s, u"  month November open"_s,
                           u"    week 9–15 Nov"_s}));
  }
  // Saturday 10 January: still only the year's group.
  {
    Schedule s;
    // This week is 4–10 January and holds no notes, so the list starts with a header.
    s.on(QDate(2026, 1, 1));
    EXPECT_EQ(describe(s.build(utc(QDate(2026, 1, 10))).rows({})),
              (QStringList{u"header 2026"_s, u"week 28 Dec – 3 Jan"_s}));
  }
  // Friday 20 March: the month holds the weeks that end in March and begin before this week;
  // a week ending in February is February's; a month with tasks done but no notes is not listed.
  {
    Schedule s;
    s.on(QDate(2026, 3, 1));
    s.on(QDate(2026, 3, 10));
    s.on(QDate(2026, 2, 27));
    const QString jan = s.on(QDate(2026, 3, 18));
    // The task counts because its note does, but on its own day, 20 January. That gives January a
    // tally with one task done and no notes, which does not list the month.
    s.done.append({u"t"_s, jan, u"Done in January"_s, at(QDate(2026, 1, 20)).toMillis()});
    EXPECT_EQ(describe(s.build(utc(QDate(2026, 3, 20))).rows({})),
              (QStringList{u"day Wed 18"_s, u"header March"_s, u"week 8–14 Mar"_s, u"week 1–7 Mar"_s,
                           u"header 2026"_s, u"month February"_s}));
  }
}

TEST(RecapScheduleTest, StagesFromCountsTodayAndRuns) {
  const QDate today(2026, 3, 20);
  Schedule s;
  const QDate past(2026, 3, 10);
  // Two notes fall short and the done task makes three, so the test pins the day's minimum at
  // exactly three items.
  const QString id = s.on(past, 2);
  const RecapPeriod day{RecapKind::day, past};
  EXPECT_EQ(s.build(utc(today)).stageOf(day).stage, RecapStage::tooLittle);
  s.done.append({u"t"_s, id, u"Done"_s, at(past).toMillis()});
  EXPECT_EQ(s.build(utc(today)).stageOf(day).stage, RecapStage::ready);

  struct Case {
    RecapPeriod period;
    QDate day;
  };
  // All three periods ended before 20 March 2026; one containing today would be going whatever its
  // counts.
  const QList<Case> thresholds{{{RecapKind::week, QDate(2026, 3, 1)}, QDate(2026, 3, 2)},
                               {{RecapKind::month, QDate(2026, 2, 1)}, QDate(2026, 2, 3)},
                               {{RecapKind::year, QDate(2025, 1, 1)}, QDate(2025, 6, 3)}};
  for (const Case &c : thresholds) {
    SCOPED_TRACE(recapKindName(c.period.kind).toStdString());
    Schedule t;
    // One item below the minimum is too little, and one more on the same day reaches it, so the
    // limit itself counts as ready.
    t.on(c.day, recapMinimumItems(c.period.kind) - 1);
    EXPECT_EQ(t.build(utc(today)).stageOf(c.period).stage, RecapStage::tooLittle);
    t.on(c.day);
    EXPECT_EQ(t.build(utc(today)).stageOf(c.period).stage, RecapStage::ready);
  }

  const RecapPeriodSchedule now = s.build(utc(today, 12));
  const RecapState month = now.stageOf(now.thisMonth());
  EXPECT_EQ(month.stage, RecapStage::going);
  // 19 full days since 1 March plus half of the 20th, over March's 31 days.
  EXPECT_DOUBLE_EQ(month.fraction, 19.5 / 31);
  // This week contains today, so without the run it would be going; the result shows that making
  // comes first.
  s.making = now.thisWeek();
  EXPECT_EQ(s.build(utc(today)).stageOf(now.thisWeek()).stage, RecapStage::making);
}

TEST(RecapScheduleTest, SelectingAnOlderNoteUnfoldsItsPeriods) {
  Schedule s;
  const QString lastYear = s.on(QDate(2025, 11, 12));
  // 3 March is in this month but before this week, so its week already has a row under the month's
  // header and only the week needs opening.
  const QString thisMonth = s.on(QDate(2026, 3, 3));
  const QString thisWeek = s.on(QDate(2026, 3, 18));
  const RecapPeriodSchedule schedule = s.build(utc(QDate(2026, 3, 20)));
  const RecapPeriod nov12{RecapKind::week, QDate(2025, 11, 9)};
  EXPECT_EQ(schedule.unfoldFor(lastYear), (QList<RecapPeriod>{{RecapKind::year, QDate(2025, 1, 1)},
                                                               {RecapKind::month, QDate(2025, 11, 1)}, nov12}));
  EXPECT_EQ(schedule.unfoldFor(thisMonth), (QList<RecapPeriod>{{RecapKind::week, QDate(2026, 3, 1)}}));
  EXPECT_TRUE(schedule.unfoldFor(thisWeek).isEmpty());

  RecapExpansion expansion;
  expansion.unfoldFor(schedule, lastYear);
  EXPECT_EQ(expansion.periods().size(), 3);
  expansion.toggle(nov12);
  expansion.unfoldFor(schedule, lastYear);  // the same note again: nothing reopens
  EXPECT_FALSE(expansion.periods().contains(nov12));
}

TEST(RecapScheduleTest, TheCarriedDaysFollowEditsAndTheZone) {
  Schedule s;
  s.on(QDate(2026, 3, 10));
  const auto cache = std::make_shared<RecapScheduleCache>();
  const auto build = [&](const QString &zoneKey, int offsetHours) {
    // noteDay is left unset, so each day comes from updatedAt and the cache is put to use.
    RecapScheduleInputs in;
    in.inTimeZone = [offsetHours](Instant i) { return i.toDateTime(QTimeZone(offsetHours * 3600)); };
    in.notes = s.notes;
    in.now = Instant::fromDateTime(utc(QDate(2026, 3, 20)));
    in.cache = cache;
    in.zoneKey = zoneKey;
    return RecapPeriodSchedule(std::move(in));
  };
  const RecapPeriod tenth{RecapKind::day, QDate(2026, 3, 10)};
  const RecapPeriod eleventh{RecapKind::day, QDate(2026, 3, 11)};
  EXPECT_EQ(build(u"utc"_s, 0).countsOf(tenth).notes, 1);
  // Noon UTC is the next day at +13 h: another zone setup is not answered from the cache.
  EXPECT_EQ(build(u"+13"_s, 13).countsOf(eleventh).notes, 1);
  // The id, place and zone key stay the same, but the record is new and has another time, so
  // neither lookup may answer. Noon UTC on the 12th is 01:00 on the 13th at +13 h.
  s.notes[0] = recap_test::note({u"n0"_s, u"Note"_s, at(QDate(2026, 3, 12))});
  EXPECT_EQ(build(u"+13"_s, 13).countsOf({RecapKind::day, QDate(2026, 3, 13)}).notes, 1);
}

}  // namespace
}  // namespace tuvo
