/*
 * Checks the day strip's rules, its labels and the month calendar's grid without creating a
 * widget. The cases share one fixed today at the end of a month, so a few days' step crosses into
 * February, and notes are dated in UTC so that the machine's time zone cannot move them to another
 * day.
 */
#include "ui/days/day_labels.h"
#include "ui/days/day_strip_model.h"
#include "ui/days/month_grid.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Three days either side run from 28 January to 3 February, which is what makes the month label a
// range.
const QDate kToday(2026, 1, 31);  // a Saturday

DayStripModel::Inputs inputsFor(std::optional<QDate> selected = std::nullopt) {
  DayStripModel::Inputs in;
  in.today = kToday;
  in.selectedDay = selected;
  in.dayOf = [](Instant at) { return at.toDateTime(QTimeZone::utc()).date(); };
  return in;
}

TEST(DayStripTest, ChipCountFollowsWidthAndLabels) {
  // Seven chips need 70 × 7 + 50 = 540, so 539 drops to five. One chip needs 120, so 119 leaves
  // none.
  EXPECT_EQ(chipCountForWidth(540), 7);
  EXPECT_EQ(chipCountForWidth(539), 5);
  EXPECT_EQ(chipCountForWidth(119), 0);
  const auto widths = [](double each) {
    return [each](int n) { return QList<double>(n, each); };
  };
  // Five labels of 40 take 5 × 60 + 16 + 44 = 360, so the first rule's five chips stay.
  EXPECT_EQ(fittingChipCount(539, widths(40)), 5);
  EXPECT_EQ(fittingChipCount(539, widths(90)), 3);   // 5 × 110 + 16 + 44 > 539
  EXPECT_EQ(fittingChipCount(539, widths(600)), 0);  // none fit
}

TEST(DayStripTest, OffsetsVisibleDaysAndMonthLabel) {
  DayStripModel m(inputsFor());
  m.setVisibleCount(7);
  EXPECT_EQ(m.visibleDays().first(), kToday.addDays(-3));
  EXPECT_EQ(m.monthLabel(), u"Jan–Feb"_s);
  EXPECT_EQ(m.monthLabel(true), u"January to February"_s);
  m.stepWeeks(1);
  EXPECT_EQ(m.visibleDays().first(), kToday.addDays(4));
  EXPECT_EQ(m.visibleDays().last(), kToday.addDays(10));
  m.stepWeeks(-1);

  m.showDay(kToday.addDays(5));  // still shown
  // The offset moves in whole weeks and 5 / 7 truncates to 0.
  EXPECT_EQ(m.offset(), 0);
  m.setVisibleCount(3);
  m.showDay(kToday.addDays(5));  // 4 to 6 days ahead stays at 0
  EXPECT_EQ(m.offset(), 0);
  // 10 / 7 gives one week ahead; the same distance back gives -1, not the -2 that rounding down
  // would give.
  m.showDay(kToday.addDays(10));
  EXPECT_EQ(m.offset(), 7);
  m.showDay(kToday.addDays(-10));
  EXPECT_EQ(m.offset(), -7);
  // The model had no selected day before, so this one counts as new and setInputs moves the strip:
  // 15 / 7 is 2 weeks, an offset of 14.
  m.setInputs(inputsFor(kToday.addDays(15)));
  EXPECT_EQ(m.offset(), 14);
}

TEST(DayStripTest, CountsNotesByPlacedOrChangeDayAndSelectsInCreationOrder) {
  const auto note = [](const QString &id, QDate day, int minute) {
    NoteData d;
    d.id = id;
    d.createdAt = Instant::fromDateTime(QDateTime(day, QTime(9, minute), Qt::UTC));
    // Equal times make the change day and the creation day the same, so a note lands on another
    // day just through placedDayOf.
    d.updatedAt = d.createdAt;
    return Note(std::move(d));
  };
  auto in = inputsFor();
  // "b" comes before "a" with the same creation time, so the expected order c, a, b proves both
  // the sort by time and the tie broken by id.
  in.notes = {note(u"b"_s, kToday, 5), note(u"a"_s, kToday, 5), note(u"c"_s, kToday, 1),
              note(u"p"_s, kToday.addDays(-1), 0)};
  in.placedDayOf = [](const Note &n) -> std::optional<QDate> {
    if (n->id == u"p") return kToday.addDays(-3);
    return std::nullopt;
  };
  QList<QString> chosen;
  in.onSelectDay = [&chosen](QDate, const QList<Note> &list) {
    for (const Note &n : list) chosen << n->id;
  };
  DayStripModel m(in);
  const auto counts = m.noteCounts({kToday, kToday.addDays(-1), kToday.addDays(-3)});
  EXPECT_EQ(counts.value(kToday), 3);
  // The note "p" was changed yesterday but is placed three days back, and it must be counted there
  // and not on both days.
  EXPECT_EQ(counts.value(kToday.addDays(-1)), 0);
  EXPECT_EQ(counts.value(kToday.addDays(-3)), 1);
  m.selectDay(kToday);
  EXPECT_EQ(chosen, (QList<QString>{u"c"_s, u"a"_s, u"b"_s}));
  EXPECT_EQ(chipDots(5), 3);
  EXPECT_EQ(chipDots(0), 0);
  EXPECT_EQ(chipHint(false, 0), u"Opens a page to write on it"_s);
  EXPECT_EQ(chipHint(true, 4), u"Back to your tabs"_s);
  EXPECT_EQ(dayChipKey(QDate(2026, 2, 5)), u"day-strip-2026-2-5"_s);
}

TEST(DayStripTest, Labels) {
  EXPECT_EQ(DayStripModel(inputsFor()).compactButtonLabel(), u"Today"_s);
  EXPECT_EQ(DayStripModel(inputsFor(kToday.addDays(-1))).compactButtonLabel(), u"Fri 30"_s);
  EXPECT_EQ(DayStripModel(inputsFor(QDate(2025, 12, 1))).compactButtonLabel(), u"Mon 1 Dec 2025"_s);
  EXPECT_EQ(dayLabel(kToday, kToday), std::make_pair(u"Today"_s, std::optional(u"Sat 31 Jan"_s)));
  // Six days back is the last day with the weekday form; a seventh would switch to the short date.
  EXPECT_EQ(dayLabel(kToday.addDays(-6), kToday).first, u"Sun 25"_s);
  EXPECT_EQ(dayLabel(kToday.addDays(1), kToday).first, u"Sun 1 Feb"_s);
  EXPECT_EQ(dayLabel(QDate(2027, 1, 2), kToday).first, u"Sat 2 Jan 2027"_s);
  // The "Today" part follows the flag alone: 5 January is not this test's today, yet it is
  // announced as such.
  EXPECT_EQ(daySemanticLabel(QDate(2026, 1, 5), 3, true), u"Today, Monday, 5 January, 3 notes"_s);
  EXPECT_EQ(noteCountText(1), u"1 note"_s);
}

// The blanks are the days from the week's first weekday to the 1st: a month starting on Sunday
// needs none in a Sunday-first week and six in a Monday-first one.
TEST(MonthCalendarTest, BlanksForSundayAndMondayFirstWeeks) {
  struct Case {
    QDate month;
    int firstWeekday;
    int blanks;
  };
  const Case cases[] = {
      {QDate(2026, 2, 1), 7, 0},  // starts on a Sunday
      {QDate(2026, 8, 1), 7, 6},  // starts on a Saturday
      {QDate(2026, 2, 1), 1, 6},
      {QDate(2026, 6, 1), 1, 0},  // starts on a Monday
      {QDate(2026, 6, 1), 7, 1},
  };
  for (const Case &c : cases) {
    const MonthGrid g = monthGrid(c.month, c.firstWeekday);
    EXPECT_EQ(g.leadingBlanks, c.blanks) << c.month.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(g.cellCount() % 7, 0);
    EXPECT_EQ(g.dayAt(c.blanks), c.month);
  }
  // A day in the middle of the month is accepted and still gives the whole month, here the 29 days
  // of a leap February.
  EXPECT_EQ(monthGrid(QDate(2028, 2, 10), 7).days.size(), 29);
  EXPECT_EQ(stepMonth(QDate(2026, 1, 20), -1), QDate(2025, 12, 1));
  EXPECT_EQ(monthTitle(QDate(2025, 6, 1)), u"June 2025"_s);
  EXPECT_EQ(weekdayLetters(7).join(QString()), u"SMTWTFS"_s);
  EXPECT_EQ(weekdayLetters(1).join(QString()), u"MTWTFSS"_s);
  EXPECT_EQ(kCalendarGridWidth, 248);
  const QDate t(2026, 6, 10);
  // This day is both today and the selected one, and the selected look wins.
  EXPECT_EQ(calendarDayLook(t, t, t, 0), CalendarDayLook::selected);
  EXPECT_EQ(calendarDayLook(t, t, t.addDays(1), 0), CalendarDayLook::today);
  EXPECT_EQ(calendarDayLook(t.addDays(2), t, t, 0), CalendarDayLook::empty);
  EXPECT_EQ(calendarDayLook(t.addDays(2), t, t, 2), CalendarDayLook::withNotes);
}

}  // namespace
}  // namespace tuvo
