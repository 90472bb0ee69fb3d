// The page header of the running application: the save state in its status slot.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/sync_status_badge.h"
#include "ui/sidebar/update_button_state.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/update_button.h"

#include <QTest>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppPageHeaderTest : public InProcessAppTest {};

TEST_F(AppPageHeaderTest, TypingShowsSavingThenSavedWithoutMovingTheHeader) {
  app->window()->resize(1200, 800);
  spinEvents(100);
  NotesPageHeader *header = app->homeView()->header();
  ASSERT_NE(header, nullptr);
  auto *badge = header->findChild<SyncStatusBadge *>();
  ASSERT_NE(badge, nullptr) << "the status slot sits in the header";
  const QString noteId = app->home()->activeNoteId();
  ASSERT_FALSE(noteId.isEmpty());
  NoteEditor *editor = nullptr;
  waitUntil([&] {
    editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(noteId));
    return editor && editor->isVisible();
  });
  ASSERT_NE(editor, nullptr);
  // The save of the start-up may still be shown: let it go first.
  waitUntil([&] { return !badge->shown().has_value(); });

  // Where everything but the slot's own text stands in the header.
  const auto placed = [&] {
    QList<QRect> rects;
    for (QWidget *w : {header->titleView(), static_cast<QWidget *>(header->moreButton()),
                       static_cast<QWidget *>(header->showNotesButton()), static_cast<QWidget *>(badge)}) {
      if (w && w->isVisible()) rects << QRect(w->mapTo(header, QPoint(0, 0)), w->size());
    }
    return rects;
  };
  const QList<QRect> before = placed();
  ASSERT_GE(before.size(), 2);

  editor->textField().setFocus();
  QTest::keyClicks(&editor->textField(), u"groceries"_s);
  waitUntil([&] { return badge->shown() && badge->shown()->label == u"Saving…"_s; });
  EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(placed(), before) << "Saving… moves nothing";
  waitUntil([&] { return badge->shown() && badge->shown()->label == u"Saved"_s; });
  EXPECT_EQ(placed(), before) << "Saved moves nothing";
  EXPECT_TRUE(app->notes().findNote(noteId).value()->body.contains(u"groceries"_s));
}

// Nothing downloads an update on Linux: the button stays out of the header, and a request to
// install is answered false.
TEST_F(AppPageHeaderTest, TheUpdateButtonFollowsTheCheckerAndItsInstallIsRefused) {
  NotesPageHeader *header = app->homeView()->header();
  ASSERT_NE(header, nullptr);
  UpdateButtonState *state = header->config().updateState;
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->readyVersion().has_value());
  ASSERT_NE(header->updateButton(), nullptr);
  EXPECT_FALSE(header->updateButton()->isVisible());
  EXPECT_FALSE(resultOf(state->installUpdate()));
  EXPECT_FALSE(resultOf(state->installUpdate())) << "a later request is answered again";
}

}  // namespace
}  // namespace tuvo
