/*
 * Drives a HomeWorkspace through its public calls against in-memory fakes and compares the outcome
 * as short strings: tabs() gives "a+b c" for a split tab followed by a single one, panes() gives
 * "a,-" for an active tab whose second pane is empty. start() builds the workspace over the fakes
 * and runs one frame; later scheduled work runs in frame(). A change that would take a recording
 * note away waits for recorder.finish(), so tests alter notes, tabs or panes in between and check
 * what the late change still does. Fakes and storage outlive a restart, so multi-case tests reset
 * what they need.
 */
#include "ui/home/home_workspace.h"

#include "testing/home/fake_home_ports.h"
#include "ui/home/workspace/workspace_storage.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;
using Zone = PaneDropZone;

class HomeTest : public ::testing::Test {
protected:
  FakeLibrary library;
  FakeSettings settings;
  FakeRecorder recorder;
  FakeEditors editors;
  FakeToasts toasts;
  FakeDialogs dialogs;
  FakeLock lock;
  FakeCalendar calendar;
  FakeClock clock;
  FakeScheduler scheduler{clock};
  MemoryWorkspaceStorage storage;
  // Declared last so that it is destroyed first: the workspace holds pointers to the fakes and
  // uses the storage above. For the same reason the scheduler comes after the clock it is built
  // on.
  std::unique_ptr<HomeWorkspace> home;

  HomeTest() {
    for (const char *id : {"a", "b", "c", "d", "e"}) library.add(id);
  }
  // May be called again within a test. The new workspace is built before the assignment destroys
  // the old one, and it reads whatever the storage and settings hold by then, so a case that wants
  // a clean start resets those first.
  void start(LaunchIntent intent = {}, const QString &launchNote = {}) {
    HomePorts ports{&library, &settings, &recorder, &editors, &toasts, &dialogs, &lock, &calendar, &scheduler};
    home = std::make_unique<HomeWorkspace>(ports, storage, launchNote, intent);
    home->start();
    frame();
  }
  void frame() { scheduler.runDue(); }
  // A fresh start: an empty saved workspace.
  void resetStorage() { storage.value = json::Value(json::Object{}); }
  EditorWorkspace &ws() { return home->workspace(); }
  QString tabs() {
    QStringList out;
    for (const WorkspaceTab &tab : ws().tabs()) out.append(tab.isFolderTab() ? "f:" + tab.folder : tab.noteIds().join('+'));
    return out.join(' ');
  }
  // Covers the active tab only; an empty pane shows as "-", so "a,-" is a split whose second pane
  // has no note.
  QString panes() {
    QStringList out;
    for (const WorkspacePane &p : ws().activePanes()) out.append(p.noteId.isEmpty() ? "-" : p.noteId);
    return out.join(',');
  }
  // Looks the id up at the moment of the call. Positions shift when tabs close, so a test that
  // needs the same tab later must keep the id, not the index. The index has to be in range.
  QString tabId(int index) { return QString::number(ws().tabs()[index].id); }
  void TearDown() override {
    // Runs after each test, so a broken workspace state fails the test even when its own checks
    // pass. The guard is for tests that destroy the workspace themselves.
    if (home) {
      EXPECT_NO_THROW(ws().checkInvariants());
    }
  }
};

// ---- start, selection and opening

TEST_F(HomeTest, StartOpensTheRememberedNoteAndStoresIt) {
  settings.selectedId = "c";
  start();
  EXPECT_EQ(home->activeNoteId(), "c");
  EXPECT_EQ(tabs(), "c");
  EXPECT_EQ(settings.stored.last(), "c");

  // A default note that is gone is forgotten; the newest live note opens instead.
  settings = {};
  settings.defaultId = "gone";
  // Without this the second start would find the tab saved by the first one, and the fallback for
  // the missing default note would not be what is tested.
  resetStorage();
  start();
  EXPECT_TRUE(settings.defaultId.isEmpty());
  EXPECT_EQ(home->activeNoteId(), "a");
}

// One row: setup runs on a fresh workspace showing only "a", then the note in open is opened. That
// same id is also the expected active note, stored selection and newest history entry.
struct OpenCase {
  const char *name;
  std::function<void(HomeWorkspace &)> setup;
  const char *open;
  const char *tabs;
  const char *panes;
};

TEST_F(HomeTest, OpeningTable) {
  const OpenCase cases[] = {
      {"from the list into the only pane", [](HomeWorkspace &) {}, "b", "b", "b"},
      {"the note already shown", [](HomeWorkspace &) {}, "a", "a", "a"},
      {"a note open in another tab reuses that tab",
       [](HomeWorkspace &h) { h.workspace().openInNewTab("c"); }, "c", "a c", "c"},
      {"into the active pane of a split tab",
       [](HomeWorkspace &h) { h.openBeside("b"); }, "d", "a+d", "a,d"},
      {"a note of the split tab focuses its pane",
       [](HomeWorkspace &h) { h.openBeside("b"); }, "a", "a+b", "a,b"},
      {"onto a folder tab", [](HomeWorkspace &h) { h.workspace().openFolder("f"); }, "e", "e", "e"},
  };
  for (const OpenCase &c : cases) {
    resetStorage();
    settings = {};
    start();
    c.setup(*home);
    frame();
    home->openNote(QString::fromLatin1(c.open));
    frame();
    EXPECT_EQ(tabs(), QString::fromLatin1(c.tabs)) << c.name;
    EXPECT_EQ(panes(), QString::fromLatin1(c.panes)) << c.name;
    EXPECT_EQ(home->activeNoteId(), QString::fromLatin1(c.open)) << c.name;
    EXPECT_EQ(settings.stored.last(), QString::fromLatin1(c.open)) << c.name;
    EXPECT_EQ(ws().history().first().id, QString::fromLatin1(c.open)) << c.name;
  }
}

TEST_F(HomeTest, RecentOrderFollowsUse) {
  start();
  // Opening in a new tab through the inner workspace leaves "a" active. Use then moves to "c" and
  // on to "b", which gives the order b, c, a, while the tabs themselves stay in the order a, b, c.
  home->workspace().openInNewTab("b");
  home->workspace().openInNewTab("c");
  home->openNote("c");
  frame();
  home->focusTab(tabId(1));
  frame();
  QStringList recent;
  for (const WorkspaceTab &tab : ws().recentTabs()) recent.append(tab.noteIds().first());
  EXPECT_EQ(recent, (QStringList{"b", "c", "a"}));
  EXPECT_EQ(home->activeNoteId(), "b");
  EXPECT_EQ(editors.activated.last(), "b");
}

TEST_F(HomeTest, OneChangedSignalPerOperation) {
  start();
  // The spy is attached after start(), so signals from the launch are not counted. Each call is
  // checked without running a frame, which means the signal has to come from within the call.
  QSignalSpy spy(home.get(), &HomeWorkspace::changed);
  home->openNote("b");
  EXPECT_EQ(spy.count(), 1);
  home->openBeside("c");
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(HomeTest, OnlyTheNewestOfTwoOpensApplies) {
  start();
  recorder.recording = "a";
  home->openNote("");  // closes a, which records: waits
  EXPECT_EQ(recorder.stops, 1);
  home->openNote("e");  // opens at once into the active pane
  EXPECT_EQ(home->activeNoteId(), "e");
  // The first open is still held by the recorder here. Were it applied now, it would take "e" off
  // the screen again, so a newer open has to cancel an older waiting one.
  recorder.finish();
  EXPECT_EQ(home->activeNoteId(), "e");
  EXPECT_EQ(panes(), "e");
}

TEST_F(HomeTest, AnOpenWaitingForARecordingDropsANoteDeletedMeanwhile) {
  start();
  home->splitPane();
  home->openBeside("c");
  home->openBeside("d");
  // With three panes the tab is full, and a further note replaces the pane right of the active
  // one. Focusing pane 0 makes that pane the one with "c".
  home->focusPane(0);
  ASSERT_EQ(panes(), "a,c,d");
  recorder.recording = "c";
  home->openBeside("e");  // would replace c, which records: waits
  EXPECT_EQ(recorder.stops, 1);
  // The note is checked again when the wait ends, not only when the open is requested. Otherwise
  // "c" would give way to a note that no longer exists.
  library.remove("e");
  recorder.finish();
  EXPECT_EQ(panes(), "a,c,d");
  EXPECT_EQ(home->activeNoteId(), "a");
}

TEST_F(HomeTest, NothingRunsAfterTheWorkspaceLeftTheScreen) {
  start();
  recorder.recording = "a";
  home->openNote("");
  // After dispose() the held change must be dropped: the recorder still calls back, but the active
  // note stays "a".
  home->dispose();
  recorder.finish();
  EXPECT_EQ(home->activeNoteId(), "a");
  home.reset();  // a late callback after destruction must not crash either
}

TEST_F(HomeTest, PalettePicks) {
  // The fourth value marks the note as hidden, which is what sends the picks below through the
  // lock.
  library.notes["h"] = HomeNote{"h", "Secret", false, true};
  start();
  home->pickNote("b");
  frame();
  EXPECT_EQ(home->activeNoteId(), "b");

  home->pickNote("missing");
  EXPECT_EQ(home->activeNoteId(), "b");

  // A hidden note needs the lock first.
  home->pickNote("h");
  EXPECT_EQ(lock.asked, 1);
  EXPECT_EQ(home->activeNoteId(), "b");
  home->pickNote("h");  // a second request while the lock is asked is ignored
  EXPECT_EQ(lock.asked, 1);
  // The fake keeps the lock's answer as a callback. Taking it out with exchange before calling it
  // leaves the slot empty for the next request. A refusal keeps the collection and note as they
  // were, and lets a later pick ask again.
  std::exchange(lock.pending, nullptr)(false);
  EXPECT_EQ(home->collection(), NotesShow::all);
  EXPECT_EQ(home->activeNoteId(), "b");

  home->pickNote("h");
  // The note disappears while the lock is open for an answer. Even a granted unlock must then not
  // switch to the hidden collection, as there is nothing left to show there.
  library.remove("h");
  std::exchange(lock.pending, nullptr)(true);
  EXPECT_EQ(home->collection(), NotesShow::all);

  library.notes["h"] = HomeNote{"h", "Secret", false, true};
  home->pickNote("h");
  std::exchange(lock.pending, nullptr)(true);
  EXPECT_EQ(home->collection(), NotesShow::hidden);
  EXPECT_EQ(home->activeNoteId(), "h");
  EXPECT_FALSE(ws().noteIdsInTabs().contains("h"));  // the hidden note never enters the tabs

  // Opening by id from outside takes the same way past the lock.
  home->showCollection(NotesShow::all);
  home->openNoteById("h");
  // The four requests are the refused one, the one whose note was gone, the granted one and this
  // one. An earlier unlock does not carry over once the hidden collection has been left.
  EXPECT_EQ(lock.asked, 4);
  EXPECT_NE(home->activeNoteId(), "h");
}

TEST_F(HomeTest, LaunchIntents) {
  struct Case {
    const char *name;
    LaunchIntent intent;
    const char *expected;
  };
  library.recordings.insert("rec-1", "d");
  library.notes["t"] = HomeNote{"t", "Trashed", false, false, true};
  const Case cases[] = {
      {"open", {LaunchIntent::Kind::open, {}}, "a"},
      {"recording", {LaunchIntent::Kind::recording, {}}, "c"},
      {"noise removed names a recording", {LaunchIntent::Kind::noiseRemoved, "rec-1"}, "d"},
      {"unknown recording", {LaunchIntent::Kind::noiseRemoved, "rec-9"}, "a"},
  };
  for (const Case &c : cases) {
    resetStorage();
    settings = {};
    // Set for every case, although only the recording intent should follow it; the other cases
    // show that a running recording does not draw the launch to "c".
    recorder.recording = "c";
    start(c.intent);
    EXPECT_EQ(home->activeNoteId(), QString::fromLatin1(c.expected)) << c.name;
    recorder.recording.clear();
  }
  // The intent's note opens without taking the focus.
  EXPECT_TRUE(editors.activated.isEmpty());
}

TEST_F(HomeTest, TrashedOrHiddenIntentNotesStayClosed) {
  library.notes["t"] = HomeNote{"t", "T", false, false, true};
  library.notes["h"] = HomeNote{"h", "H", false, true};
  start();
  home->openIntentNote("t");
  home->openIntentNote("h");
  frame();
  EXPECT_EQ(home->activeNoteId(), "a");
}

TEST_F(HomeTest, DictateOnTheWelcomeNoteMakesANoteFirst) {
  library.welcomeOnly = true;
  start({LaunchIntent::Kind::dictate, {}});
  // The note has to exist before recording starts, since the recording goes into "new1" and not
  // into the welcome note. The start of the recording is checked after one more frame.
  ASSERT_EQ(library.created, 1);
  frame();
  EXPECT_EQ(recorder.started, QStringList{"new1"});
  EXPECT_GE(editors.noteViews, 1);
}

TEST_F(HomeTest, CaptureInsertsOnlyIntoTheSameLiveNote) {
  start({LaunchIntent::Kind::capture, {}});
  ASSERT_TRUE(dialogs.pending);
  // Calling the pending callback stands for the person choosing a file. The insert belongs to the
  // note that was active when the dialog opened, so the next two parts remove that note or switch
  // to another one before answering.
  std::exchange(dialogs.pending, nullptr)({"/tmp/x.png"});
  EXPECT_EQ(editors.inserted["a"], QStringList{"/tmp/x.png"});

  resetStorage();
  start({LaunchIntent::Kind::capture, {}});
  library.remove("a");
  std::exchange(dialogs.pending, nullptr)({"/tmp/y.png"});
  // The list carries over from the first part, so finding only x.png in it proves that y.png was
  // not inserted.
  EXPECT_EQ(editors.inserted["a"], QStringList{"/tmp/x.png"});

  resetStorage();
  library.add("a");
  start({LaunchIntent::Kind::capture, {}});
  home->openNote("b");
  std::exchange(dialogs.pending, nullptr)({"/tmp/z.png"});
  EXPECT_FALSE(editors.inserted.contains("b"));
}

// ---- blank notes and the new day

TEST_F(HomeTest, AnUnusedNewNoteIsSweptOnceLeft) {
  start();
  const QString fresh = home->createNote();
  // A new note gets a tab of its own beside "a". Once "b" takes over that pane, the blank note is
  // in no tab any more and is deleted by the end of the next frame.
  EXPECT_EQ(tabs(), "a " + fresh);
  home->openNote("b");  // replaces the blank note in its pane
  frame();
  EXPECT_EQ(library.deleted, QStringList{fresh});
}

TEST_F(HomeTest, BlankNotesInATabOrRecordingAreKept) {
  start();
  const QString inTab = home->createNote();
  // Moving to the first tab leaves the blank note open in a background tab. That counts as still
  // in use, so it is not deleted but stays a candidate for a later sweep.
  home->focusTab(tabId(0));
  frame();
  const QString recording = home->createNote();
  recorder.recording = recording;
  home->openNote("b");
  frame();
  recorder.finish();
  frame();
  EXPECT_FALSE(library.deleted.contains(inTab));
  EXPECT_TRUE(home->blankCandidates().contains(inTab));
}

TEST_F(HomeTest, NewDayClosesTabsAndOpensADraftOnce) {
  start();
  home->openBeside("b");
  ws().openInNewTab("c");
  calendar.day += 1;
  home->checkNewDay();
  frame();
  EXPECT_EQ(tabs(), "new1");
  EXPECT_EQ(ws().draft(), "new1");
  EXPECT_EQ(library.texts["new1"], "New Note\n");
  // Counts tabs, not notes: the split "a+b" is one closed tab and "c" the other.
  EXPECT_EQ(ws().closed().size(), 2);
  EXPECT_EQ(editors.ready, QStringList{"new1"});

  // The day has not moved since the last check, so no second draft may appear; the count of
  // created notes stays at one.
  home->checkNewDay();
  frame();
  EXPECT_EQ(library.created, 1);

  // With a default note set, a new day opens that note and makes no draft.
  settings.defaultId = "e";
  calendar.day += 1;
  home->checkNewDay();
  frame();
  EXPECT_EQ(tabs(), "e");
}

// A new day seen while the person is writing: the note written in since midnight, or the
// blank one they have just made, stays on screen instead of giving way to the day's draft.
TEST_F(HomeTest, NewDayLeavesTheNoteBeingWrittenOnScreen) {
  struct Case {
    const char *what;
    std::optional<qint64> changed;  // days from the new day that "a" was last changed on; none: a blank just made
    bool defaultNote;
    const char *shown;
    int draftsMade;
  };
  const Case cases[] = {
      {"written in since midnight", 0, false, "a", 0},
      {"the same, with a note opened at launch", 0, true, "a", 0},
      {"last written yesterday", -1, false, "new1", 1},
      {"last written yesterday, with a note opened at launch", -1, true, "e", 0},
      {"a blank just made", std::nullopt, false, "new1", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the note and zeroing the counter makes the first note created in each case "new1"
    // again, which the expected names rely on.
    library.remove("new1");
    library.created = 0;
    settings.defaultId = c.defaultNote ? "e" : "";
    resetStorage();
    start();
    // In the cases with a default note the launch may show "e", so "a" is opened explicitly to be
    // the note on screen when the day changes.
    home->openNote("a");
    frame();
    ASSERT_EQ(home->activeNoteId(), "a");
    // The calendar has not moved yet, so the coming day is today plus one. A value of 0 gives
    // today + 1, the new day itself; -1 gives today, which is yesterday once the day has advanced.
    if (c.changed) library.notes["a"].changedDay = calendar.todayDate().addDays(1 + *c.changed);
    else ASSERT_EQ(home->createNote(), "new1");
    frame();
    calendar.day += 1;
    home->checkNewDay();
    frame();
    EXPECT_EQ(tabs(), QString::fromLatin1(c.shown));
    EXPECT_EQ(home->activeNoteId(), QString::fromLatin1(c.shown));
    // For the blank case the one created note is the blank itself, so a count of 1 means the new
    // day added no further draft.
    EXPECT_EQ(library.created, c.draftsMade);
  }
}

// Coming back to the window: a note written in today keeps its caret, any other is made
// ready to type at its end.
TEST_F(HomeTest, ComingBackKeepsTheCaretOfANoteWrittenInToday) {
  struct Case {
    const char *what;
    std::optional<qint64> caretDay;  // days from today
    bool activated;
  };
  const Case cases[] = {{"a caret from today", 0, true}, {"one from yesterday", -1, false}, {"none", {}, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    settings.caretDays.clear();
    if (c.caretDay) settings.caretDays.insert("a", calendar.todayDate().addDays(*c.caretDay));
    editors.activated.clear();
    editors.ready.clear();
    // One workspace serves all the cases. Only the first pass starts it, which can itself fill the
    // editor lists, so they are cleared once more before the return to the window.
    if (!home) start();
    ASSERT_EQ(home->activeNoteId(), "a");
    editors.activated.clear();
    editors.ready.clear();
    home->onLifecycleChanged(true);
    frame();
    // The two outcomes exclude each other: a caret dated today activates the editor as it is,
    // while an older or missing one makes the note ready to type.
    EXPECT_EQ(editors.activated.contains("a"), c.activated);
    EXPECT_EQ(editors.ready.contains("a"), !c.activated);
  }
}

TEST_F(HomeTest, ReadyToTypeLeavesReadOnlyNotesAlone) {
  // Set before start(), so both the launch and the later check meet the note as read-only.
  library.notes["a"].readOnly = true;
  start();
  home->checkNewDay();
  frame();
  EXPECT_TRUE(editors.ready.isEmpty());
}

// ---- tabs

TEST_F(HomeTest, ClosingATabOffersReopen) {
  start();
  ws().openInNewTab("b");
  home->closeTab(tabId(1));
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(toasts.shown[0].text, "Closed \"Title b\"");
  EXPECT_EQ(toasts.shown[0].actionLabel, "Reopen");
  EXPECT_EQ(toasts.shown[0].duration, std::chrono::milliseconds(7000));
  EXPECT_EQ(toasts.shown[0].icon, "close");
  EXPECT_EQ(tabs(), "a");
  // Runs what the Reopen button would. The tab returns to its old place and becomes active,
  // although it was in the background when it was closed, and the toast is dismissed by its key.
  toasts.shown[0].action();
  EXPECT_EQ(tabs(), "a b");
  EXPECT_EQ(home->activeNoteId(), "b");
  EXPECT_EQ(toasts.dismissed, QStringList{"reopen-tab"});

  // An id that matches no tab is ignored: no tab closes and no second toast appears.
  home->closeTab("999");
  EXPECT_EQ(toasts.shown.size(), 1);
}

TEST_F(HomeTest, AThrowawayTabClosesSilently) {
  start();
  const QString fresh = home->createNote();
  home->closeTab(tabId(1));
  frame();
  EXPECT_TRUE(toasts.shown.isEmpty());
  // A tab holding just an unused blank note is not worth bringing back, so it gets no toast and no
  // reopen entry, and its note is deleted.
  EXPECT_FALSE(ws().canReopen());
  EXPECT_EQ(library.deleted, QStringList{fresh});
}

TEST_F(HomeTest, ATabGoneWhileARecordingStopsIsLeftAlone) {
  start();
  ws().openInNewTab("b");
  recorder.recording = "a";
  const QString id = tabId(0);
  home->closeTab(id);
  // Removes the tab while its close still waits for the recorder. The tab "b" now stands at index
  // 0, so the late close must look for the kept id; going by position would close "b".
  ws().closeTabAt(0, false);
  recorder.finish();
  EXPECT_TRUE(toasts.shown.isEmpty());
  EXPECT_EQ(tabs(), "b");
}

// A recording belongs to its note: only a change that takes its note out of the tabs stops it.
TEST_F(HomeTest, TabChangesStopARecordingOnlyWhenItsNoteLeavesTheTabs) {
  struct Case {
    const char *name;
    // Held as functions so that tabId() runs when the case does; the ids belong to the workspace
    // fresh() has just built.
    std::function<void()> change;
    int stops;
  };
  const QList<Case> cases = {
      {"switch to the other tab", [this] { home->focusTab(tabId(1)); }, 0},
      {"step to the next tab", [this] { home->stepTab(true); }, 0},
      {"open the note of the other tab", [this] { home->openNote("b"); }, 0},
      {"close the other tab", [this] { home->closeTab(tabId(1)); }, 0},
      {"close the recording's tab", [this] { home->closeTab(tabId(0)); }, 1},
      {"close the tabs but the other", [this] { home->closeOtherTabs(tabId(1)); }, 1},
      {"close the tabs but this one", [this] { home->closeOtherTabs(tabId(0)); }, 0},
  };
  const auto fresh = [this] {
    // The old workspace goes first, so nothing it does on the way out can reach the storage and
    // recorder state prepared for the next case. The selection is set back to "a" because earlier
    // cases may have stored "b".
    home.reset();
    resetStorage();
    recorder.recording.clear();
    recorder.pending.clear();
    recorder.stops = 0;
    settings.selectedId = "a";
    start();
    ws().openInNewTab("b");
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(tabs(), "a b");
    recorder.recording = "a";
    c.change();
    EXPECT_EQ(recorder.stops, c.stops);
    recorder.finish();
    frame();
  }
  // Behind another tab, the recording's tab closing stops it too.
  fresh();
  recorder.recording = "a";
  home->focusTab(tabId(1));
  EXPECT_EQ(recorder.stops, 0);
  home->closeTab(tabId(0));
  EXPECT_EQ(recorder.stops, 1);
  recorder.finish();
  EXPECT_EQ(tabs(), "b");
}

TEST_F(HomeTest, TabStepsAndOtherCollections) {
  start();
  ws().openInNewTab("b");
  // Steps do not wrap around: from the first tab there is no previous one, and the call reports
  // false.
  EXPECT_FALSE(home->stepTab(false));
  EXPECT_TRUE(home->stepTab(true));
  EXPECT_EQ(home->activeNoteId(), "b");
  home->closeOtherTabs(tabId(1));
  EXPECT_EQ(tabs(), "b");
  EXPECT_TRUE(toasts.shown.isEmpty());

  // Outside the main collection the tabs are not on screen, so reopening, splitting and stepping
  // leave them unchanged.
  home->showCollection(NotesShow::archive);
  home->reopenClosedTab();
  home->splitPane();
  EXPECT_EQ(tabs(), "b");
  EXPECT_FALSE(home->stepTab(true));
}

// ---- panes, drops and the splitter

TEST_F(HomeTest, PaneOperations) {
  start();
  EXPECT_TRUE(home->canSplit());
  home->splitPane();
  EXPECT_EQ(panes(), "a,-");
  // The split moves the focus to the new empty pane, so the editor of "a" is released and no note
  // is active.
  EXPECT_EQ(editors.released, QStringList{"a"});
  EXPECT_EQ(home->activeNoteId(), "");
  home->openBeside("c");  // fills the empty pane
  EXPECT_EQ(panes(), "a,c");
  home->openBeside("d");
  EXPECT_EQ(panes(), "a,c,d");
  EXPECT_FALSE(home->canSplit());
  home->focusPane(0);
  EXPECT_EQ(home->activeNoteId(), "a");
  home->openBeside("e");  // full: replaces the pane right of the active one
  EXPECT_EQ(panes(), "a,e,d");
  home->closePane(2);
  EXPECT_EQ(panes(), "a,e");
  EXPECT_EQ(ws().activeTab()->weights, (QList<double>{0.5, 0.5}));
}

TEST_F(HomeTest, ClosePaneFindsItsPaneAgainAfterARecordingStops) {
  start();
  home->openBeside("b");
  home->openBeside("c");  // a,b,c
  recorder.recording = "b";
  home->closePane(1);
  // The close was asked for pane 1, which held "b". After this move pane 1 holds "a", so closing
  // by the old index would leave "b,c" instead of "a,c".
  home->dropOnPane({"b", "B", {}}, 0, Zone::left);  // meanwhile b moves to the front
  EXPECT_EQ(panes(), "b,a,c");
  recorder.finish();
  EXPECT_EQ(panes(), "a,c");
}

TEST_F(HomeTest, DropTableThroughTheWorkspace) {
  struct Case {
    const char *note;
    // An index into "a,b,c" as it stands before the drop. Dropping "a" right of pane 1 lands it
    // behind "b", giving "b,a,c".
    int target;
    Zone zone;
    const char *panes;
    const char *tabs;
  };
  const Case cases[] = {
      {"a", 1, Zone::left, "a,b,c", "a+b+c d"},   // already there: nothing
      {"a", 1, Zone::right, "b,a,c", "b+a+c d"},  // move
      {"c", 0, Zone::left, "c,a,b", "c+a+b d"},
      {"a", 2, Zone::center, "c,b,a", "c+b+a d"},  // swap
      {"d", 2, Zone::right, "a,b,d", "a+b+d"},     // full tab: replace, d's tab closes
      {"e", 1, Zone::center, "a,e,c", "a+e+c d"},
  };
  for (const Case &c : cases) {
    resetStorage();
    settings = {};
    start();
    home->openBeside("b");
    home->openBeside("c");
    // Opens in the background, so the drops below still meet the split tab as the active one, with
    // "d" as a note from another tab.
    ws().openInNewTab("d");
    home->dropOnPane({QString::fromLatin1(c.note), {}, {}}, c.target, c.zone);
    EXPECT_EQ(panes(), QString::fromLatin1(c.panes)) << c.note << " " << c.target;
    EXPECT_EQ(tabs(), QString::fromLatin1(c.tabs)) << c.note << " " << c.target;
  }
  // Two panes: an outside note on the right edge opens beside.
  resetStorage();
  settings = {};
  start();
  home->openBeside("b");
  // The preview only reports what a drop would do. With two panes there is room, so the edge means
  // insert; on a full tab the same edge replaces.
  EXPECT_EQ(home->previewDrop({"e", {}, {}}, 1, Zone::right), (PaneDrop{PaneDropAction::insert, Zone::right}));
  home->dropOnPane({"e", {}, {}}, 1, Zone::right);
  EXPECT_EQ(panes(), "a,b,e");
  EXPECT_EQ(home->activeNoteId(), "e");
}

TEST_F(HomeTest, NoDropForSeveralNotesGoneNotesOrOtherCollections) {
  start();
  // The third value lists the dragged notes. Several of them cannot share one pane, while a list
  // with a single id is treated like a plain drag.
  EXPECT_EQ(home->previewDrop({"b", {}, {"b", "c"}}, 0, Zone::center), std::nullopt);
  EXPECT_EQ(home->previewDrop({"gone", {}, {}}, 0, Zone::center), std::nullopt);
  EXPECT_NE(home->previewDrop({"b", {}, {"b"}}, 0, Zone::center), std::nullopt);
  home->showCollection(NotesShow::trash);
  EXPECT_EQ(home->previewDrop({"b", {}, {}}, 0, Zone::center), std::nullopt);
}

TEST_F(HomeTest, ADropWaitingForARecordingChecksNoteAndPaneAgain) {
  start();
  home->openBeside("b");
  recorder.recording = "b";
  home->dropOnPane({"c", {}, {}}, 1, Zone::center);  // replaces b, which records
  library.remove("c");
  recorder.finish();
  EXPECT_EQ(panes(), "a,b");

  // The target pane moves while the recording stops: the drop follows the pane.
  home->openBeside("e");  // a,b,e
  recorder.recording = "b";
  home->dropOnPane({"d", {}, {}}, 1, Zone::center);
  home->dropOnPane({"e", {}, {}}, 0, Zone::left);  // no recording involved: at once
  EXPECT_EQ(panes(), "e,a,b");
  recorder.finish();
  EXPECT_EQ(panes(), "e,a,d");

  // The target pane is closed meanwhile: the drop does nothing.
  library.add("f");
  recorder.recording = "d";
  home->dropOnPane({"f", {}, {}}, 2, Zone::center);
  // Both the drop and this close wait for the same recording. When it ends the pane with "d" goes
  // away, and the drop must not put "f" into another pane instead.
  home->closePane(2);
  recorder.finish();
  EXPECT_EQ(panes(), "e,a");
  EXPECT_FALSE(ws().noteIdsInTabs().contains("f"));
}

TEST_F(HomeTest, OpenBesideWaitingForARecordingDropsADeletedNote) {
  start();
  home->openBeside("b");
  home->openBeside("c");  // a,b,c with c active: the next one replaces b
  home->focusPane(0);
  recorder.recording = "b";
  home->openBeside("d");
  EXPECT_EQ(recorder.stops, 1);
  library.remove("d");
  recorder.finish();
  EXPECT_EQ(panes(), "a,b,c");
  EXPECT_EQ(home->activeNoteId(), "a");
}

TEST_F(HomeTest, SelectingNothingClosesNoteTabsAndSpecialCollectionsSelectDirectly) {
  start();
  ws().openFolderInNewTab("f");
  // Selecting nothing closes the tabs with notes, but a folder tab stays.
  home->selectNote({});
  EXPECT_EQ(tabs(), "f:f");
  EXPECT_EQ(home->activeNoteId(), "");

  library.notes["b"].archived = true;
  home->showCollection(NotesShow::archive);
  home->selectNote("b");
  EXPECT_EQ(home->activeNoteId(), "b");
  EXPECT_EQ(tabs(), "f:f");  // the tabs are not touched outside "all"
  home->openBeside("c");
  home->closeTab(tabId(0));
  EXPECT_EQ(tabs(), "f:f");
}

TEST_F(HomeTest, SplitterWeightsClampAndPersist) {
  start();
  home->openBeside("b");
  const int now = storage.writesNow;
  QSignalSpy spy(home.get(), &HomeWorkspace::changed);
  home->setPaneWidths({780, 220});  // widths from the splitter
  // Widths are stored as shares of their sum: 780 and 220 of 1000 become 0.78 and 0.22.
  EXPECT_EQ(home->paneWeights(), (QList<double>{0.78, 0.22}));
  EXPECT_EQ(spy.count(), 0);  // the splitter already shows it
  home->setPaneWidths({0.9, 0.1});
  EXPECT_EQ(storage.writesLater, 2);
  // These three calls change nothing and so cause no write: the first differs by far too little,
  // the second has a negative width, and the third gives one width for two panes.
  home->setPaneWidths({0.9, 0.1 + 1e-12});
  home->setPaneWidths({0.5, -1});
  home->setPaneWidths({1});
  EXPECT_EQ(storage.writesLater, 2);
  EXPECT_EQ(storage.writesNow, now);
  home->equalisePanes();
  EXPECT_EQ(home->paneWeights(), (QList<double>{0.5, 0.5}));
  // Dragging the splitter uses deferred writes, whereas evening out the panes writes at once.
  EXPECT_EQ(storage.writesNow, now + 1);

  // A restart over the same storage brings the weights back.
  home->setPaneWidths({0.7, 0.3});
  start();
  EXPECT_EQ(home->paneWeights(), (QList<double>{0.7, 0.3}));
}

}  // namespace
}  // namespace tuvo
