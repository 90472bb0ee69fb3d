/*
 * Turns groups of actions into a flat list of menu rows and moves a highlight over it.
 * groupMenuEntries builds the rows, and folderMenuActions supplies ready groups for it.
 * MenuNavigator keeps its own list and one index, m_current: the keyboard moves go through step,
 * hover sets the index directly, and activate reads the action id at it.
 */
#include "kit/menu_model.h"

namespace tuvo {

double MenuEntry::height() const {
  switch (kind) {
    case Kind::action:
      return kActionHeight;
    case Kind::separator:
      return kSeparatorHeight;
    case Kind::header:
      return kActionHeight;
  }
  return kActionHeight;
}

QList<MenuEntry> groupMenuEntries(const MenuGroups &groups, const std::optional<QString> &header,
                                  const std::function<QString(const QString &)> &keyFor) {
  QList<MenuEntry> entries;
  if (header) {
    MenuEntry h;
    h.kind = MenuEntry::Kind::header;
    h.headerText = *header;
    h.enabled = false;
    entries.append(h);
  }
  bool first = true;
  for (const QList<MenuAction> &group : groups) {
    // Skipped before first is cleared, so empty groups at the start, middle or end leave no stray
    // separator.
    if (group.isEmpty()) continue;
    if (!first) {
      MenuEntry s;
      s.kind = MenuEntry::Kind::separator;
      s.enabled = false;
      entries.append(s);
    }
    first = false;
    for (const MenuAction &action : group) {
      MenuEntry e;
      e.action = action;
      e.key = keyFor ? keyFor(action.id) : action.id;
      entries.append(e);
    }
  }
  return entries;
}

MenuGroups folderMenuActions(bool allowNesting) {
  QList<MenuAction> first{{QStringLiteral("rename"), QStringLiteral("Rename"), iconPencil(), {}, false, true, {}}};
  if (allowNesting)
    first.append({QStringLiteral("new"), QStringLiteral("New folder inside"), iconFolderAdd(), {}, false, true, {}});
  first.append({QStringLiteral("move"), QStringLiteral("Move to…"), iconFolderMove(), {}, false, true, {}});
  return {first, {{QStringLiteral("delete"), QStringLiteral("Delete folder…"), iconTrash(), {}, true, true, {}}}};
}

QString folderMenuKey(const QString &actionId, const QString &folderId) {
  return actionId + QStringLiteral("-folder-") + folderId;
}

void MenuNavigator::step(int delta) {
  const int n = int(m_entries.size());
  if (n == 0) return;
  // With nothing highlighted the start lies just outside the list, so stepping forward lands on
  // row 0 and stepping back on row n - 1.
  int i = m_current < 0 ? (delta > 0 ? -1 : n) : m_current;
  // At most n tries: if no row is selectable, the loop ends and m_current stays as it was.
  for (int tries = 0; tries < n; ++tries) {
    // C++ % keeps the sign, so n is added before the second one: from row 0 of 5 going back, -1
    // becomes 4.
    i = ((i + delta) % n + n) % n;
    if (m_entries[i].selectable()) {
      m_current = i;
      return;
    }
  }
}

void MenuNavigator::moveFirst() {
  m_current = -1;
  step(+1);
}

void MenuNavigator::moveLast() {
  m_current = -1;
  step(-1);
}

void MenuNavigator::hover(int index) {
  m_current = (index >= 0 && index < m_entries.size() && m_entries[index].selectable()) ? index : -1;
}

std::optional<QString> MenuNavigator::activate() const {
  return activateAt(m_current);
}

std::optional<QString> MenuNavigator::activateAt(int index) const {
  if (index < 0 || index >= m_entries.size() || !m_entries[index].selectable()) return std::nullopt;
  return m_entries[index].action.id;
}

}  // namespace tuvo
