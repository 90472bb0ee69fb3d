/*
 * Checks the rules of tasks_screen_rules with plain values, so no widget or controller is needed.
 * Layout and offer rules run through tables of cases, with the failing case named in the message.
 * The tests on lists build a small TaskList by hand and compare texts, which makes both the order
 * and the selection visible.
 */
#include "tasks/views/tasks_screen_rules.h"

#include "tasks/views/testdata/task_view_fixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using taskviews::makeItem;
using taskviews::makeNote;

// 728 is the edge where 680 and two margins of 24 just fit. At zoom 1.25 the cap is 850 and each
// margin 30, so 1000 gives 850 with 75 aside, and 600 gives 540 with 30.
TEST(TasksScreenRules, TheColumnIsAtMost680AndCentredWith24Aside) {
  struct Case {
    double area, width, inset, zoom = 1;
  };
  for (const Case &c : {Case{600, 552, 24}, Case{1000, 680, 160}, Case{728, 680, 24}, Case{47, 0, 23.5},
                        Case{0, 0, 0},
                        // Both lengths follow the window's zoom.
                        Case{1000, 850, 75, 1.25}, Case{600, 540, 30, 1.25}}) {
    const TaskContentColumn column = taskContentColumn(c.area, c.zoom);
    EXPECT_DOUBLE_EQ(column.width, c.width) << c.area << " at " << c.zoom;
    EXPECT_DOUBLE_EQ(column.inset, c.inset) << c.area << " at " << c.zoom;
  }
}

// The sheet is 300 wide throughout, so the edge is 300 + 200 = 500, and 625 at zoom 1.25. Cases
// one below and exactly at each edge pin down that the edge itself belongs to beside.
TEST(TasksScreenRules, TheDetailsSheetCoversTheListOnlyWhereBothCannotFit) {
  struct Case {
    double pane;
    double zoom;
    TaskDetailsPlacement placement;
  };
  constexpr auto beside = TaskDetailsPlacement::beside;
  constexpr auto covering = TaskDetailsPlacement::covering;
  for (const Case &c : {// The smallest window's pane, the default window's, and the edge between.
                        Case{324, 1, covering}, Case{524, 1, beside}, Case{499, 1, covering}, Case{500, 1, beside},
                        Case{0, 1, covering}, Case{1500, 1, beside},
                        // Both widths follow the zoom.
                        Case{524, 1.25, covering}, Case{624, 1.25, covering}, Case{625, 1.25, beside}}) {
    EXPECT_EQ(taskDetailsPlacement(c.pane, 300, c.zoom), c.placement) << c.pane << " at " << c.zoom;
  }
}

TEST(TasksScreenRules, DoneDaysAreTodayYesterdayOrTheDateWithAYearOnlyForAnotherYear) {
  const QDate today(2026, 3, 10);
  EXPECT_EQ(doneDayLabel(today, today), u"Today"_s);
  // The day lies two days ahead, a distance of -2, and must not be written as a date.
  EXPECT_EQ(doneDayLabel(today.addDays(2), today), u"Today"_s) << "a clock set back";
  EXPECT_EQ(doneDayLabel(today.addDays(-1), today), u"Yesterday · Monday, 9 Mar"_s);
  EXPECT_EQ(doneDayLabel(QDate(2026, 3, 4), today), u"Wednesday, 4 Mar"_s);
  EXPECT_EQ(doneDayLabel(QDate(2025, 3, 4), today), u"Tuesday, 4 Mar 2025"_s);
  // One day apart but across New Year: the label needs both the "Yesterday" prefix and the year.
  EXPECT_EQ(doneDayLabel(QDate(2025, 12, 31), QDate(2026, 1, 1)), u"Yesterday · Wednesday, 31 Dec 2025"_s);
}

TEST(TasksScreenRules, DoneGroupsFollowTheListAndTodayCountsFromMidnight) {
  const QDateTime midnight(QDate(2026, 3, 10), QTime(0, 0));
  const auto doneAt = [](TaskItem item, const QDateTime &at) {
    item.entry.doneAt = {at.toMSecsSinceEpoch(), at.toMSecsSinceEpoch()};
    return item;
  };
  TaskList list;
  // The list runs latest first except for "other", finished at 00:01 but placed after yesterday's
  // item. This order is what shows whether a day met again joins its earlier group or opens a
  // second one.
  list.done = {doneAt(makeItem(u"late"_s), midnight.addSecs(3600 * 9)),
               doneAt(makeItem(u"early"_s), midnight.addSecs(3600 * 8)),
               doneAt(makeItem(u"yesterday"_s), midnight.addSecs(-60)),
               doneAt(makeItem(u"other"_s, 0, makeNote(u"n2"_s)), midnight.addSecs(60))};
  const QList<DoneDayGroup> groups = doneDayGroups(list.done);
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].day, QDate(2026, 3, 10));
  ASSERT_EQ(groups[0].items.size(), 3) << "a later item of a day already met joins its group";
  // Within a group the items keep the list's order, so "other" comes third although it was
  // finished first.
  EXPECT_EQ(groups[0].items[2].text, u"other"_s);
  EXPECT_EQ(groups[1].day, QDate(2026, 3, 9));
  QStringList today;
  for (const TaskItem &item : tasksDoneToday(list, std::nullopt, midnight)) today << item.text;
  // Here the order is by finish time: 00:01, 08:00, 09:00. "yesterday" ended one minute before
  // midnight and drops out.
  EXPECT_EQ(today, (QStringList{u"other"_s, u"early"_s, u"late"_s}));
  EXPECT_EQ(tasksDoneToday(list, u"n2"_s, midnight).size(), 1);
}

TEST(TasksScreenRules, PinnedTasksKeepTheirPlaceUnlessGoneOrOnTheTopCard) {
  TaskList list;
  list.open = {makeItem(u"a"_s), makeItem(u"b"_s), makeItem(u"c"_s), makeItem(u"d"_s)};
  // The section holds a and c only; b and d reach the result through their pins and are looked up
  // in the whole list.
  const QList<TaskItem> section = {list.open[0], list.open[2]};
  TaskPinnedPositions pinned;
  pinned.insert(u"task-b"_s, {TaskSection::upNext, 1});
  pinned.insert(u"task-d"_s, {TaskSection::upNext, 9});
  pinned.insert(u"task-gone"_s, {TaskSection::upNext, 0});
  // Pinned in another section, c must vanish from this one although the section's own items
  // include it.
  pinned.insert(u"task-c"_s, {TaskSection::rest, 0});
  const auto texts = [](const QList<TaskSectionEntry> &entries) {
    QStringList out;
    for (const TaskSectionEntry &e : entries) out << e.item.text + u':' + QString::number(e.index);
    return out;
  };
  // After c is dropped only a is left. b goes in at 1, d asks for 9 and lands at the end, and the
  // unknown id adds nothing even though its place 0 comes first.
  EXPECT_EQ(texts(taskSectionEntries(section, TaskSection::upNext, pinned, list, {})),
            (QStringList{u"a:0"_s, u"b:1"_s, u"d:2"_s}));
  // With b on the top card, d moves up to 1: the places of skipped tasks leave no hole.
  EXPECT_EQ(texts(taskSectionEntries(section, TaskSection::upNext, pinned, list, {u"task-b"_s})),
            (QStringList{u"a:0"_s, u"d:1"_s}));
}

TEST(TasksScreenRules, ChooseAgainOnlyAfterAPick) {
  const TaskItem a = makeItem(u"a"_s);
  TaskItem picked = makeItem(u"p"_s);
  // This mark makes the item count as chosen, which the "decided by a pick" case needs with an
  // empty Up next.
  picked.entry.dot = {true, 1};
  UpNextPair pair{.champion = a, .championPicked = false, .challenger = makeItem(u"b"_s), .newOnly = false,
                  .remaining = 1, .position = 1, .total = 2};
  UpNextPair pickedPair = pair;
  pickedPair.championPicked = true;
  struct Case {
    const char *name;
    UpNextView view;
    bool offered;
  };
  // The end-of-day case has a filled Up next and still expects no offer: that list counts only in
  // the decided state. The two decided cases on UpNextDecided{a} differ in Up next alone.
  const QList<Case> cases = {
      {"empty", {UpNextEmpty{}, {}, {}}, false},
      {"end of day with Up next", {UpNextEndOfDay{{a}}, {picked}, {}}, false},
      {"pair not picked yet", {pair, {}, {}}, false},
      {"pair after a pick", {pickedPair, {}, {}}, true},
      {"decided by order alone", {UpNextDecided{a}, {}, {}}, false},
      {"decided by a pick", {UpNextDecided{picked}, {}, {}}, true},
      {"decided with Up next", {UpNextDecided{a}, {picked}, {}}, true},
  };
  // The case's name goes into the message, since a bare true or false would not tell which row
  // failed.
  for (const Case &c : cases) EXPECT_EQ(chooseAgainOffered(c.view), c.offered) << c.name;
}

TEST(TasksScreenRules, TextsAndKeysOfTheHeaderSidebarAndRemoval) {
  EXPECT_EQ(tasksDoneTodayText(3, 5), u"3 of 5 done today"_s);
  // 40 % of 300 is 120, below the cap. 40 % of 800 would be 320, so the cap of 200 applies, and
  // 250 at zoom 1.25.
  EXPECT_DOUBLE_EQ(taskAddChipMaxWidth(300), 120);
  EXPECT_DOUBLE_EQ(taskAddChipMaxWidth(800), 200);
  EXPECT_DOUBLE_EQ(taskAddChipMaxWidth(800, 1.25), 250);

  TaskFilterChoice choice;
  EXPECT_EQ(taskFilterRowKey(choice), u"tasks-filter-all"_s);
  choice.filter.done = true;
  EXPECT_EQ(taskFilterRowKey(choice), u"tasks-filter-done"_s);
  EXPECT_FALSE(taskFilterRowSelected(choice, TaskFilter{}));
  choice.filter = {false, u"n7"_s};
  EXPECT_EQ(taskFilterRowKey(choice), u"tasks-filter-n7"_s);
  EXPECT_FALSE(taskFilterRowSelected(choice, TaskFilter{true, u"n7"_s})) << "same note, other done flag";
  // The choice still carries the note id n7, so this proves that "no note" is tested first.
  choice.isNoNote = true;
  EXPECT_EQ(taskFilterRowKey(choice), u"tasks-filter-no-note"_s);

  const RemoveTaskTexts editable = removeTaskTexts(true, u"Plans"_s);
  EXPECT_EQ(editable.title, u"Remove this task?"_s);
  EXPECT_EQ(editable.text, u"Its line comes out of “Plans”. You can undo this."_s);
  EXPECT_EQ(editable.removed, u"Task removed"_s);
  const RemoveTaskTexts viewer = removeTaskTexts(false, u"Plans"_s);
  EXPECT_EQ(viewer.title, u"Remove this task from your list?"_s);
  EXPECT_EQ(viewer.text, u"It stays in “Plans” for you and everyone it’s shared with. You can undo this."_s);
  EXPECT_EQ(viewer.removed, u"Removed from your list"_s);

  // A step off either end stays on the last valid index; only the third call really moves.
  EXPECT_EQ(taskSelectionStep(0, -1, 3), 0);
  EXPECT_EQ(taskSelectionStep(2, 1, 3), 2);
  EXPECT_EQ(taskSelectionStep(1, 1, 3), 2);
}

TEST(TasksScreenRules, TheBandNamesTheFilteredNoteOrToday) {
  TaskList list;
  const Note tasksNote = makeNote(u"tasks"_s, u"Tasks\n☐ a"_s);
  const Note plans = makeNote(u"plans"_s, u"Plans\n☐ b"_s);
  list.tasksNote = tasksNote;
  // The lookup knows the tasks note too. "Today" for that note therefore comes from the check
  // against the list's tasks note and not from a failed lookup.
  const auto find = [&](const QString &id) -> std::optional<Note> {
    if (id == u"plans"_s) return plans;
    if (id == u"tasks"_s) return tasksNote;
    return std::nullopt;
  };
  // The suffix tells the caller's label apart from the plain display title, which is what the
  // function falls back to without a labelOf.
  const auto label = [](const Note &note) { return note.displayTitle() + u" · Team"_s; };
  EXPECT_EQ(tasksBandTitleText({}, list, find, label), u"Today"_s);
  EXPECT_EQ(tasksBandTitleText({false, u"tasks"_s}, list, find, label), u"Today"_s);
  EXPECT_EQ(tasksBandTitleText({false, u"gone"_s}, list, find, label), u"Today"_s);
  EXPECT_EQ(tasksBandTitleText({false, u"plans"_s}, list, find, label), u"Plans · Team"_s);
}

}  // namespace
}  // namespace tuvo
