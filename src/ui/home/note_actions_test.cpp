/*
 * Drives the workspace over in-memory fakes and checks what the note actions change, ask and
 * announce. Notes, settings and `withSharing` are prepared first, then startActions() builds the
 * workspace from them. The dialogs and the lock keep their callbacks until a test answers, so the
 * state between a question and its answer can be checked. Toasts are played by hand too: running
 * the action is Undo or View, and onDismissed is the toast closing.
 */
#include "testing/home/home_fixture.h"
#include "ui/home/home_action_settings.h"
#include "ui/home/page_actions.h"

namespace tuvo::testing {
namespace {

// The settings are public fields, so a test can preset them and read back what the workspace
// wrote.
class FakeActionSettings final : public HomeActionSettings {
public:
  bool ask = true;
  bool onTop = false;
  bool hiddenVisible = true;
  QMap<QString, QString> bindings;

  bool askBeforeDeleting() const override { return ask; }
  void setAskBeforeDeleting(bool value) override { ask = value; }
  bool alwaysOnTop() const override { return onTop; }
  void toggleAlwaysOnTop() override { onTop = !onTop; }
  bool hiddenFolderVisible() const override { return hiddenVisible; }
  // An action without a binding gives an empty text, which the hide toast takes as having no
  // shortcut to name.
  QString shortcutText(const QString &action) const override { return bindings.value(action); }
};

// Records each question; a test answers the last one.
class AskingDialogs final : public HomeDialogs {
public:
  QList<HomeConfirm> asked;
  std::function<void(bool, bool)> pending;
  // Answers at once with no files, as a cancelled chooser would.
  void pickFiles(std::function<void(QStringList)> done) override { done({}); }
  void confirm(const HomeConfirm &question, std::function<void(bool, bool)> done) override {
    asked.append(question);
    // Keeps only the newest callback; an earlier question left open can no longer be answered.
    pending = std::move(done);
  }
  // Empties `pending` before running the callback, so a new question asked from inside it is kept.
  // With no question open, the call throws std::bad_function_call.
  void answer(bool confirmed, bool stopAsking = false) { std::exchange(pending, {})(confirmed, stopAsking); }
};

// Unlocking succeeds at once, while setting up waits in `pending`, so a test can look at the
// workspace in between and then choose success or cancel.
class SettingUpLock final : public HomeLock {
public:
  std::function<void(bool)> pending;
  void unlock(std::function<void(bool)> done) override { done(true); }
  void setUp(std::function<void(bool)> done) override { pending = std::move(done); }
};

class NoteActionsTest : public HomeFixture {
protected:
  FakeActionSettings actions;
  AskingDialogs asking;
  SettingUpLock setUpLock;

  // Builds the workspace with this class's own dialogs and lock. Without `withSharing` the sharing
  // port is null, so the flag must be set before this call.
  void startActions() {
    HomePorts ports{&library,
                    &settings,
                    &recorder,
                    &editors,
                    &toasts,
                    &asking,
                    &setUpLock,
                    &calendar,
                    &scheduler,
                    &days,
                    withSharing ? &sharing : nullptr};
    // Set before the workspace is constructed from the ports.
    ports.actions = &actions;
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
    // The library reports its changes here, so the workspace follows what the actions do to the
    // notes.
    library.changed = [this] { home->onNotesChanged(); };
    home->start();
    frame();
  }
  QString lastToast() const { return toasts.shown.isEmpty() ? QString() : toasts.shown.last().text; }
  // Closing the toast without its action, as a timeout or a newer toast does.
  void dismissLastToast() {
    // A toast may come without the callback, and calling an empty std::function would throw.
    if (toasts.shown.last().onDismissed) toasts.shown.last().onDismissed();
  }
  // Joins the entry ids in menu order, so one comparison covers both which entries are there and
  // how they are ordered.
  QString menu() {
    QStringList out;
    for (const MenuAction &a : pageActions(home->pageActionsInput())) out.append(a.id);
    return out.join(',');
  }
};

// Prepares one note that is first in the order, selected and placed on today, then runs several of
// its entries.
TEST_F(NoteActionsTest, MenuIsBuiltFromTheWorkspaceAndRunsTheChosenEntry) {
  add("p", {.dayPlaced = true});
  library.order.move(library.order.indexOf("p"), 0);
  days.placed.insert("p", today());
  settings.selectedId = "p";
  actions.bindings.insert("toggleAlwaysOnTop", "Ctrl + Shift + T");
  startActions();
  ASSERT_EQ(home->activeNoteId(), "p");
  EXPECT_EQ(menu(), "share,split,on-top,pin,folder,day,undate,hide,archive");

  home->runPageAction("on-top", "p");
  EXPECT_TRUE(actions.onTop);
  // Index 2 is "on-top" in the order checked above. The label is read from a newly built menu,
  // since it follows the setting.
  EXPECT_EQ(pageActions(home->pageActionsInput())[2].label, "Stop keeping on top");

  home->runPageAction("pin", "p");
  EXPECT_TRUE(library.notes["p"].pinned);
  EXPECT_EQ(lastToast(), "Note pinned");
  home->runPageAction("pin", "p");
  EXPECT_EQ(lastToast(), "Note unpinned");

  home->runPageAction("undate", "p");
  EXPECT_FALSE(days.placed.contains("p"));

  home->runPageAction("split", "p");
  EXPECT_EQ(ws().activePanes().size(), 2);
}

// The toast counts notes whose state changed, not the ids passed in; with none changed there is no
// toast.
TEST_F(NoteActionsTest, PinningCountsOnlyNotesThatChanged) {
  library.notes["a"].archived = true;
  library.notes["b"].archived = true;
  startActions();
  home->setPinned({"a", "b"}, true);
  EXPECT_TRUE(toasts.shown.isEmpty());  // archived notes cannot be pinned
  home->setPinned({"c", "d", "e"}, true);
  EXPECT_EQ(lastToast(), "3 notes pinned");
  home->setPinned({"c", "d", "e"}, false);
  EXPECT_EQ(lastToast(), "3 notes unpinned");
}

// Archiving b from a, b, c, d, e leaves c in its place, so c becomes active and is saved as the
// selected note.
TEST_F(NoteActionsTest, ArchivingSelectsTheNeighbourAndViewShowsTheArchive) {
  settings.selectedId = "b";
  startActions();
  ASSERT_EQ(home->activeNoteId(), "b");
  home->archiveNotes({"b"});
  EXPECT_TRUE(library.notes["b"].archived);
  ASSERT_EQ(toasts.shown.size(), 1);
  EXPECT_EQ(lastToast(), "Moved to Archive");
  EXPECT_EQ(toasts.shown.last().actionLabel, "View");
  EXPECT_EQ(home->activeNoteId(), "c");  // the next note at the archived one's place
  EXPECT_EQ(settings.selectedId, "c");

  // View switches to the archive and selects the note that was just archived.
  toasts.shown.last().action();
  EXPECT_EQ(home->collection(), NotesShow::archive);
  EXPECT_EQ(home->activeNoteId(), "b");

  home->restoreNotes({"b"});
  EXPECT_EQ(lastToast(), "Note restored");
  EXPECT_FALSE(library.notes["b"].archived);
}

// After e there is no next note, so the selection goes back one, to d.
TEST_F(NoteActionsTest, TheLastNoteOfTheListGivesWayToThePreviousOne) {
  settings.selectedId = "e";
  startActions();
  home->archiveNotes({"e"});
  EXPECT_EQ(home->activeNoteId(), "d");
}

TEST_F(NoteActionsTest, SpreadOutWorkspaceLeavesTheSelectionToThePanes) {
  settings.selectedId = "b";
  startActions();
  home->splitPane();
  home->openNote("d");
  frame();
  ASSERT_EQ(ws().activePanes().size(), 2);
  // Read from the workspace, so the test holds whichever note the split left active.
  const QString before = home->activeNoteId();
  home->archiveNotes({"c"});  // not selected: nothing moves
  EXPECT_EQ(home->activeNoteId(), before);
  home->archiveNotes({before});
  // Asks only that another note took over. Which one is left to the panes.
  EXPECT_NE(home->activeNoteId(), before);
  EXPECT_FALSE(ws().activePanes().isEmpty());
}

// Each case hides another note and expects the toast to name the way back that works: the shortcut
// if bound, else the filter if the hidden folder is visible, else Settings.
TEST_F(NoteActionsTest, HidingWaitsForTheLockAndTellsWhereTheNotesWent) {
  struct Case {
    QString binding;
    bool visible;
    QString text;
  };
  const Case cases[] = {
      {"Ctrl + Shift + H", true, "Moved to Hidden Notes. Press Ctrl + Shift + H to find it."},
      {"", true, "Moved to Hidden Notes. Choose Hidden in the notes filter to find it."},
      {"", false, "Moved to Hidden Notes. Show it from Settings to find it."},
  };
  startActions();
  const QStringList ids{"a", "b", "c"};
  for (qsizetype i = 0; i < 3; ++i) {
    actions.bindings["toggleHiddenFolder"] = cases[i].binding;
    actions.hiddenVisible = cases[i].visible;
    home->hideNotes({ids[i]});
    EXPECT_TRUE(home->hideWaiting());
    home->hideNotes({ids[i]});  // a second hide while the first waits is dropped
    ASSERT_TRUE(setUpLock.pending);
    // Takes the callback out before running it, so the next round's check of `pending` can't pass
    // on an old one.
    std::exchange(setUpLock.pending, {})(true);
    EXPECT_FALSE(home->hideWaiting());
    EXPECT_TRUE(library.notes[ids[i]].hidden);
    EXPECT_EQ(lastToast(), cases[i].text);
  }
  actions.hiddenVisible = true;
  // The shortcut is still empty from the last case, so the toast names the filter, now with "them"
  // for two notes.
  home->hideNotes({"d", "e"});
  std::exchange(setUpLock.pending, {})(true);
  EXPECT_EQ(lastToast(), "Moved 2 notes to Hidden Notes. Choose Hidden in the notes filter to find them.");

  add("f");
  const qsizetype shown = toasts.shown.size();
  home->hideNotes({"f"});
  std::exchange(setUpLock.pending, {})(false);  // the person cancelled the set-up
  EXPECT_FALSE(library.notes["f"].hidden);
  // The toast count is compared because the last toast still belongs to the earlier hide.
  EXPECT_EQ(toasts.shown.size(), shown);
}

TEST_F(NoteActionsTest, UnhidingLeavesTheHiddenList) {
  library.notes["a"].hidden = true;
  library.notes["b"].hidden = true;
  startActions();
  // c was never hidden, so three ids give a toast about 2 notes.
  home->unhideNotes({"a", "b", "c"});
  EXPECT_EQ(lastToast(), "Moved 2 notes to Notes");
  EXPECT_FALSE(library.notes["a"].hidden);
}

// Follows one note through Cancel, then Delete, then Undo. The spaces around its title must not
// show up in the question.
TEST_F(NoteActionsTest, DeletingAsksFirstAndUndoPutsTheNoteBack) {
  add("n", {.title = "  New Note "});
  settings.selectedId = "n";
  startActions();
  ASSERT_EQ(home->activeNoteId(), "n");
  home->runPageAction("delete", "n");
  ASSERT_EQ(asking.asked.size(), 1);
  EXPECT_EQ(asking.asked[0].title, "Delete note?");
  EXPECT_EQ(asking.asked[0].body, "Moves \"New Note\" to Recently deleted. You can put it back for 30 days.");
  EXPECT_EQ(asking.asked[0].actionLabel, "Delete");
  EXPECT_TRUE(asking.asked[0].offerStopAsking);
  asking.answer(false, true);  // a ticked box with Cancel changes nothing
  EXPECT_TRUE(actions.ask);
  EXPECT_FALSE(library.notes["n"].trashed);

  home->runPageAction("delete", "n");
  // Confirming with the box ticked deletes the note and also turns the question off for later
  // single deletions.
  asking.answer(true, true);
  EXPECT_FALSE(actions.ask);
  EXPECT_TRUE(library.notes["n"].trashed);
  EXPECT_EQ(lastToast(), "Moved to Recently deleted");
  EXPECT_EQ(toasts.shown.last().icon, "trash");
  EXPECT_NE(home->activeNoteId(), "n");

  toasts.shown.last().action();
  EXPECT_FALSE(library.notes["n"].trashed);
  EXPECT_EQ(library.order.last(), "n");  // back at its former place
  EXPECT_EQ(home->activeNoteId(), "n");
  // Undo came first, so nothing was deleted for good.
  EXPECT_TRUE(library.deleted.isEmpty());
}

// The setting covers single notes only, so the question about several has no box to stop asking.
TEST_F(NoteActionsTest, SingleDeletionAsksOnlyWhileTheSettingIsOnButSeveralAlwaysAsk) {
  actions.ask = false;
  startActions();
  home->confirmDelete({"a"});
  EXPECT_TRUE(asking.asked.isEmpty());
  EXPECT_TRUE(library.notes["a"].trashed);

  home->confirmDelete({"b", "c"});
  ASSERT_EQ(asking.asked.size(), 1);
  EXPECT_EQ(asking.asked[0].title, "Delete 2 notes?");
  EXPECT_EQ(asking.asked[0].body, "Moves these 2 notes to Recently deleted. You can put them back for 30 days.");
  EXPECT_FALSE(asking.asked[0].offerStopAsking);
  asking.answer(true);
  EXPECT_EQ(lastToast(), "Moved 2 notes to Recently deleted");
}

// Confirming only holds the note back from the library's lookups. The deletion itself, and one
// sweep after it, wait for the toast to close.
TEST_F(NoteActionsTest, DeletingInRecentlyDeletedIsForGoodOnlyOnceTheToastCloses) {
  actions.ask = false;
  add("t", {.title = "Old", .archived = true, .trashed = true});
  startActions();
  home->runPageAction("delete", "t");  // always asks, whatever the setting
  ASSERT_EQ(asking.asked.size(), 1);
  EXPECT_EQ(asking.asked[0].title, "Delete note for good?");
  EXPECT_EQ(asking.asked[0].body, "Deletes \"Old\" from every synced device, with its pictures and recordings.");
  asking.answer(true);
  EXPECT_EQ(lastToast(), "Note deleted");
  EXPECT_EQ(toasts.shown.last().icon, "trashCross");
  EXPECT_FALSE(library.note("t").has_value());  // held back at once
  EXPECT_TRUE(library.deleted.isEmpty());
  dismissLastToast();
  EXPECT_EQ(library.deleted, QStringList{"t"});
  EXPECT_EQ(library.sweeps, 1);
}

TEST_F(NoteActionsTest, UndoOfADeletionForGoodReleasesTheNote) {
  add("t", {.archived = true, .trashed = true});
  startActions();
  // Skips the question and goes straight to the toast; asking is up to the callers.
  home->deleteNotes({"t"});
  toasts.shown.last().action();
  EXPECT_TRUE(library.note("t").has_value());
  EXPECT_TRUE(library.deleted.isEmpty());
}

// A note shared by someone else is taken off the person's list instead of being trashed, and the
// wording changes with the mix of own and shared notes.
TEST_F(NoteActionsTest, NotesSharedWithThePersonAreRemovedNotTrashed) {
  withSharing = true;
  add("s1", {.title = "Plan", .inSpace = true, .shared = true});
  add("s2", {.inSpace = true, .shared = true});
  library.owners.insert("s1", "Ada");
  startActions();

  home->deleteOne("s1");
  ASSERT_EQ(asking.asked.size(), 1);
  EXPECT_EQ(asking.asked[0].title, "Remove from your notes?");
  EXPECT_EQ(asking.asked[0].actionLabel, "Remove");
  EXPECT_EQ(asking.asked[0].body,
            "Removes \"Plan\" from your notes, and from your other devices once they are up to date. Ada and "
            "everyone it's shared with keep it.");
  asking.answer(false);

  home->confirmDelete({"s1", "s2"});
  EXPECT_EQ(asking.asked.last().title, "Remove from your notes?");
  EXPECT_EQ(asking.asked.last().actionLabel, "Remove");
  asking.answer(false);

  // One own and two shared notes: the title counts all 3, while the toast counts them apart, one
  // moved and 2 removed.
  home->confirmDelete({"a", "s1", "s2"});
  EXPECT_EQ(asking.asked.last().title, "Delete 3 notes?");
  EXPECT_TRUE(asking.asked.last().body.startsWith("Moves your own notes to Recently deleted"));
  asking.answer(true);
  EXPECT_EQ(lastToast(), "Moved to Recently deleted, and 2 removed from your notes");
  EXPECT_TRUE(library.notes["a"].trashed);
  // The shared note is held back without being marked as trashed, so it is missing from note() but
  // its record is unchanged.
  EXPECT_FALSE(library.notes["s1"].trashed);
  EXPECT_FALSE(library.note("s1").has_value());
  // A single Undo reverses both halves, releasing the shared notes and restoring the own one.
  toasts.shown.last().action();
  EXPECT_TRUE(library.note("s1").has_value());
  EXPECT_FALSE(library.notes["a"].trashed);
}

TEST_F(NoteActionsTest, TheForGoodQuestionNamesOwnAndSharedNotes) {
  withSharing = true;
  add("t1", {.trashed = true});
  add("t2", {.trashed = true});
  add("ts", {.trashed = true, .inSpace = true, .shared = true});
  startActions();
  // Three ids, but the title says 2, because only own notes are deleted for good. The shared one
  // is covered by the added sentences.
  home->confirmDeleteForGood({"t1", "t2", "ts"}, true);
  ASSERT_EQ(asking.asked.size(), 1);
  EXPECT_EQ(asking.asked[0].title, "Delete 2 notes for good?");
  EXPECT_EQ(asking.asked[0].body,
            "Deletes them from every synced device, with their pictures and recordings. Notes shared with you are "
            "only removed from your notes. Their owners keep them.");
  EXPECT_EQ(asking.asked[0].actionLabel, "Delete");
  asking.answer(false);
  home->confirmDeleteForGood({"ts"}, true);
  EXPECT_EQ(asking.asked.last().title, "Remove from your notes?");
  // The count stays at the two questions asked before, so this call asked nothing.
  home->confirmDeleteForGood({"ts"});  // shared notes only with the flag
  EXPECT_EQ(asking.asked.size(), 2);
}

// The question is still open when the workspace is disposed of. A late yes must then change
// nothing.
TEST_F(NoteActionsTest, NothingHappensWithoutADialogOrOnceTheViewIsGone) {
  startActions();
  home->runPageAction("delete", "a");
  home->dispose();
  asking.answer(true);
  EXPECT_FALSE(library.notes["a"].trashed);
  home->archiveNotes({"missing"});
  EXPECT_TRUE(toasts.shown.isEmpty());
}

}  // namespace
}  // namespace tuvo::testing
