/*
 * Keeps the open tabs with their panes, and three lists beside them: tab ids by recent use,
 * visited notes and folders newest first with a cursor, and closed tabs that can be reopened. The
 * show functions change only what is on screen, while visit records it in history and recent use.
 * Operations that open something first commit a pending back or forward step, then show, visit and
 * save. Notes and folders are each shown in one place at most, so opening one that is already open
 * focuses it. checkInvariants spells out these rules.
 */
#include "ui/home/workspace/editor_workspace.h"

#include "ui/home/workspace/workspace_storage.h"

#include <stdexcept>

namespace tuvo {

EditorWorkspace::EditorWorkspace(WorkspaceStorage &storage) : m_storage(storage) {}

// ---- queries

QList<WorkspaceTab> EditorWorkspace::recentTabs() const {
  QList<WorkspaceTab> out;
  for (int id : m_recent) {
    if (const int i = tabIndexById(id); i >= 0) out.append(m_tabs[i]);
  }
  return out;
}

std::optional<WorkspaceTab> EditorWorkspace::activeTab() const {
  if (m_active < 0 || m_active >= m_tabs.size()) return std::nullopt;
  return m_tabs[m_active];
}

QString EditorWorkspace::activeNoteId() const {
  if (m_active < 0 || m_active >= m_tabs.size()) return {};
  const WorkspaceTab &tab = m_tabs[m_active];
  if (tab.active < 0 || tab.active >= tab.panes.size()) return {};
  return tab.panes[tab.active].noteId;
}

// 0 also stands for no active tab, so it does not prove that a pane exists.
int EditorWorkspace::activePaneIndex() const {
  if (m_active < 0 || m_active >= m_tabs.size()) return 0;
  return m_tabs[m_active].active;
}

QList<WorkspacePane> EditorWorkspace::activePanes() const {
  if (m_active < 0 || m_active >= m_tabs.size()) return {};
  return m_tabs[m_active].panes;
}

QSet<QString> EditorWorkspace::noteIdsInTabs() const {
  QSet<QString> ids;
  for (const WorkspaceTab &tab : m_tabs) {
    for (const QString &id : tab.noteIds()) ids.insert(id);
  }
  return ids;
}

QSet<QString> EditorWorkspace::keptNoteIds() const {
  QSet<QString> ids;
  if (!m_kept) return ids;
  for (const WorkspaceTab &tab : m_kept->tabs) {
    for (const QString &id : tab.noteIds()) ids.insert(id);
  }
  return ids;
}

int EditorWorkspace::tabIndexOfNote(const QString &noteId) const {
  if (noteId.isEmpty()) return -1;
  for (int i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i].paneIndexOf(noteId) >= 0) return i;
  }
  return -1;
}

int EditorWorkspace::tabIndexOfFolder(const QString &folderId) const {
  // Tabs of notes have an empty folder, so an empty id would match the first of them.
  if (folderId.isEmpty()) return -1;
  for (int i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i].folder == folderId) return i;
  }
  return -1;
}

QString EditorWorkspace::backNoteId() const {
  // History is newest first, so back means a higher index: with C, B, A and the cursor at 0, this
  // gives B. A folder there gives an empty id, although goBack can still step to it.
  const int at = m_cursor + 1;
  if (at < m_history.size() && !m_history[at].isFolder) return m_history[at].id;
  return {};
}

QString EditorWorkspace::forwardNoteId() const {
  const int at = m_cursor - 1;
  if (m_cursor > 0 && at < m_history.size() && !m_history[at].isFolder) return m_history[at].id;
  return {};
}

// ---- private helpers

int EditorWorkspace::tabIndexById(int id) const {
  for (int i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i].id == id) return i;
  }
  return -1;
}

int EditorWorkspace::activeTabId() const {
  return (m_active >= 0 && m_active < m_tabs.size()) ? m_tabs[m_active].id : -1;
}

void EditorWorkspace::setActiveById(int tabId) {
  const int i = tabIndexById(tabId);
  // An unknown id falls back to the first tab, which is also the required value when there are no
  // tabs.
  m_active = i >= 0 ? i : 0;
}

void EditorWorkspace::moveToFrontOfRecent(int tabId) {
  m_recent.removeAll(tabId);
  m_recent.prepend(tabId);
}

void EditorWorkspace::removeFromRecent(int tabId) { m_recent.removeAll(tabId); }

// Entries may leave history while the person stands somewhere in it; the cursor must keep
// naming an entry.
void EditorWorkspace::clampCursor() {
  // With the cursor at 3 and two entries left it becomes 1; with none left it becomes 0.
  if (m_cursor >= m_history.size()) m_cursor = m_history.isEmpty() ? 0 : int(m_history.size()) - 1;
  if (m_cursor < 0) m_cursor = 0;
}

void EditorWorkspace::removeNoteVisits(const QSet<QString> &noteIds) {
  if (noteIds.isEmpty()) return;
  m_history.removeIf([&](const WorkspaceVisit &v) { return !v.isFolder && noteIds.contains(v.id); });
  clampCursor();
}

void EditorWorkspace::removeFolderVisit(const QString &folderId) {
  if (folderId.isEmpty()) return;
  m_history.removeAll(WorkspaceVisit{true, folderId});
  clampCursor();
}

// ---- building blocks

void EditorWorkspace::visit(const QString &id, bool isFolder) {
  if (id.isEmpty()) return;
  const WorkspaceVisit v{isFolder, id};
  // Removing before prepending keeps history free of repeats: visiting A in C, B, A gives A, C, B.
  // The oldest entry drops out beyond the limit. The cursor is only clamped, so callers that want
  // it at the newest entry commit first.
  m_history.removeAll(v);
  m_history.prepend(v);
  if (m_history.size() > kMaxHistory) m_history.resize(kMaxHistory);
  clampCursor();
  const int i = isFolder ? tabIndexOfFolder(id) : tabIndexOfNote(id);
  if (i >= 0) moveToFrontOfRecent(m_tabs[i].id);
}

void EditorWorkspace::commitPendingVisit() {
  // Makes the entry reached by going back the newest one, before something else is opened. With C,
  // B, A and the cursor at 2, history becomes A, C, B and the cursor 0.
  if (m_cursor == 0) return;
  clampCursor();
  // Clamping may have brought the cursor to 0, and with an empty history there would be no entry
  // to read.
  if (m_cursor == 0) return;
  const WorkspaceVisit v = m_history[m_cursor];
  m_cursor = 0;
  visit(v.id, v.isFolder);
}

int EditorWorkspace::newTab(const QStringList &noteIds, bool activate, const QString &folder) {
  WorkspaceTab tab;
  tab.id = m_nextId++;
  // A folder tab still gets one pane, with no note in it, because a tab without panes breaks the
  // invariants.
  if (!folder.isEmpty()) {
    forgetClosedFolder(folder);
    tab.folder = folder;
    tab.panes.append(WorkspacePane{m_nextId++, {}});
  }
  for (const QString &id : noteIds) {
    tab.panes.append(WorkspacePane{m_nextId++, id});
    forgetClosedNote(id);
  }
  tab.equalizeWeights();
  const bool wasEmpty = m_tabs.isEmpty();
  m_tabs.append(tab);
  const int index = int(m_tabs.size()) - 1;
  // The first tab becomes active even when a background tab was asked for, since something must be
  // active.
  if (activate || wasEmpty) {
    m_active = index;
    m_recent.prepend(tab.id);
  } else {
    // A background tab goes right behind the front one: 5, 2 with a new tab 9 becomes 5, 9, 2. It
    // is then next in line when the active tab closes.
    m_recent.insert(std::min<qsizetype>(1, m_recent.size()), tab.id);
  }
  return index;
}

void EditorWorkspace::forgetClosedNote(const QString &noteId) {
  if (noteId.isEmpty()) return;
  // What is open again must not be reopened from the closed list. Entries left with neither notes
  // nor a folder are dropped, so that reopening does not land on an empty one.
  for (ClosedTab &entry : m_closed) entry.notes.removeAll(noteId);
  m_closed.removeIf([](const ClosedTab &e) { return e.folder.isEmpty() && e.notes.isEmpty(); });
}

void EditorWorkspace::forgetClosedFolder(const QString &folderId) {
  if (folderId.isEmpty()) return;
  m_closed.removeIf([&](const ClosedTab &e) { return e.folder == folderId; });
}

bool EditorWorkspace::focusNote(const QString &noteId) {
  const int i = tabIndexOfNote(noteId);
  if (i < 0) return false;
  m_active = i;
  m_tabs[i].active = m_tabs[i].paneIndexOf(noteId);
  return true;
}

void EditorWorkspace::showNote(const QString &noteId) {
  // Focusing comes first, because writing the note into the active pane as well would show it
  // twice.
  if (noteId.isEmpty() || focusNote(noteId)) return;
  if (m_tabs.isEmpty()) {
    newTab({noteId}, true);
    return;
  }
  forgetClosedNote(noteId);
  WorkspaceTab &tab = m_tabs[m_active];
  // A folder tab turns into a note tab here, as a folder tab may show no note.
  tab.folder.clear();
  if (tab.panes.isEmpty()) {
    tab.panes.append(WorkspacePane{m_nextId++, noteId});
    tab.equalizeWeights();
    tab.active = 0;
    return;
  }
  tab.panes[tab.active].noteId = noteId;
}

void EditorWorkspace::revisitActive() {
  if (m_active < 0 || m_active >= m_tabs.size()) return;
  const WorkspaceTab &tab = m_tabs[m_active];
  if (tab.isFolderTab()) {
    visit(tab.folder, true);
    return;
  }
  const QString note = activeNoteId();
  if (!note.isEmpty()) {
    visit(note);
  } else {
    // An empty pane has nothing to put in history, but its tab is still the one used last.
    moveToFrontOfRecent(tab.id);
  }
}

// Nothing is recorded here: a visit would move the entry to the front and upset the order that
// back and forward walk through.
void EditorWorkspace::showHistoryEntry(const WorkspaceVisit &v) {
  if (v.isFolder) {
    showFolder(v.id);
  } else {
    showNote(v.id);
  }
}

// ---- operations

bool EditorWorkspace::openInActivePane(const QString &noteId) {
  if (noteId.isEmpty()) return false;
  commitPendingVisit();
  const int tabBefore = activeTabId();
  const int paneBefore = activePaneIndex();
  const QString noteBefore = activeNoteId();
  showNote(noteId);
  bool changed = activeTabId() != tabBefore || activePaneIndex() != paneBefore || activeNoteId() != noteBefore;
  // Even with the same note on screen, it counts as a change when the note is not the newest
  // visit. After going back to A in B, A, the commit above has already put A first, so opening A
  // again returns false.
  if (!changed) changed = m_history.isEmpty() || m_history.first() != WorkspaceVisit{false, noteId};
  visit(noteId);
  save();
  return changed;
}

bool EditorWorkspace::openInNewTab(const QString &noteId, bool activate) {
  if (noteId.isEmpty() || tabIndexOfNote(noteId) >= 0) return false;
  commitPendingVisit();
  const int index = newTab({noteId}, activate);
  // A tab opened in the background has not been seen, so it enters history only if it became
  // active, as a first tab does.
  if (m_active == index) visit(noteId);
  save();
  return true;
}

bool EditorWorkspace::openFolderInNewTab(const QString &folderId, bool activate) {
  if (folderId.isEmpty() || tabIndexOfFolder(folderId) >= 0) return false;
  commitPendingVisit();
  const int index = newTab({}, activate, folderId);
  if (m_active == index) visit(folderId, true);
  save();
  return true;
}

void EditorWorkspace::showFolder(const QString &folderId) {
  if (folderId.isEmpty()) return;
  if (const int i = tabIndexOfFolder(folderId); i >= 0) {
    m_active = i;
    return;
  }
  // A tab with one pane is reused and its note gives way to the folder. A split tab is left whole,
  // and the folder gets a tab of its own.
  if (!m_tabs.isEmpty() && m_tabs[m_active].panes.size() < 2) {
    forgetClosedFolder(folderId);
    WorkspaceTab &tab = m_tabs[m_active];
    if (tab.panes.isEmpty()) tab.panes.append(WorkspacePane{m_nextId++, {}});
    tab.panes[0].noteId.clear();
    tab.active = 0;
    tab.equalizeWeights();
    tab.folder = folderId;
    return;
  }
  newTab({}, true, folderId);
}

void EditorWorkspace::closeNote(const QString &noteId) {
  const int i = tabIndexOfNote(noteId);
  if (i < 0) return;
  // Removing the last note would leave nothing to show, so the whole tab goes. Neither this nor
  // closeTab saves.
  if (m_tabs[i].noteIds().size() <= 1) {
    closeTab(i);
  } else {
    m_tabs[i].removePane(m_tabs[i].paneIndexOf(noteId));
  }
}

void EditorWorkspace::closeTab(int index) {
  if (index < 0 || index >= m_tabs.size()) return;
  const WorkspaceTab tab = m_tabs.takeAt(index);
  // Must happen before a successor is chosen, or the front of recent could still name the closed
  // tab.
  removeFromRecent(tab.id);
  const QStringList notes = tab.noteIds();
  removeNoteVisits(QSet<QString>(notes.begin(), notes.end()));
  removeFolderVisit(tab.folder);
  if (!m_draft.isEmpty() && notes.contains(m_draft)) m_draft.clear();
  if (m_tabs.isEmpty()) {
    m_active = 0;
    return;
  }
  if (index == m_active) {
    // The tab used last takes over and is recorded as visited. Until this call m_active may point
    // past the end, because the closed tab is already taken out.
    setActiveById(m_recent.isEmpty() ? m_tabs.first().id : m_recent.first());
    revisitActive();
  } else if (index < m_active) {
    // Tabs after the closed one moved down by one: closing tab 0 while tab 2 is active makes the
    // same tab number 1.
    --m_active;
  }
}

void EditorWorkspace::rememberClosedTab(const WorkspaceTab &tab) {
  // Call this while the tab is still in the list; afterwards its position cannot be found and
  // stays unset.
  const int i = tabIndexById(tab.id);
  ClosedTab entry;
  if (i >= 0) entry.position = i;
  entry.folder = tab.folder;
  entry.notes = tab.noteIds();
  m_closed.prepend(entry);
  if (m_closed.size() > kMaxClosed) m_closed.resize(kMaxClosed);
}

bool EditorWorkspace::reopenClosedTab() {
  if (m_closed.isEmpty()) return false;
  commitPendingVisit();
  const ClosedTab entry = m_closed.takeFirst();
  QStringList notes;
  for (const QString &id : entry.notes) {
    // Notes opened elsewhere since then are left out, so that no note ends up in two panes.
    if (tabIndexOfNote(id) < 0 && !notes.contains(id)) notes.append(id);
  }
  // A folder that is open again elsewhere must not get a second tab.
  const QString folder = tabIndexOfFolder(entry.folder) >= 0 ? QString() : entry.folder;
  // If everything is open elsewhere, the entry is used up all the same and the result is false.
  const bool reopened = !folder.isEmpty() || !notes.isEmpty();
  if (reopened) {
    const int index = newTab(notes, true, folder);
    // newTab appends, so the tab is moved back to its old place: with index 4 and position 1 it
    // goes to 1, and m_active must follow. If fewer tabs are open now, it stays last. The recent
    // list holds ids and is not affected by the move.
    if (entry.position && *entry.position < index) {
      m_tabs.move(index, *entry.position);
      m_active = *entry.position;
    }
    revisitActive();
  }
  save();
  return reopened;
}

bool EditorWorkspace::goBack() {
  if (m_cursor + 1 >= m_history.size()) return false;
  // Only the cursor moves. The entry becomes the newest visit once something else is opened and
  // the step is committed.
  ++m_cursor;
  showHistoryEntry(m_history[m_cursor]);
  save();
  return true;
}

bool EditorWorkspace::goForward() {
  if (m_cursor <= 0) return false;
  --m_cursor;
  clampCursor();
  showHistoryEntry(m_history[m_cursor]);
  save();
  return true;
}

// ---- invariants

void EditorWorkspace::checkInvariants() const {
  // The first broken rule throws, so later ones go unreported.
  auto fail = [](const char *what) { throw std::logic_error(what); };
  QSet<QString> notes;
  QSet<QString> folders;
  QSet<int> ids;
  for (const WorkspaceTab &tab : m_tabs) {
    if (tab.panes.isEmpty() || tab.panes.size() > kMaxPanes) fail("a tab has one to three panes");
    if (tab.weights.size() != tab.panes.size()) fail("one weight per pane");
    double sum = 0;
    for (double w : tab.weights) {
      if (!isValidWeight(w)) fail("weights are finite and above 0");
      sum += w;
    }
    // The tolerance allows for rounding, as with three weights of a third each.
    if (sum < 1 - 1e-9 || sum > 1 + 1e-9) fail("weights sum to 1");
    if (tab.active < 0 || tab.active >= tab.panes.size()) fail("active pane inside the tab");
    if (tab.isFolderTab() && !tab.noteIds().isEmpty()) fail("a folder tab shows no note");
    if (tab.isFolderTab() && folders.contains(tab.folder)) fail("a folder is shown by one tab");
    folders.insert(tab.folder);
    if (ids.contains(tab.id)) fail("tab ids are unique");
    ids.insert(tab.id);
    for (const QString &id : tab.noteIds()) {
      if (notes.contains(id)) fail("a note is shown by one pane");
      notes.insert(id);
    }
  }
  // Equal size, known ids and no repeats together prove that recent is a reordering of the tabs.
  if (m_recent.size() != m_tabs.size()) fail("recent holds every tab once");
  for (int id : m_recent) {
    if (!ids.contains(id)) fail("recent names only tabs");
  }
  if (QSet<int>(m_recent.begin(), m_recent.end()).size() != m_recent.size()) fail("recent without repeats");
  if (!m_tabs.isEmpty() && (m_active < 0 || m_active >= m_tabs.size())) fail("active tab inside tabs");
  if (m_tabs.isEmpty() && m_active != 0) fail("active is 0 without tabs");
  if (m_history.size() > kMaxHistory) fail("history holds at most 50");
  if (m_closed.size() > kMaxClosed) fail("closed holds at most 20");
  // A cursor of 0 is allowed with an empty history, where it names nothing.
  if (m_cursor < 0 || (m_cursor > 0 && m_cursor >= m_history.size())) fail("cursor names an entry");
  for (int i = 0; i < m_history.size(); ++i) {
    // indexOf finds the first equal entry, so any other index means this one is a repeat.
    if (m_history.indexOf(m_history[i]) != i) fail("history without repeats");
  }
}

}  // namespace tuvo
