/*
 * Keeps a text in a draft file for a later read, and opens a note with the caret at its end.
 */
#include "app/views/capture_hand_over.h"

#include "core/log.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "store/store_files.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/note_pane_editors.h"

#include <QFile>

namespace tuvo {

void writeCaptureDraft(const QString &path, const QString &text) {
  try {
    // A std::exception from the write ends in the log, so the caller cannot tell that no draft was
    // kept.
    writeFileAtomically(path, text.toUtf8());
    // A note's words: for this user alone, as everything else kept here.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not keep the quick note: "), error);
  }
}

std::optional<QString> readCaptureDraft(const QString &path) {
  constexpr qint64 kLongest = 4 * 1024 * 1024;
  QFile draft(path);
  if (!draft.exists() || !draft.open(QIODevice::ReadOnly)) return std::nullopt;
  // An empty draft gives an empty string, not nullopt. The limit counts bytes, before decoding.
  return QString::fromUtf8(draft.read(kLongest));
}

void openCapturedNote(HomeWorkspace &home, NotePaneEditors *editors, const QString &noteId) {
  home.openNoteById(noteId);
  NoteEditor *editor = editors ? editors->editorOf(noteId) : nullptr;
  if (!editor) return;
  EditorTextField &field = editor->textField();
  // The size is the position after the last character: 4 for "milk".
  field.setSelection(markdown::EditorSelection::caret(field.text().size()), SelectionCause::keyboard);
  editor->activate();
}

}  // namespace tuvo
