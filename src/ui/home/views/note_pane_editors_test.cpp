/*
 * Drives the pane editors against a real note store and settings kept in a JSON file in a
 * temporary folder, with a fake clock, scheduler and platform channels. The fixture's start()
 * builds that chain, and the first tests then play the editor's part: they take a pane from
 * buildPane, call its callbacks, and look in the store or in the next pane for the effect. The
 * later tests create real editor widgets and check that changes in the store, the settings or the
 * calculator arrive in them.
 */
#include "ui/home/views/note_pane_editors.h"

#include "calc/notes/calc_line_scanner.h"
#include "editor/note/note_editor_core.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/platform/fake_platform_channels.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

namespace tuvo {
namespace {

using namespace std::chrono_literals;

class NotePaneEditorsTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  testing::FakeScheduler scheduler{clock};
  FakePlatformChannels channels;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<NotePaneEditors> editors;
  int pending = 0;
  bool spaceEditable = false;

  // Tears down in reverse order of need, because the pane editors hold references to the store and
  // the settings, then waits for both loads so that a test begins with a loaded store.
  void start(const QString &launchNote = {}) {
    editors.reset();
    settings.reset();
    notes.reset();
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
    tuvo::waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file, clock);
    tuvo::waitFor(notes->load());
    settings = std::make_unique<AppSettings>(*file, &channels, &clock);
    settings->load();
    NotePaneEditors::Options options;
    options.canEditInSpace = [this](const Note &) { return spaceEditable; };
    options.savePending = [this] { ++pending; };
    editors = std::make_unique<NotePaneEditors>(*notes, *settings, clock, launchNote, options);
  }
  QString create(const QString &body) { return notes->createNote(body)->id; }
};

TEST_F(NotePaneEditorsTest, EditsReachTheStoreOnlyWhileTheNoteIsEditable) {
  start();
  const QString id = create("Shopping\n\n- milk");
  const std::optional<NoteEditorPane> pane = editors->buildPane(id, true);
  ASSERT_TRUE(pane);
  EXPECT_FALSE(pane->readOnly);
  EXPECT_EQ(pane->text, "Shopping\n\n- milk");
  ASSERT_TRUE(pane->currentContent());
  EXPECT_EQ(pane->currentContent()->text, "Shopping\n\n- milk");

  pane->onChanged("Shopping\n\n- milk\n- eggs", {}, {}, std::nullopt);
  EXPECT_EQ((*notes->findNote(id))->body, "Shopping\n\n- milk\n- eggs");
  EXPECT_EQ(pending, 1);

  // Trashed in the meantime: read-only, and the old editor's edit changes nothing.
  notes->trashNotes({id});
  EXPECT_TRUE(editors->buildPane(id, true)->readOnly);
  // The pane was built while the note was editable, so its callback still exists; the edit has to
  // be refused when it arrives, and the unchanged count shows that no save is announced.
  pane->onChanged("changed after all", {}, {}, std::nullopt);
  EXPECT_EQ((*notes->findNote(id))->body, "Shopping\n\n- milk\n- eggs");
  EXPECT_EQ(pending, 1);
  EXPECT_FALSE(editors->buildPane("gone", true));
}

TEST_F(NotePaneEditorsTest, LaunchNoteTakesTheFocusOnlyAfterItsFirstEdit) {
  start();
  const QString id = create("Launch");
  // Empty options leave the callbacks unset, so the edit below also has to work without a save
  // indicator.
  editors = std::make_unique<NotePaneEditors>(*notes, *settings, clock, id, NotePaneEditors::Options{});
  EXPECT_FALSE(editors->buildPane(id, true)->focusOnOpen);
  editors->onContentChanged(id, "Launch!", {}, {}, std::nullopt);
  EXPECT_TRUE(editors->launchNoteId().isEmpty());
  EXPECT_TRUE(editors->buildPane(id, true)->focusOnOpen);
  EXPECT_FALSE(editors->buildPane(id, false)->focusOnOpen) << "only the active pane";
}

TEST_F(NotePaneEditorsTest, ACaretStoredYesterdayIsNotRestored) {
  start();
  const QString id = create("Caret\nline two");
  // Caret 7 lies in the second line: five letters and the line break take 0 to 5, so 7 is just
  // after its first letter.
  editors->buildPane(id, true)->rememberCaret(7);
  EXPECT_EQ(editors->buildPane(id, true)->savedCaret, 7);
  EXPECT_FALSE(editors->buildPane(id, false)->savedCaret) << "no focus on open, no caret";
  // 25 hours pass midnight whatever hour the clock started at.
  clock.advance(std::chrono::hours(25));
  EXPECT_FALSE(editors->buildPane(id, true)->savedCaret);
}

TEST_F(NotePaneEditorsTest, CreatesAnEditorAndUpdatesItInPlace) {
  start();
  const QString id = create("Editor note");
  // Being local, the parent deletes the editor at the end of the test, before the fixture's pane
  // editors go.
  QWidget parent;
  QWidget *widget = editors->createEditor({id, true, true, {}}, &parent);
  auto *editor = qobject_cast<NoteEditor *>(widget);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->noteId(), id);
  EXPECT_EQ(editor->objectName(), "note-editor-" + id);
  // The store is changed behind the widget's back; updateEditor has to fetch the new text by the
  // note's id.
  notes->updateContentFromEditor(id, "Editor note\nmore", {});
  editors->updateEditor(editor, {id, false, true, {}});
  EXPECT_EQ(editor->pane().text, "Editor note\nmore");
}

TEST_F(NotePaneEditorsTest, TheZoomAndTextScaleReachLiveEditors) {
  start();
  const QString id = create("Zoomed");
  QWidget parent;
  auto *editor = qobject_cast<NoteEditor *>(editors->createEditor({id, true, true, {}}, &parent));
  ASSERT_NE(editor, nullptr);
  EXPECT_DOUBLE_EQ(editor->pane().textScale, 1.0);
  settings->setZoom(1.25);
  EXPECT_DOUBLE_EQ(editor->pane().textScale, 1.25) << "a zoom change rebuilds the open editors";
  settings->setEditorTextScale(1.2);
  // The two factors multiply: 1.25 * 1.2 = 1.5.
  EXPECT_DOUBLE_EQ(editor->pane().textScale, 1.5);
}

TEST_F(NotePaneEditorsTest, ANewCalculatorReachesLiveAndLaterEditors) {
  start();
  const QString id = create("Trip\nHotel 300\nFood 120\ntotal");
  QWidget parent;
  auto *live = qobject_cast<NoteEditor *>(editors->createEditor({id, true, true, {}}, &parent));
  ASSERT_NE(live, nullptr);
  EXPECT_TRUE(live->core().calcResult().lines.isEmpty());
  auto calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
  editors->setCalculation(calculator, std::make_shared<CalcLineScanner>(calculator->catalogue()));
  EXPECT_EQ(live->core().calcResult().lines.value(3).display, QStringLiteral("420"));
  auto *later = qobject_cast<NoteEditor *>(editors->createEditor({id, false, true, {}}, &parent));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->core().calcResult().lines.size(), 3);
}

}  // namespace
}  // namespace tuvo
