/*
 * Drives EditorWorkspace through its public operations against a MemoryWorkspaceStorage, so a test
 * can assert the resulting tabs as well as how often, and how urgently, they were saved. The
 * fixture flattens tabs, recent tabs and history into string lists that compare in one line, and
 * checks the invariants once more when a test ends. The final test runs seeded random operations
 * on a workspace of its own, and passes the saved form through two further workspaces that share
 * its storage.
 */
#include "ui/home/workspace/editor_workspace.h"

#include "core/json/json.h"
#include "ui/home/workspace/workspace_storage.h"

#include <gtest/gtest.h>

#include <random>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

QString note(int i) { return QStringLiteral("n%1").arg(i); }

class WorkspaceTest : public ::testing::Test {
protected:
  // Declared before ws, which is constructed from it: members are built in declaration order and
  // destroyed in reverse, so the storage outlives the workspace.
  MemoryWorkspaceStorage storage;
  EditorWorkspace ws{storage};

  // Tabs n0..n(count-1), each with one note, opened left to right and activated.
  void openTabs(int count) {
    for (int i = 0; i < count; ++i) ws.openInNewTab(note(i), true);
  }
  QStringList tabNotes() const {
    QStringList out;
    // Notes of a split tab are joined with a plus, as in "n0+n1". Empty panes leave no trace here,
    // because noteIds() skips them.
    for (const WorkspaceTab &tab : ws.tabs()) out.append(tab.isFolderTab() ? "folder:" + tab.folder : tab.noteIds().join('+'));
    return out;
  }
  QStringList recentNotes() const {
    QStringList out;
    // Folder tabs get no prefix here; their single empty pane makes them an empty string.
    for (const WorkspaceTab &tab : ws.recentTabs()) out.append(tab.noteIds().join('+'));
    return out;
  }
  QStringList historyIds() const {
    QStringList out;
    for (const WorkspaceVisit &v : ws.history()) out.append(v.isFolder ? "folder:" + v.id : v.id);
    return out;
  }
  // GoogleTest runs this even after a failed ASSERT in the body, so a broken state is reported in
  // that case too.
  void TearDown() override { EXPECT_NO_THROW(ws.checkInvariants()); }
};

TEST_F(WorkspaceTest, HistoryKeepsTheFiftyNewestDistinctVisits) {
  // Visits n0 to n50 are one more than the limit, so n0 falls off the end and n1 becomes the
  // oldest.
  for (int i = 0; i < 51; ++i) ws.openInActivePane(note(i));
  ASSERT_EQ(ws.history().size(), 50);
  EXPECT_EQ(ws.history().first().id, note(50));
  EXPECT_EQ(ws.history().last().id, note(1));

  // n10 is already in the history, so it moves to the front instead of pushing another entry out.
  ws.openInActivePane(note(10));
  EXPECT_EQ(ws.history().size(), 50);
  EXPECT_EQ(ws.history().first().id, note(10));
  EXPECT_EQ(historyIds().count(note(10)), 1);
}

TEST_F(WorkspaceTest, ClosedTabsKeepTheTwentyNewest) {
  // These tabs were never opened in ws, so they have no index to remember and position stays
  // empty. With 21 of them, the entry for n0 is the one dropped.
  for (int i = 0; i < 21; ++i) ws.rememberClosedTab(WorkspaceTab{100 + i, {{0, note(i)}}, {1.0}, 0, {}});
  ASSERT_EQ(ws.closed().size(), 20);
  EXPECT_EQ(ws.closed().first().notes, QStringList{note(20)});
  EXPECT_EQ(ws.closed().last().notes, QStringList{note(1)});
  EXPECT_FALSE(ws.closed().first().position.has_value());
}

TEST_F(WorkspaceTest, ClosedTabReopensWhereItWas) {
  openTabs(5);
  ASSERT_TRUE(ws.closeTabAt(1, true));
  EXPECT_EQ(ws.closed().first().position, 1);
  ASSERT_TRUE(ws.reopenClosedTab());
  EXPECT_EQ(tabNotes(), (QStringList{note(0), note(1), note(2), note(3), note(4)}));
  EXPECT_EQ(ws.activeIndex(), 1);
  EXPECT_EQ(ws.activeNoteId(), note(1));
  EXPECT_EQ(recentNotes().first(), note(1));

  // Index 4 is the last one, so after the close it equals the tab count, and putting the tab back
  // there amounts to an append.
  ASSERT_TRUE(ws.closeTabAt(4, true));
  ASSERT_TRUE(ws.reopenClosedTab());
  EXPECT_EQ(tabNotes().last(), note(4));
  EXPECT_EQ(ws.activeIndex(), 4);
}

TEST_F(WorkspaceTest, ReopeningAnEntryWhoseNotesAreOpenUsesItUp) {
  openTabs(2);
  // Remembers a tab that is still open. Reopening then finds nothing to open and returns false,
  // yet it consumes the entry and saves once; the second call meets an empty list and saves
  // nothing.
  ws.rememberClosedTab(ws.tabs()[0]);
  const int writes = storage.writes();
  EXPECT_FALSE(ws.reopenClosedTab());
  EXPECT_TRUE(ws.closed().isEmpty());
  EXPECT_EQ(ws.tabs().size(), 2);
  EXPECT_EQ(storage.writes(), writes + 1);
  EXPECT_FALSE(ws.reopenClosedTab());
  EXPECT_EQ(storage.writes(), writes + 1);
}

TEST_F(WorkspaceTest, CloseOtherTabsRemembersLeastRecentFirstSoReopenGoesNewestFirst) {
  openTabs(4);  // n0..n3; recent n3 n2 n1 n0
  ws.activateTab(1);
  ws.activateTab(0);
  ws.activateTab(2);  // recent n2 n0 n1 n3
  // The others are remembered in the order n3, n1, n0. Each goes to the front of the closed list,
  // so reopening yields n0, n1, n3.
  ws.closeOtherTabs(2);
  EXPECT_EQ(tabNotes(), QStringList{note(2)});
  EXPECT_EQ(ws.activeIndex(), 0);
  QStringList reopened;
  while (ws.reopenClosedTab()) reopened.append(ws.activeNoteId());
  EXPECT_EQ(reopened, (QStringList{note(0), note(1), note(3)}));
}

TEST_F(WorkspaceTest, OpeningANoteShownElsewhereFocusesItsTabAndPane) {
  ws.openInNewTab(note(0), true);
  ws.openInSplit(note(1));
  ws.openInNewTab(note(2), true);
  // n0 sits in the first pane of tab 0 while tab 1 is active, so focus moves there and n2 keeps
  // its pane.
  EXPECT_TRUE(ws.openInActivePane(note(0)));
  EXPECT_EQ(ws.activeIndex(), 0);
  EXPECT_EQ(ws.activePaneIndex(), 0);
  EXPECT_EQ(tabNotes(), (QStringList{note(0) + "+" + note(1), note(2)}));
  // Again: nothing moves and the newest visit is already this note.
  EXPECT_FALSE(ws.openInActivePane(note(0)));
}

TEST_F(WorkspaceTest, OpenInNewTabOfAnOpenNoteChangesAndSavesNothing) {
  openTabs(1);
  const int writes = storage.writes();
  EXPECT_FALSE(ws.openInNewTab(note(0)));
  EXPECT_EQ(storage.writes(), writes);
  // writes() adds both counters, so equality with writesNow also shows that no delayed write has
  // happened.
  EXPECT_EQ(storage.writesNow, writes);
}

TEST_F(WorkspaceTest, BackgroundTabGoesSecondInRecent) {
  EXPECT_TRUE(ws.openInNewTab(note(0)));
  EXPECT_EQ(ws.activeNoteId(), note(0));  // the only tab becomes active
  ws.openInNewTab(note(1), true);
  // Without the second argument the tab opens behind n1: second in the recent order, ahead of n0,
  // and last in the tab strip.
  ws.openInNewTab(note(2));
  EXPECT_EQ(ws.activeNoteId(), note(1));
  EXPECT_EQ(recentNotes(), (QStringList{note(1), note(2), note(0)}));
  EXPECT_EQ(tabNotes(), (QStringList{note(0), note(1), note(2)}));
}

TEST_F(WorkspaceTest, BackAndForwardStepThroughNotesNoLongerOpen) {
  // Each open replaces the note in the single pane, so n0 and n1 remain only in the history, which
  // is where stepping back has to find them.
  for (int i = 0; i < 3; ++i) ws.openInActivePane(note(i));
  ASSERT_EQ(ws.tabs().size(), 1);
  EXPECT_EQ(ws.backNoteId(), note(1));
  EXPECT_TRUE(ws.forwardNoteId().isEmpty());

  ASSERT_TRUE(ws.goBack());
  EXPECT_EQ(ws.activeNoteId(), note(1));
  EXPECT_EQ(ws.backNoteId(), note(0));
  EXPECT_EQ(ws.forwardNoteId(), note(2));
  ASSERT_TRUE(ws.goBack());
  EXPECT_EQ(ws.activeNoteId(), note(0));
  EXPECT_FALSE(ws.goBack());
  EXPECT_EQ(historyIds(), (QStringList{note(2), note(1), note(0)}));  // stepping leaves history alone

  ASSERT_TRUE(ws.goForward());
  EXPECT_EQ(ws.activeNoteId(), note(1));
  ASSERT_TRUE(ws.goForward());
  EXPECT_EQ(ws.activeNoteId(), note(2));
  EXPECT_FALSE(ws.goForward());
  EXPECT_EQ(ws.tabs().size(), 1);
}

TEST_F(WorkspaceTest, OpeningAfterBackMakesTheReachedEntrySecond) {
  for (int i = 0; i < 3; ++i) ws.openInActivePane(note(i));
  ws.goBack();
  ws.goBack();
  // The cursor stands on n0, the oldest of n2, n1, n0. The new visit goes to the front, n0 is
  // lifted to second place, and the cursor returns to 0, so one step back leads to where the user
  // was.
  ws.openInActivePane(note(9));
  EXPECT_EQ(historyIds(), (QStringList{note(9), note(0), note(2), note(1)}));
  EXPECT_EQ(ws.cursor(), 0);
}

TEST_F(WorkspaceTest, BackToAFolderShowsTheFolder) {
  ws.openInActivePane(note(0));
  ws.openFolder("f");
  ws.openInActivePane(note(1));
  EXPECT_TRUE(ws.backNoteId().isEmpty());  // the entry behind is a folder
  ASSERT_TRUE(ws.goBack());
  EXPECT_EQ(ws.activeTab()->folder, "f");
  ASSERT_TRUE(ws.goBack());
  EXPECT_EQ(ws.activeNoteId(), note(0));
  EXPECT_FALSE(ws.activeTab()->isFolderTab());
}

TEST_F(WorkspaceTest, ClosingTheActiveTabActivatesTheMostRecentOneAndForgetsItsVisits) {
  openTabs(3);
  ws.activateTab(0);
  // The recent order is now n2, n0, n1, so closing n2 must activate n0 and not its neighbour n1.
  ws.activateTab(2);
  ws.setDraft(note(2));
  // Passing false keeps the tab out of the closed list; its history entries and the draft mark go
  // as well.
  ASSERT_TRUE(ws.closeTabAt(2, false));
  EXPECT_EQ(ws.activeNoteId(), note(0));
  EXPECT_FALSE(historyIds().contains(note(2)));
  EXPECT_TRUE(ws.draft().isEmpty());
  EXPECT_TRUE(ws.closed().isEmpty());
  EXPECT_FALSE(ws.closeTabAt(5, true));

  ws.activateTab(1);
  ASSERT_TRUE(ws.closeTabAt(0, true));  // left of the active one
  // n1 slid from index 1 to 0, so the active index has to follow for the same note to stay active.
  EXPECT_EQ(ws.activeIndex(), 0);
  EXPECT_EQ(ws.activeNoteId(), note(1));
}

TEST_F(WorkspaceTest, ShowFolderTurnsASinglePaneTabIntoAFolderTab) {
  ws.openInActivePane(note(0));
  // A closed entry for folder f; opening f must take it out, since reopening it later would have
  // nothing left to do.
  ws.rememberClosedTab(WorkspaceTab{99, {{0, {}}}, {1.0}, 0, "f"});
  EXPECT_TRUE(ws.openFolder("f"));
  ASSERT_EQ(ws.tabs().size(), 1);
  EXPECT_EQ(ws.tabs()[0].folder, "f");
  EXPECT_TRUE(ws.tabs()[0].noteIds().isEmpty());
  EXPECT_TRUE(ws.closed().isEmpty());
  EXPECT_FALSE(ws.openFolder("f"));

  // With two panes the folder gets its own tab.
  ws.openInActivePane(note(0));
  ws.openInSplit(note(1));
  EXPECT_TRUE(ws.openFolder("g"));
  EXPECT_EQ(tabNotes(), (QStringList{note(0) + "+" + note(1), "folder:g"}));
  EXPECT_FALSE(ws.openFolderInNewTab("g"));
  // Opened in the background, so g stays active.
  EXPECT_TRUE(ws.openFolderInNewTab("h"));
  EXPECT_EQ(ws.activeTab()->folder, "g");
}

TEST_F(WorkspaceTest, OperationsSaveAtOnce) {
  ws.openInActivePane(note(0));
  EXPECT_EQ(storage.writesNow, 1);
  EXPECT_EQ(storage.writesLater, 0);
  EXPECT_TRUE(storage.value.isObject());
}

// Seeded random operations: every step must keep the invariants, and a save and load
// must give back the same saved form.
TEST(WorkspaceRandomTest, OperationsKeepTheInvariants) {
  MemoryWorkspaceStorage storage;
  EditorWorkspace ws(storage);
  // A fixed seed replays the same operations on each run, so the step number in a failure message
  // can be reproduced.
  std::mt19937 rng(20240305);
  // Gives 0 to n-1; n must be above 0, as the remainder by zero is undefined.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  QStringList live;
  for (int i = 0; i < 12; ++i) live.append(note(i));
  ws.load(live, {}, 1);
  for (int step = 0; step < 4000; ++step) {
    const QString n = live[pick(int(live.size()))];
    const QString f = QStringLiteral("f%1").arg(pick(3));
    // Ranges from -1 to 2, so index operations also meet a negative index and, with few tabs or
    // panes, one past the end.
    const int i = pick(4) - 1;
    const PaneDropZone zone = PaneDropZone(pick(3));
    // Must equal the number of cases: an operation added as case 22 would not be drawn until this
    // becomes 23.
    switch (pick(22)) {
      case 0: ws.openInActivePane(n); break;
      case 1: ws.openInNewTab(n, pick(2)); break;
      case 2: ws.openFolderInNewTab(f, pick(2)); break;
      case 3: ws.openFolder(f); break;
      case 4: ws.closeTabAt(i, pick(2)); break;
      case 5: ws.reopenClosedTab(); break;
      case 6: ws.goBack(); break;
      case 7: ws.goForward(); break;
      case 8: ws.activateTab(i); break;
      case 9: ws.closeOtherTabs(i); break;
      case 10: ws.openInSplit(n); break;
      case 11: ws.addEmptyPane(); break;
      case 12: ws.closePane(i); break;
      case 13: ws.applyDrop(n, i, zone); break;
      // Both notes come from the same pool and can be the same one, so duplicates in a day's list
      // are covered.
      case 14: ws.setWeights({1.0 + pick(3), 1.0, 2.0}); break;
      case 15: ws.showDayInTabs(QDate(2024, 3, 1 + pick(3)), {n, live[pick(int(live.size()))]}); break;
      case 16: ws.leaveDayInTabs(); break;
      case 17: ws.orderDayTabs({n}); break;
      case 18: ws.switchDay(pick(3)); break;
      case 19: ws.activatePane(i); break;
      // Reports f as the one missing folder, whether or not a tab shows it.
      case 20: ws.dropMissingFolders([&](const QString &id) { return id != f; }); break;
      case 21: {
        QStringList fewer = live;
        fewer.removeAll(n);
        // n is absent from the list of remaining notes, and the second argument may be n itself.
        ws.closeNotes(fewer, live[pick(int(live.size()))]);
        break;
      }
    }
    ASSERT_NO_THROW(ws.checkInvariants()) << "step " << step;
    // Only a settled state reads back the same: load opens a note into an empty workspace
    // and puts the active tab's visit first.
    const std::optional<WorkspaceTab> active = ws.activeTab();
    // After a step back, for example, the cursor is 1 and the state does not count as settled.
    const bool settled = active && ws.cursor() == 0 && !ws.history().isEmpty() &&
                         ws.history().first() == (active->isFolderTab() ? WorkspaceVisit{true, active->folder}
                                                                        : WorkspaceVisit{false, active->activeNoteId()});
    if (settled && step % 7 == 0) {
      // Empty panes are not saved, so the first reading may differ; from then on the
      // saved form must stay the same.
      ws.save();
      // Shares the storage with ws, so its save below replaces what ws wrote. ws carries on from
      // its own memory and is not disturbed.
      EditorWorkspace once(storage);
      once.load(live, {}, 1);
      ASSERT_NO_THROW(once.checkInvariants());
      once.save();
      const QString first = json::encode(storage.value);
      EditorWorkspace twice(storage);
      twice.load(live, {}, 1);
      ASSERT_EQ(json::encode(twice.toJson()), first) << "step " << step;
      // When ws has no active note, as on a folder tab, twice is compared with itself, so the
      // check bears only on states with a note.
      ASSERT_EQ(twice.activeNoteId(), ws.activeNoteId().isEmpty() ? twice.activeNoteId() : ws.activeNoteId());
    }
  }
}

}  // namespace
}  // namespace tuvo
