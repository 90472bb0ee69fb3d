/*
 * Keeps the picks as a set of ids apart from the candidates, and builds ordered results by walking
 * the candidates. That walk gives the picks the list's order, not the order of the clicks, and
 * passes over ids whose note has left the list. The search narrows matches, and through it
 * offersSelectAll and selectAll, but leaves existing picks alone.
 */
#include "ui/sidebar/add_notes_panel.h"

#include "model/note_search.h"
#include "ui/sidebar/note_card_layout.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

QList<Note> AddNotesPicks::matches() const {
  const QString q = query();
  if (q.isEmpty()) return m_candidates;
  QList<Note> out;
  for (const Note &note : m_candidates) {
    if (noteMatchesQuery(note, q)) out.append(note);
  }
  return out;
}

QStringList AddNotesPicks::pickedInOrder() const {
  QStringList out;
  if (m_picked.isEmpty()) return out;
  for (const Note &note : m_candidates) {
    if (m_picked.contains(note->id)) out.append(note->id);
  }
  return out;
}

bool AddNotesPicks::offersSelectAll() const {
  const QList<Note> shown = matches();
  return std::any_of(shown.cbegin(), shown.cend(), [this](const Note &n) { return !m_picked.contains(n->id); });
}

void AddNotesPicks::toggle(const QString &noteId) {
  // remove tells whether the id was there, so a picked id goes and an unpicked one is inserted.
  if (!m_picked.remove(noteId)) m_picked.insert(noteId);
}

void AddNotesPicks::selectAll() {
  for (const Note &note : matches()) m_picked.insert(note->id);
}

QStringList AddNotesPicks::takePicked() {
  // The ids are read before the clear, which also discards picks that are no longer candidates.
  const QStringList out = pickedInOrder();
  m_picked.clear();
  return out;
}

QStringList AddNotesPicks::draggedFrom(const QString &noteId) const {
  if (!m_picked.contains(noteId)) return {noteId};
  const QStringList picked = pickedInOrder();
  return picked.size() >= 2 ? picked : QStringList{noteId};
}

QStringList AddNotesPicks::filedFrom(const QString &noteId) const {
  if (!m_picked.contains(noteId)) return {noteId};
  const QStringList picked = pickedInOrder();
  // A picked id may have left the candidates and leave this list empty; the row's own note is then
  // filed, so the result always holds an id.
  return picked.isEmpty() ? QStringList{noteId} : picked;
}

QString addNotesCountText(qsizetype candidates) {
  return QString::number(candidates) + u" not in a folder"_s;
}

QString addNotesButtonText(qsizetype picked) {
  if (picked <= 0) return u"Add notes"_s;
  return u"Add "_s + formatNoteCount(picked);
}

QString addNotesNoMatchTitle(const QString &query) {
  return u"No notes match \u201C"_s + query + u"\u201D"_s;
}

}  // namespace tuvo
