#pragma once

// The whole application in this process with a note open in its editor, for the editor's
// first-hour checks: the note as the store keeps it, keys typed where the focus is.
#include "app/views/testdata/in_process_app.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"

#include <QApplication>
#include <QTest>

namespace tuvo {

// A long note with one open glyph task in its middle; `box` is the task box's offset.
struct NoteWithABox {
  QString body;
  qsizetype box = 0;
};
inline NoteWithABox longNoteWithABox() {
  NoteWithABox note{QStringLiteral("Errands"), 0};
  for (int i = 0; i < 40; ++i) note.body += QStringLiteral("\nline %1").arg(i);
  note.box = note.body.size() + 1;
  note.body += QStringLiteral("\n☐ buy milk");
  for (int i = 40; i < 80; ++i) note.body += QStringLiteral("\nline %1").arg(i);
  return note;
}

class AppHourEditorTest : public InProcessAppTest {
protected:
  // A note with this body, open in the window with its editor laid out; gives the editor.
  NoteEditor *openNote(const QString &body) {
    app->window()->resize(1000, 720);
    const Note note = app->notes().createNote();
    m_noteId = note->id;
    app->notes().updateContent(note->id, body, {}, {}, std::nullopt, false);
    app->home()->openNoteById(note->id);
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
      return editor && editor->isVisible() && editor->textField().caretRectFor({body.size()}).has_value();
    });
    spinEvents(100);
    return editor;
  }
  [[nodiscard]] QString stored() const {
    const std::optional<Note> note = app->notes().findNote(m_noteId);
    return note ? (*note)->body : QString();
  }
  // Each key goes to whatever holds the focus then, as the keyboard's would.
  static void typeSlowly(const QString &keys, int pauseMs) {
    for (const QChar ch : keys) {
      QWidget *focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      QTest::keyClicks(focused, QString(ch));
      spinEvents(pauseMs);
    }
  }
  static void pressKey(Qt::Key key) {
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
    spinEvents(100);
  }
  static EditorTextField *cellEditor(NoteEditor &editor) {
    return editor.findChild<EditorTextField *>(QStringLiteral("table-cell-editor"));
  }

  QString m_noteId;
};

}  // namespace tuvo
