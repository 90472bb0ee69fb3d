// Tab and pane operations that the home workspace drives, and the pane drop rule.
#include "ui/home/workspace/editor_workspace.h"

#include <cmath>

namespace tuvo {

// Returns false, with nothing saved, when the pane is already active. The pending visit is
// committed before the active index moves, as in the other operations here.
bool EditorWorkspace::activatePane(int index) {
  if (m_tabs.isEmpty()) return false;
  WorkspaceTab &tab = m_tabs[m_active];
  if (index < 0 || index >= tab.panes.size() || index == tab.active) return false;
  commitPendingVisit();
  tab.active = index;
  revisitActive();
  save();
  return true;
}

// Neither saves nor touches tab.active, and doesn't check kMaxPanes: callers make sure there is
// room, then set the active pane and save. Weights set earlier are lost, since all panes end up
// equal.
void EditorWorkspace::insertPane(int tabIndex, int index, const QString &noteId) {
  if (tabIndex < 0 || tabIndex >= m_tabs.size()) return;
  WorkspaceTab &tab = m_tabs[tabIndex];
  index = std::clamp(index, 0, int(tab.panes.size()));
  tab.panes.insert(index, WorkspacePane{m_nextId++, noteId});
  // The index is limited separately because the weight list may be shorter than the pane list. The
  // 0.0 is only a placeholder for equalizeWeights to overwrite.
  tab.weights.insert(std::min<qsizetype>(index, tab.weights.size()), 0.0);
  tab.equalizeWeights();
}

void EditorWorkspace::equalizeWeights() {
  if (m_tabs.isEmpty()) return;
  m_tabs[m_active].equalizeWeights();
  save();
}

// Decides without changing anything, and applyDrop asks it again, so both follow one rule. Null
// means the drop would do nothing. The returned zone can differ from the one asked for: an edge
// drop that can't insert comes back as center.
std::optional<PaneDrop> EditorWorkspace::dropAction(const QString &noteId, int target, PaneDropZone zone) const {
  if (m_tabs.isEmpty() || noteId.isEmpty()) return std::nullopt;
  const WorkspaceTab &tab = m_tabs[m_active];
  if (target < 0 || target >= tab.panes.size()) return std::nullopt;
  const int source = tab.paneIndexOf(noteId);
  if (source == target) return std::nullopt;
  // An empty pane takes a note from outside the tab wherever it lands: a new pane beside it
  // would leave it empty and the note seemingly not opened.
  const bool fillsEmptyPane = source < 0 && tab.panes[target].noteId.isEmpty();
  if (zone != PaneDropZone::center && !fillsEmptyPane) {
    if (source >= 0) {
      // With panes A,B, dropping A on the left of B has source 0 and target 1, so A is already
      // there.
      const bool alreadyThere = (zone == PaneDropZone::left && source == target - 1) ||
                                (zone == PaneDropZone::right && source == target + 1);
      if (alreadyThere) return std::nullopt;
      return PaneDrop{PaneDropAction::move, zone};
    }
    // In a full tab an outside note falls through to the replace below, even when dropped on an
    // edge.
    if (tab.panes.size() < kMaxPanes) return PaneDrop{PaneDropAction::insert, zone};
  }
  if (source < 0) return PaneDrop{PaneDropAction::replace, PaneDropZone::center};
  if (tab.panes[target].noteId.isEmpty()) return PaneDrop{PaneDropAction::move, PaneDropZone::center};
  return PaneDrop{PaneDropAction::swap, PaneDropZone::center};
}

bool EditorWorkspace::applyDrop(const QString &noteId, int target, PaneDropZone zone) {
  const std::optional<PaneDrop> drop = dropAction(noteId, target, zone);
  if (!drop) return false;
  commitPendingVisit();
  // The id is kept, not the index: closeNote may remove a whole tab and shift the ones after it.
  const int tabId = activeTabId();
  // A note is shown in one place only, so one from outside is first taken out of its old tab and
  // out of the closed list.
  if (m_tabs[m_active].paneIndexOf(noteId) < 0) {
    closeNote(noteId);
    forgetClosedNote(noteId);
    setActiveById(tabId);
  }
  // Bound only after closeNote, since removing a tab from m_tabs would leave an earlier reference
  // dangling.
  WorkspaceTab &tab = m_tabs[m_active];
  const int source = tab.paneIndexOf(noteId);
  // A tab that takes a note stops being a folder tab: a folder tab is saved as its folder
  // alone, so a note in it would silently vanish at the next start.
  tab.folder.clear();
  switch (drop->action) {
    case PaneDropAction::replace:
      tab.panes[target].noteId = noteId;
      tab.active = target;
      break;
    case PaneDropAction::swap:
      // Only the note ids change places; pane ids and weights stay where they are.
      tab.panes[source].noteId = tab.panes[target].noteId;
      tab.panes[target].noteId = noteId;
      tab.active = target;
      break;
    case PaneDropAction::insert: {
      const int at = zone == PaneDropZone::left ? target : target + 1;
      insertPane(m_active, at, noteId);
      m_tabs[m_active].active = at;
      break;
    }
    case PaneDropAction::move:
      if (drop->zone == PaneDropZone::center) {
        tab.panes[target].noteId = noteId;
        // Set before removePane, which corrects the index. For A,B,- with A dropped on pane 2,
        // active goes to 2 and becomes 1 once pane 0 is gone.
        tab.active = target;
        tab.removePane(source);
      } else {
        int to = zone == PaneDropZone::left ? target : target + 1;
        // Taking the pane out shifts later places down by one. In A,B,C with A dropped right of B,
        // to is 2, then 1, giving B,A,C.
        if (source < target) --to;
        const WorkspacePane pane = tab.panes.takeAt(source);
        const double weight = tab.weights.takeAt(source);
        tab.panes.insert(to, pane);
        tab.weights.insert(to, weight);
        tab.active = to;
      }
      break;
  }
  setActiveById(tabId);
  visit(noteId);
  save();
  return true;
}

// Takes any positive proportions, so {3, 1} is stored as 0.75 and 0.25. Returns true only if a
// share really changed.
bool EditorWorkspace::setWeights(const QList<double> &weights) {
  if (m_tabs.isEmpty()) return false;
  WorkspaceTab &tab = m_tabs[m_active];
  if (weights.size() != tab.panes.size() || weights.isEmpty()) return false;
  double sum = 0;
  for (double w : weights) {
    if (!isValidWeight(w)) return false;
    sum += w;
  }
  // Finite weights can still add up to infinity, and dividing by that would turn every share into
  // 0.
  if (!std::isfinite(sum)) return false;
  commitPendingVisit();
  // A length mismatch counts as a change, which also keeps the loop from reading past the end of
  // tab.weights.
  bool moved = tab.weights.size() != weights.size();
  QList<double> next;
  next.reserve(weights.size());
  for (int i = 0; i < weights.size(); ++i) {
    next.append(weights[i] / sum);
    if (!moved && std::abs(next[i] - tab.weights[i]) > 1e-9) moved = true;
  }
  tab.weights = next;
  // Passing false asks for the delayed write; the other operations here write at once.
  if (moved) save(false);
  return moved;
}

bool EditorWorkspace::activateTab(int index) {
  if (index < 0 || index >= m_tabs.size()) return false;
  commitPendingVisit();
  const bool changed = index != m_active;
  m_active = index;
  // Runs even when the tab was already active; only the save and the result depend on a change.
  revisitActive();
  if (changed) save();
  return changed;
}

bool EditorWorkspace::closeTabAt(int index, bool remember) {
  if (index < 0 || index >= m_tabs.size()) return false;
  commitPendingVisit();
  // Has to come before closeTab, while the index still refers to this tab.
  if (remember) rememberClosedTab(m_tabs[index]);
  closeTab(index);
  save();
  return true;
}

void EditorWorkspace::closeOtherTabs(int index) {
  if (index < 0 || index >= m_tabs.size()) return;
  commitPendingVisit();
  const int keep = m_tabs[index].id;
  // A copy, so the loop doesn't depend on what closeTab does to m_recent. Going from the least
  // recent tab to the most recent puts the latest used one at the top of the closed list.
  const QList<int> order = m_recent;
  for (auto it = order.crbegin(); it != order.crend(); ++it) {
    if (*it == keep) continue;
    // Looked up anew each time because every close shifts the indexes.
    const int i = tabIndexById(*it);
    if (i < 0) continue;
    rememberClosedTab(m_tabs[i]);
    closeTab(i);
  }
  // Holds because m_recent names every tab, so only the kept one is left.
  m_active = 0;
  revisitActive();
  save();
}

bool EditorWorkspace::openFolder(const QString &folderId) {
  if (folderId.isEmpty()) return false;
  commitPendingVisit();
  const int tabBefore = activeTabId();
  const QString folderBefore = m_tabs.isEmpty() ? QString() : m_tabs[m_active].folder;
  showFolder(folderId);
  bool changed = activeTabId() != tabBefore || m_tabs[m_active].folder != folderBefore;
  // Must be evaluated before visit(), which puts this folder first in the history and would hide
  // the difference.
  if (!changed) changed = m_history.isEmpty() || m_history.first() != WorkspaceVisit{true, folderId};
  visit(folderId, true);
  save();
  return changed;
}

// Picks the place in this order: the pane already showing the note, the first empty pane, a
// neighbour if the tab is full, or a new pane after the active one.
bool EditorWorkspace::openInSplit(const QString &noteId) {
  if (noteId.isEmpty()) return false;
  if (m_tabs.isEmpty() || m_tabs[m_active].isFolderTab()) return openInActivePane(noteId);
  commitPendingVisit();
  const int tabId = activeTabId();
  if (const int pane = m_tabs[m_active].paneIndexOf(noteId); pane >= 0) {
    m_tabs[m_active].active = pane;
  } else {
    closeNote(noteId);
    forgetClosedNote(noteId);
    setActiveById(tabId);
    WorkspaceTab &tab = m_tabs[m_active];
    int at = -1;
    for (int i = 0; i < tab.panes.size() && at < 0; ++i) {
      if (tab.panes[i].noteId.isEmpty()) at = i;
    }
    if (at >= 0) {
      tab.panes[at].noteId = noteId;
    } else if (tab.panes.size() >= kMaxPanes) {
      // The right neighbour gives way, or the left one if the active pane is last: with three
      // panes and active 2, pane 1 is replaced.
      at = tab.active + 1 < tab.panes.size() ? tab.active + 1 : tab.active - 1;
      tab.panes[at].noteId = noteId;
    } else {
      at = tab.active + 1;
      insertPane(m_active, at, noteId);
    }
    m_tabs[m_active].active = at;
  }
  visit(noteId);
  save();
  return true;
}

bool EditorWorkspace::addEmptyPane() {
  // An empty active note also covers folder tabs and an active empty pane, so two empty panes
  // can't be added in a row.
  if (m_tabs.isEmpty() || m_tabs[m_active].panes.size() >= kMaxPanes || activeNoteId().isEmpty()) return false;
  commitPendingVisit();
  const int at = m_tabs[m_active].active + 1;
  insertPane(m_active, at, {});
  m_tabs[m_active].active = at;
  save();
  return true;
}

bool EditorWorkspace::closePane(int index) {
  if (m_tabs.isEmpty()) return false;
  const WorkspaceTab &tab = m_tabs[m_active];
  if (tab.panes.size() < 2 || index < 0 || index >= tab.panes.size()) return false;
  commitPendingVisit();
  // Closing "-" in A,- leaves A; closing A would leave a tab without notes, so the whole tab is
  // closed and remembered instead.
  if (tab.panes[index].noteId.isEmpty() || tab.noteIds().size() != 1) {
    m_tabs[m_active].removePane(index);
    revisitActive();
  } else {
    rememberClosedTab(m_tabs[m_active]);
    closeTab(m_active);
  }
  save();
  return true;
}

}  // namespace tuvo
