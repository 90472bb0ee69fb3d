// The rail destination, the collection shown (with the Hidden Notes lock in front of
// hidden notes), the list's filters, and keeping tabs in line with deleted folders.
#include "ui/home/home_workspace.h"

#include "ui/home/pane_rules.h"

#include <algorithm>

namespace tuvo {

// An empty list selects the empty id, which leaves no note active.
void HomeWorkspace::selectFirstOf(const QList<HomeNote> &notes) {
  selectNote(notes.isEmpty() ? QString() : notes.first().id);
}

// Opens a destination from a clean state. resetFilters() must come before applySpace(), because it
// leaves the archive, trash or hidden collection, and applySpace() chooses no note while one of
// those is shown.
void HomeWorkspace::showSpace(LibrarySpace space) {
  Rebuild rebuild(*this);
  m_pinnedOnly = false;
  resetFilters();
  m_selection.clear();
  m_ports.settings->setPhoneNoteOpen(false);
  applySpace(space);
}

// Sets the flags that together make up the destination, then sees to it that the active note
// belongs there. If it does not, the destination's first note stands in and the replaced one is
// remembered. With A active among notes, drawings may show D; going back with D still active
// returns to A, but not if the person opened another note meanwhile.
void HomeWorkspace::applySpace(LibrarySpace space) {
  const bool folders = space == LibrarySpace::drawings || space == LibrarySpace::shared;
  m_phoneTab = folders ? PhoneTab::folders : PhoneTab::notes;
  m_tasksShown = space == LibrarySpace::tasks;
  m_drawingsShown = space == LibrarySpace::drawings;
  m_sidebarTab = space == LibrarySpace::shared ? SidebarTab::shared : SidebarTab::mine;
  // Tasks replace no note, and a collection other than all has its own choice of note.
  if (space == LibrarySpace::tasks || m_collection != NotesShow::all) return;

  // Coming back to the destination whose note a stand-in replaced: the note returns.
  if (const std::optional<HomeNote> back = m_ports.library->note(m_collectionReturnNoteId);
      back && back->isLive() && m_activeNoteId == m_collectionStandInNoteId && passesView(*back)) {
    // Copied first, because the member is cleared before the note is selected.
    const QString id = m_collectionReturnNoteId;
    m_collectionReturnNoteId.clear();
    m_collectionStandInNoteId.clear();
    selectNote(id);
    return;
  }
  const std::optional<HomeNote> active = m_ports.library->note(m_activeNoteId);
  if (!active || passesView(*active)) return;
  m_collectionReturnNoteId = m_activeNoteId;
  m_collectionStandInNoteId.clear();
  const QList<HomeNote> list = listedNotes();
  // An empty destination keeps the tabs; the pane shows its empty state.
  if (list.isEmpty()) return;
  m_collectionStandInNoteId = list.first().id;
  selectNote(m_collectionStandInNoteId);
}

// Moves the destination to where a note belongs, without selecting it. A drawing switches to
// drawings and any other note away from them; the choice between own and shared notes follows only
// when all notes are shown and sharing is available.
void HomeWorkspace::alignToNote(const QString &noteId) {
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  if (!note || !note->isLive()) return;
  if (note->isDrawingNote() != m_drawingsShown) {
    m_drawingsShown = note->isDrawingNote();
    m_tasksShown = false;
    m_phoneTab = m_drawingsShown ? PhoneTab::folders : PhoneTab::notes;
  }
  if (m_collection == NotesShow::all && !m_drawingsShown && !m_tasksShown && sharingAvailable()) {
    m_sidebarTab = note->shared ? SidebarTab::shared : SidebarTab::mine;
    m_phoneTab = note->shared ? PhoneTab::folders : PhoneTab::notes;
  }
}

// Goes to a collection and does nothing if it is already shown. The comparisons matter because
// toggleCollection() called with the shown kind would leave it.
void HomeWorkspace::showCollection(NotesShow show) {
  Rebuild rebuild(*this);
  m_pinnedOnly = false;
  switch (show) {
    case NotesShow::trash:
    case NotesShow::archive:
      if (m_collection != show) toggleCollection(show);
      return;
    case NotesShow::all:
      // Toggling the shown kind is the way back to all notes. Hidden notes have a way out of their
      // own on the next line.
      if (m_collection == NotesShow::archive || m_collection == NotesShow::trash) toggleCollection(m_collection);
      if (m_collection == NotesShow::hidden) leaveHidden();
      return;
    case NotesShow::hidden:
      // This only asks for the lock. The collection changes once the lock has been opened, and
      // stays as it is if that fails.
      if (m_collection != NotesShow::hidden) openHiddenNotes();
      return;
  }
}

// Switches between a collection and all notes, for archive and trash only, so hidden notes cannot
// be reached here without the lock. From archive, asking for trash goes straight to trash; asking
// for archive again goes back to all.
void HomeWorkspace::toggleCollection(NotesShow kind) {
  if (kind != NotesShow::archive && kind != NotesShow::trash) return;
  Rebuild rebuild(*this);
  m_selection.clear();
  const bool changed = m_collection != kind;
  m_collection = changed ? kind : NotesShow::all;
  m_searchQuery.clear();
  if (changed) {
    selectFirstOf(visibleNotes(collectionNotes()));
  } else {
    // Back to all: notes that are no longer live leave the tabs.
    const QStringList live = m_ports.library->liveIds();
    // Read before tabs are closed, since that can change the active note, and syncSelection()
    // needs the old one.
    const QString previous = m_activeNoteId;
    m_workspace.closeNotes(live, live.isEmpty() ? QString() : live.first());
    syncSelection(previous);
  }
  m_ports.settings->selectNote(m_activeNoteId);
}

// Asks for the lock, then shows the hidden notes and, if one was picked, opens it. The busy flag
// lets only one request wait at a time.
void HomeWorkspace::openHiddenNotes(const QString &noteToOpen) {
  if (m_hiddenLockBusy || !m_ports.lock) return;
  m_hiddenLockBusy = true;
  const std::shared_ptr<bool> alive = m_alive;
  m_ports.lock->unlock([this, alive, noteToOpen](bool unlocked) {
    if (!*alive) return;
    // Lowered before the answer is looked at, so that a refused or cancelled unlock does not bar
    // the next try. The check above must come first, because the flag belongs to the workspace.
    m_hiddenLockBusy = false;
    if (!unlocked || !m_onScreen) return;
    // A picked note unhidden or deleted while the lock was asked drops the pick.
    const std::optional<HomeNote> note = noteToOpen.isEmpty() ? std::nullopt : m_ports.library->note(noteToOpen);
    if (!noteToOpen.isEmpty() && (!note || !note->hidden)) return;
    Rebuild rebuild(*this);
    m_selection.clear();
    enterHidden();
    if (note) selectNote(noteToOpen);
    m_ports.settings->selectNote(m_activeNoteId);
  });
}

// Does not ask for the lock itself, so it may be called only after the lock has been opened.
void HomeWorkspace::enterHidden() {
  Rebuild rebuild(*this);
  m_collection = NotesShow::hidden;
  m_searchQuery.clear();
  selectFirstOf(filteredNotes(collectionNotes()));
}

// Returns to all notes and closes the tabs of notes that are not visible there, so no hidden note
// stays open. The ids passed to closeNotes() are those that may stay, and the first of them is the
// fallback.
void HomeWorkspace::leaveHidden() {
  m_selection.clear();
  {
    Rebuild rebuild(*this);
    m_collection = NotesShow::all;
    m_searchQuery.clear();
    QStringList visible;
    for (const HomeNote &n : visibleNotes(collectionNotes())) visible.append(n.id);
    const QString previous = m_activeNoteId;
    m_workspace.closeNotes(visible, visible.isEmpty() ? QString() : visible.first());
    syncSelection(previous);
  }
  m_ports.settings->selectNote(m_activeNoteId);
}

void HomeWorkspace::onLifecycleChanged(bool resumed) {
  if (resumed) {
    checkNewDay();
    return;
  }
  // A file picker for a hidden note puts the app in the background for a moment.
  if (m_collection == NotesShow::hidden && m_hiddenPickerCount == 0) leaveHidden();
}

// Opens a note in the destination it belongs to. Hidden notes go to pickNote(), which deals with
// them itself and sends back only notes that are not hidden, so the two do not call each other
// endlessly.
void HomeWorkspace::openNoteById(const QString &noteId) {
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  if (!note) return;
  // Outside callers (the shell's actions) must not open a hidden note past the lock.
  if (note->hidden) {
    pickNote(noteId);
    return;
  }
  // A shared note opens among all notes if sharing is not available. showSpace() comes first,
  // because it may choose a note of its own and the requested one must win.
  showSpace(note->shared && sharingAvailable() ? LibrarySpace::shared : LibrarySpace::notes);
  openNote(noteId);
}

void HomeWorkspace::pickNote(const QString &noteId) {
  const std::optional<HomeNote> note = m_ports.library->note(noteId);
  if (!note) return;
  if (!note->hidden) {
    openNoteById(noteId);
    return;
  }
  if (m_collection == NotesShow::hidden) {
    openNote(noteId);
    return;
  }
  // A hidden note only opens behind the lock: the palette may list it from a search.
  openHiddenNotes(noteId);
}

// ---- the window

bool HomeWorkspace::isWide() const { return isWideWindow(m_windowWidth); }

// A wide window uses the stored setting, a narrow one the overlay flag, which is not stored.
// Closing the overlay therefore does not change what a wide window shows.
bool HomeWorkspace::notesListOpen() const {
  return isWide() ? m_ports.settings->notesListShown() : m_sidebarOverlayOpen;
}

void HomeWorkspace::setNotesListOpen(bool open) {
  Rebuild rebuild(*this);
  if (isWide()) {
    if (m_ports.settings->notesListShown() != open) m_ports.settings->setNotesListShown(open);
    return;
  }
  m_sidebarOverlayOpen = open;
  // Closing the overlay hands the keyboard back to the page.
  if (!open) scheduleEditorFocus();
}

void HomeWorkspace::setWindowWidth(double width) {
  const bool wasWide = isWide();
  m_windowWidth = width;
  // Only crossing the border between narrow and wide matters. Resizing on one side of it stores
  // the width and stops here.
  if (wasWide == isWide()) return;
  Rebuild rebuild(*this);
  // An overlay that is open when the window turns wide becomes the fixed list, so the list does
  // not vanish under the person.
  if (isWide() && m_sidebarOverlayOpen) {
    m_sidebarOverlayOpen = false;
    if (!m_ports.settings->notesListShown()) m_ports.settings->setNotesListShown(true);
  }
}

// ---- the list's filters

void HomeWorkspace::setSearchQuery(const QString &query) {
  // An unchanged value announces nothing, which spares the views a needless update. The two
  // setters below work the same way.
  if (query == m_searchQuery) return;
  m_searchQuery = query;
  markChanged();
}

void HomeWorkspace::setFilters(const ListFilters &filters) {
  if (filters == m_filters) return;
  m_filters = filters;
  markChanged();
}

void HomeWorkspace::setPinnedOnly(bool pinnedOnly) {
  if (pinnedOnly == m_pinnedOnly) return;
  m_pinnedOnly = pinnedOnly;
  markChanged();
}

void HomeWorkspace::setSelection(const QStringList &ids) {
  if (ids == m_selection.selected()) return;
  Rebuild rebuild(*this);
  m_selection.clear();
  m_selection.selectAll(ids);
}

// Also leaves the archive, trash or hidden collection, and through showCollection() drops the
// pinned-only choice.
void HomeWorkspace::resetFilters() {
  Rebuild rebuild(*this);
  showCollection(NotesShow::all);
  m_filters = ListFilters{};
}

// Replaces any tags chosen before with this one; the other filters stay.
void HomeWorkspace::showNotesWithTag(const QString &tagId) {
  Rebuild rebuild(*this);
  m_filters.tags = TagFilterSelection{{tagId}, false, false};
}

// ---- folders

bool HomeWorkspace::sharedSpaceShown() const {
  return m_collection == NotesShow::all && currentSpace() == LibrarySpace::shared;
}

// applySpace() uses the folders tab for drawings and shared notes too, so the tab alone does not
// prove that folders are shown.
bool HomeWorkspace::folderViewShown() const {
  return m_phoneTab == PhoneTab::folders && !m_drawingsShown && !sharedSpaceShown();
}

// A deleted folder reads as none open, even while its id is still stored.
QString HomeWorkspace::openFolder() const {
  if (!folderViewShown() || !m_ports.library->folderExists(m_openFolderId)) return {};
  return m_openFolderId;
}

void HomeWorkspace::setOpenFolderId(const QString &folderId) {
  if (folderId == m_openFolderId) return;
  m_openFolderId = folderId;
  markChanged();
}

// Empty unless the active tab is a folder's, and always empty outside the collection of all notes.
QString HomeWorkspace::folderPage() const {
  if (m_collection != NotesShow::all) return {};
  const std::optional<WorkspaceTab> tab = m_workspace.activeTab();
  return tab && tab->isFolderTab() ? tab->folder : QString();
}

void HomeWorkspace::onFoldersLoaded() {
  m_foldersLoaded = true;
  reconcile();
}

void HomeWorkspace::onFoldersChanged() {
  // Until the folders have loaded, one that is not found may simply not have been read yet, and
  // dropping its tab would lose a good one. onFoldersLoaded() catches up by reconciling.
  if (!m_foldersLoaded) return;
  if (m_workspace.dropMissingFolders([this](const QString &id) { return m_ports.library->folderExists(id); })) {
    reconcile();
    return;
  }
  // A folder renamed while its tab is open: the tab shows the new name.
  const QList<WorkspaceTab> &tabs = m_workspace.tabs();
  if (std::any_of(tabs.begin(), tabs.end(), [](const WorkspaceTab &tab) { return tab.isFolderTab(); })) {
    // The object is all that is needed here: the block has nothing else to change, as the name
    // comes from the library.
    Rebuild rebuild(*this);
  }
}

}  // namespace tuvo
