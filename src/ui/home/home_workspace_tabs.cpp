// Tabs, panes and drops of the home workspace: each change runs after a recording into a
// note that leaves the workspace has stopped, and looks its tab or pane up again by id when it
// runs. A recording belongs to its note: a tab moved to the background keeps it running.
#include "ui/home/home_workspace.h"

namespace tuvo {

// ---- tabs

int HomeWorkspace::tabIndexOf(const QString &tabId) const {
  const QList<WorkspaceTab> &tabs = m_workspace.tabs();
  for (int i = 0; i < tabs.size(); ++i) {
    // Ids are compared as decimal text: the tab with id 7 is found by "7", not by "07".
    if (QString::number(tabs[i].id) == tabId) return i;
  }
  return -1;
}

// The shared path of the tab changes, which works only while all notes are shown. The change
// returns false when it did nothing, and then neither the selection nor what is remembered of it
// is touched. Leaving holds the notes whose recording must stop first; it is empty for changes
// that close nothing.
void HomeWorkspace::runTabChange(const QStringList &leaving, std::function<bool()> change, bool focus) {
  if (m_collection != NotesShow::all) return;
  m_previewReturnNoteId.clear();
  afterRecordingStops(leaving, [this, change, focus] {
    // The wait for a recording can outlast the time the workspace is on screen.
    if (!m_onScreen) return;
    const QString previous = m_activeNoteId;
    if (!change()) return;
    {
      // The inner block ends the Rebuild once the selection is in step, so rememberSelection runs
      // after it.
      Rebuild rebuild(*this);
      syncSelection(previous);
    }
    rememberSelection(focus);
  });
}

QString HomeWorkspace::tabTitle(const WorkspaceTab &tab) const {
  if (tab.isFolderTab()) return m_ports.library->folderName(tab.folder);
  const std::optional<HomeNote> note = m_ports.library->note(tab.activeNoteId());
  return note ? note->title : QString();
}

// True only when every note of the tab is a throwaway, none is among the kept ones and none is
// being recorded into. One note that fails is enough: with two empty notes side by side and a
// recording into the second, the tab is not a throwaway. Folder tabs and tabs without notes never
// are.
bool HomeWorkspace::isThrowawayTab(const WorkspaceTab &tab) const {
  const QStringList notes = tab.noteIds();
  if (tab.isFolderTab() || notes.isEmpty()) return false;
  const QSet<QString> kept = m_workspace.keptNoteIds();
  const QString recording = m_ports.recorder ? m_ports.recorder->recordingNoteId() : QString();
  for (const QString &id : notes) {
    if (!isThrowawayNote(id) || kept.contains(id) || id == recording) return false;
  }
  return true;
}

void HomeWorkspace::focusTab(const QString &tabId) {
  const int index = tabIndexOf(tabId);
  // Checked here as well as in the change, so that an unknown id does not reach runTabChange,
  // which clears m_previewReturnNoteId before anything else.
  if (index < 0) return;
  runTabChange({}, [this, tabId] {
    const int again = tabIndexOf(tabId);
    return again >= 0 && m_workspace.activateTab(again);
  });
}

void HomeWorkspace::closeTab(const QString &tabId) {
  const int index = tabIndexOf(tabId);
  if (index < 0) return;
  // Read while the tab can still be looked up; the toast that shows it is built after the tab has
  // closed.
  const QString title = tabTitle(m_workspace.tabs()[index]);
  runTabChange(m_workspace.tabs()[index].noteIds(), [this, tabId, title] {
    const int again = tabIndexOf(tabId);
    if (again < 0) return false;
    // Asked only now, because a note being recorded into does not count as a throwaway until the
    // recording has stopped, and before closeTabAt, after which the index no longer stands for
    // this tab. A throwaway tab closes without an offer to reopen it.
    const bool throwaway = isThrowawayTab(m_workspace.tabs()[again]);
    m_workspace.closeTabAt(again, !throwaway);
    if (!throwaway && m_ports.toasts) {
      HomeToast toast;
      toast.text = title.isEmpty() ? QStringLiteral("Closed the tab") : QStringLiteral("Closed \"%1\"").arg(title);
      toast.actionLabel = QStringLiteral("Reopen");
      toast.actionId = QStringLiteral("reopen-tab");
      const std::shared_ptr<bool> alive = m_alive;
      // The toast can be tapped after the workspace is gone.
      toast.action = [this, alive] {
        if (*alive) reopenClosedTab();
      };
      toast.duration = kReopenToastDuration;
      toast.icon = QStringLiteral("close");
      m_ports.toasts->show(std::move(toast));
    }
    return true;
  });
}

void HomeWorkspace::closeOtherTabs(const QString &tabId) {
  const int index = tabIndexOf(tabId);
  if (index < 0) return;
  QStringList leaving;
  for (int i = 0; i < m_workspace.tabs().size(); ++i) {
    if (i != index) leaving += m_workspace.tabs()[i].noteIds();
  }
  runTabChange(leaving, [this, tabId] {
    const int again = tabIndexOf(tabId);
    if (again < 0) return false;
    m_workspace.closeOtherTabs(again);
    return true;
  });
}

void HomeWorkspace::reopenClosedTab() {
  if (m_collection != NotesShow::all || !m_workspace.canReopen()) return;
  // Matches the actionId that closeTab gives its toast, so the offer goes away however the tab is
  // reopened.
  if (m_ports.toasts) m_ports.toasts->dismiss(QStringLiteral("reopen-tab"));
  runTabChange({}, [this] { return m_workspace.reopenClosedTab(); });
}

bool HomeWorkspace::stepTab(bool forward) {
  if (m_collection != NotesShow::all) return false;
  // Does not wrap around: with three tabs and the last one active, stepping forward gives 3, which
  // is out of range, and the answer is false.
  const int target = m_workspace.activeIndex() + (forward ? 1 : -1);
  if (target < 0 || target >= m_workspace.tabs().size()) return false;
  focusTab(QString::number(m_workspace.tabs()[target].id));
  return true;
}

// ---- panes

void HomeWorkspace::focusPane(int index) {
  if (m_collection != NotesShow::all) return;
  const QString previous = m_activeNoteId;
  if (!m_workspace.activatePane(index)) return;
  {
    Rebuild rebuild(*this);
    syncSelection(previous);
  }
  rememberSelection(false);
}

void HomeWorkspace::tapPaneHeader(int index) {
  focusPane(index);
  // Tests which pane is active now, not whether focusPane changed anything, so a tap on the header
  // of the already active pane also brings the focus to its editor.
  if (m_collection == NotesShow::all && m_workspace.activePaneIndex() == index) scheduleEditorFocus();
}

bool HomeWorkspace::canSplit() const {
  // The active pane must hold a note, so an empty pane cannot be split again while it is the
  // active one.
  return m_workspace.activePanes().size() < EditorWorkspace::kMaxPanes && !m_workspace.activeNoteId().isEmpty();
}

void HomeWorkspace::splitPane() {
  if (m_collection != NotesShow::all || !canSplit()) return;
  // Needs the id of the note being left, so it comes before syncSelection.
  m_ports.editors->releaseFocus(m_activeNoteId);
  const QString previous = m_activeNoteId;
  {
    Rebuild rebuild(*this);
    if (!m_workspace.addEmptyPane()) return;
    syncSelection(previous);
  }
  rememberSelection(false);
}

void HomeWorkspace::openBeside(const QString &noteId) {
  if (m_collection != NotesShow::all || !noteExists(noteId)) return;
  QStringList leaving;
  const QList<WorkspacePane> panes = m_workspace.activePanes();
  // With an empty pane still there, or fewer panes than the limit, no note has to leave.
  const bool full = panes.size() >= EditorWorkspace::kMaxPanes &&
                    std::none_of(panes.cbegin(), panes.cend(), [](const WorkspacePane &p) { return p.noteId.isEmpty(); });
  if (full && m_workspace.activeTab()->paneIndexOf(noteId) < 0) {
    const int active = m_workspace.activePaneIndex();
    // The pane that gives way is the one right of the active pane, or the left one when the active
    // pane is last. With three panes, active 0 gives pane 1 and active 2 also gives pane 1. This
    // has to agree with the pane openInSplit replaces, or the wrong recording would be stopped.
    leaving.append(panes[active + 1 < panes.size() ? active + 1 : active - 1].noteId);
  }
  afterRecordingStops(leaving, [this, noteId] {
    // The note may have been deleted while the recording was stopping.
    if (!m_onScreen || !noteExists(noteId)) return;
    const QString previous = m_activeNoteId;
    {
      Rebuild rebuild(*this);
      m_workspace.openInSplit(noteId);
      syncSelection(previous);
    }
    rememberSelection(true);
  });
}

void HomeWorkspace::closePane(int index) {
  if (m_collection != NotesShow::all) return;
  const QList<WorkspacePane> panes = m_workspace.activePanes();
  if (index < 0 || index >= panes.size()) return;
  // The id is kept rather than the index, which can shift before the pane is closed.
  const int paneId = panes[index].id;
  const QStringList leaving = panes[index].noteId.isEmpty() ? QStringList() : QStringList{panes[index].noteId};
  afterRecordingStops(leaving, [this, paneId] {
    if (!m_onScreen) return;
    const QList<WorkspacePane> now = m_workspace.activePanes();
    int again = -1;
    for (int i = 0; i < now.size(); ++i) {
      if (now[i].id == paneId) again = i;
    }
    const QString previous = m_activeNoteId;
    if (again < 0 || !m_workspace.closePane(again)) return;
    {
      Rebuild rebuild(*this);
      syncSelection(previous);
    }
    rememberSelection(true);
  });
}

QList<double> HomeWorkspace::paneWeights() const {
  const std::optional<WorkspaceTab> tab = m_workspace.activeTab();
  return tab ? tab->weights : QList<double>();
}

// Does not call markChanged, unlike equalisePanes.
void HomeWorkspace::setPaneWidths(const QList<double> &widths) { m_workspace.setWeights(widths); }

void HomeWorkspace::equalisePanes() {
  if (!m_workspace.activeTab()) return;
  m_workspace.equalizeWeights();
  markChanged();
}

// ---- drops

std::optional<PaneDrop> HomeWorkspace::previewDrop(const NoteDragData &data, int paneIndex, PaneDropZone zone) const {
  // Only a drag of a single existing note can land on a pane; a drag of several gives no preview
  // and therefore no drop.
  if (m_collection != NotesShow::all || data.dragged().size() != 1 || !noteExists(data.noteId)) return std::nullopt;
  return m_workspace.dropAction(data.noteId, paneIndex, zone);
}

void HomeWorkspace::dropOnPane(const NoteDragData &data, int paneIndex, PaneDropZone zone) {
  const std::optional<PaneDrop> drop = previewDrop(data, paneIndex, zone);
  if (!drop) return;
  const WorkspacePane target = m_workspace.activePanes()[paneIndex];
  // Only a replacing drop pushes a note out of its pane; with the other actions no recording has
  // to stop.
  const QStringList leaving = drop->action == PaneDropAction::replace && !target.noteId.isEmpty()
                                  ? QStringList{target.noteId}
                                  : QStringList();
  const QString noteId = data.noteId;
  afterRecordingStops(leaving, [this, noteId, paneId = target.id, zone] {
    if (!m_onScreen || !noteExists(noteId)) return;
    const QList<WorkspacePane> now = m_workspace.activePanes();
    int again = -1;
    for (int i = 0; i < now.size(); ++i) {
      if (now[i].id == paneId) again = i;
    }
    const QString previous = m_activeNoteId;
    // Gets the zone and not the action found earlier, so the drop is worked out against the panes
    // as they are now.
    if (again < 0 || !m_workspace.applyDrop(noteId, again, zone)) return;
    {
      Rebuild rebuild(*this);
      syncSelection(previous);
    }
    rememberSelection(true);
  });
}

}  // namespace tuvo
