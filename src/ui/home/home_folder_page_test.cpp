/*
 * Checks that folderPageNotes() gives two lists: all leaves out drawings, trashed and archived
 * notes, the tasks note and other people's notes, while shown also applies the list filters.
 */
#include "testing/home/home_fixture.h"

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

using FolderPageNotesTest = HomeFixture;

TEST_F(FolderPageNotesTest, OnlyTheOwnLiveWrittenNotesAndTheFiltersNarrowTheShownOnes) {
  add("drawing", {.drawing = true});
  add("trashed", {.trashed = true});
  add("archived", {.archived = true});
  add("tasks", {.tasksNote = true});
  add("theirs", {.inSpace = true, .shared = true});
  add("mine-shared", {.inSpace = true});
  add("photo", {.media = {NoteMedia::image}});
  start();
  const HomeWorkspace::FolderPageNotes notes = home->folderPageNotes();
  // Compared as a set, so the order is not checked.
  const QSet<QString> all(notes.all.cbegin(), notes.all.cend());
  // a to e come from the fixture; mine-shared stays because the shared flag, not inSpace, marks a
  // note as someone else's.
  EXPECT_EQ(all, (QSet<QString>{"a", "b", "c", "d", "e", "mine-shared", "photo"}));
  EXPECT_EQ(notes.shown, notes.all) << "no filter narrows";

  ListFilters filters = home->filters();
  filters.media = {NoteMedia::image};
  home->setFilters(filters);
  const HomeWorkspace::FolderPageNotes narrowed = home->folderPageNotes();
  EXPECT_EQ(narrowed.all, notes.all) << "the page still knows every note, for its counts and the Add notes panel";
  EXPECT_EQ(narrowed.shown, QStringList{"photo"});
}

}  // namespace
}  // namespace tuvo
