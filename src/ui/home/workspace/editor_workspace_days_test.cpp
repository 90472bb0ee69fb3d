/*
 * Checks how the workspace reacts to deleted notes and folders, to a new day and to entering and
 * leaving the day-in-tabs view. The tests drive an EditorWorkspace over an in-memory storage and
 * compare its tabs and closed list as short strings. Write counts taken before a call show whether
 * it saved, and that calls without effect write nothing. After each test the fixture checks the
 * model's invariants, so a test can fail there even when its own expectations hold.
 */
#include "ui/home/workspace/editor_workspace.h"

#include "ui/home/workspace/workspace_storage.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

QString noteId(int i) { return QStringLiteral("n%1").arg(i); }

class DaysTest : public ::testing::Test {
protected:
  // Declared before ws, which is constructed with a reference to it and must be destroyed first.
  MemoryWorkspaceStorage storage;
  EditorWorkspace ws{storage};

  // Gives one string per tab in tab order: a split tab reads "a+x", a folder tab "folder:f".
  QStringList tabNotes() const {
    QStringList out;
    for (const WorkspaceTab &tab : ws.tabs()) out.append(tab.isFolderTab() ? "folder:" + tab.folder : tab.noteIds().join('+'));
    return out;
  }
  QStringList closedNotes() const {
    QStringList out;
    for (const ClosedTab &e : ws.closed()) out.append(e.folder.isEmpty() ? e.notes.join('+') : "folder:" + e.folder);
    return out;
  }
  void TearDown() override { EXPECT_NO_THROW(ws.checkInvariants()); }
};

TEST_F(DaysTest, SameDayChangesNothing) {
  ws.load({noteId(0)}, {}, 100);
  const int writes = storage.writes();
  EXPECT_EQ(ws.switchDay(100), std::nullopt);
  EXPECT_EQ(storage.writes(), writes);
  EXPECT_EQ(tabNotes(), QStringList{noteId(0)});
}

// The closed list and the returned ids both follow the order of last use, not the order of the
// tabs.
TEST_F(DaysTest, NewDayClosesEveryTabMostRecentFirst) {
  ws.load({}, {}, 100);
  for (int i = 0; i < 5; ++i) ws.openInNewTab(noteId(i), true);
  ws.activateTab(1);
  ws.activateTab(3);  // recent n3 n1 n4 n2 n0
  const int writes = storage.writesNow;
  const std::optional<QStringList> closed = ws.switchDay(101);
  ASSERT_TRUE(closed.has_value());
  EXPECT_EQ(*closed, (QStringList{noteId(3), noteId(1), noteId(4), noteId(2), noteId(0)}));
  EXPECT_TRUE(ws.tabs().isEmpty());
  EXPECT_TRUE(ws.history().isEmpty());
  EXPECT_EQ(ws.day(), 101);
  EXPECT_EQ(closedNotes(), (QStringList{noteId(3), noteId(1), noteId(4), noteId(2), noteId(0)}));
  // One immediate write covers the whole switch, however many tabs were closed.
  EXPECT_EQ(storage.writesNow, writes + 1);

  // The rollover: the day's draft opens, and the last used tab comes back first.
  ws.openInActivePane("draft");
  ws.setDraft("draft");
  ASSERT_TRUE(ws.reopenClosedTab());
  EXPECT_EQ(ws.activeNoteId(), noteId(3));
  // Reopening took n3 off the list, so the first entry is now n1, which was the second tab and
  // thus has position 1.
  EXPECT_EQ(ws.closed().first().position, 1);
  EXPECT_EQ(ws.switchDay(101), std::nullopt);
  EXPECT_EQ(ws.draft(), "draft");
}

// Nothing was loaded here, so no day is set and switchDay(7) counts as a change. The kept tabs
// come before the day's own tabs in the closed list.
TEST_F(DaysTest, NewDayInTheDayViewClosesKeptTabsToo) {
  for (int i = 0; i < 3; ++i) ws.openInNewTab(noteId(i), true);
  ws.showDayInTabs(QDate(2024, 3, 5), {"d1", "d2"});
  ws.switchDay(7);
  EXPECT_EQ(closedNotes(), (QStringList{noteId(2), noteId(1), noteId(0), "d1", "d2"}));
  EXPECT_FALSE(ws.closed().first().position.has_value());  // kept tabs were not in tabs
  EXPECT_FALSE(ws.dayInTabs().has_value());
  EXPECT_FALSE(ws.kept().has_value());
}

// Of the 25 tabs, n24 down to n5 fit into the list of 20; the five used longest ago, n0 to n4,
// fall out.
TEST_F(DaysTest, ManyClosedTabsKeepTheTwentyMostRecent) {
  ws.load({}, {}, 1);
  for (int i = 0; i < 25; ++i) ws.openInNewTab(noteId(i), true);
  ws.switchDay(2);
  ASSERT_EQ(ws.closed().size(), 20);
  EXPECT_EQ(ws.closed().first().notes, QStringList{noteId(24)});
  EXPECT_EQ(ws.closed().last().notes, QStringList{noteId(5)});
}

// Without any existing note, the tabs a+b and c, the closed entry x, the note visits and the draft
// all go. Folders do not depend on the note list, so f stays open and g stays reopenable.
TEST_F(DaysTest, CloseNotesWithNothingLeftKeepsOnlyFolders) {
  ws.openInActivePane("a");
  ws.openInSplit("b");
  ws.openFolderInNewTab("f", true);
  ws.openInNewTab("c", true);
  ws.rememberClosedTab(WorkspaceTab{90, {{0, "x"}}, {1.0}, 0, {}});
  ws.rememberClosedTab(WorkspaceTab{91, {{0, {}}}, {1.0}, 0, "g"});
  ws.setDraft("c");
  EXPECT_TRUE(ws.closeNotes({}));
  EXPECT_EQ(tabNotes(), QStringList{"folder:f"});
  EXPECT_EQ(closedNotes(), QStringList{"folder:g"});
  ASSERT_EQ(ws.history().size(), 1);
  EXPECT_TRUE(ws.history().first().isFolder);
  EXPECT_TRUE(ws.draft().isEmpty());
  // A second run finds nothing missing and has no note to open, so it reports no change.
  EXPECT_FALSE(ws.closeNotes({}));
}

TEST_F(DaysTest, CloseNotesOpensTheFallbackWhenNoTabIsLeft) {
  ws.openInActivePane("a");
  ws.openInNewTab("b");
  // The fallback is not in the list either, so the first existing id, c, opens instead.
  EXPECT_TRUE(ws.closeNotes({"c", "d"}, "gone"));
  EXPECT_EQ(tabNotes(), QStringList{"c"});
  EXPECT_EQ(ws.history().first().id, "c");

  // Now c is gone too, and this time the fallback d exists and is opened itself.
  EXPECT_TRUE(ws.closeNotes({"d"}, "d"));
  EXPECT_EQ(tabNotes(), QStringList{"d"});
  const int writes = storage.writes();
  EXPECT_FALSE(ws.closeNotes({"d"}, "d"));
  EXPECT_EQ(storage.writes(), writes);
}

TEST_F(DaysTest, CloseNotesCleansKeptTabs) {
  ws.openInActivePane("a");
  ws.openInSplit("b");
  ws.openInNewTab("c", true);
  ws.showDayInTabs(QDate(2024, 3, 5), {"d"});
  // The kept tab c loses its only note and disappears, while a+b just loses the pane of b.
  EXPECT_TRUE(ws.closeNotes({"a", "d"}));
  ASSERT_EQ(ws.kept()->tabs.size(), 1);
  EXPECT_EQ(ws.kept()->tabs[0].noteIds(), QStringList{"a"});
  EXPECT_EQ(ws.kept()->recent, QList<int>{ws.kept()->tabs[0].id});
  ws.leaveDayInTabs();
  EXPECT_EQ(tabNotes(), QStringList{"a"});
}

TEST_F(DaysTest, DropMissingFolders) {
  ws.openInActivePane("a");
  ws.rememberClosedTab(WorkspaceTab{90, {{0, {}}}, {1.0}, 0, "gone"});
  auto exists = [](const QString &id) { return id != "gone"; };
  const int writes = storage.writes();
  // The closed entry is the only trace of the folder, and it alone is enough for a change and one
  // write.
  EXPECT_TRUE(ws.dropMissingFolders(exists));
  EXPECT_TRUE(ws.closed().isEmpty());
  EXPECT_EQ(storage.writes(), writes + 1);
  EXPECT_FALSE(ws.dropMissingFolders(exists));

  ws.openFolderInNewTab("gone", true);
  ws.openFolderInNewTab("kept", false);
  EXPECT_TRUE(ws.dropMissingFolders(exists));
  EXPECT_EQ(tabNotes(), (QStringList{"a", "folder:kept"}));
  // The visit made by opening the folder must go as well, or Back could lead to a folder that no
  // longer exists.
  EXPECT_EQ(ws.history().indexOf(WorkspaceVisit{true, "gone"}), -1);
}

TEST_F(DaysTest, OrderDayTabs) {
  // Outside the day view the order of tabs is left alone.
  EXPECT_FALSE(ws.orderDayTabs({"a"}));
  ws.showDayInTabs(QDate(2024, 3, 5), {"a", "b", "c"});
  ws.activateTab(1);
  const int writes = storage.writes();
  EXPECT_FALSE(ws.orderDayTabs({"a", "b", "c"}));
  EXPECT_EQ(storage.writes(), writes);
  EXPECT_TRUE(ws.orderDayTabs({"c", "x", "a", "c"}));  // a repeated id takes its last place
  EXPECT_EQ(tabNotes(), (QStringList{"a", "c", "b"}));
  // The active tab moved from index 1 to index 2, and activation followed the tab rather than the
  // index.
  EXPECT_EQ(ws.activeNoteId(), "b");
}

TEST_F(DaysTest, DayInTabsKeepsTheOrdinaryTabsAndGivesThemBack) {
  ws.openInActivePane("a");
  ws.openInSplit("x");
  ws.openFolderInNewTab("f", true);
  ws.openInNewTab("b", true);
  ws.activateTab(1);  // the folder tab is active
  QStringList day;
  // Yields n0 to n13 and then n0 again: 15 ids with one repeat, of which the first 12 distinct
  // ones get tabs.
  for (int i = 0; i < 15; ++i) day.append(noteId(i % 14));
  EXPECT_EQ(ws.showDayInTabs(QDate(2024, 3, 5), day), 12);
  EXPECT_EQ(ws.dayNotes().size(), 12);
  EXPECT_EQ(ws.activeNoteId(), noteId(0));
  EXPECT_EQ(ws.recentTabs().first().noteIds(), QStringList{noteId(0)});
  EXPECT_EQ(ws.recentTabs().last().noteIds(), QStringList{noteId(11)});
  ASSERT_TRUE(ws.kept().has_value());
  EXPECT_EQ(ws.kept()->tabs.size(), 3);

  // Moving to another day remembers the tabs not made only of that day's notes.
  ws.openInSplit("y");
  // The note a is also in the kept tab a+x; kept tabs are set aside and do not count as open.
  EXPECT_EQ(ws.showDayInTabs(QDate(2024, 3, 6), {"a"}), 1);
  EXPECT_EQ(closedNotes(), QStringList{noteId(0) + "+y"});
  EXPECT_EQ(ws.kept()->tabs.size(), 3);  // still the tabs from before the first day

  ASSERT_TRUE(ws.leaveDayInTabs());
  EXPECT_FALSE(ws.leaveDayInTabs());
  EXPECT_EQ(tabNotes(), (QStringList{"a+x", "folder:f", "b"}));
  EXPECT_EQ(ws.activeTab()->folder, "f");
  EXPECT_TRUE(ws.dayNotes().isEmpty());
  EXPECT_FALSE(ws.kept().has_value());
  EXPECT_EQ(ws.history().first(), (WorkspaceVisit{true, "f"}));
}

// No tab was open before the day view, so there is nothing to give back and the day's tabs stay.
TEST_F(DaysTest, LeavingWithoutKeptTabsLeavesTheDayTabsOpen) {
  ws.showDayInTabs(QDate(2024, 3, 5), {"a", "b"});
  ASSERT_TRUE(ws.leaveDayInTabs());
  EXPECT_EQ(tabNotes(), (QStringList{"a", "b"}));
  EXPECT_TRUE(ws.closed().isEmpty());
}

TEST_F(DaysTest, RestoredTabsLeaveTheClosedList) {
  ws.openInActivePane("a");
  ws.showDayInTabs(QDate(2024, 3, 5), {"d"});
  // Only a is restored, so the closed entry shrinks to z instead of vanishing.
  ws.rememberClosedTab(WorkspaceTab{90, {{0, "a"}, {1, "z"}}, {0.5, 0.5}, 0, {}});
  ws.leaveDayInTabs();
  EXPECT_EQ(closedNotes(), QStringList{"z"});
}

}  // namespace
}  // namespace tuvo
