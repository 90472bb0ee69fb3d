// Key bindings and their hints in the whole application, offscreen: the keys are pressed in
// the real window.

#include "app/views/testdata/in_process_app.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/find_in_note_bar.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar_search_box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Sends key presses to widgets of the running window, lets events run, then reads the outcome from
// the note store or from what the window shows. The fixture opens the notes list first, because
// two tests type into it. This helper finds the widgets by type: it searches all descendants and
// returns the first one not hidden within the window, or null when there is none.
template <typename W>
W *shownChild(QWidget *window) {
  for (W *child : window->findChildren<W *>()) {
    // Visibility is judged relative to the window, so a widget inside a hidden parent is passed
    // over even if it was not hidden itself.
    if (child->isVisibleTo(window)) return child;
  }
  return nullptr;
}

class AppShortcutsTest : public InProcessAppTest {
protected:
  void SetUp() override {
    // The base set-up comes first, since app is used right after it.
    InProcessAppTest::SetUp();
    app->home()->setNotesListOpen(true);
    spinEvents();
  }
};

TEST_F(AppShortcutsTest, DeleteNoteBindingFollowsTheShortcutSettings) {
  QWidget *window = app->window();
  NotesListView *list = shownChild<NotesListView>(window);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(app->notes().live().size(), 1);
  // Kept now, because the note drops out of live() once it is deleted.
  const QString id = app->notes().live().first()->id;

  // Rebound to Ctrl+Shift+Delete: the default no longer acts, the new binding does.
  KeyCombo rebound = ShortcutSettings::defaultFor(ShortcutAction::deleteNote);
  rebound.control = true;
  app->shortcuts().setBinding(ShortcutAction::deleteNote, rebound);
  spinEvents();
  // Fetched again after the events have run, so the keys go to the list shown after the rebinding.
  list = shownChild<NotesListView>(window);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
  spinEvents();
  EXPECT_EQ(app->notes().live().size(), 1);
  QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
  spinEvents();
  EXPECT_TRUE(app->notes().live().isEmpty());
  // Deleting by key archives: the note leaves live(), yet findNote still returns it, now with
  // archivedAt set.
  const std::optional<Note> archived = app->notes().findNote(id);
  ASSERT_TRUE(archived.has_value());
  EXPECT_TRUE((*archived)->archivedAt.has_value());
}

TEST_F(AppShortcutsTest, TheSearchBoxHintShowsTheFindBinding) {
  SidebarSearchBox *box = shownChild<SidebarSearchBox>(app->window());
  ASSERT_NE(box, nullptr);
  // Hover is set directly, without moving a pointer, before the hint is read.
  box->setHovered(true);
  ASSERT_NE(box->shortcutHint(), nullptr);
  EXPECT_EQ(box->shortcutHint()->text(), u"Ctrl+Shift+F"_s);
}

TEST_F(AppShortcutsTest, TheWindowAnswersTheNewNoteBinding) {
  auto *keys = app->window()->findChild<WorkspaceShortcutLayer *>();
  ASSERT_NE(keys, nullptr);
  // Counted beforehand, so the check is for exactly one more note, whatever number the window
  // started with.
  const qsizetype before = app->notes().live().size();
  keys->setFocus();
  QTest::keyClick(keys, Qt::Key_N, Qt::ControlModifier);
  spinEvents();
  EXPECT_EQ(app->notes().live().size(), before + 1);
  EXPECT_EQ(homeFocusNode(app->homeView()), keys) << "the workspace's focus holder is found from inside";
}

// The note's own field answers Ctrl+F itself; the workspace binding reaches the active note
// from anywhere else in the window.
TEST_F(AppShortcutsTest, TheFindInNoteBindingOpensTheActiveNotesFindBarFromTheNotesList) {
  QWidget *window = app->window();
  NotesListView *list = shownChild<NotesListView>(window);
  ASSERT_NE(list, nullptr);
  list->setFocus();
  spinEvents();
  // Holds whether the bar does not exist yet or exists but is hidden, as shownChild skips hidden
  // widgets. The check after the key press therefore proves that Ctrl+F brought it up.
  ASSERT_EQ(shownChild<FindInNoteBar>(window), nullptr);
  QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
  spinEvents();
  EXPECT_NE(shownChild<FindInNoteBar>(window), nullptr);
}

}  // namespace
}  // namespace tuvo
