// Keeping the workspace in line with deleted notes and folders and with the calendar:
// the day-in-tabs view and the start of a new day.
#include "ui/home/workspace/editor_workspace.h"

#include <algorithm>

namespace tuvo {

// Takes the first id of the list as the note to open when no tab is left. An empty list gives an
// empty id, and then nothing opens.
bool EditorWorkspace::closeNotes(const QStringList &existingIds, const QString &fallback) {
  return closeNotes(QSet<QString>(existingIds.begin(), existingIds.end()),
                    existingIds.isEmpty() ? QString() : existingIds.first(), fallback);
}

bool EditorWorkspace::closeNotes(const QSet<QString> &existing, const QString &firstExisting, const QString &fallback) {
  return closeNotes([&existing](const QString &id) { return existing.contains(id); }, firstExisting, fallback);
}

bool EditorWorkspace::closeNotes(const std::function<bool(const QString &)> &exists, const QString &firstExisting,
                                 const QString &fallback) {
  // An empty id means no note, as in an empty pane or an unset draft, so it never counts as
  // missing.
  auto missing = [&](const QString &id) { return !id.isEmpty() && !exists(id); };

  // The ids are collected before anything closes, because closeNote() changes the tabs this loop
  // walks.
  QStringList gone;
  for (const WorkspaceTab &tab : m_tabs) {
    for (const QString &id : tab.noteIds()) {
      if (missing(id) && !gone.contains(id)) gone.append(id);
    }
  }
  bool changed = !gone.isEmpty();
  for (const WorkspaceVisit &v : m_history) {
    if (!v.isFolder && missing(v.id)) changed = true;
  }

  commitPendingVisit();
  m_history.removeIf([&](const WorkspaceVisit &v) { return !v.isFolder && missing(v.id); });
  // Removing visits can leave the cursor beyond the end of the shorter history.
  clampCursor();
  for (ClosedTab &entry : m_closed) {
    if (entry.notes.removeIf(missing) > 0) changed = true;
  }
  // Folder entries carry no notes, so only an entry with neither a folder nor a note left is
  // dropped.
  m_closed.removeIf([](const ClosedTab &e) { return e.folder.isEmpty() && e.notes.isEmpty(); });
  if (missing(m_draft)) m_draft.clear();
  for (const QString &id : gone) closeNote(id);

  if (m_kept) {
    QList<WorkspaceTab> &keptTabs = m_kept->tabs;
    // Walks backwards so that removeAt(i) does not shift the tabs still to be checked.
    for (int i = int(keptTabs.size()) - 1; i >= 0; --i) {
      for (const QString &id : keptTabs[i].noteIds()) {
        if (!missing(id)) continue;
        changed = true;
        // A tab must keep at least one pane, so losing its last note removes the whole tab. With
        // only a left, kept tabs a+b and c become the single tab a.
        if (keptTabs[i].noteIds().size() < 2) {
          m_kept->recent.removeAll(keptTabs[i].id);
          // -1 says that the kept active tab is gone; leaveDayInTabs() then activates the most
          // recent kept tab instead.
          if (m_kept->tab == keptTabs[i].id) m_kept->tab = -1;
          keptTabs.removeAt(i);
          break;
        }
        keptTabs[i].removePane(keptTabs[i].paneIndexOf(id));
      }
    }
  }

  QString open = fallback;
  // The fallback may itself be among the deleted notes, so it is checked like any other id before
  // it is used.
  if (open.isEmpty() || missing(open)) open = firstExisting;
  if (m_tabs.isEmpty() && !open.isEmpty()) {
    newTab({open}, true);
    visit(open);
    changed = true;
  }
  if (changed) save();
  return changed;
}

bool EditorWorkspace::dropMissingFolders(const std::function<bool(const QString &)> &exists) {
  auto gone = [&](const QString &folder) { return !folder.isEmpty() && !exists(folder); };
  // Ids are collected rather than indexes, since each closeTab() shifts the tabs behind it; the
  // index is looked up anew for every id.
  QList<int> tabIds;
  for (const WorkspaceTab &tab : m_tabs) {
    if (gone(tab.folder)) tabIds.append(tab.id);
  }
  QList<int> keptIds;
  if (m_kept) {
    for (const WorkspaceTab &tab : m_kept->tabs) {
      if (gone(tab.folder)) keptIds.append(tab.id);
    }
  }
  const bool inClosed = std::any_of(m_closed.cbegin(), m_closed.cend(), [&](const ClosedTab &e) { return gone(e.folder); });
  const bool inHistory =
      std::any_of(m_history.cbegin(), m_history.cend(), [&](const WorkspaceVisit &v) { return v.isFolder && gone(v.id); });
  if (tabIds.isEmpty() && keptIds.isEmpty() && !inClosed && !inHistory) return false;

  commitPendingVisit();
  for (int id : tabIds) closeTab(tabIndexById(id));
  if (m_kept) {
    // This may leave m_kept set with no tabs in it, which leaveDayInTabs() treats as nothing to
    // restore.
    m_kept->tabs.removeIf([&](const WorkspaceTab &t) { return keptIds.contains(t.id); });
    m_kept->recent.removeIf([&](int id) { return keptIds.contains(id); });
    if (keptIds.contains(m_kept->tab)) m_kept->tab = -1;
  }
  m_closed.removeIf([&](const ClosedTab &e) { return gone(e.folder); });
  m_history.removeIf([&](const WorkspaceVisit &v) { return v.isFolder && gone(v.id); });
  clampCursor();
  save();
  return true;
}

// Sorts the tabs of the day view by the place of their note in orderedIds. With tabs a, b, c and
// the ids c, x, a, c the ranks are a 2, b 4 and c 3, which gives a, c, b. Returns false without
// saving when no tab moves.
bool EditorWorkspace::orderDayTabs(const QStringList &orderedIds) {
  if (!m_dayInTabs) return false;
  QHash<QString, int> rank;
  for (int i = 0; i < orderedIds.size(); ++i) rank.insert(orderedIds[i], i);
  const int last = int(orderedIds.size());
  auto rankOf = [&](const WorkspaceTab &tab) {
    const QStringList notes = tab.noteIds();
    // Folder tabs, split tabs and unlisted notes share the last rank, and the stable sort keeps
    // their order among themselves.
    if (tab.isFolderTab() || notes.size() != 1) return last;
    return rank.value(notes.first(), last);
  };
  QList<WorkspaceTab> sorted = m_tabs;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const WorkspaceTab &a, const WorkspaceTab &b) { return rankOf(a) < rankOf(b); });
  if (sorted == m_tabs) return false;
  // m_active is an index, so the active tab is carried across the reordering by its id.
  const int activeId = activeTabId();
  m_tabs = sorted;
  setActiveById(activeId);
  save();
  return true;
}

void EditorWorkspace::rememberNonDayTabs() {
  const QSet<QString> dayNotes(m_dayNotes.begin(), m_dayNotes.end());
  const QList<int> order = m_recent;
  // Goes from the least to the most recently used tab, so that the last used one ends up first in
  // the closed list.
  for (auto it = order.crbegin(); it != order.crend(); ++it) {
    const int i = tabIndexById(*it);
    if (i < 0) continue;
    const WorkspaceTab &tab = m_tabs[i];
    const QStringList notes = tab.noteIds();
    // all_of is true for an empty list, so a tab without any note is not remembered either.
    const bool onlyDayNotes =
        !tab.isFolderTab() && std::all_of(notes.cbegin(), notes.cend(), [&](const QString &id) { return dayNotes.contains(id); });
    if (!onlyDayNotes) rememberClosedTab(tab);
  }
}

// Closes everything for a new day and returns the closed note ids, kept tabs first and each group
// most recent first. A day that was never set differs from every value, so the first call then
// goes through.
std::optional<QStringList> EditorWorkspace::switchDay(qint64 day) {
  if (m_day == day) return std::nullopt;
  commitPendingVisit();
  // Kept tabs are not in tabs, so they are remembered without a position.
  QList<WorkspaceTab> all;
  if (m_kept) {
    for (int id : m_kept->recent) {
      for (const WorkspaceTab &tab : m_kept->tabs) {
        if (tab.id == id) all.append(tab);
      }
    }
  }
  all.append(recentTabs());
  // Has to run before m_tabs is cleared, because a tab's position is taken from its place there.
  for (auto it = all.crbegin(); it != all.crend(); ++it) rememberClosedTab(*it);
  m_tabs.clear();
  m_recent.clear();
  m_history.clear();
  m_cursor = 0;
  m_dayInTabs.reset();
  m_dayNotes.clear();
  m_kept.reset();
  m_active = 0;
  m_day = day;
  save();
  QStringList closedNotes;
  for (const WorkspaceTab &tab : all) closedNotes.append(tab.noteIds());
  return closedNotes;
}

void EditorWorkspace::setDraft(const QString &noteId) {
  m_draft = noteId;
  save();
}

int EditorWorkspace::showDayInTabs(const QDate &day, const QStringList &noteIds) {
  commitPendingVisit();
  // Only the step from ordinary tabs into the day view fills m_kept. Going from one day to another
  // leaves it alone, so the ordinary tabs survive any number of day changes.
  if (!m_dayInTabs && !m_tabs.isEmpty()) {
    m_kept = KeptTabs{activeTabId(), m_recent, m_tabs};
  } else if (m_dayInTabs) {
    // Compares the tabs with the notes of the day being left, so it must come before m_dayNotes is
    // refilled.
    rememberNonDayTabs();
  }
  m_dayInTabs = day;
  m_dayNotes.clear();
  for (const QString &id : noteIds) {
    if (m_dayNotes.size() >= kMaxDayNotes) break;
    if (!id.isEmpty() && !m_dayNotes.contains(id)) m_dayNotes.append(id);
  }
  m_tabs.clear();
  m_recent.clear();
  m_active = 0;
  for (int i = 0; i < m_dayNotes.size(); ++i) newTab({m_dayNotes[i]}, i == 0);
  // Puts recent into tab order, making the first day note the most recent.
  m_recent.clear();
  for (const WorkspaceTab &tab : m_tabs) m_recent.append(tab.id);
  revisitActive();
  save();
  return int(m_tabs.size());
}

bool EditorWorkspace::leaveDayInTabs() {
  if (!m_dayInTabs) return false;
  commitPendingVisit();
  m_dayInTabs.reset();
  const std::optional<KeptTabs> kept = std::move(m_kept);
  // A moved-from optional still counts as set, so the reset is what really empties m_kept.
  m_kept.reset();
  // With nothing kept, the day's tabs simply stay open as ordinary tabs.
  if (kept && !kept->tabs.isEmpty()) {
    rememberNonDayTabs();
    m_tabs = kept->tabs;
    m_recent = kept->recent;
    // Repair a recent list that lost tabs when kept tabs were cleaned up.
    m_recent.removeIf([&](int id) { return tabIndexById(id) < 0; });
    for (const WorkspaceTab &tab : m_tabs) {
      if (!m_recent.contains(tab.id)) m_recent.append(tab.id);
    }
    setActiveById(tabIndexById(kept->tab) >= 0 ? kept->tab : m_recent.first());
    // Restored notes and folders are open again, so they leave the closed list: a closed a+z
    // becomes z when a comes back.
    for (const WorkspaceTab &tab : m_tabs) {
      forgetClosedFolder(tab.folder);
      for (const QString &id : tab.noteIds()) forgetClosedNote(id);
    }
    revisitActive();
  }
  // Cleared only now, because rememberNonDayTabs() above still needs the day's notes.
  m_dayNotes.clear();
  save();
  return true;
}

}  // namespace tuvo
