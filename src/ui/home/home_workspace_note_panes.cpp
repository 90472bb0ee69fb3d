// What a pane shows beyond the note editor: drawing notes with their edit path, and putting a
// note back out of Recently deleted from its banner.
#include "ui/home/home_workspace.h"

namespace tuvo {

bool HomeWorkspace::showsAsDrawing(const HomeNote &note) const {
  return note.drawing && (m_drawingsShown || !note.drawingText);
}

std::optional<DrawingEditorPane> HomeWorkspace::drawingPane(const QString &noteId, bool active) {
  std::optional<HomeDrawingNote> found = noteId.isEmpty() ? std::nullopt : m_ports.library->drawingNote(noteId);
  if (!found) return std::nullopt;
  DrawingEditorPane pane;
  pane.key = QStringLiteral("drawing-") + noteId;
  pane.noteId = noteId;
  pane.drawing = std::move(found->drawing);
  pane.title = std::move(found->body);
  pane.subtitle = std::move(found->editedLabel);
  pane.writingFont = found->writingFont;
  pane.readOnly = !isEditable(noteId);
  // A collection shows its one note alone, always as the active pane.
  pane.active = active || m_collection != NotesShow::all;
  // The pane may outlive the workspace by a moment.
  const std::shared_ptr<bool> alive = m_alive;
  pane.onChanged = [this, alive, noteId](const Drawing &drawing) {
    if (*alive) updateDrawingNote(noteId, drawing, std::nullopt);
  };
  pane.onTitleChanged = [this, alive, noteId](const QString &body) {
    if (*alive) updateDrawingNote(noteId, std::nullopt, body);
  };
  return pane;
}

void HomeWorkspace::updateDrawingNote(const QString &noteId, const std::optional<Drawing> &drawing,
                                      const std::optional<QString> &body) {
  if (!drawing && !body) return;
  const std::optional<HomeDrawingNote> current = m_ports.library->drawingNote(noteId);
  // A note that went away, lost its drawing or became read-only since the pane was built
  // takes nothing.
  if (!current || !isEditable(noteId)) return;
  if (noteId == m_launchNoteId) m_launchNoteId.clear();
  m_ports.library->updateDrawing(noteId, drawing ? *drawing : current->drawing, body);
}

void HomeWorkspace::putBack(const QStringList &ids) {
  QStringList taking;
  for (const QString &id : ids) {
    const std::optional<HomeNote> note = m_ports.library->note(id);
    if (note && note->trashed && canEdit(id) && !taking.contains(id)) taking.append(id);
  }
  if (taking.isEmpty()) return;
  const QString active = m_activeNoteId;
  qsizetype index = -1;
  const QList<HomeNote> before = listedNotes();
  for (qsizetype i = 0; i < before.size(); ++i) {
    if (before[i].id == active) index = i;
  }
  m_ports.library->untrashNotes(taking);
  setSelection({});
  if (m_ports.toasts) {
    HomeToast toast;
    toast.icon = QStringLiteral("restore");
    toast.duration = std::chrono::milliseconds(1800);
    if (taking.size() == 1) {
      const std::optional<HomeNote> now = m_ports.library->note(taking.first());
      if (now && now->archived) {
        toast.text = QStringLiteral("Put back in Archive");
      } else if (now && now->hidden) {
        toast.text = QStringLiteral("Put back in Hidden Notes");
      } else {
        toast.text = QStringLiteral("Put back in Notes");
      }
    } else {
      toast.text = QStringLiteral("Put back %1 notes").arg(taking.size());
    }
    m_ports.toasts->show(std::move(toast));
  }
  if (!taking.contains(active)) return;
  // The note at the put-back note's former place in the list takes its place.
  const QList<HomeNote> after = listedNotes();
  Rebuild rebuild(*this);
  if (after.isEmpty()) {
    selectNote(QString());
  } else {
    selectNote(after[std::clamp<qsizetype>(index, 0, after.size() - 1)].id);
  }
  m_ports.settings->selectNote(m_activeNoteId);
}

}  // namespace tuvo
