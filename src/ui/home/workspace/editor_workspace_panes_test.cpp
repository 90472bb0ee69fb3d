/*
 * Exercises the pane operations of the workspace: what a drop would do, what it does once applied,
 * and how splits, weights and the active pane follow. Tests using the fixture's workspace build a
 * tab through the same public calls the program uses, then compare the panes as a short text.
 * Table tests create a fresh storage and workspace for each row that needs one, so that no row
 * sees the result of another. The storage counts immediate and delayed writes separately, which
 * lets tests tell when a save happened and of which kind.
 */
#include "ui/home/workspace/editor_workspace.h"

#include "ui/home/workspace/pane_drop.h"
#include "ui/home/workspace/workspace_storage.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using Zone = PaneDropZone;
using Action = PaneDropAction;

class PanesTest : public ::testing::Test {
protected:
  MemoryWorkspaceStorage storage;
  EditorWorkspace ws{storage};

  // One active tab whose panes show the given notes ("" for an empty pane).
  void tabOf(const QStringList &notes) {
    // The first note can't be empty, because an empty pane can only be added beside a note. A note
    // after "" fills that empty pane instead of adding one, so a layout like A,-,B can't be built
    // this way. The last pane opened ends up active.
    ws.openInActivePane(notes.first());
    for (int i = 1; i < notes.size(); ++i) {
      if (notes[i].isEmpty()) {
        ws.addEmptyPane();
      } else {
        ws.openInSplit(notes[i]);
      }
    }
  }
  QString panes() const {
    QStringList out;
    for (const WorkspacePane &pane : ws.activePanes()) out.append(pane.noteId.isEmpty() ? "-" : pane.noteId);
    return out.join(',');
  }
  // Covers only the fixture's workspace; a test that makes its own has to check it itself.
  void TearDown() override { EXPECT_NO_THROW(ws.checkInvariants()); }
};

struct DropCase {
  const char *tab;  // panes of the active tab, "-" for empty
  const char *note;
  int target;
  Zone zone;
  std::optional<PaneDrop> expected;
};

TEST_F(PanesTest, DropActionTable) {
  // The rows come in pairs that differ in one thing, such as the zone or a full tab. In A,B,C an
  // outside note on the right edge replaces pane 2, while in A,B the same edge inserts a new pane.
  const DropCase cases[] = {
      {"A,B,C", "A", 0, Zone::left, std::nullopt},  // own pane, any zone
      {"A,B,C", "A", 0, Zone::center, std::nullopt},
      {"A,B,C", "A", 0, Zone::right, std::nullopt},
      {"A,B", "A", 1, Zone::left, std::nullopt},  // already left of B
      {"A,B", "A", 1, Zone::right, PaneDrop{Action::move, Zone::right}},
      {"A,B", "B", 0, Zone::right, std::nullopt},
      {"A,B", "B", 0, Zone::left, PaneDrop{Action::move, Zone::left}},
      {"A,B", "X", 1, Zone::right, PaneDrop{Action::insert, Zone::right}},
      {"A", "X", 0, Zone::left, PaneDrop{Action::insert, Zone::left}},
      {"A,B,C", "X", 2, Zone::right, PaneDrop{Action::replace, Zone::center}},
      {"A,B,C", "X", 1, Zone::center, PaneDrop{Action::replace, Zone::center}},
      {"A,B", "A", 1, Zone::center, PaneDrop{Action::swap, Zone::center}},
      {"A,-", "A", 1, Zone::center, PaneDrop{Action::move, Zone::center}},
      {"A,B,C", "C", 0, Zone::left, PaneDrop{Action::move, Zone::left}},
      {"A,B", "A", 2, Zone::center, std::nullopt},  // no such pane
      {"A,B", "A", -1, Zone::center, std::nullopt},
  };
  for (const DropCase &c : cases) {
    // Built anew for each row, as the panes differ from row to row.
    MemoryWorkspaceStorage s;
    EditorWorkspace w{s};
    const QStringList notes = QString::fromLatin1(c.tab).split(',');
    w.openInActivePane(notes.first());
    for (int i = 1; i < notes.size(); ++i) {
      if (notes[i] == "-") {
        w.addEmptyPane();
      } else {
        w.openInSplit(notes[i]);
      }
    }
    EXPECT_EQ(w.dropAction(QString::fromLatin1(c.note), c.target, c.zone), c.expected)
        << c.tab << " " << c.note << " onto " << c.target << " " << paneDropZoneText(c.zone).toStdString();
  }
  MemoryWorkspaceStorage s;
  EXPECT_EQ(EditorWorkspace(s).dropAction("A", 0, Zone::center), std::nullopt);  // no tab
}

TEST_F(PanesTest, DropZoneBandIsAThirdCappedAt180) {
  struct Case {
    double width, x;
    std::optional<Zone> zone;
  };
  // A width of 1000 has side bands capped at 180; a width of 400 has bands of 120, three tenths of
  // it. The exact borders (180 and 820, 120 and 280) belong to the center. A width of zero or less
  // has no zone.
  const Case cases[] = {
      {1000, 179.9, Zone::left},  {1000, 180, Zone::center}, {1000, 820, Zone::center},
      {1000, 820.1, Zone::right}, {400, 119.9, Zone::left},  {400, 120, Zone::center},
      {400, 280, Zone::center},   {400, 280.5, Zone::right}, {0, 10, std::nullopt},
      {-5, 0, std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(dropZoneAt(c.width, c.x), c.zone) << c.width << " " << c.x;
}

TEST_F(PanesTest, DropHoverRedrawsOnlyWhenTheDropChanges) {
  DropHover hover;
  int asked = 0;
  // Stands in for the workspace's drop rule and counts how often it is consulted.
  auto ask = [&](Zone zone) -> std::optional<PaneDrop> {
    ++asked;
    if (zone == Zone::center) return std::nullopt;
    return PaneDrop{Action::insert, zone};
  };
  EXPECT_TRUE(hover.update(1000, 10, ask));
  EXPECT_FALSE(hover.update(1000, 20, ask));
  EXPECT_TRUE(hover.update(1000, 500, ask));
  EXPECT_FALSE(hover.shown().has_value());
  EXPECT_FALSE(hover.update(0, 10, ask));  // not laid out: no drop, as shown
  // Asked on each of the three updates with a real width, even when the zone stayed the same,
  // since the answer may change on its own. The update with width 0 has no zone to ask about.
  EXPECT_EQ(asked, 3);
}

TEST_F(PanesTest, AppliedMovesReorderPanesAndCarryWeights) {
  struct Case {
    const char *note;
    int target;
    Zone zone;
    const char *after;
    int active;
  };
  // Each row starts from A,B,C. In the third, C comes from behind the target, so nothing shifts
  // and it lands at 1; in the last, A's place 3 becomes 2 once A is taken out.
  const Case cases[] = {
      {"A", 1, Zone::right, "B,A,C", 1},
      {"C", 0, Zone::left, "C,A,B", 0},
      {"C", 0, Zone::right, "A,C,B", 1},
      {"A", 2, Zone::right, "B,C,A", 2},
  };
  for (const Case &c : cases) {
    MemoryWorkspaceStorage s;
    EditorWorkspace w{s};
    w.openInActivePane("A");
    w.openInSplit("B");
    w.openInSplit("C");
    // Three different weights, so a weight left behind or swapped would show.
    ASSERT_TRUE(w.setWeights({0.5, 0.3, 0.2}));
    const QString moved = QString::fromLatin1(c.note);
    // Read by note before the drop, since the pane's index changes with it.
    const double weight = w.activeTab()->weights[w.activeTab()->paneIndexOf(moved)];
    ASSERT_TRUE(w.applyDrop(moved, c.target, c.zone));
    QStringList order;
    for (const WorkspacePane &p : w.activePanes()) order.append(p.noteId);
    EXPECT_EQ(order.join(','), QString::fromLatin1(c.after)) << c.note;
    EXPECT_EQ(w.activePaneIndex(), c.active);
    EXPECT_DOUBLE_EQ(w.activeTab()->weights[w.activeTab()->paneIndexOf(moved)], weight);
    EXPECT_EQ(w.history().first().id, moved);
    EXPECT_NO_THROW(w.checkInvariants());
  }
}

TEST_F(PanesTest, OutsideNoteInsertsBesideOrReplacesInAFullTab) {
  ws.openInNewTab("X", true);
  ws.openInNewTab("A", true);
  ASSERT_TRUE(ws.applyDrop("X", 0, Zone::right));
  EXPECT_EQ(panes(), "A,X");
  EXPECT_EQ(ws.tabs().size(), 1);  // X's own tab held only X and closed
  // The insert makes the weights equal again.
  EXPECT_EQ(ws.activeTab()->weights, (QList<double>{0.5, 0.5}));
  EXPECT_EQ(ws.activePaneIndex(), 1);

  ws.openInSplit("B");
  ws.openInNewTab("Y");
  // Puts Y in the closed list while it is also open, to check that the drop clears both places.
  ws.rememberClosedTab(WorkspaceTab{77, {{0, "Y"}}, {1.0}, 0, {}});
  // The tab is full with A,X,B, so the right edge of pane 2 acts as a replace.
  ASSERT_TRUE(ws.applyDrop("Y", 2, Zone::right));
  EXPECT_EQ(panes(), "A,X,Y");  // replaced B
  EXPECT_TRUE(ws.closed().isEmpty());
  EXPECT_EQ(ws.tabs().size(), 1);
  // Y now is in pane 2 itself, so there is nothing to do.
  EXPECT_FALSE(ws.applyDrop("Y", 2, Zone::center));
}

TEST_F(PanesTest, OutsideNoteFromASplitTabLeavesOnlyItsPane) {
  ws.openInActivePane("X");
  ws.openInSplit("Z");
  ws.openInNewTab("A", true);
  ASSERT_TRUE(ws.applyDrop("X", 0, Zone::center));
  EXPECT_EQ(panes(), "X");
  // X's old tab survives with Z, so the target tab keeps index 1; had it closed, the index would
  // be 0.
  EXPECT_EQ(ws.activeIndex(), 1);
  EXPECT_EQ(ws.tabs()[0].noteIds(), QStringList{"Z"});
}

TEST_F(PanesTest, MoveIntoAnEmptyPaneRemovesTheOldOne) {
  // The third pane is empty but still counts as a pane, so this tab is full.
  tabOf({"A", "B", ""});
  ASSERT_TRUE(ws.applyDrop("A", 2, Zone::center));
  EXPECT_EQ(panes(), "B,A");
  // Active first follows the note to pane 2, then drops to 1 when A's old pane 0 is removed.
  EXPECT_EQ(ws.activePaneIndex(), 1);
  EXPECT_EQ(ws.activeTab()->weights, (QList<double>{0.5, 0.5}));
}

TEST_F(PanesTest, SwapExchangesNotes) {
  tabOf({"A", "B"});
  ASSERT_TRUE(ws.applyDrop("A", 1, Zone::center));
  EXPECT_EQ(panes(), "B,A");
  EXPECT_EQ(ws.activePaneIndex(), 1);
}

TEST_F(PanesTest, DropOntoAFolderTabMakesItANoteTab) {
  ws.openFolder("f");
  // A folder tab has a pane without a note at index 0, which is what makes target 0 valid.
  ASSERT_TRUE(ws.applyDrop("A", 0, Zone::center));
  EXPECT_FALSE(ws.activeTab()->isFolderTab());
  EXPECT_EQ(panes(), "A");
}

TEST_F(PanesTest, RemovingPanesMovesTheActiveIndex) {
  struct Case {
    int active, removed, after;
  };
  // Active goes down by one when the removed pane is at or before it, but not below 0. Removing
  // the active middle pane therefore moves focus to its left neighbour.
  const Case cases[] = {{0, 0, 0}, {2, 2, 1}, {2, 0, 1}, {0, 2, 0}, {1, 1, 0}};
  for (const Case &c : cases) {
    WorkspaceTab tab{1, {{1, "A"}, {2, "B"}, {3, "C"}}, {0.2, 0.3, 0.5}, c.active, {}};
    tab.removePane(c.removed);
    EXPECT_EQ(tab.active, c.after) << c.active << " " << c.removed;
    // The remaining panes share equally; 0.2, 0.3 and 0.5 are not scaled up.
    EXPECT_EQ(tab.weights, (QList<double>{0.5, 0.5}));
  }
}

TEST_F(PanesTest, WeightsNormalizeAndAThirdPaneEqualizes) {
  WorkspaceTab tab{1, {{1, "A"}, {2, "B"}, {3, "C"}}, {2, 2, 4}, 0, {}};
  tab.normalizeWeights();
  EXPECT_EQ(tab.weights, (QList<double>{0.25, 0.25, 0.5}));
  // Zeros have no sum to divide by, so the panes get equal shares.
  tab.weights = {0, 0, 0};
  tab.normalizeWeights();
  EXPECT_DOUBLE_EQ(tab.weights[0], 1.0 / 3);

  tabOf({"A", "B"});
  ws.setWeights({0.9, 0.1});
  // Adding C discards the 0.9 and 0.1 set just before.
  ws.openInSplit("C");
  const QList<double> weights = ws.activeTab()->weights;
  for (double w : weights) EXPECT_DOUBLE_EQ(w, 1.0 / 3);
}

TEST_F(PanesTest, SetWeightsIgnoresBadListsAndSavesLaterOnlyOnRealChange) {
  tabOf({"A", "B"});
  // Building the tab has already written, so later counts are compared with this number.
  const int now = storage.writesNow;
  // Wrong length, zero, infinity and NaN are each refused before anything is changed or written.
  EXPECT_FALSE(ws.setWeights({1}));
  EXPECT_FALSE(ws.setWeights({1, 0}));
  EXPECT_FALSE(ws.setWeights({1, std::numeric_limits<double>::infinity()}));
  EXPECT_FALSE(ws.setWeights({1, std::nan("")}));
  EXPECT_EQ(storage.writesLater, 0);

  EXPECT_TRUE(ws.setWeights({3, 1}));
  EXPECT_EQ(ws.activeTab()->weights, (QList<double>{0.75, 0.25}));
  EXPECT_EQ(storage.writesLater, 1);
  // The first share is off by about 1e-12, below the 1e-9 that counts as a change, so no write is
  // asked for.
  EXPECT_FALSE(ws.setWeights({0.75 + 1e-12, 0.25}));
  EXPECT_EQ(storage.writesLater, 1);
  EXPECT_EQ(storage.writesNow, now);

  ws.equalizeWeights();
  EXPECT_EQ(ws.activeTab()->weights, (QList<double>{0.5, 0.5}));
  EXPECT_EQ(storage.writesNow, now + 1);
}

TEST_F(PanesTest, OpenBesideAFullTabReplacesTheNeighbour) {
  tabOf({"A", "B", "C"});
  ASSERT_EQ(ws.activePaneIndex(), 2);
  // C is active and last, so its left neighbour B gives way. D then is active at 1, and the next
  // open replaces C on its right.
  ws.openInSplit("D");
  EXPECT_EQ(panes(), "A,D,C");
  EXPECT_EQ(ws.activePaneIndex(), 1);
  ws.openInSplit("E");  // after the active one
  EXPECT_EQ(panes(), "A,D,E");
  ws.openInSplit("A");  // already here: only focus
  EXPECT_EQ(panes(), "A,D,E");
  EXPECT_EQ(ws.activePaneIndex(), 0);
}

TEST_F(PanesTest, OpenBesideFillsAnEmptyPaneFirstAndTakesTheNoteFromElsewhere) {
  ws.openInActivePane("X");
  ws.openInNewTab("A", true);
  ws.addEmptyPane();
  // Moves focus off the empty pane, so the note has to find it by search and not because it is
  // active.
  ws.activatePane(0);
  ws.openInSplit("X");
  EXPECT_EQ(panes(), "A,X");
  EXPECT_EQ(ws.tabs().size(), 1);
  EXPECT_EQ(ws.activePaneIndex(), 1);
}

TEST_F(PanesTest, AddEmptyPaneNeedsANoteAndRoom) {
  ws.openFolder("f");
  // A folder tab has no active note to put a pane beside.
  EXPECT_FALSE(ws.addEmptyPane());
  tabOf({"A", "B", "C"});
  EXPECT_FALSE(ws.addEmptyPane());
  ws.closePane(2);
  // After the close B is active; without this the empty pane would go after B and not between the
  // two.
  ASSERT_TRUE(ws.activatePane(0));
  EXPECT_TRUE(ws.addEmptyPane());
  EXPECT_EQ(panes(), "A,-,B");
  EXPECT_EQ(ws.activePaneIndex(), 1);
}

TEST_F(PanesTest, ClosingTheOnlyNotePaneClosesTheTabReopenably) {
  tabOf({"A", ""});
  ws.openInNewTab("B");
  ASSERT_EQ(ws.activeIndex(), 0);
  EXPECT_FALSE(ws.activateTab(0));
  // A is the tab's only note, so its empty pane goes with it and B's tab takes over.
  ASSERT_TRUE(ws.closePane(0));
  EXPECT_EQ(ws.tabs().size(), 1);
  EXPECT_EQ(ws.activeNoteId(), "B");
  ASSERT_EQ(ws.closed().size(), 1);
  EXPECT_EQ(ws.closed().first().notes, QStringList{"A"});

  EXPECT_FALSE(ws.closePane(0));  // a single pane
  ws.openInSplit("C");
  // Only panes 0 and 1 exist here.
  EXPECT_FALSE(ws.closePane(2));
  ASSERT_TRUE(ws.closePane(1));  // two notes: only the pane goes
  EXPECT_EQ(panes(), "B");
  EXPECT_EQ(ws.activeNoteId(), "B");
}

TEST_F(PanesTest, ActivatePane) {
  tabOf({"A", "B"});
  const int writes = storage.writes();
  EXPECT_FALSE(ws.activatePane(1));  // already active
  EXPECT_FALSE(ws.activatePane(2));
  // Refused calls must not write, not even an unchanged state.
  EXPECT_EQ(storage.writes(), writes);
  EXPECT_TRUE(ws.activatePane(0));
  EXPECT_EQ(ws.history().first().id, "A");
  EXPECT_EQ(storage.writes(), writes + 1);
}

}  // namespace
}  // namespace tuvo
