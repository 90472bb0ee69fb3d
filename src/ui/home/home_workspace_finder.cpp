// What the workspace does with a pick of the find palette.
#include "ui/home/home_workspace.h"

namespace tuvo {

namespace {

// Covers the three set-apart collections by name; any other value ends at the final return and
// shows all notes.
NotesShow notesShowOf(PaletteCollection show) {
  switch (show) {
    case PaletteCollection::hidden:
      return NotesShow::hidden;
    case PaletteCollection::archive:
      return NotesShow::archive;
    case PaletteCollection::trash:
      return NotesShow::trash;
  }
  return NotesShow::all;
}

}  // namespace

void HomeWorkspace::runFinderPick(const PaletteTarget &target) {
  // A pick that arrives once the workspace is off screen is dropped before it touches any state.
  if (!m_onScreen) return;
  if (!isWide() && m_sidebarOverlayOpen) setNotesListOpen(false);

  if (const auto *open = std::get_if<OpenNoteTarget>(&target)) {
    // Asked for again by id, so the hidden and drawing flags tested below are the library's
    // present ones, and a note that no longer exists ends the pick.
    const std::optional<HomeNote> note = m_ports.library->note(open->note->id);
    if (!note) return;
    // Hidden notes stay behind the lock, whatever listed them.
    if (note->hidden || !note->drawing) {
      pickNote(note->id);
      return;
    }
    // A drawing that the current view leaves out, say while the notes are shown, first brings up
    // the drawings.
    if (!passesView(*note)) showSpace(LibrarySpace::drawings);
    openNote(note->id);
  } else if (const auto *folder = std::get_if<OpenFolderTarget>(&target)) {
    if (!m_ports.library->folderExists(folder->folderId)) return;
    showSpace(LibrarySpace::notes);
    const std::optional<WorkspaceTab> tab = m_workspace.activeTab();
    const QString folderId = folder->folderId;
    runTabChange(tab ? tab->noteIds() : QStringList(), [this, folderId] { return m_workspace.openFolder(folderId); });
  } else if (const auto *move = std::get_if<MoveToFolderTarget>(&target)) {
    if (m_ports.library->note(move->note->id)) moveNotesToFolder({move->note->id}, {}, true);
  } else if (const auto *note = std::get_if<NewNoteTarget>(&target)) {
    newNote({.body = note->title});
  } else if (std::holds_alternative<NewDrawingTarget>(target)) {
    newNote({.drawing = true});
  } else if (const auto *space = std::get_if<GoToSpaceTarget>(&target)) {
    showSpace(space->space);
  } else if (const auto *show = std::get_if<ShowCollectionTarget>(&target)) {
    Rebuild rebuild(*this);
    if (currentSpace() != LibrarySpace::notes) showSpace(LibrarySpace::notes);
    showCollection(notesShowOf(show->show));
  } else if (const auto *tag = std::get_if<TagFilterTarget>(&target)) {
    Rebuild rebuild(*this);
    const LibrarySpace now = currentSpace();
    // The tag filter is applied where the person already is if that is notes or drawings; from
    // tasks or the shared side it moves to notes.
    if (now != LibrarySpace::notes && now != LibrarySpace::drawings) showSpace(LibrarySpace::notes);
    // Works on a copy of the current filters so the others stay: with tag A chosen, picking B
    // gives A and B, and picking A again changes nothing.
    ListFilters filters = m_filters;
    filters.tags.tags.insert(tag->tagId);
    setFilters(filters);
    if (!notesListOpen()) setNotesListOpen(true);
  } else if (std::holds_alternative<SettingsTarget>(target)) {
    if (m_ports.openSettings) m_ports.openSettings(QString(), std::nullopt);
  } else if (const auto *entry = std::get_if<SettingsEntryTarget>(&target)) {
    if (m_ports.openSettings) m_ports.openSettings(entry->section, entry->anchor);
  } else if (const auto *search = std::get_if<ArchiveSearchTarget>(&target)) {
    Rebuild rebuild(*this);
    if (currentSpace() != LibrarySpace::notes) showSpace(LibrarySpace::notes);
    showCollection(NotesShow::archive);
    // The query matters to the list just in the archive, where listedNotes searches with it.
    setSearchQuery(search->query);
  } else if (const auto *task = std::get_if<OpenTaskTarget>(&target)) {
    // A task that belongs to no note has nothing to show, and the pick does nothing.
    if (task->task.note) showTasksOfNote((*task->task.note)->id);
  } else if (const auto *newTask = std::get_if<NewTaskTarget>(&target)) {
    showTasksAndAdd(newTask->text);
  } else if (const auto *ask = std::get_if<AskAssistantTarget>(&target)) {
    openAssistant(ask->question);
  }
}

}  // namespace tuvo
