#include "testing/home/home_fixture.h"

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

const char *const kPinLimit = "Couldn't pin this tab. A day keeps 64 pinned at most.";
const char *const kDayLimit =
    "Couldn't pin this tab. 2,000 days already have an order of their own, the most Tuvo Notes keeps.";

class DayTabsTest : public HomeFixture {
protected:
  QDate day{2025, 3, 5};

  QStringList dayNotes(int count) { return addDayNotes(day, count); }
  QString tabOf(const QString &noteId) {
    const int index = ws().tabIndexOfNote(noteId);
    return index < 0 ? QString() : QString::number(ws().tabs()[index].id);
  }
  static QSet<QString> set(const QStringList &ids) { return {ids.cbegin(), ids.cend()}; }
};

TEST_F(DayTabsTest, PickingTheShownDayLeavesIt) {
  const QStringList notes = dayNotes(2);
  start();
  home->openBeside("b");
  const QString before = tabs();
  home->pickDayInTabs(day, notes);
  EXPECT_EQ(tabs(), "day00 day01");

  // Stepping with the keyboard in the strip: the editors leave the focus there.
  frame();
  const qsizetype activations = editors.activated.size();
  home->pickDayInTabs(day, notes, true);
  EXPECT_FALSE(ws().dayInTabs().has_value());
  EXPECT_EQ(tabs(), before);
  EXPECT_TRUE(home->autofocusBlocked());
  frame();
  EXPECT_EQ(editors.activated.size(), activations);
  EXPECT_FALSE(home->autofocusBlocked());

  // Leaving when no day is shown does nothing.
  home->leaveDayTabs();
  EXPECT_EQ(tabs(), before);
}

TEST_F(DayTabsTest, APickWaitsForARecordingInTheActiveTab) {
  const QStringList notes = dayNotes(1);
  start();
  recorder.recording = home->activeNoteId();
  home->pickDayInTabs(day, notes);
  EXPECT_EQ(recorder.stops, 1);
  EXPECT_FALSE(ws().dayInTabs().has_value());
  recorder.finish();
  EXPECT_EQ(ws().dayInTabs(), day);
  EXPECT_EQ(tabs(), "day00");
}

TEST_F(DayTabsTest, LeavingRemembersDayTabsThatHoldOtherNotes) {
  const QStringList notes = dayNotes(2);
  start();
  const QString before = tabs();
  home->pickDayInTabs(day, notes);
  home->openBeside("c");  // the active day tab now also shows c
  EXPECT_EQ(tabs(), "day00+c day01");
  home->leaveDayTabs();
  EXPECT_EQ(tabs(), before);
  ASSERT_EQ(ws().closed().size(), 1);  // the tab of day01 alone is dropped
  EXPECT_EQ(ws().closed()[0].notes, (QStringList{"day00", "c"}));
}

TEST_F(DayTabsTest, TheStripShowsOnTheNotesPageAndOnFolderPages) {
  add("old", {.archived = true, .day = day});
  add("sketch", {.drawing = true, .day = day});
  add("placed", {.day = day, .media = {NoteMedia::image}, .dayPlaced = true});
  add("theirs", {.inSpace = true, .day = day, .shared = true});
  library.folders = {"f"};
  library.folderTrees.insert("f", "b");
  library.folderTrees.insert("f", "theirs");
  start();

  std::optional<HomeWorkspace::DayStripInputs> in = home->dayStripBar();
  ASSERT_TRUE(in);
  EXPECT_EQ(in->today, today());
  EXPECT_FALSE(in->shownDay);
  EXPECT_FALSE(in->compact);
  EXPECT_EQ(set(in->noteIds), set({"a", "b", "c", "d", "e", "placed", "theirs"}));
  EXPECT_EQ(in->placedDays, (QHash<QString, QDate>{{"placed", day}}));
  EXPECT_TRUE(home->dayStripBar(true)->compact);

  // The list's filters count, except its day range.
  ListFilters filters;
  filters.when = NotesWhen::today;
  filters.media = {NoteMedia::image};
  home->setFilters(filters);
  EXPECT_EQ(home->dayStripBar()->noteIds, QStringList{"placed"});
  home->resetFilters();

  home->pickDayInTabs(day, {"placed"});
  EXPECT_EQ(home->dayStripBar()->shownDay, day);
  home->leaveDayTabs();

  // A folder page: the person's own notes inside the folder.
  ws().openFolderInNewTab("f", true);
  ASSERT_EQ(home->folderPage(), "f");
  EXPECT_EQ(home->dayStripBar()->noteIds, QStringList{"b"});

  home->showCollection(NotesShow::archive);
  EXPECT_FALSE(home->dayStripBar());
}

TEST_F(DayTabsTest, OwnNotesForDays) {
  add("old", {.archived = true});
  add("gone", {.trashed = true});
  add("sketch", {.drawing = true});
  add("theirs", {.inSpace = true, .shared = true});
  add("ours", {.inSpace = true});
  start();
  EXPECT_EQ(set(ids(home->ownNotesForDays()).split(',')), set({"a", "b", "c", "d", "e", "ours"}));
}

TEST_F(DayTabsTest, TheNotesOfADay) {
  add("late", {.day = day, .createdAt = 300});
  add("twin", {.day = day, .createdAt = 100});
  add("early", {.day = day, .createdAt = 100});
  add("moved", {.day = day.addDays(1), .createdAt = 50});
  start();
  // By creation time, then by id.
  EXPECT_EQ(home->dayNoteIds(day, {}), (QStringList{"early", "twin", "late"}));
  // A note opened for the day stays one of its notes after its day changed.
  EXPECT_EQ(home->dayNoteIds(day, {"moved"}), (QStringList{"moved", "early", "twin", "late"}));

  // A note made while a day is shown counts on that day only, until it is placed.
  home->pickDayInTabs(day.addDays(2), {});
  ASSERT_EQ(home->pendingNoteDays().size(), 1);
  const QString fresh = home->pendingNoteDays()[0].first;
  library.notes[fresh].day = day;
  EXPECT_EQ(home->dayNoteIds(day.addDays(2), {}), QStringList{fresh});
  EXPECT_FALSE(home->dayNoteIds(day, {fresh}).contains(fresh));
}

TEST_F(DayTabsTest, PinningAndUnpinningTabsOfTheShownDay) {
  const QStringList notes = dayNotes(3);
  start();
  int changes = 0;
  QObject::connect(home.get(), &HomeWorkspace::changed, [&changes] { ++changes; });

  // Outside day tabs nothing can be pinned.
  ASSERT_FALSE(ws().tabs().isEmpty());
  home->togglePinnedTab(QString::number(ws().tabs()[0].id), true);
  EXPECT_TRUE(days.pinCalls.isEmpty());

  home->pickDayInTabs(day, notes);
  home->togglePinnedTab(tabOf("day02"), true);
  EXPECT_EQ(tabs(), "day02 day00 day01");
  EXPECT_EQ(home->pinnedDayNotes(), set({"day02"}));
  ASSERT_EQ(days.pinCalls.size(), 1);
  EXPECT_EQ(days.pinCalls[0].second, notes);  // the day's own order

  // Unpinning the only pinned tab: the order stays, so does the day's entry (day02 is not
  // first by nature), and the tab's look changes all the same.
  changes = 0;
  home->togglePinnedTab(tabOf("day02"), false);
  EXPECT_EQ(tabs(), "day02 day00 day01");
  EXPECT_TRUE(home->pinnedDayNotes().isEmpty());
  ASSERT_TRUE(days.orders.contains(day));
  EXPECT_EQ(days.orders[day].pinned, 0);
  EXPECT_GE(changes, 1);

  // Pinning and unpinning the tab that stands first by nature leaves no entry.
  days.orders.clear();
  home->applyDayOrder();
  home->togglePinnedTab(tabOf("day00"), true);
  home->togglePinnedTab(tabOf("day00"), false);
  EXPECT_FALSE(days.orders.contains(day));

  // A tab id that names no tab, or a state the tab already has: nothing, and no message.
  changes = 0;
  home->togglePinnedTab("999", true);
  home->togglePinnedTab(tabOf("day01"), false);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(std::any_of(toasts.shown.cbegin(), toasts.shown.cend(), [](const HomeToast &t) { return t.error; }));
}

TEST_F(DayTabsTest, TheLimitsOfPinning) {
  struct Case {
    const char *name;
    bool fullDay;    // 64 tabs of the day are pinned already
    bool otherDays;  // the other days use up every order the store keeps
    const char *message;
  };
  const Case cases[] = {
      {"64 pinned", true, false, kPinLimit},
      {"2,000 days", false, true, kDayLimit},
  };
  const QStringList notes = dayNotes(70);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    days.orders.clear();
    toasts.shown.clear();
    days.dayLimit = c.otherDays ? 1 : 2000;
    if (c.otherDays) days.orders.insert(day.addDays(-1), HomeDayTabs{{"x"}, 1});
    if (c.fullDay) days.orders.insert(day, HomeDayTabs{notes.first(64), 64});
    start();
    home->pickDayInTabs(day, {"day00", "day64"});
    home->togglePinnedTab(tabOf("day64"), true);
    ASSERT_FALSE(toasts.shown.isEmpty());
    EXPECT_EQ(toasts.shown.last().text, c.message);
    EXPECT_TRUE(toasts.shown.last().error);
    EXPECT_FALSE(home->pinnedDayNotes().contains("day64"));
    home->leaveDayTabs();  // the next start finds the ordinary tabs
  }

  // Unpinning one of the 64 makes room.
  home.reset();
  days.orders.clear();
  days.orders.insert(day, HomeDayTabs{notes.first(64), 64});
  start();
  home->pickDayInTabs(day, {"day00", "day64"});
  home->togglePinnedTab(tabOf("day00"), false);
  home->togglePinnedTab(tabOf("day64"), true);
  EXPECT_EQ(tabs(), "day64 day00");
  EXPECT_EQ(home->pinnedDayNotes(), set({"day64"}));

  // A day that already has an order still takes pins when 2,000 days have one.
  days.dayLimit = 1;
  const qsizetype shown = toasts.shown.size();
  home->togglePinnedTab(tabOf("day64"), false);
  home->togglePinnedTab(tabOf("day00"), true);
  EXPECT_EQ(toasts.shown.size(), shown);
  EXPECT_EQ(home->pinnedDayNotes(), set({"day00"}));
}

}  // namespace
}  // namespace tuvo
