/*
 * Drives the home workspace between its destinations: collections, spaces, folder pages and the
 * notes list beside or over the page. Each test seeds the fixture's library and settings, starts
 * the workspace, moves about, and checks which notes are listed, which one is active and what was
 * saved. Hidden notes open after the lock has answered, so the tests take the waiting callback out
 * of the fake lock and run it themselves. Where a test edits the library behind the workspace, it
 * either calls the change handler or lets the next switch read the notes afresh.
 */
#include "testing/home/home_fixture.h"

#include "testing/test_environment.h"

#include <QSignalSpy>

namespace tuvo {
namespace {

using namespace tuvo::testing;

using DestinationTest = HomeFixture;

TEST_F(DestinationTest, InCollectionTieBreak) {
  struct Case {
    HomeNote note;
    NotesShow only;
  };
  // A note belongs to exactly one collection, even with several flags set. Hidden wins over trash
  // and archive, and trash wins over archive, so a note both archived and trashed is found in the
  // trash alone.
  const Case cases[] = {
      {{.archived = false}, NotesShow::all},
      {{.archived = true}, NotesShow::archive},
      {{.trashed = true}, NotesShow::trash},
      {{.archived = true, .trashed = true}, NotesShow::trash},
      {{.hidden = true, .trashed = true}, NotesShow::hidden},
      {{.archived = true, .hidden = true}, NotesShow::hidden},
  };
  start();
  int i = 0;
  for (const Case &c : cases) {
    for (NotesShow show : {NotesShow::all, NotesShow::hidden, NotesShow::archive, NotesShow::trash}) {
      if (show == NotesShow::hidden) {
        home->showCollection(NotesShow::hidden);
        // Answering true stands for a successful unlock. The check keeps the test from running an
        // empty callback if the lock was not asked.
        if (lock.pending) std::exchange(lock.pending, nullptr)(true);
      } else {
        home->showCollection(show);
      }
      // Stops the test here, since the next check would mean nothing while another collection is
      // shown.
      ASSERT_EQ(home->currentCollection(), show);
      EXPECT_EQ(home->inCollection(c.note), show == c.only) << "case " << i << " shown " << int(show);
    }
    ++i;
  }
}

TEST_F(DestinationTest, HiddenCollectionListsTrashedHiddenNotesLast) {
  // Added before h2 on purpose: it still has to come after it in the list, because it is trashed
  // as well as hidden.
  add("h1", {.hidden = true, .trashed = true});
  add("h2", {.hidden = true});
  add("t", {.trashed = true});
  start();
  home->showCollection(NotesShow::hidden);
  EXPECT_EQ(lock.asked, 1);
  EXPECT_EQ(home->currentCollection(), NotesShow::all);  // not before the lock answers
  std::exchange(lock.pending, nullptr)(true);
  EXPECT_EQ(home->currentCollection(), NotesShow::hidden);
  EXPECT_EQ(ids(home->collectionNotes()), "h2,h1");
  EXPECT_EQ(home->activeNoteId(), "h2");
  EXPECT_EQ(home->pageTitleText(), "Hidden");
  home->showCollection(NotesShow::hidden);  // already shown: the lock is not asked again
  EXPECT_EQ(lock.asked, 1);
  home->showCollection(NotesShow::trash);
  EXPECT_EQ(ids(home->collectionNotes()), "t");
  EXPECT_EQ(home->activeNoteId(), "t");
}

TEST_F(DestinationTest, NotesToDrawingsAndBackReselectsTheTextNote) {
  add("d1", {.drawing = true});
  add("d2", {.drawing = true});
  // Set before start, so that the workspace opens on b and not on the first note. Otherwise coming
  // back to a below could not be told from coming back to the remembered note.
  settings.selectedId = "b";
  start();
  ASSERT_EQ(home->activeNoteId(), "b");
  home->showSpace(LibrarySpace::drawings);
  EXPECT_EQ(home->currentSpace(), LibrarySpace::drawings);
  EXPECT_EQ(home->phoneTab(), PhoneTab::folders);
  EXPECT_EQ(home->activeNoteId(), "d1");
  // Leaving for the drawings remembers the text note, and coming back uses the memory up, which is
  // why it is empty afterwards.
  EXPECT_EQ(home->collectionReturnNoteId(), "b");
  home->showSpace(LibrarySpace::notes);
  EXPECT_EQ(home->activeNoteId(), "b");
  EXPECT_TRUE(home->collectionReturnNoteId().isEmpty());

  // With another drawing chosen meanwhile the text note is not brought back.
  home->showSpace(LibrarySpace::drawings);
  // Opening another drawing drops the remembered b, so the return has nothing to select and falls
  // back on the list's first note.
  home->openNote("d2");
  home->showSpace(LibrarySpace::notes);
  EXPECT_EQ(home->activeNoteId(), "a");  // the first listed note stands in
}

TEST_F(DestinationTest, ShowSpaceAlwaysClearsPinnedSelectionAndFilters) {
  start();
  // The first round goes to notes while notes is already the current space. The reset has to
  // happen there too, not just on a real change of space.
  for (LibrarySpace space : {LibrarySpace::notes, LibrarySpace::tasks, LibrarySpace::notes}) {
    ListFilters filters;
    filters.when = NotesWhen::today;
    filters.tags.untagged = true;
    home->setFilters(filters);
    home->setPinnedOnly(true);
    home->setSelection({"a", "b"});
    home->showCollection(NotesShow::archive);
    home->showSpace(space);
    EXPECT_EQ(home->filters(), ListFilters{});
    EXPECT_FALSE(home->pinnedOnly());
    EXPECT_TRUE(home->selection().isEmpty());
    EXPECT_EQ(home->currentCollection(), NotesShow::all);
    EXPECT_EQ(settings.phoneNoteOpen.last(), false);
    EXPECT_EQ(home->currentSpace(), space);
  }
  EXPECT_EQ(home->pageTitleText(), "My notes");
}

TEST_F(DestinationTest, ToggleAndShowCollection) {
  add("x", {.archived = true});
  add("y", {.archived = true});
  start();
  // A split tab with a and b, to see below what becomes of it when one of its notes leaves the
  // collection.
  home->openBeside("b");
  home->toggleCollection(NotesShow::archive);
  EXPECT_EQ(home->currentCollection(), NotesShow::archive);
  EXPECT_EQ(home->activeNoteId(), "x");
  EXPECT_EQ(settings.selectedId, "x");
  // Showing the collection already shown keeps it, while toggling it, as further down, goes back
  // to all notes.
  home->showCollection(NotesShow::archive);  // already shown: nothing changes
  EXPECT_EQ(home->currentCollection(), NotesShow::archive);
  home->setSearchQuery("q");

  library.notes["b"].archived = true;  // archived while away
  home->toggleCollection(NotesShow::archive);  // the same kind again: back to all
  EXPECT_EQ(home->currentCollection(), NotesShow::all);
  EXPECT_TRUE(home->searchQuery().isEmpty());
  // The split from before the archive returns without b, which now belongs to the archive; a stays
  // behind alone in the tab.
  EXPECT_EQ(tabs(), "a");
  EXPECT_EQ(home->activeNoteId(), "a");
}

TEST_F(DestinationTest, LeavingTheForegroundClosesHiddenUnlessAPickerRuns) {
  add("h", {.hidden = true});
  start();
  home->showCollection(NotesShow::hidden);
  std::exchange(lock.pending, nullptr)(true);
  ASSERT_EQ(home->activeNoteId(), "h");
  // A picker can itself take the app out of the foreground. Between begin and end that must not
  // close the hidden notes, or the choice would come back to a collection already left.
  home->beginHiddenPicker();
  home->onLifecycleChanged(false);
  EXPECT_EQ(home->currentCollection(), NotesShow::hidden);
  // Ending the picker closes nothing by itself; the next loss of the foreground does.
  home->endHiddenPicker();
  home->onLifecycleChanged(false);
  EXPECT_EQ(home->currentCollection(), NotesShow::all);
  EXPECT_EQ(home->activeNoteId(), "a");
  // Leaving the collection is not enough: a tab still holding h would keep the hidden note open
  // among the ordinary ones.
  EXPECT_FALSE(ws().noteIdsInTabs().contains("h"));

  // Opening it again asks the lock again; an answer after the workspace left is dropped.
  home->showCollection(NotesShow::hidden);
  EXPECT_EQ(lock.asked, 2);
  home->dispose();
  std::exchange(lock.pending, nullptr)(true);
  EXPECT_EQ(home->currentCollection(), NotesShow::all);
}

TEST_F(DestinationTest, APalettePickOfAHiddenNoteUnlocksFirst) {
  add("h1", {.hidden = true});
  add("h2", {.hidden = true});
  start();
  // Until the lock answers, the pick changes neither the collection nor the active note.
  home->pickNote("h2");
  EXPECT_EQ(home->currentCollection(), NotesShow::all);
  EXPECT_NE(home->activeNoteId(), "h2");
  std::exchange(lock.pending, nullptr)(true);
  EXPECT_EQ(home->currentCollection(), NotesShow::hidden);
  EXPECT_EQ(home->activeNoteId(), "h2");
  EXPECT_EQ(settings.selectedId, "h2");

  // Unhidden while the lock was asked: the pick is dropped.
  home->showCollection(NotesShow::all);
  home->pickNote("h2");
  // The answer is a yes, yet the note is looked up again at that moment. Since it is no longer
  // hidden, the hidden collection stays closed.
  library.notes["h2"].hidden = false;
  std::exchange(lock.pending, nullptr)(true);
  EXPECT_EQ(home->currentCollection(), NotesShow::all);
}

TEST_F(DestinationTest, SharedNotesOpenOnTheSharedSide) {
  // Set before start, like the notes, so that the workspace is made with sharing available.
  withSharing = true;
  add("s", {.inSpace = true, .shared = true});
  start();
  EXPECT_EQ(ids(home->listedNotes()), "a,b,c,d,e");  // mine: not the shared note
  home->openNoteById("s");
  EXPECT_EQ(home->activeNoteId(), "s");
  EXPECT_EQ(home->currentSpace(), LibrarySpace::shared);
  EXPECT_EQ(ids(home->listedNotes()), "s");
  EXPECT_EQ(home->pageTitleText(), "Shared");
  home->openNote("a");  // a note of mine aligns the side back
  EXPECT_EQ(home->sidebarTab(), SidebarTab::mine);

  sharing.on = false;
  EXPECT_EQ(home->currentSpace(), LibrarySpace::notes);
}

TEST_F(DestinationTest, EditRights) {
  withSharing = true;
  add("own-space", {.inSpace = true});
  add("viewer", {.inSpace = true, .readOnly = true});
  add("bin", {.trashed = true});
  start();
  struct Case {
    const char *id;
    bool canEdit;
    bool editable;
  };
  // canEdit is about the person's rights, isEditable also about the note's state: a note in the
  // trash keeps the right but takes no edits. A read-only note, an unknown id and an empty id fail
  // both.
  const Case cases[] = {{"a", true, true},        {"own-space", true, true}, {"viewer", false, false},
                        {"bin", true, false},     {"missing", false, false}, {"", false, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(home->canEdit(c.id), c.canEdit) << c.id;
    EXPECT_EQ(home->isEditable(c.id), c.editable) << c.id;
  }
  sharing.on = false;
  EXPECT_FALSE(home->canEdit("own-space"));  // no sharing controller: no say-so
}

TEST_F(DestinationTest, ANoteChangePrunesRememberedNotesAndReconcilesSpecialCollections) {
  add("x", {.archived = true});
  add("y", {.archived = true});
  start();
  home->showCollection(NotesShow::archive);
  ASSERT_EQ(home->activeNoteId(), "x");
  // One note from the shown archive, which is also the active one, and one ordinary note that is
  // not on show.
  library.remove("x");
  library.remove("c");
  home->onNotesChanged();
  // The settings are told which notes still exist, so that what they remember of a deleted note
  // can go.
  EXPECT_FALSE(settings.existing.contains("x"));
  EXPECT_TRUE(settings.existing.contains("y"));
  // With the active note gone, the next one of the same collection takes its place.
  EXPECT_EQ(home->activeNoteId(), "y");
  library.notes["y"].archived = false;
  home->onNotesChanged();
  // y has left the archive and nothing else is in it. The page stays empty rather than showing a
  // note that does not belong to the collection.
  EXPECT_EQ(home->activeNoteId(), "");
}

TEST_F(DestinationTest, DeletedFoldersLeaveTheTabsOnceFoldersLoaded) {
  library.folders = {"f", "g"};
  start();
  ws().openFolderInNewTab("f");
  // The second argument makes the new tab the active one; without it, as for f, the folder opens
  // behind the current tab.
  ws().openFolderInNewTab("g", true);
  library.folders.remove("g");
  home->onFoldersChanged();  // not loaded yet
  // Before the folders are loaded, a missing folder may just not be known yet. Closing its tab now
  // would lose tabs of folders that still exist, so g stays until the load is reported.
  EXPECT_EQ(tabs(), "a f:f f:g");
  home->onFoldersLoaded();
  home->onFoldersChanged();
  EXPECT_EQ(tabs(), "a f:f");
  EXPECT_TRUE(home->foldersLoaded());
  // A rename keeps the tab; its views are told, so that its title follows.
  QSignalSpy changed(home.get(), &HomeWorkspace::changed);
  home->onFoldersChanged();
  EXPECT_EQ(tabs(), "a f:f");
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(DestinationTest, ANewNoteOnAFolderPageIsFiledThere) {
  library.folders = {"f"};
  start();
  ws().openFolderInNewTab("f", true);
  EXPECT_EQ(home->folderPage(), "f");
  const QString first = home->createNote();
  EXPECT_EQ(library.filed, (QList<std::pair<QString, QString>>{{first, "f"}}));
  // This also means that the next note would not be filed in f by way of the tab.
  EXPECT_TRUE(home->folderPage().isEmpty());  // the new note's tab is active now

  // The compact layout's folder page files too, unless its folder is gone.
  home->showSpace(LibrarySpace::drawings);
  home->setOpenFolderId("f");
  EXPECT_TRUE(home->openFolder().isEmpty());  // drawings show no folder view
  home->showSpace(LibrarySpace::shared);      // sharing unavailable: the notes' folders
  EXPECT_TRUE(home->folderViewShown());
  // The id set while the drawings were shown was kept, just not used, and counts again as soon as
  // the space has a folder view.
  EXPECT_EQ(home->openFolder(), "f");
  home->openNote("b");
  const QString second = home->createNote();
  EXPECT_EQ(library.filed.last(), (std::pair<QString, QString>{second, "f"}));
  // The open folder id still says f, but no such folder exists any more, so the third note is made
  // without being filed and the count stays at 2.
  library.folders.clear();
  home->openNote("c");
  home->createNote();
  EXPECT_EQ(library.filed.size(), 2);
}

TEST_F(DestinationTest, TheNotesListBesideOrOverThePage) {
  start();
  // The layout turns wide at 720, so 719 is the last narrow width. There the list opens as an
  // overlay, and the saved choice to show it beside the page is left untouched.
  home->setWindowWidth(719);
  EXPECT_FALSE(home->isWide());
  home->setNotesListOpen(true);
  EXPECT_TRUE(home->sidebarOverlayOpen());
  EXPECT_TRUE(home->notesListOpen());
  EXPECT_FALSE(settings.listShown);
  home->setNotesListOpen(false);
  frame();
  EXPECT_EQ(editors.activated.last(), "a");  // the page takes the keyboard back

  // Widening with the overlay open puts the list beside the page.
  home->setNotesListOpen(true);
  // The open overlay turns into the list beside the page, and from here on the choice is saved.
  // Without this step the list would vanish under the person's hands while the window grows.
  home->setWindowWidth(720);
  EXPECT_TRUE(home->isWide());
  EXPECT_FALSE(home->sidebarOverlayOpen());
  EXPECT_TRUE(settings.listShown);
  home->setNotesListOpen(false);
  EXPECT_FALSE(home->notesListOpen());
}

TEST_F(DestinationTest, ShowNotesWithTagAndResetFilters) {
  library.tagList = {{"t1", "one", "none"}};
  library.notes["b"].tagIds = {"t1"};
  start();
  // Showing a tag works through the list's ordinary filters, which is why filtersActive reports it
  // and resetFilters brings all five notes back.
  home->showNotesWithTag("t1");
  EXPECT_EQ(ids(home->listedNotes()), "b");
  EXPECT_TRUE(home->filtersActive());
  home->resetFilters();
  EXPECT_FALSE(home->filtersActive());
  EXPECT_EQ(ids(home->listedNotes()), "a,b,c,d,e");
}

}  // namespace
}  // namespace tuvo
