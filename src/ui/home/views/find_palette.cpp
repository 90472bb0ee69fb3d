/*
 * Gathers what the find palette needs from the workspace and the given sources, opens the palette,
 * and hands a pick back to the workspace. Notes and folders are loaded first, because the inputs
 * point into them and the note to move is looked up in them.
 */
#include "ui/home/views/find_palette.h"

#include "ui/home/home_workspace.h"
#include "ui/home/page_actions.h"
#include "ui/palette/views/command_palette_panel.h"

namespace tuvo {

namespace {

// Read once at opening; the panel keeps pointers into it until it closes.
struct FindPaletteData {
  std::unique_ptr<PaletteNotes> notes;
  std::optional<FolderTree> folders;
};

}  // namespace

QPointer<PopoverRoute> showFindPalette(QWidget *context, HomeWorkspace &home, const FindPaletteSources &sources,
                                       bool drawingsFirst) {
  // Shared because the inputs carry raw pointers to the notes and the folder tree. The pick
  // callback captures a copy, which keeps both alive for as long as the callback exists.
  auto data = std::make_shared<FindPaletteData>();
  if (sources.notes) data->notes = sources.notes();
  if (sources.folderTree) data->folders = sources.folderTree();

  const LibrarySpace space = home.currentSpace();
  const bool hiddenShown = home.currentCollection() == NotesShow::hidden;
  PaletteInputs inputs;
  inputs.notes = data->notes.get();
  inputs.currentSpace = space;
  inputs.destinations = {LibrarySpace::notes, LibrarySpace::drawings};
  if (home.sharingAvailable()) inputs.destinations.append(LibrarySpace::shared);
  if (sources.recentNoteIds) inputs.recentNoteIds = sources.recentNoteIds();
  inputs.timeZone = sources.timeZone;
  inputs.folderTree = data->folders ? &*data->folders : nullptr;
  inputs.hiddenUnlocked = hiddenShown;
  // While the hidden collection is open the entry is there regardless of the source; otherwise the
  // source decides, and without one there is no entry.
  inputs.showHiddenEntry = hiddenShown || (sources.hiddenEntryOffered && sources.hiddenEntryOffered());
  // The caller's wish counts only in the drawings space; elsewhere drawingsFirst has no effect.
  inputs.drawingsOnly = drawingsFirst && space == LibrarySpace::drawings;
  inputs.shortcutLabel = sources.shortcutLabel;
  inputs.isShortcutAction = sources.isShortcutAction;
  inputs.taskList = home.paletteTasks();
  inputs.assistantEnabled = home.assistantEnabled();
  // "Move to folder…" acts on the note that the page's More menu would move.
  if (data->folders && data->notes && !home.tasksShown()) {
    const PageActionsInput page = home.pageActionsInput();
    if (page.hasNote && page.collection == NotesShow::all && !page.drawing && !page.sharedWithPerson &&
        !page.tasksNote)
      inputs.noteToMove = data->notes->find(home.activeNoteId());
  }

  CommandPaletteOptions options;
  options.noteLabel = sources.noteLabel;
  options.noteTags = sources.noteTags;
  options.settingsProvider = sources.settingsIndex;
  options.tagPicker = sources.tagPicker;
  options.isNewNoteKey = sources.isNewNoteKey;

  // The palette may outlive the workspace; a pick made after that does nothing.
  QPointer<HomeWorkspace> target(&home);
  auto onPick = [target, data](const PaletteTarget &pick) {
    if (target) target->runFinderPick(pick);
  };
  return showCommandPalette(context, std::move(inputs), std::move(onPick), std::move(options));
}

}  // namespace tuvo
