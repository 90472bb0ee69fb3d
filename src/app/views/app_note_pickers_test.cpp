// A note pane's choosers and attachment limit in the real window: the editor's file, image
// and video commands open the workspace's chooser with its type group, and what is chosen
// lands in the note; the editor's limit is the workspace's for that note.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"

#include "editor/field/slash_command_menu.h"
#include "editor/note/views/media_adding_view.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppNotePickersTest : public InProcessAppTest {
protected:
  NoteEditor *openNote() {
    const Note note = app->notes().createNote();
    m_noteId = note->id;
    app->notes().updateContent(note->id, u"Photo\n"_s, {}, {}, std::nullopt, false);
    app->home()->openNoteById(note->id);
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
      return editor && editor->isVisible();
    });
    return editor;
  }
  // The chooser open over the window.
  QFileDialog *openChooser() {
    QFileDialog *dialog = nullptr;
    waitUntil([&] {
      dialog = app->window()->findChild<QFileDialog *>();
      return dialog && dialog->isVisible();
    });
    return dialog;
  }
  QList<Attachment> attachments() { return (*app->notes().findNote(m_noteId))->attachments; }

  QTemporaryDir m_files;
  QString m_noteId;
};

TEST_F(AppNotePickersTest, TheImageCommandChoosesThroughTheWorkspaceAndThePictureLandsInTheNote) {
  NoteEditor *editor = openNote();
  ASSERT_NE(editor, nullptr);
  QImage image(320, 200, QImage::Format_RGB32);
  image.fill(Qt::darkRed);
  const QString path = m_files.filePath(u"red.png"_s);
  ASSERT_TRUE(image.save(path, "PNG"));

  editor->mediaAdding().pick(SlashCommandType::image);
  QFileDialog *dialog = openChooser();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameFilters().value(0),
            u"Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.tif *.tiff *.heic *.heif)"_s);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  dialog->selectFile(path);
  QMetaObject::invokeMethod(dialog, "accept");
  waitUntil([&] {
    const QList<Attachment> now = attachments();
    return now.size() == 1 && now.first().image() && !now.first().image()->preparing &&
           !now.first().image()->pendingBytes;
  });
  EXPECT_EQ(attachments().first().image()->width, 320);
  EXPECT_FALSE(app->window()->findChild<QFileDialog *>()) << "one chooser, no second one after it";
}

// A cancelled image chooser adds nothing and opens no second chooser; the file command's
// chooser has no type group.
TEST_F(AppNotePickersTest, ACancelledChooserAddsNothing) {
  NoteEditor *editor = openNote();
  ASSERT_NE(editor, nullptr);
  editor->mediaAdding().pick(SlashCommandType::image);
  QFileDialog *dialog = openChooser();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  settleEvents();
  spinEvents();
  EXPECT_FALSE(app->window()->findChild<QFileDialog *>());
  EXPECT_TRUE(attachments().isEmpty());

  editor->mediaAdding().pick(SlashCommandType::file);
  dialog = openChooser();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameFilters().value(0), u"All Files (*)"_s);
  dialog->reject();
  settleEvents();
}

TEST_F(AppNotePickersTest, TheEditorsAttachmentLimitIsTheWorkspacesForItsNote) {
  NoteEditor *editor = openNote();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(app->home()->attachmentLimit(m_noteId), 26'214'400) << "nobody signed in: no account or space limit";
  EXPECT_EQ(editor->attachmentLimit(), app->home()->attachmentLimit(m_noteId));
}

}  // namespace
}  // namespace tuvo
