/*
 * Joins the carets overlay to the editor's widgets and to the sync callbacks. Each rebuild of the
 * overlay runs presenceChanged, which asks the source who is typing and the overlay which peers
 * are drawn, then updates the carets layer, the info row and the people list. The other way, tell
 * reports the local caret, and m_told remembers that a stop is owed for the current note;
 * setNoteId and the destructor pay it.
 */
#include "editor/note/views/note_presence.h"

#include "editor/field/views/coeditor_carets_layer.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/editor_info_row.h"

#include <algorithm>

namespace tuvo {

// m_overlay is declared before m_noteId, so it is built from noteId before the move empties it.
NotePresence::NotePresence(EditorTextField &field, EditorInfoRow &row, Scheduler &scheduler,
                           CoEditorPresenceSource *source, PresenceTracking tracking, QString noteId, QObject *parent)
    : QObject(parent),
      m_field(&field),
      m_row(&row),
      m_overlay(noteId, scheduler),
      m_tracking(std::move(tracking)),
      m_noteId(std::move(noteId)) {
  m_layer = new CoEditorCaretsLayer(field, m_overlay);
  // After the overlay has its answer: the typing and the people follow it.
  connect(&m_overlay, &CoEditorCaretsOverlay::rebuilt, this, &NotePresence::presenceChanged);
  m_overlay.setSource(source);
  m_overlay.setShown(true);
  presenceChanged();
}

NotePresence::~NotePresence() {
  if (m_told && m_tracking.stop) m_tracking.stop(m_noteId);
  // The pointer is null if the layer was already destroyed elsewhere; otherwise it goes before
  // m_overlay, which it was built on.
  delete m_layer.data();
}

void NotePresence::setNoteId(const QString &noteId) {
  if (noteId == m_noteId) return;
  if (m_told && m_tracking.stop) m_tracking.stop(m_noteId);
  m_told = false;
  // Set before the overlay hears of it, since a rebuild runs presenceChanged, which asks by
  // m_noteId.
  m_noteId = noteId;
  m_overlay.setNoteId(noteId);
  presenceChanged();
}

void NotePresence::tell(const markdown::EditorSelection &selection, const QString &text, bool typing) {
  if (!m_tracking.track || m_noteId.isEmpty()) return;
  // The service keeps presence only for notes of team spaces; it stops by itself otherwise.
  const qsizetype base = selection.isValid() ? selection.base : 0;
  const qsizetype extent = selection.isValid() ? selection.extent : 0;
  m_tracking.track(m_noteId, typing, base, extent, text);
  m_told = true;
}

CoEditorCaretsLayer *NotePresence::layer() const {
  return m_layer.data();
}

void NotePresence::setDark(bool dark) {
  if (m_layer) m_layer->setDark(dark);
}

void NotePresence::presenceChanged() {
  CoEditorPresenceSource *source = m_overlay.source();
  const QList<FooterCoEditor> typing = source ? source->typingInNote(m_noteId) : QList<FooterCoEditor>{};
  QSet<QString> named;
  for (const FooterCoEditor &person : typing) named.insert(person.id);
  if (m_layer) m_layer->setNamed(std::move(named));
  if (EditorInfoRow *row = m_row.data()) row->setCoEditors(typing);
  QList<FooterCoEditor> present;
  // Two peers with one userId give one entry, under the first peer's name.
  for (const CoEditorPeer &peer : m_overlay.drawnPeers()) {
    const bool known =
        std::any_of(present.cbegin(), present.cend(), [&](const FooterCoEditor &p) { return p.id == peer.userId; });
    if (!known) present.append({peer.userId, peer.name});
  }
  if (present != m_present) {
    // Stored before the callback, so present() called from there gives the new list.
    m_present = std::move(present);
    if (m_peopleChanged) m_peopleChanged();
  }
}

QList<FooterCoEditor> NotePresence::present() const {
  return m_present;
}

}  // namespace tuvo
