// What the notes list's rows, keys and buttons run: opening and previewing, tabs, pins, the
// tab of shared notes, the header's count and emptying a collection.
#include "ui/home/home_workspace.h"

#include <algorithm>

namespace tuvo {

void HomeWorkspace::openListedNote(const QString &noteId) {
  if (m_sidebarOverlayOpen) setNotesListOpen(false);
  openNote(noteId);
}

// The note to return to is stored on the first preview only: going from A to preview B and then C
// still leads back to A.
void HomeWorkspace::previewNote(const QString &noteId) {
  if (m_previewReturnNoteId.isEmpty()) m_previewReturnNoteId = m_activeNoteId;
  openNote(noteId, true, false);
}

// Opens the active note again with both flags of previewNote reversed, which turns the preview
// into a normal opening, and then asks for the editor's focus.
void HomeWorkspace::commitPreview() {
  if (m_sidebarOverlayOpen) setNotesListOpen(false);
  const QString id = m_activeNoteId;
  if (id.isEmpty()) return;
  openNote(id, false, true);
  scheduleEditorFocus();
}

// Gives false, with nothing changed, when there is no way back: another collection is shown, no
// preview began, the origin is still the active note or it is no longer live.
bool HomeWorkspace::returnFromPreview() {
  const QString origin = m_previewReturnNoteId;
  const QString previewed = m_activeNoteId;
  if (m_collection != NotesShow::all || origin.isEmpty() || origin == previewed || !isLiveNote(origin)) return false;
  {
    Rebuild rebuild(*this);
    selectNote(origin);
    // The previewed note is kept in a tab of its own while the origin is selected again.
    if (!previewed.isEmpty()) m_workspace.openInNewTab(previewed, false);
  }
  m_ports.settings->selectNote(origin);
  return true;
}

void HomeWorkspace::openListedBeside(const QString &noteId) {
  if (m_sidebarOverlayOpen) setNotesListOpen(false);
  openBeside(noteId);
}

void HomeWorkspace::openInNewTabs(const QStringList &ids) {
  if (m_collection != NotesShow::all) return;
  Rebuild rebuild(*this);
  for (const QString &id : ids) {
    // The tab test runs again for each id, so a note already in a tab, or one repeated in `ids`,
    // is not opened twice.
    if (noteExists(id) && m_workspace.tabIndexOfNote(id) < 0) m_workspace.openInNewTab(id, false);
  }
  markChanged();
}

void HomeWorkspace::togglePin(const QString &noteId) {
  const std::optional<HomeNote> note = noteId.isEmpty() ? std::nullopt : m_ports.library->note(noteId);
  if (note) setPinned({noteId}, !note->pinned);
}

void HomeWorkspace::setSidebarTab(SidebarTab tab) {
  if (tab == m_sidebarTab) return;
  Rebuild rebuild(*this);
  // The selected rows belong to the side being left.
  m_selection.clear();
  m_sidebarTab = tab;
  markChanged();
}

// With byDate, notes placed on a coming day are left out unless pinned: of 10 listed with 3 placed
// tomorrow, one of them pinned, it counts 8. The pinned view, the other collections and the other
// spaces count every row.
int HomeWorkspace::listCount(const QList<HomeNote> &listed, bool byDate) const {
  const bool pinnedView = m_pinnedOnly && m_collection == NotesShow::all &&
                          std::any_of(listed.cbegin(), listed.cend(), [](const HomeNote &n) { return n.pinned; });
  if (pinnedView) return int(listed.size());
  const LibrarySpace space = currentSpace();
  if (!byDate || m_collection != NotesShow::all || (space != LibrarySpace::notes && space != LibrarySpace::drawings))
    return int(listed.size());
  const QDate today = m_ports.calendar->todayDate();
  return int(std::count_if(listed.cbegin(), listed.cend(),
                           [&](const HomeNote &n) { return n.pinned || !n.dayPlaced || n.day <= today; }));
}

bool HomeWorkspace::canEmptyCollection() const {
  if (m_collection != NotesShow::trash && m_collection != NotesShow::archive) return false;
  return !collectionNotes().isEmpty();
}

// Trash leads to deletion for good, the archive to a move into the trash; in any other collection
// this does nothing.
void HomeWorkspace::emptyCollection() {
  if (m_collection == NotesShow::trash) {
    QStringList ids;
    for (const HomeNote &n : collectionNotes()) ids.append(n.id);
    confirmDeleteForGood(ids, true);
    return;
  }
  if (m_collection != NotesShow::archive) return;
  QStringList ids;
  for (const HomeNote &n : collectionNotes()) {
    if (n.archived && canDelete(n.id)) ids.append(n.id);
  }
  if (ids.isEmpty()) return;
  HomeConfirm question;
  question.title = QStringLiteral("Delete all archived notes?");
  question.actionLabel = QStringLiteral("Delete");
  question.body = QStringLiteral("Moves them to Recently deleted. You can put them back for 30 days.");
  // The ids are fixed when the question is asked, so a note archived while it is open is not
  // deleted with them.
  askToConfirm(question, [this, ids](bool confirmed) {
    if (confirmed) deleteNotes(ids);
  });
}

}  // namespace tuvo
