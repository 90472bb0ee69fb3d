// The saved form under "editorWorkspace.v1": written whole, read tolerantly, checked
// against the notes that exist.
#include "ui/home/workspace/editor_workspace.h"

#include "ui/home/workspace/workspace_storage.h"

namespace tuvo {
namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// A folder tab is saved by its folder alone. For a note tab, panes and weights are parallel lists,
// and an empty pane is left out of both. The active pane is saved as a note id because leaving
// panes out shifts indexes: a, empty, b with pane 2 active is written as panes a, b with active b.
json::Value tabToJson(const WorkspaceTab &tab) {
  if (tab.isFolderTab()) return json::Object{{QStringLiteral("folder"), tab.folder}};
  json::Array panes;
  json::Array weights;
  for (int i = 0; i < tab.panes.size(); ++i) {
    if (tab.panes[i].noteId.isEmpty()) continue;
    panes.append(tab.panes[i].noteId);
    weights.append(i < tab.weights.size() ? tab.weights[i] : 1.0);
  }
  json::Object out{{QStringLiteral("panes"), panes}, {QStringLiteral("weights"), weights}};
  if (tab.active >= 0 && tab.active < tab.panes.size() && !tab.panes[tab.active].noteId.isEmpty()) {
    out.insert(QStringLiteral("active"), tab.panes[tab.active].noteId);
  }
  return out;
}

// Tab ids are handed out anew on every load, so the order of use is saved as places in the tab
// list. Tabs with ids 4, 7, 9 and recent 9, 4, 7 give 2, 0, 1.
json::Array recentToJson(const QList<WorkspaceTab> &tabs, const QList<int> &recent) {
  json::Array out;
  for (int id : recent) {
    for (int i = 0; i < tabs.size(); ++i) {
      if (tabs[i].id == id) out.append(i);
    }
  }
  return out;
}

std::optional<QDate> readDay(const json::Value &value) {
  const QString text = value.toString();
  if (text.size() != 10) return std::nullopt;
  const QDate date = QDate::fromString(text, kDayFormat);
  // Formatting the date back and comparing rejects any text that parses but is not written exactly
  // in this format.
  if (!date.isValid() || date.toString(kDayFormat) != text) return std::nullopt;
  return date;
}

// The map iterates by saved index, so the order is kept while gaps close: the tabs saved at 0 and
// 2 end up at 0 and 1.
QList<WorkspaceTab> tabsInOrder(const std::map<int, WorkspaceTab> &byIndex) {
  QList<WorkspaceTab> out;
  for (const auto &[index, tab] : byIndex) out.append(tab);
  return out;
}

// The tab that a saved index names, by its id; -1 when that tab was not kept.
int tabIdAt(const std::map<int, WorkspaceTab> &byIndex, const json::Value &index) {
  if (!index.isInt()) return -1;
  // The clamp comes before the narrowing to int. Otherwise 4294967297 could wrap to 1 and name a
  // real tab; clamped, it finds none.
  const auto it = byIndex.find(int(std::clamp<qint64>(index.toInt(), -1, INT_MAX)));
  return it == byIndex.end() ? -1 : it->second.id;
}

}  // namespace

// Writes everything but the history cursor, which load() sets back to 0. Keys for the day, the
// draft, the day view and the kept tabs appear only when they are set.
json::Value EditorWorkspace::toJson() const {
  json::Object out;
  json::Array tabs;
  // Every tab gets an element, even one whose panes are all empty, so that the indexes in "tab"
  // and "recent" match this list.
  for (const WorkspaceTab &tab : m_tabs) tabs.append(tabToJson(tab));
  out.insert(QStringLiteral("tabs"), tabs);
  out.insert(QStringLiteral("tab"), m_active);
  out.insert(QStringLiteral("recent"), recentToJson(m_tabs, m_recent));
  json::Array used;
  for (const WorkspaceVisit &v : m_history) {
    used.append(v.isFolder ? json::Value(json::Object{{QStringLiteral("folder"), v.id}}) : json::Value(v.id));
  }
  out.insert(QStringLiteral("used"), used);
  json::Array closed;
  json::Array closedAt;
  for (const ClosedTab &entry : m_closed) {
    if (!entry.folder.isEmpty()) {
      closed.append(json::Object{{QStringLiteral("folder"), entry.folder}});
    } else {
      json::Array notes;
      for (const QString &id : entry.notes) notes.append(id);
      closed.append(json::Value(notes));
    }
    // A null stands for an entry without a position and keeps closedAt in step with closed.
    closedAt.append(entry.position ? json::Value(*entry.position) : json::Value());
  }
  out.insert(QStringLiteral("closed"), closed);
  out.insert(QStringLiteral("closedAt"), closedAt);
  if (m_day) out.insert(QStringLiteral("day"), *m_day);
  if (!m_draft.isEmpty()) out.insert(QStringLiteral("draft"), m_draft);
  if (m_dayInTabs) {
    out.insert(QStringLiteral("dayInTabs"), m_dayInTabs->toString(kDayFormat));
    json::Array notes;
    for (const QString &id : m_dayNotes) notes.append(id);
    out.insert(QStringLiteral("dayNotes"), notes);
  }
  if (m_kept) {
    json::Array keptTabs;
    // Stays -1 when the kept active tab was removed; load() then picks the first kept tab.
    int keptActive = -1;
    for (int i = 0; i < m_kept->tabs.size(); ++i) {
      keptTabs.append(tabToJson(m_kept->tabs[i]));
      if (m_kept->tabs[i].id == m_kept->tab) keptActive = i;
    }
    out.insert(QStringLiteral("kept"), json::Object{{QStringLiteral("tabs"), keptTabs},
                                                   {QStringLiteral("tab"), keptActive},
                                                   {QStringLiteral("recent"), recentToJson(m_kept->tabs, m_kept->recent)}});
  }
  return out;
}

void EditorWorkspace::save(bool now) { m_storage.write(toJson(), now); }

// Builds tabs from a saved list and keys them by their saved index, because other saved values
// refer to tabs by that index and elements may be skipped. The two placed sets are read and
// extended, so the first tab that names a note or folder gets it and later ones lose it.
std::map<int, WorkspaceTab> EditorWorkspace::panesFromJson(const json::Array &list, const QSet<QString> &existing,
                                                           QSet<QString> &placedNotes, QSet<QString> &placedFolders) {
  std::map<int, WorkspaceTab> out;
  for (int index = 0; index < list.size(); ++index) {
    const json::Value &element = list[index];
    if (!element.isObject()) continue;
    if (const json::Value folder = element[u"folder"]; folder.isString()) {
      const QString id = folder.toString();
      // Whether the folder still exists is not checked here, as only note ids are known;
      // dropMissingFolders() handles that.
      if (id.isEmpty() || placedFolders.contains(id)) continue;
      placedFolders.insert(id);
      WorkspaceTab tab;
      tab.id = m_nextId++;
      tab.folder = id;
      // A folder tab also gets a pane, an empty one, because every tab has at least one.
      tab.panes.append(WorkspacePane{m_nextId++, {}});
      tab.weights = {1.0};
      out.emplace(index, tab);
      continue;
    }
    const json::Value panes = element[u"panes"];
    if (!panes.isArray()) continue;
    const json::Value weightsValue = element[u"weights"];
    const json::Array &weights = weightsValue.toArray();
    WorkspaceTab tab;
    tab.id = m_nextId++;
    const json::Array noteList = panes.toArray();
    // The limit counts the panes kept, not the entries read: a missing note followed by a, b and c
    // still gives three panes.
    for (int i = 0; i < noteList.size() && tab.panes.size() < kMaxPanes; ++i) {
      const QString id = noteList[i].toString();
      if (!noteList[i].isString() || !existing.contains(id) || placedNotes.contains(id)) continue;
      placedNotes.insert(id);
      tab.panes.append(WorkspacePane{m_nextId++, id});
      double weight = 1;
      // The weight is looked up by the saved index i, not by the pane's new index, so a skipped
      // note does not shift the others. For panes a, gone, b with weights 0.5, 0.2, 0.3, note b
      // still gets 0.3. A missing or invalid weight counts as 1.
      if (weightsValue.isArray() && i < weights.size() && weights[i].isNumber() && isValidWeight(weights[i].toDouble())) {
        weight = weights[i].toDouble();
      }
      tab.weights.append(weight);
    }
    // When no note is left the tab is dropped, and its saved index then leads to no tab.
    if (tab.panes.isEmpty()) continue;
    tab.normalizeWeights();
    const int activePane = tab.paneIndexOf(element[u"active"].toString());
    // The saved active note may be the one that was skipped; the first pane takes over.
    tab.active = activePane >= 0 ? activePane : 0;
    out.emplace(index, tab);
  }
  return out;
}

// Puts the active tab first, then the saved order, then the tabs it does not name, so each tab
// appears exactly once. With ids 10, 12, 14 at saved indexes 0, 2, 3, active 14 and saved order 2,
// 1, 0, the result is 14, 12, 10; index 1 has no tab and is skipped.
QList<int> EditorWorkspace::recentFromJson(const std::map<int, WorkspaceTab> &tabsBySavedIndex,
                                           const json::Array &savedRecent, int activeTabId) {
  QList<int> out;
  if (activeTabId >= 0) out.append(activeTabId);
  for (const json::Value &index : savedRecent) {
    const int id = tabIdAt(tabsBySavedIndex, index);
    if (id >= 0 && !out.contains(id)) out.append(id);
  }
  for (const auto &[index, tab] : tabsBySavedIndex) {
    if (!out.contains(tab.id)) out.append(tab.id);
  }
  return out;
}

// Resets the model, fills it from storage as far as the saved data is usable, and then makes sure
// a note is open if there is one. m_nextId is not reset, so ids stay unique over repeated loads.
void EditorWorkspace::load(const QStringList &existingIds, const QString &noteToOpen, qint64 today) {
  const QSet<QString> existing(existingIds.begin(), existingIds.end());
  m_tabs.clear();
  m_recent.clear();
  m_history.clear();
  m_closed.clear();
  m_active = 0;
  m_cursor = 0;
  m_day = today;
  m_draft.clear();
  m_dayInTabs.reset();
  m_kept.reset();
  m_dayNotes.clear();

  const json::Value saved = m_storage.read();
  if (saved.isObject()) {
    QSet<QString> placedNotes;
    QSet<QString> placedFolders;
    const json::Value tabsValue = saved[u"tabs"];
    // A saved object without a tabs list is read as a single tab itself.
    const json::Array tabList = tabsValue.isArray() ? tabsValue.toArray() : json::Array{saved};
    const std::map<int, WorkspaceTab> byIndex = panesFromJson(tabList, existing, placedNotes, placedFolders);
    m_tabs = tabsInOrder(byIndex);
    // If the saved active tab was dropped, m_active stays 0. This has to precede the next line,
    // which puts the active tab first in recent.
    if (const int id = tabIdAt(byIndex, saved[u"tab"]); id >= 0) setActiveById(id);
    m_recent = recentFromJson(byIndex, saved[u"recent"].toArray(), activeTabId());

    m_dayInTabs = readDay(saved[u"dayInTabs"]);
    // Day notes and kept tabs are read only along with a valid day, since they have no meaning
    // outside the day view.
    if (m_dayInTabs) {
      const json::Array dayNotes = saved[u"dayNotes"].toArray();
      for (const json::Value &id : dayNotes) {
        if (id.isString() && !id.toString().isEmpty() && !m_dayNotes.contains(id.toString())) {
          m_dayNotes.append(id.toString());
        }
      }
      const json::Value kept = saved[u"kept"];
      if (kept.isObject() && kept[u"tabs"].isArray()) {
        // Kept tabs get sets of their own, because a note may be in a kept tab and in a day tab at
        // once.
        QSet<QString> keptNotes;
        QSet<QString> keptFolders;
        const std::map<int, WorkspaceTab> keptByIndex =
            panesFromJson(kept[u"tabs"].toArray(), existing, keptNotes, keptFolders);
        int keptActive = tabIdAt(keptByIndex, kept[u"tab"]);
        if (keptActive < 0 && !keptByIndex.empty()) keptActive = keptByIndex.begin()->second.id;
        if (keptActive >= 0) {
          m_kept = KeptTabs{keptActive, recentFromJson(keptByIndex, kept[u"recent"].toArray(), keptActive),
                            tabsInOrder(keptByIndex)};
        }
      }
    }

    // The active tab's note or folder goes in front of the saved visits, so that the cursor at 0
    // points to what is shown.
    if (!m_tabs.isEmpty()) {
      const WorkspaceTab &tab = m_tabs[m_active];
      if (tab.isFolderTab()) {
        m_history.append(WorkspaceVisit{true, tab.folder});
      } else if (const QString note = tab.activeNoteId(); !note.isEmpty()) {
        m_history.append(WorkspaceVisit{false, note});
      }
    }
    const json::Array used = saved[u"used"].toArray();
    for (const json::Value &entry : used) {
      if (m_history.size() >= kMaxHistory) break;
      WorkspaceVisit v;
      if (entry.isString() && existing.contains(entry.toString())) {
        v = WorkspaceVisit{false, entry.toString()};
      } else if (entry.isObject() && entry[u"folder"].isString() && !entry[u"folder"].toString().isEmpty()) {
        v = WorkspaceVisit{true, entry[u"folder"].toString()};
      } else {
        continue;
      }
      // Skips repeats, including the entry for the active tab that was added above.
      if (!m_history.contains(v)) m_history.append(v);
    }

    const json::Array closedAt = saved[u"closedAt"].toArray();
    const json::Array closedList = saved[u"closed"].toArray();
    for (int i = 0; i < closedList.size() && m_closed.size() < kMaxClosed; ++i) {
      ClosedTab entry;
      // Positions are matched by the saved index i, so skipped entries do not shift those of later
      // ones. An unusable value leaves the entry without a position.
      if (i < closedAt.size() && closedAt[i].isInt() && closedAt[i].toInt() >= 0 && closedAt[i].toInt() <= INT_MAX) {
        entry.position = int(closedAt[i].toInt());
      }
      const json::Value &element = closedList[i];
      if (element.isObject() && element[u"folder"].isString()) {
        const QString folder = element[u"folder"].toString();
        if (folder.isEmpty() || placedFolders.contains(folder)) continue;
        placedFolders.insert(folder);
        entry.folder = folder;
      } else if (element.isArray()) {
        const json::Array notes = element.toArray();
        for (const json::Value &id : notes) {
          const QString note = id.toString();
          // placedNotes already holds the notes of the open tabs, so a closed entry a, b comes
          // back as b alone while a is open.
          if (!id.isString() || !existing.contains(note) || placedNotes.contains(note)) continue;
          placedNotes.insert(note);
          entry.notes.append(note);
        }
        if (entry.notes.isEmpty()) continue;
      } else {
        continue;
      }
      m_closed.append(entry);
    }

    // The saved day replaces today, which lets a later switchDay() notice that the day has changed
    // since the last save.
    if (const json::Value day = saved[u"day"]; day.isInt()) m_day = day.toInt();
    if (const json::Value draft = saved[u"draft"]; draft.isString() && existing.contains(draft.toString())) {
      m_draft = draft.toString();
    }
  }

  // The requested note wins over the saved active tab: it is focused if a tab shows it and
  // otherwise gets a new one. This also applies when nothing was saved.
  if (!noteToOpen.isEmpty() && existing.contains(noteToOpen)) {
    if (!focusNote(noteToOpen)) newTab({noteToOpen}, true);
    visit(noteToOpen);
    return;
  }
  // Reached when no tab could be restored and no valid note was asked for. Without any existing
  // note the workspace stays empty.
  if (m_tabs.isEmpty() && !existingIds.isEmpty()) {
    newTab({existingIds.first()}, true);
    revisitActive();
  }
}

}  // namespace tuvo
