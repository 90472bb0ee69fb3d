// Media tiles in the real window: a voice note's line is moved by dragging its tile with the
// pointer, as a picture's line is.
#include "app/views/app_entry.h"
#include "app/views/app_voice_notes.h"
#include "app/views/testdata/in_process_app.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "voice/views/voice_note_tile.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QChar kPlace(0xFFFC);

class AppMediaTilesTest : public InProcessAppTest {
protected:
  // A note whose second line is a voice note, open in the window; gives its editor.
  NoteEditor *openNoteWithRecording() {
    VoiceAttachment voice;
    voice.durationMs = 8000;
    const Attachment recording(6, u"rec1"_s, QByteArray(32, 'k'), u"audio/mp4"_s, 10, u"id-rec1"_s, voice);
    const Note note = app->notes().createNote();
    m_noteId = note->id;
    app->notes().updateContent(note->id, u"Title\n"_s + kPlace + u"\none\ntwo\nthree"_s, {},
                               QList<Attachment>{recording}, std::nullopt, false);
    app->home()->openNoteById(note->id);
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
      QWidget *frame = editor ? editor->mediaTiles().tile(u"note-voice-rec1-6"_s) : nullptr;
      return frame && frame->isVisible() && editor->textField().lineTop(5).has_value();
    });
    return editor;
  }
  // The middle of a line of the note, in the window.
  QPoint lineCentre(NoteEditor &editor, int line) {
    EditorTextField &field = editor.textField();
    const double top = *field.lineTop(line) - field.scrollOffset();
    const double bottom = *field.lineTop(line + 1) - field.scrollOffset();
    return field.viewport()->mapTo(app->window(), QPoint(40, int((top + bottom) / 2)));
  }
  QString storedText() { return (*app->notes().findNote(m_noteId))->body; }

  QString m_noteId;
};

// Pressed on the card (not on its play button, waveform or remove button), dragged onto
// "three" and let go: the recording's line lands before it, and the page does not open.
TEST_F(AppMediaTilesTest, AVoiceNoteLineMovesByDraggingItsTile) {
  NoteEditor *editor = openNoteWithRecording();
  ASSERT_NE(editor, nullptr);
  auto *tile = editor->mediaTiles().tile(u"note-voice-rec1-6"_s)->findChild<VoiceNoteTile *>();
  ASSERT_NE(tile, nullptr);
  QWidget *window = app->window();
  QWindow *handle = window->windowHandle();
  const QPoint press = tile->mapTo(window, QPoint(tile->width() / 2, 18));
  QWidget *under = window->childAt(press);
  ASSERT_TRUE(under && tile->isAncestorOf(under));
  ASSERT_FALSE(tile->isControl(under)) << "the press lands on the card itself";

  QTest::mousePress(handle, Qt::LeftButton, {}, press);
  EXPECT_TRUE(editor->mediaTiles().dragging());
  QTest::mouseMove(handle, press + QPoint(0, 25));
  QTest::mouseMove(handle, lineCentre(*editor, 4) - QPoint(0, 3));
  EXPECT_TRUE(editor->mediaTiles().dragMoved());
  EXPECT_EQ(editor->mediaTiles().dropTarget(), 4);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, lineCentre(*editor, 4) - QPoint(0, 3));
  settleEvents();
  EXPECT_FALSE(editor->mediaTiles().dragging());
  // The editor keeps its blank lines for typing at the end.
  const QString moved = u"Title\none\ntwo\n"_s + kPlace + u"\nthree"_s;
  EXPECT_TRUE(editor->core().value().text.startsWith(moved));
  EXPECT_TRUE(storedText().startsWith(moved)) << storedText().toStdString();
  ASSERT_EQ((*app->notes().findNote(m_noteId))->attachments.size(), 1);
  EXPECT_EQ((*app->notes().findNote(m_noteId))->attachments.first().offset(), 14);
  EXPECT_FALSE(app->voiceNotes()->shownPage()) << "a drag is not a tap";
  ASSERT_TRUE(editor->core().undo());
  EXPECT_TRUE(editor->core().value().text.startsWith(u"Title\n"_s + kPlace + u"\none\ntwo\nthree"_s))
      << "the move is one undo step";

  // A press let go within the slop is a tap: the recording's page opens.
  waitUntil([&] {
    QWidget *again = editor->mediaTiles().tile(u"note-voice-rec1-6"_s);
    tile = again && again->isVisible() ? again->findChild<VoiceNoteTile *>() : nullptr;
    return tile != nullptr;
  });
  const QPoint tap = tile->mapTo(window, QPoint(tile->width() / 2, 18));
  QTest::mousePress(handle, Qt::LeftButton, {}, tap);
  QTest::mouseMove(handle, tap + QPoint(3, 2));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, tap + QPoint(3, 2));
  settleEvents();
  EXPECT_FALSE(editor->mediaTiles().dragging());
  EXPECT_TRUE(editor->core().value().text.startsWith(u"Title\n"_s + kPlace + u"\none"_s)) << "nothing moved";
  waitUntil([&] { return app->voiceNotes()->shownPage() != nullptr; });
}

}  // namespace
}  // namespace tuvo
