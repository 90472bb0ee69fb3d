#pragma once

#include "model/note.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tuvo {

// The picks of a folder page's Add notes panel over the loose notes. Picks outlive searches;
// a pick whose note is no longer a candidate is ignored everywhere.
class AddNotesPicks {
public:
  void setCandidates(QList<Note> candidates) { m_candidates = std::move(candidates); }
  // The search text as typed; matching uses it trimmed.
  void setSearch(const QString &text) { m_search = text; }

  [[nodiscard]] const QList<Note> &candidates() const { return m_candidates; }
  [[nodiscard]] QString query() const { return m_search.trimmed(); }
  [[nodiscard]] QList<Note> matches() const;
  [[nodiscard]] QStringList pickedInOrder() const;
  [[nodiscard]] bool isPicked(const QString &noteId) const { return m_picked.contains(noteId); }
  // Offered while a match is not picked yet.
  [[nodiscard]] bool offersSelectAll() const;

  void toggle(const QString &noteId);
  void selectAll();
  // The picks in candidate order, for filing; nothing stays picked.
  [[nodiscard]] QStringList takePicked();

  // What a drag from the row of `noteId` carries: every pick when the note is picked and at
  // least two are, else the note alone; and what a drop on a folder files: every pick when
  // the note is picked, else the note alone.
  [[nodiscard]] QStringList draggedFrom(const QString &noteId) const;
  [[nodiscard]] QStringList filedFrom(const QString &noteId) const;

private:
  QList<Note> m_candidates;
  QString m_search;
  QSet<QString> m_picked;
};

// "12 not in a folder": every loose note, whatever the search shows.
[[nodiscard]] QString addNotesCountText(qsizetype candidates);
// "Add 1 note", "Add 3 notes", or "Add notes" with nothing picked.
[[nodiscard]] QString addNotesButtonText(qsizetype picked);
[[nodiscard]] QString addNotesNoMatchTitle(const QString &query);

inline const QString kAddNotesAllFiledTitle = QStringLiteral("Every note is in a folder");
inline const QString kAddNotesAllFiledDetail = QStringLiteral("Notes you write outside a folder show up here.");
inline const QString kAddNotesNoMatchDetail = QStringLiteral("Notes already in a folder aren\u2019t listed here.");

}  // namespace tuvo
