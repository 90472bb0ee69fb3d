/*
 * Checks two things the workspace does with notes: putting trashed ones back, and showing and
 * editing drawing notes. The put-back tests add trashed notes, call putBack(), and read the toast,
 * the ids the library was told to restore or the note selected next. The drawing tests ask whether
 * a note shows as a drawing, or take a pane from drawingPane(), send edits through its callbacks
 * or updateDrawingNote(), and look at what arrives in the library.
 */
#include "testing/home/home_fixture.h"

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

using PutBackTest = HomeFixture;
using DrawingNoteTest = HomeFixture;

DrawingElement stroke(const QString &id, qint64 z = 0) {
  return DrawingElement(id, DrawKind::pen, {0, 0, 10, 10}, z, std::nullopt, 4);
}

TEST_F(PutBackTest, TheToastSaysWhereTheNotesWent) {
  struct Case {
    QStringList ids;
    QString text;
  };
  add("t1", {.trashed = true});
  add("t2", {.trashed = true});
  add("t3", {.trashed = true});
  add("gone-hidden", {.hidden = true, .trashed = true});
  // t2 was archived before it was trashed, so it goes back to the archive; the hidden flag does
  // the same for gone-hidden.
  library.archivedBeforeTrash = {"t2"};
  start();
  const Case cases[] = {
      {{"t1"}, "Put back in Notes"},
      {{"t2"}, "Put back in Archive"},
      {{"gone-hidden"}, "Put back in Hidden Notes"},
      {{"t3", "a", "missing"}, "Put back in Notes"},  // only trashed notes take part
  };
  // The cases share one library and each restored id adds to library.untrashed, so the order of
  // the table is the order expected after the loop.
  for (const Case &c : cases) {
    home->putBack(c.ids);
    ASSERT_FALSE(toasts.shown.isEmpty());
    EXPECT_EQ(toasts.shown.last().text, c.text) << c.ids.join(',').toStdString();
    EXPECT_EQ(toasts.shown.last().icon, "restore");
  }
  EXPECT_EQ(library.untrashed, QStringList({"t1", "t2", "gone-hidden", "t3"}));

  add("u1", {.trashed = true});
  add("u2", {.trashed = true});
  home->putBack({"u1", "u2"});
  // Two restored notes are reported by number instead of by place.
  EXPECT_EQ(toasts.shown.last().text, "Put back 2 notes");
}

TEST_F(PutBackTest, NothingEligibleShowsNoToast) {
  add("viewer", {.trashed = true, .inSpace = true, .readOnly = true});
  start();
  // Each id fails for its own reason: a is not trashed, viewer is a read-only note in a space, and
  // missing is unknown.
  home->putBack({"a", "viewer", "missing"});
  EXPECT_TRUE(toasts.shown.isEmpty());
  EXPECT_TRUE(library.untrashed.isEmpty()) << "a note of a space is the sharing controller's to allow";
}

TEST_F(PutBackTest, TheNoteAtTheFormerPlaceIsSelected) {
  add("t1", {.trashed = true});
  add("t2", {.trashed = true});
  add("t3", {.trashed = true});
  start();
  home->toggleCollection(NotesShow::trash);
  home->selectNote("t2");
  ASSERT_EQ(home->activeNoteId(), "t2");
  // The list t1, t2, t3 loses index 1, which t3 then fills.
  home->putBack({"t2"});
  EXPECT_EQ(home->activeNoteId(), "t3") << "the next note moves up into the place";
  EXPECT_EQ(settings.selectedId, "t3");

  home->selectNote("t3");
  // In t1, t3 nothing follows the last index, so the selection steps back to t1.
  home->putBack({"t3"});
  EXPECT_EQ(home->activeNoteId(), "t1") << "the last place falls back to the note before";
  home->putBack({"t1"});
  EXPECT_TRUE(home->activeNoteId().isEmpty());
}

TEST_F(PutBackTest, PuttingBackAnotherNoteKeepsTheSelection) {
  add("t1", {.trashed = true});
  add("t2", {.trashed = true});
  start();
  home->toggleCollection(NotesShow::trash);
  home->selectNote("t2");
  home->putBack({"t1"});
  EXPECT_EQ(home->activeNoteId(), "t2");
}

TEST_F(DrawingNoteTest, ADrawingWithTextBelowItsTitleShowsAsDrawingOnlyAmongDrawings) {
  add("plain", {.drawing = true});
  add("texty", {.drawing = true, .drawingText = true});
  start();
  EXPECT_TRUE(home->showsAsDrawing(*library.note("plain")));
  EXPECT_FALSE(home->showsAsDrawing(*library.note("texty")));
  EXPECT_FALSE(home->showsAsDrawing(*library.note("a")));
  home->showSpace(LibrarySpace::drawings);
  // The same note changes its answer with the current space, so a result cannot be kept across a
  // switch.
  EXPECT_TRUE(home->showsAsDrawing(*library.note("texty")));
}

TEST_F(DrawingNoteTest, ThePaneCarriesTheNoteAndItsEditsReachTheLibrary) {
  add("d", {.drawing = true});
  library.drawings.insert("d", {Drawing::create({stroke("s1")}), "Sketch", "Edited today, 09:41", WritingFont::mixed});
  start();
  std::optional<DrawingEditorPane> pane = home->drawingPane("d", false);
  ASSERT_TRUE(pane.has_value());
  EXPECT_EQ(pane->key, "drawing-d");
  EXPECT_EQ(pane->title, "Sketch");
  EXPECT_EQ(pane->subtitle, "Edited today, 09:41");
  EXPECT_EQ(pane->writingFont, WritingFont::mixed);
  EXPECT_FALSE(pane->readOnly);
  EXPECT_FALSE(pane->active);
  EXPECT_FALSE(home->drawingPane("a", true).has_value()) << "a text note has no drawing pane";

  const Drawing two = Drawing::create({stroke("s1"), stroke("s2", 1)});
  pane->onChanged(two);
  // The callback passes only the title, so the drawing has to be supplied from elsewhere; it must
  // be the one just edited, not the one the pane opened with.
  pane->onTitleChanged("Sketch 2");
  ASSERT_EQ(library.drawingEdits.size(), 2);
  EXPECT_EQ(std::get<1>(library.drawingEdits[0]), two);
  EXPECT_FALSE(std::get<2>(library.drawingEdits[0]).has_value());
  EXPECT_EQ(std::get<1>(library.drawingEdits[1]), two) << "a body edit keeps the current drawing";
  EXPECT_EQ(std::get<2>(library.drawingEdits[1]), "Sketch 2");
}

TEST_F(DrawingNoteTest, ReadOnlyAndTrashedDrawingsTakeNoEdits) {
  add("viewer", {.inSpace = true, .drawing = true, .readOnly = true});
  add("binned", {.trashed = true, .drawing = true});
  for (const QString id : {"viewer", "binned"}) library.drawings.insert(id, {Drawing::create({stroke("s")}), "D"});
  start();
  home->toggleCollection(NotesShow::trash);
  const std::optional<DrawingEditorPane> binned = home->drawingPane("binned", false);
  ASSERT_TRUE(binned.has_value());
  EXPECT_TRUE(binned->readOnly);
  EXPECT_TRUE(binned->active) << "a collection shows its one note as the active pane";
  // These calls go past the pane, so the refusal has to come from the workspace and not only from
  // the pane's readOnly flag.
  home->updateDrawingNote("binned", Drawing(), std::nullopt);
  home->updateDrawingNote("viewer", std::nullopt, QStringLiteral("Mine now"));
  home->updateDrawingNote("missing", Drawing(), std::nullopt);
  EXPECT_TRUE(library.drawingEdits.isEmpty());
}

}  // namespace
}  // namespace tuvo
