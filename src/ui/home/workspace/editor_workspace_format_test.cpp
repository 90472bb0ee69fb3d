/*
 * Feeds hand-written JSON to the workspace and checks what survives loading, then checks the text
 * that saving writes back. Most tests go through an in-memory storage: the parsed text is put in
 * its value, the workspace loads it and its invariants are checked before any result is compared.
 * Entries that can't be used are dropped one by one and the rest is kept, so many inputs mix good
 * and bad entries. The restart test hands one storage to a second workspace, and the last test
 * swaps in the real file store with a fake clock and scheduler.
 */
#include "ui/home/workspace/editor_workspace.h"

#include "core/json/json.h"
#include "store/json_file_store.h"
#include "ui/home/workspace/workspace_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/run_events_until.h"

namespace tuvo {
namespace {

class FormatTest : public ::testing::Test {
protected:
  // Declared before ws, which is constructed from it and writes into it on save.
  MemoryWorkspaceStorage storage;
  EditorWorkspace ws{storage};
  // Ids outside this list, such as "gone", count as deleted notes. The order matters too: the
  // first entry is the note opened when no saved tab survives.
  QStringList existing{"a", "b", "c", "d", "e"};

  // May be called several times in one test: each load replaces the state left by the one before.
  // The value of today shows up as ws.day() when the saved day can't be used.
  void loadText(const char *text, const QString &open = {}, qint64 today = 20000) {
    storage.value = json::parse(QString::fromUtf8(text));
    ws.load(existing, open, today);
    EXPECT_NO_THROW(ws.checkInvariants());
  }
  // Empty panes don't show here, because noteIds() leaves them out.
  QStringList tabNotes() const {
    QStringList out;
    for (const WorkspaceTab &tab : ws.tabs()) out.append(tab.isFolderTab() ? "folder:" + tab.folder : tab.noteIds().join('+'));
    return out;
  }
  QString savedText() {
    ws.save();
    return json::encode(storage.value);
  }
};

TEST_F(FormatTest, FourNotesLoadAsThreePanesWithNormalisedWeights) {
  // Only three panes fit, so "d" goes together with its weight. The remaining 1, 1 and 2 add up to
  // 4, which gives 0.25, 0.25 and 0.5.
  loadText(R"({"tabs":[{"panes":["a","b","c","d"],"weights":[1,1,2,0],"active":"d"}]})");
  ASSERT_EQ(ws.tabs().size(), 1);
  EXPECT_EQ(ws.tabs()[0].noteIds(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(ws.tabs()[0].weights, (QList<double>{0.25, 0.25, 0.5}));
  EXPECT_EQ(ws.activePaneIndex(), 0);  // "d" is not among the panes
}

TEST_F(FormatTest, ANoteNamedTwiceStaysInTheFirstPlace) {
  // "b" already sits in the first tab, so the second loses it along with its weight 1, and the 3
  // left for "c" becomes 1.0. The same rule reaches the closed list: "c" is open, so ["c","d"]
  // keeps only "d".
  loadText(R"({"tabs":[{"panes":["a","b"]},{"panes":["b","c"],"weights":[1,3],"active":"c"}],
               "closed":[["c","d"],["a"],{"folder":"f"}],"closedAt":[2,-1,"x"]})");
  EXPECT_EQ(tabNotes(), (QStringList{"a+b", "c"}));
  EXPECT_EQ(ws.tabs()[1].weights, QList<double>{1.0});
  ASSERT_EQ(ws.closed().size(), 2);  // ["a"] keeps no note
  EXPECT_EQ(ws.closed()[0].notes, QStringList{"d"});
  EXPECT_EQ(ws.closed()[0].position, 2);
  EXPECT_EQ(ws.closed()[1].folder, "f");
  EXPECT_EQ(ws.closed()[1].position, std::nullopt);  // "x"
}

TEST_F(FormatTest, ClosedAtPositions) {
  // A negative number, a string and an entry past the end of closedAt each mean "no position"; the
  // closed tab itself is still kept.
  loadText(R"({"tabs":[{"panes":["e"]}],"closed":[["a"],["b"],["c"],["d"]],"closedAt":[2,-1,"x"]})");
  ASSERT_EQ(ws.closed().size(), 4);
  EXPECT_EQ(ws.closed()[0].position, 2);
  EXPECT_EQ(ws.closed()[1].position, std::nullopt);
  EXPECT_EQ(ws.closed()[2].position, std::nullopt);
  EXPECT_EQ(ws.closed()[3].position, std::nullopt);
}

TEST_F(FormatTest, UnknownAndMalformedEntriesAreSkipped) {
  // Numbers in "recent" count places in the saved list, dropped entries included: 7 is the first
  // {"folder":"f"}, while 6 is {"folder":5}, which is not kept. The second "f" is dropped because
  // a folder gets one tab.
  loadText(R"({"tabs":[1,"a",null,{"pane":["a"]},{"panes":"a"},{"panes":[2,"gone","b",{"x":1}],"weights":"w"},
                       {"folder":5},{"folder":"f"},{"folder":"f"},{"panes":[],"weights":[]}],
               "tab":"1","recent":[7,-3,"x",6,6],
               "used":["gone",{"folder":3},"b",{"folder":"f"},"b",4,null],
               "closed":[{"folder":"f"},[1,"gone"],"a",{"folder":"g"},["e"]],"closedAt":"no",
               "day":"today","draft":"gone","dayInTabs":"2024-02-30","dayNotes":["a"],"kept":{"tabs":[]}})");
  EXPECT_EQ(tabNotes(), (QStringList{"b", "folder:f"}));
  // "tab" is the string "1", not a number, so the first tab becomes active.
  EXPECT_EQ(ws.activeIndex(), 0);
  EXPECT_EQ(ws.recentTabs()[0].noteIds(), QStringList{"b"});
  EXPECT_EQ(ws.recentTabs()[1].folder, "f");
  // The second "b" is a repeat and the other entries name nothing usable, which leaves one note
  // visit and one folder visit.
  ASSERT_EQ(ws.history().size(), 2);
  EXPECT_EQ(ws.history()[0], (WorkspaceVisit{false, "b"}));
  EXPECT_EQ(ws.history()[1], (WorkspaceVisit{true, "f"}));
  // Folder "f" is open in a tab, so it can't be listed as closed as well.
  ASSERT_EQ(ws.closed().size(), 2);
  EXPECT_EQ(ws.closed()[0].folder, "g");
  EXPECT_EQ(ws.closed()[1].notes, QStringList{"e"});
  EXPECT_EQ(ws.day(), 20000);
  EXPECT_TRUE(ws.draft().isEmpty());
  // 30 February is no calendar date, so no day is shown, and dayNotes comes back empty even though
  // "a" exists.
  EXPECT_FALSE(ws.dayInTabs().has_value());
  EXPECT_TRUE(ws.dayNotes().isEmpty());
  EXPECT_FALSE(ws.kept().has_value());
}

TEST_F(FormatTest, ActiveTabAndRecentOrderComeBack) {
  // "tab":2 means "b" by its place in the saved list, although "b" ends up at index 1 once the
  // "gone" tab is dropped. Likewise "recent" reads f, b, a, and the active tab is then moved to
  // the front: b, f, a.
  loadText(R"({"tabs":[{"panes":["a"]},{"panes":["gone"]},{"panes":["b"]},{"folder":"f"}],
               "tab":2,"recent":[3,2,0],"used":["a"]})");
  EXPECT_EQ(tabNotes(), (QStringList{"a", "b", "folder:f"}));
  EXPECT_EQ(ws.activeNoteId(), "b");
  QStringList recent;
  for (const WorkspaceTab &tab : ws.recentTabs()) recent.append(tab.isFolderTab() ? tab.folder : tab.noteIds().first());
  EXPECT_EQ(recent, (QStringList{"b", "f", "a"}));
  EXPECT_EQ(ws.history().size(), 2);  // the active tab's note first
  EXPECT_EQ(ws.history()[0].id, "b");
}

TEST_F(FormatTest, WholeObjectIsOneTabWithoutTabs) {
  loadText(R"({"panes":["c","a"],"weights":[1,1],"active":"a"})");
  EXPECT_EQ(tabNotes(), QStringList{"c+a"});
  EXPECT_EQ(ws.activeNoteId(), "a");
}

TEST_F(FormatTest, DeletedNotesLeaveTheFirstExistingNoteOpen) {
  loadText(R"({"tabs":[{"panes":["gone"]}]})");
  EXPECT_EQ(tabNotes(), QStringList{"a"});
  EXPECT_EQ(ws.history().first().id, "a");

  loadText(R"([1,2])");  // not an object
  EXPECT_EQ(tabNotes(), QStringList{"a"});

  // With no notes at all there is nothing to fall back on, and a workspace without tabs still has
  // to pass the invariant check.
  existing.clear();
  loadText(R"({"tabs":[{"panes":["a"]}]})");
  EXPECT_TRUE(ws.tabs().isEmpty());
}

TEST_F(FormatTest, NoteToOpenIsFocusedOrGetsItsOwnTab) {
  // The note to open wins over the saved active tab: "b" is in pane 1 of tab 0, although the text
  // says tab 1.
  loadText(R"({"tabs":[{"panes":["a","b"]},{"panes":["c"]}],"tab":1})", "b");
  EXPECT_EQ(ws.activeIndex(), 0);
  EXPECT_EQ(ws.activePaneIndex(), 1);
  EXPECT_EQ(ws.history().first().id, "b");

  loadText(R"({"tabs":[{"panes":["a"]}]})", "e");
  EXPECT_EQ(tabNotes(), (QStringList{"a", "e"}));
  EXPECT_EQ(ws.activeNoteId(), "e");

  // A note that doesn't exist is ignored and gets no tab.
  loadText(R"({"tabs":[{"panes":["a"]}]})", "gone");
  EXPECT_EQ(ws.activeNoteId(), "a");
}

TEST_F(FormatTest, SavedFormOfFolderTabAndEmptyPane) {
  ws.openFolderInNewTab("f", true);
  ws.openInNewTab("a", true);
  ws.addEmptyPane();
  // addEmptyPane made the new pane active; going back to pane 0 makes "a" the saved active note.
  ws.activatePane(0);
  ws.rememberClosedTab(WorkspaceTab{90, {{0, {}}}, {1.0}, 0, "g"});
  ws.rememberClosedTab(WorkspaceTab{91, {{0, "c"}, {1, "d"}}, {0.5, 0.5}, 0, {}});
  // The empty pane is left out with its weight, so 0.5 stands alone until a load normalises it.
  // Closed tabs are listed newest first, and these two never were open tabs here, so their
  // positions are null.
  EXPECT_EQ(savedText(), QStringLiteral(
      R"({"tabs":[{"folder":"f"},{"panes":["a"],"weights":[0.5],"active":"a"}],"tab":1,"recent":[1,0],)"
      R"("used":["a",{"folder":"f"}],"closed":[["c","d"],{"folder":"g"}],"closedAt":[null,null]})"));
}

TEST_F(FormatTest, EverythingSurvivesARestart) {
  // The storage is still empty, so this load opens "a". With the b+c tab and the folder tab that
  // makes the three kept tabs counted below.
  ws.load(existing, {}, 100);
  ws.openInNewTab("b", true);
  ws.openInSplit("c");
  ws.setWeights({0.7, 0.3});
  ws.openFolderInNewTab("f");
  ws.openInNewTab("d", true);
  ws.closeTabAt(ws.tabIndexOfNote("d"), true);
  ws.setDraft("c");
  ws.showDayInTabs(QDate(2024, 3, 5), {"e", "a"});
  // Taken while a day is shown in the tabs, so the text has to carry both the day's tabs and the
  // kept ones.
  const QString first = savedText();

  EditorWorkspace again{storage};
  again.load(existing, {}, 101);
  EXPECT_NO_THROW(again.checkInvariants());
  again.save();
  EXPECT_EQ(json::encode(storage.value), first);
  EXPECT_EQ(again.dayInTabs(), QDate(2024, 3, 5));
  EXPECT_EQ(again.dayNotes(), (QStringList{"e", "a"}));
  ASSERT_TRUE(again.kept().has_value());
  EXPECT_EQ(again.kept()->tabs.size(), 3);
  EXPECT_EQ(again.day(), 100);  // the saved day, not today
  EXPECT_EQ(again.draft(), "c");
  // Leaving the day brings back the kept tabs, with the split, its active pane and its weights as
  // they were.
  ASSERT_TRUE(again.leaveDayInTabs());
  EXPECT_EQ(again.activeNoteId(), "c");
  EXPECT_EQ(again.activeTab()->weights, (QList<double>{0.7, 0.3}));
}

TEST_F(FormatTest, KeptTabsAreCheckedOnTheirOwn) {
  // 29 February 2024 exists, so the day is accepted here. In dayNotes the 3 and the second "a" are
  // dropped.
  loadText(R"({"tabs":[{"panes":["a"]}],"dayInTabs":"2024-02-29","dayNotes":["a",3,"a","b"],
               "kept":{"tabs":[{"panes":["a","gone"]},{"panes":["gone"]},{"folder":"f"}],"tab":-1,"recent":[2]}})");
  EXPECT_EQ(ws.dayInTabs(), QDate(2024, 2, 29));
  EXPECT_EQ(ws.dayNotes(), (QStringList{"a", "b"}));
  ASSERT_TRUE(ws.kept().has_value());
  ASSERT_EQ(ws.kept()->tabs.size(), 2);
  EXPECT_EQ(ws.kept()->tabs[0].noteIds(), QStringList{"a"});  // also shown in a tab: checked apart
  EXPECT_EQ(ws.kept()->tab, ws.kept()->tabs[0].id);
  // "tab":-1 falls back to the first kept tab, which then leads the recent order. The saved 2 is
  // the folder's place before the "gone" tab was dropped.
  EXPECT_EQ(ws.kept()->recent, (QList<int>{ws.kept()->tabs[0].id, ws.kept()->tabs[1].id}));
}

// The real settings file store under the workspace's key.
TEST(WorkspaceStorageTest, WritesUnderItsKeyAtOnceOrLater) {
  // Each object uses ones declared above it and is destroyed before them; keep this order.
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler(clock);
  JsonFileStore store("tuvo-notes.json", {dir.path(), &scheduler, nullptr, {}});
  JsonFileWorkspaceStorage storage(store);
  EditorWorkspace ws(storage);
  ws.openInActivePane("a");
  // Visible without running the scheduler or the event loop. Under another key, workspaces already
  // saved would not be found.
  EXPECT_TRUE(store.get(u"editorWorkspace.v1").isObject());
  EXPECT_EQ(storage.read(), ws.toJson());
  ws.setWeights({1});
  ws.openInSplit("b");
  // The shares 2/3 and 1/3 differ from the equal split, so this takes the delayed path, unlike the
  // opens before it.
  ws.setWeights({2, 1});
  EXPECT_EQ(scheduler.pendingCount(), 1);  // the delayed write
  QFuture<bool> done = store.flush();
  // The wait can end at its limit as well, so the future is checked again afterwards.
  runEventsUntil([&done] { return done.isFinished(); }, 10000);
  EXPECT_TRUE(done.isFinished());
}

}  // namespace
}  // namespace tuvo
