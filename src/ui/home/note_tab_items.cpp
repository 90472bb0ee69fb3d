/*
 * Reads the home workspace and the library to build what the tab strip needs: items, the active
 * and recently used ids, and callbacks leading back into the workspace. The data is a snapshot and
 * has to be built again after tabs change, while the callbacks act on the live workspace.
 */
#include "ui/home/note_tab_items.h"

#include "ui/home/home_workspace.h"

namespace tuvo {

QList<NoteTabItem> noteTabItems(const HomeWorkspace &home, const HomeLibrary &library) {
  QList<NoteTabItem> out;
  const EditorWorkspace &ws = home.workspace();
  const bool dayShown = ws.dayInTabs().has_value();
  const QSet<QString> pinned = dayShown ? home.pinnedDayNotes() : QSet<QString>();
  for (const WorkspaceTab &tab : ws.tabs()) {
    NoteTabItem item;
    item.id = QString::number(tab.id);
    if (tab.isFolderTab()) {
      if (!library.folderExists(tab.folder)) continue;
      item.title = library.folderName(tab.folder);
      item.glyph = NoteTabGlyph::folder;
    } else {
      const std::optional<HomeNote> note = library.note(tab.activeNoteId());
      if (!note) continue;
      item.title = note->title;
      // The order decides: a drawing that lies in a space gets the drawing glyph, not the people
      // one.
      item.glyph = note->drawing ? NoteTabGlyph::drawing : note->inSpace ? NoteTabGlyph::people : NoteTabGlyph::note;
      const QStringList notes = tab.noteIds();
      // Pinning needs a shown day and a tab holding exactly one note that belongs to that day.
      // Otherwise the field stays unset, as for a tab with two notes.
      if (dayShown && notes.size() == 1 && ws.dayNotes().contains(notes.first())) {
        item.pinned = pinned.contains(notes.first());
      }
    }
    out.append(item);
  }
  return out;
}

NoteTabStripInputs noteTabStripInputs(HomeWorkspace &home, const HomeLibrary &library, const QString &closeTabLabel,
                                      const QString &newTabLabel) {
  NoteTabStripInputs in;
  in.tabs = noteTabItems(home, library);
  const EditorWorkspace &ws = home.workspace();
  if (const std::optional<WorkspaceTab> tab = ws.activeTab()) in.activeTabId = QString::number(tab->id);
  // These ids may include tabs that noteTabItems left out; layoutNoteTabs ignores ids it has no
  // item for.
  for (const WorkspaceTab &tab : ws.recentTabs()) in.recentTabIds.append(QString::number(tab.id));
  // The callbacks keep this bare pointer, so the workspace must outlive the inputs.
  HomeWorkspace *h = &home;
  in.selectTab = [h](const QString &id) { h->focusTab(id); };
  in.closeTab = [h](const QString &id) { h->closeTab(id); };
  in.closeOtherTabs = [h](const QString &id) { h->closeOtherTabs(id); };
  if (ws.dayInTabs()) in.pinTab = [h](const QString &id, bool pin) { h->togglePinnedTab(id, pin); };
  if (!closeTabLabel.isEmpty() && ws.activePanes().size() == 1) in.closeTabHint = compactKeyLabel(closeTabLabel);
  in.newNoteInNewTab = [h] { h->newNoteInTab(); };
  if (!newTabLabel.isEmpty()) in.newTabHint = compactKeyLabel(newTabLabel);
  return in;
}

bool noteTabStripShown(const HomeWorkspace &home, qsizetype itemCount) {
  // The Tasks page takes the panes' place, and the strip with them.
  return home.currentCollection() == NotesShow::all && !home.tasksShown() && itemCount >= 2;
}

void openNotePathLink(HomeWorkspace &home, const QString &noteId, bool controlHeld) {
  if (controlHeld) home.openBeside(noteId);
  else home.openNote(noteId);
}

}  // namespace tuvo
