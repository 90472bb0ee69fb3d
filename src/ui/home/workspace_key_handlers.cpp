/*
 * Builds the key actions that fit the home workspace at one moment, and holds the helpers that
 * pass comparison keys to the Tasks view. Whether a handler is set depends on the space,
 * collection, pane count and active note read while building. The handlers call back into
 * HomeWorkspace when pressed, and several ask again there what is on show.
 */
#include "ui/home/workspace_key_handlers.h"

#include "ui/home/home_workspace.h"

namespace tuvo {

bool startLeftTaskByKey(TaskComparison *view) {
  // A missing view and a view without a pair end the same way, with false. The pair is fetched at
  // the key press, so the action applies to what is on show then.
  const std::optional<TaskPairChoice> pair = view ? view->currentTaskPair() : std::nullopt;
  if (!pair) return false;
  view->makeLeftDoNow(*pair);
  return true;
}

bool pickRightTaskByKey(TaskComparison *view) {
  const std::optional<TaskPairChoice> pair = view ? view->currentTaskPair() : std::nullopt;
  if (!pair) return false;
  view->pickRight(*pair);
  return true;
}

bool pickLeftTaskByKey(TaskComparison *view) {
  const std::optional<TaskPairChoice> pair = view ? view->currentTaskPair() : std::nullopt;
  if (!pair) return false;
  view->pickLeft(*pair);
  return true;
}

WorkspaceShortcutActions workspaceKeyHandlers(HomeWorkspace &home, const WorkspaceKeyHooks &hooks) {
  WorkspaceShortcutActions keys;
  // The handlers copy this pointer, so the HomeWorkspace must outlive the returned actions.
  HomeWorkspace *h = &home;
  const bool inTasks = home.tasksShown();
  const bool inCollection = home.currentCollection() != NotesShow::all;
  const EditorWorkspace &ws = home.workspace();
  const qsizetype panes = ws.activePanes().size();
  const QString active = home.activeNoteId();

  keys.newNote = [h] {
    // Asks at the press instead of using inTasks, so the choice follows the space shown then.
    if (h->tasksShown()) h->showTasksAndAdd();
    else (void)h->newNote({.drawing = h->drawingsShown()});
  };
  keys.findNotes = hooks.openFinder;
  if (!inTasks) keys.findInNote = hooks.findInNote;
  keys.newTask = [h] { h->showTasksAndAdd(); };
  keys.newDrawing = [h] { (void)h->newNote({.drawing = true}); };
  keys.showNotes = [h] { h->showSpace(LibrarySpace::notes); };
  keys.showDrawings = [h] { h->showSpace(LibrarySpace::drawings); };
  keys.showTasks = [h] { h->showSpace(LibrarySpace::tasks); };
  keys.showShared = [h] { h->showSpace(LibrarySpace::shared); };
  keys.hasTasks = home.hasTasksView();
  keys.hasShared = home.sharingAvailable();
  keys.showArchive = [h] {
    // The archive is a collection of the notes space, so that space has to be on show first.
    if (h->currentSpace() != LibrarySpace::notes) h->showSpace(LibrarySpace::notes);
    h->showCollection(NotesShow::archive);
  };
  keys.nextTab = [h] { h->cycleTab(1); };
  keys.previousTab = [h] { h->cycleTab(-1); };
  if (!inCollection) {
    keys.newNoteInNewTab = [h] { h->newNoteInTab(); };
    // Needs a note in the active pane and room for one more pane; a freshly split, still empty
    // pane therefore offers no further split.
    if (!active.isEmpty() && panes < EditorWorkspace::kMaxPanes) keys.splitEditor = [h] { h->splitPane(); };
    if (home.canCloseTabByKey()) keys.closeTab = [h] { h->closeTabByKey(); };
    keys.reopenTab = [h] { h->reopenClosedTab(); };
    keys.goBack = [h] { (void)h->stepHistory(true); };
    keys.goForward = [h] { (void)h->stepHistory(false); };
    for (int i = 0; i < 3; ++i) {
      // With two panes, entries 0 and 1 are set and entry 2 stays empty.
      if (panes > i) keys.focusPane[i] = [h, i] { h->focusPane(i); };
    }
  }
  keys.openSettings = hooks.openSettings;
  keys.zoomIn = hooks.zoomIn;
  keys.zoomOut = hooks.zoomOut;
  keys.resetZoom = hooks.resetZoom;
  keys.insertImage = hooks.insertImage;
  keys.recordVoiceNote = hooks.recordVoiceNote;
  // The workspace's own record command, where it has a recorder.
  if (!keys.recordVoiceNote && home.voiceCapture()) keys.recordVoiceNote = [h] { h->recordVoiceNote(); };
  keys.toggleSidebar = [h] { h->setNotesListOpen(!h->notesListOpen()); };
  keys.toggleHiddenFolder = [h] {
    // A second press leaves the hidden collection for all notes.
    if (h->currentCollection() == NotesShow::hidden) {
      h->showCollection(NotesShow::all);
      return;
    }
    if (h->tasksShown()) h->showSpace(LibrarySpace::notes);
    h->showCollection(NotesShow::hidden);
  };
  keys.toggleResults = hooks.toggleResults;
  keys.toggleAlwaysOnTop = hooks.toggleAlwaysOnTop;
  if (!active.isEmpty() && home.canEdit(active)) {
    // Both values are copied, so the key acts on the note that was active at building. Inside a
    // collection it deletes; elsewhere it archives.
    keys.deleteNote = [h, active, inCollection] {
      if (inCollection) h->deleteOne(active);
      else h->archiveNotes({active});
    };
  }
  if (!active.isEmpty()) keys.deleteKeyTaken = [h, active] { h->keepAsWritten(active); };
  keys.toggleTuvoAi = hooks.toggleTuvoAi;
  keys.openMenuBarPanel = hooks.openMenuBarPanel;
  if (inTasks) {
    // Copied out of hooks, since the handlers outlast this call and must not refer to the caller's
    // object. The view is looked up anew at each press and may be null, which the helpers answer
    // with false.
    const std::function<TaskComparison *()> view = hooks.taskComparison;
    const auto viewNow = [view]() -> TaskComparison * { return view ? view() : nullptr; };
    keys.ctrlReturn = hooks.tasksCtrlReturn;
    keys.escapeOrReturn = [viewNow] { return startLeftTaskByKey(viewNow()); };
    keys.arrowLeft = [viewNow] { return pickLeftTaskByKey(viewNow()); };
    keys.arrowRight = [viewNow] { return pickRightTaskByKey(viewNow()); };
  }
  return keys;
}

}  // namespace tuvo
