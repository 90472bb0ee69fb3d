#pragma once

#include "kit/views/menu_view.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tuvo::testing {

// The menu opened last inside a window; null when none is open.
inline MenuView *lastMenuIn(const QWidget &window) {
  const auto menus = window.findChildren<MenuView *>();
  return menus.isEmpty() ? nullptr : menus.last();
}

// The menu on show inside a window; null when none is.
inline MenuView *shownMenuIn(const QWidget &window) {
  for (MenuView *menu : window.findChildren<MenuView *>()) {
    if (menu->isVisible()) return menu;
  }
  return nullptr;
}

// Presses and releases the pointer on the entry with this key; false when the menu has none.
inline bool pressMenuEntry(MenuView &menu, const QString &key) {
  const QList<MenuEntry> &entries = menu.navigator().entries();
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i].key != key) continue;
    const QPoint at = menu.entryRect(i).center();
    QTest::mousePress(&menu, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, at);
    return true;
  }
  return false;
}

inline QStringList menuLabels(const MenuView *menu) {
  QStringList out;
  for (const MenuEntry &e : menu->navigator().entries()) out.append(e.action.label);
  return out;
}

}  // namespace tuvo::testing
