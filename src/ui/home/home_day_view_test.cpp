/*
 * Checks the wording of day titles, labels and messages against fixed dates, then drives a home
 * workspace through showing a day, placing notes on days and moving them. The workspace tests seed
 * the fixture's library and days, start the workspace, act, and read back tabs, toasts and
 * placements. Answers of the recorder and of the day picker are held back until the test gives
 * them, so the state between question and answer can be checked too. Changes made directly in the
 * library or the days are followed by a call to the matching handler where the workspace has to
 * react to them.
 */
#include "testing/home/home_fixture.h"
#include "ui/days/day_texts.h"

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

TEST(DayText, FormatDayTitle) {
  const QDate today(2025, 3, 5);  // a Wednesday
  struct Case {
    qint64 offset;
    const char *title;
  };
  // Up to six days either way the title is a weekday with the day number, as in 5 March + 6 = Tue
  // 11. At seven days the weekday would be today's again, so day and month take over: 5 March - 7
  // = 26 Feb.
  const Case cases[] = {{0, "Today"},  {-1, "Yesterday"}, {1, "Tomorrow"}, {-2, "Mon 3"},
                        {6, "Tue 11"}, {-6, "Thu 27"},    {-7, "26 Feb"},  {7, "12 Mar"}};
  for (const Case &c : cases) EXPECT_EQ(formatDayTitle(today.addDays(c.offset), today), c.title) << c.offset;
  EXPECT_EQ(formatDayTitle(QDate(2024, 12, 24), today), "24 Dec 2024");
}

TEST(DayText, DayOpenedMessage) {
  const QDate today(2025, 3, 5);
  const QDate other(2025, 2, 5);
  struct Case {
    QDate day;
    qsizetype notes;
    qsizetype tabs;
    const char *text;
  };
  // The two numbers are the day's notes and the tabs opened for them. When they differ, as with 15
  // and 12, the text names both; when they are equal it names one, and a single note gets the
  // singular. Yesterday, today and tomorrow get wording of their own in place of the date.
  const Case cases[] = {
      {other, 0, 0, "No notes on 5 Feb"},
      {today.addDays(1), 0, 0, "No notes tomorrow"},
      {other, 1, 1, "Opened the note on 5 Feb"},
      {today.addDays(-1), 1, 1, "Opened yesterday's note"},
      {other, 15, 12, "Opened 12 of the 15 notes on 5 Feb"},
      {today, 15, 12, "Opened 12 of today's 15 notes"},
      {other, 3, 3, "Opened the 3 notes on 5 Feb"},
      {today, 3, 3, "Opened today's 3 notes"},
      {today.addDays(-3), 0, 0, "No notes on Sun 2"},
  };
  for (const Case &c : cases) EXPECT_EQ(dayOpenedMessage(c.day, today, c.notes, c.tabs), c.text);
}

TEST(DayText, Labels) {
  const QDateTime now(QDate(2025, 3, 5), QTime(18, 0));
  const QDateTime morning(QDate(2025, 3, 5), QTime(9, 5));
  const QDateTime yesterday(QDate(2025, 3, 4), QTime(23, 59));
  const QDateTime monday(QDate(2025, 3, 3), QTime(8, 0));
  const QDateTime lastYear(QDate(2024, 3, 3), QTime(8, 0));
  EXPECT_EQ(formatDayLabel(morning, now), "9:05");
  // For a moment of today, the third argument puts the word Today before the time, and false as
  // the fourth then leaves the time out.
  EXPECT_EQ(formatDayLabel(morning, now, true), "Today, 9:05");
  EXPECT_EQ(formatDayLabel(morning, now, true, false), "Today");
  EXPECT_EQ(formatDayLabel(yesterday, now), "Yesterday");
  EXPECT_EQ(formatDayLabel(monday, now), "Mon");
  EXPECT_EQ(formatDayLabel(lastYear, now), "3 Mar 2024");
  EXPECT_EQ(editedLabel(morning, now), "Edited today, 9:05");
  // Yesterday keeps its time here, whereas formatDayLabel above gives the word alone for the same
  // moment.
  EXPECT_EQ(editedLabel(yesterday, now), "Edited yesterday, 23:59");
  EXPECT_EQ(editedLabel(monday, now), "Edited Mon");
  EXPECT_EQ(noteRowDateLabel(morning, now.date()), "9:05");
  // The row label takes a date rather than a moment as its second argument, and adds the day
  // number that formatDayLabel leaves out for the same Monday.
  EXPECT_EQ(noteRowDateLabel(monday, now.date()), "Mon 3");
  EXPECT_EQ(noteRowDateLabel(QDateTime(QDate(2025, 2, 26), QTime(1, 0)), now.date()), "26 Feb");
}

class DayViewTest : public HomeFixture {
protected:
  // A fixed day, while today() comes from the fixture. Expected messages are therefore built with
  // dayOpenedMessage instead of being written out.
  QDate day{2025, 3, 5};
  QStringList dayNotes(int count) { return addDayNotes(day, count); }
};

TEST_F(DayViewTest, ADayOpensAtMostTwelveTabsWithAnUndoOnFirstEntry) {
  const QStringList notes = dayNotes(15);
  start();
  // A tab split between a and b, so that the undo at the end has to restore the split and not just
  // the note that was active.
  home->openBeside("b");
  home->showDayNotes(day, notes, {}, false);
  EXPECT_EQ(ws().tabs().size(), 12);
  EXPECT_EQ(home->activeNoteId(), "day00");
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown[0].text, dayOpenedMessage(day, today(), 15, 12));
  EXPECT_EQ(toasts.shown[0].icon, "calendar");
  EXPECT_EQ(toasts.shown[0].actionLabel, "Undo");
  EXPECT_EQ(settings.selectedId, "day00");
  frame();
  EXPECT_EQ(editors.activated.last(), "day00");

  // From one day to another: no Undo.
  home->showDayNotes(day.addDays(1), {"c"}, {}, true);
  ASSERT_EQ(toasts.shown.size(), 2);
  EXPECT_TRUE(toasts.shown[1].actionLabel.isEmpty());
  EXPECT_TRUE(home->autofocusBlocked());  // the strip is on screen

  // Undo of the first entry brings the tabs before the day back.
  toasts.shown[0].action();
  // The undo still holds after the step to a second day: it goes back to the tabs from before the
  // first day, not to the twelve opened in between.
  EXPECT_FALSE(ws().dayInTabs().has_value());
  EXPECT_EQ(tabs(), "a+b");
}

TEST_F(DayViewTest, TheSavedOrderOfTheDayComesFirst) {
  const QStringList notes = dayNotes(3);
  // An id with no note behind it, here "gone", is passed over, and day01, which the saved order
  // lacks, follows after the saved ones.
  days.orders.insert(day, HomeDayTabs{{"day02", "gone", "day00"}, 0});
  start();
  home->showDayNotes(day, notes, {}, true);
  EXPECT_EQ(tabs(), "day02 day00 day01");

  // Another device reorders the day.
  days.orders.insert(day, HomeDayTabs{{"day01"}, 0});
  home->onDayTabsChanged();
  // The new order names day01 alone. The others keep the order they had in the strip, day02 before
  // day00, rather than going back to the day's own order.
  EXPECT_EQ(tabs(), "day01 day02 day00");
}

TEST_F(DayViewTest, AnEmptyDayMakesANotePlacedOnlyOnceItHoldsSomething) {
  library.folders = {"f"};
  start();
  home->showDayNotes(day, {}, "f", true);
  EXPECT_EQ(toasts.shown.last().text, dayOpenedMessage(day, today(), 0, 0));
  ASSERT_EQ(library.created, 1);
  const QString fresh = home->activeNoteId();
  EXPECT_EQ(library.filed, (QList<std::pair<QString, QString>>{{fresh, "f"}}));
  ASSERT_EQ(home->pendingNoteDays().size(), 1);
  EXPECT_TRUE(ids(home->listedNotes()).indexOf(fresh) < 0);  // waits out of the list

  home->onNotesChanged();  // still the placeholder
  EXPECT_TRUE(days.placed.isEmpty());
  home->showDayNotes(day.addDays(2), {"a"}, {}, true);  // the view moves on
  library.notes[fresh].blank = false;
  home->onNotesChanged();
  // The placement uses the day the note was made for, although the view had moved two days on
  // before the note held anything.
  EXPECT_EQ(days.placed.value(fresh), day);
  EXPECT_TRUE(home->pendingNoteDays().isEmpty());
}

TEST_F(DayViewTest, PlacementAtTheLimitAndDeletedPendingNotes) {
  // A limit of 0 makes the days count as full without 20,000 placed notes in the test.
  days.limit = 0;
  start();
  home->showDayNotes(day, {}, {}, true);
  const QString first = home->activeNoteId();
  library.notes[first].blank = false;
  const QString second = home->newNoteOnDay(day, {});
  library.remove(second);
  const qsizetype before = toasts.shown.size();
  home->onNotesChanged();
  ASSERT_EQ(toasts.shown.size(), before + 1);  // one message, none for the deleted note
  EXPECT_EQ(toasts.shown.last().text,
            "This note stays on today. 20,000 notes already have a day, the most Tuvo Notes keeps.");
  EXPECT_TRUE(toasts.shown.last().error);
  // The refused placement is dropped along with the deleted note, so later note changes do not try
  // it again or repeat the message.
  EXPECT_TRUE(home->pendingNoteDays().isEmpty());
}

TEST_F(DayViewTest, MovingANoteToADay) {
  start();
  library.notes["b"].day = day;
  home->moveNoteToDay("b");
  EXPECT_EQ(dialogs.initialDay, day);
  // The exchange takes the picker's callback out before running it, so each picker is answered
  // once and the next moveNoteToDay starts with an empty slot.
  std::exchange(dialogs.pendingDay, nullptr)(day.addDays(3));
  EXPECT_EQ(days.placed.value("b"), day.addDays(3));

  home->moveNoteToDay("c");
  std::exchange(dialogs.pendingDay, nullptr)(library.notes["c"].day);  // its own day: nothing
  home->moveNoteToDay("d");
  std::exchange(dialogs.pendingDay, nullptr)(std::nullopt);  // closed without a choice
  home->moveNoteToDay("e");
  library.remove("e");  // deleted while the picker is open
  std::exchange(dialogs.pendingDay, nullptr)(day);
  EXPECT_EQ(days.placed.keys(), QStringList{"b"});

  // With a limit of 1, b's placement uses up the whole allowance: a is refused, while b can still
  // change its day because that adds no placement.
  days.limit = 1;
  home->moveNoteToDay("a");
  std::exchange(dialogs.pendingDay, nullptr)(day);
  EXPECT_EQ(toasts.shown.last().text,
            "Couldn't move this note. 20,000 notes already have a day, the most Tuvo Notes keeps.");
  home->moveNoteToDay("b");  // a placed note still moves at the limit
  std::exchange(dialogs.pendingDay, nullptr)(day.addDays(1));
  EXPECT_EQ(days.placed.value("b"), day.addDays(1));

  home->moveNoteToDay("a");
  home->dispose();
  std::exchange(dialogs.pendingDay, nullptr)(day.addDays(9));
  EXPECT_FALSE(days.placed.contains("a"));

  EXPECT_TRUE(home->clearNoteDay("b"));
  EXPECT_FALSE(home->clearNoteDay("b"));  // no placement: nothing changes
}

TEST_F(DayViewTest, ARecordingInAnOpenNoteStopsFirstAndDeletedNotesStayOut) {
  const QStringList notes = dayNotes(3);
  start();
  recorder.recording = "a";
  home->showDayNotes(day, notes, {}, true);
  EXPECT_EQ(recorder.stops, 1);
  EXPECT_FALSE(ws().dayInTabs().has_value());
  // Deleted between the request and the recorder's answer. The day's notes are checked again once
  // the recording has stopped, so the message speaks of 2 notes and not of the 3 asked for.
  library.remove("day01");
  recorder.finish();
  EXPECT_EQ(tabs(), "day00 day02");
  EXPECT_EQ(toasts.shown.last().text, dayOpenedMessage(day, today(), 2, 2));

  recorder.recording = "day00";
  home->showDayNotes(day.addDays(1), {"b"}, {}, true);
  // The switch to the next day is still waiting for the recorder here. After dispose its answer
  // must leave the tabs alone.
  home->dispose();
  recorder.finish();
  EXPECT_EQ(tabs(), "day00 day02");
}

TEST_F(DayViewTest, ANoteWithoutAPlacedDayFallsOnOneDayEverywhere) {
  // The adapter fills the day from the placement or the last change; the filter and the
  // day view both read that one value.
  add("old", {.day = today().addDays(-3)});
  start();
  ListFilters todayOnly;
  todayOnly.when = NotesWhen::today;
  home->setFilters(todayOnly);
  EXPECT_FALSE(ids(home->listedNotes()).contains("old"));
  home->moveNoteToDay("old");
  EXPECT_EQ(dialogs.initialDay, today().addDays(-3));
}

}  // namespace
}  // namespace tuvo
