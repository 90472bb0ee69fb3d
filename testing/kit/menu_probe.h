#pragma once

#include "ui/kit/views/menu_view.h"

#include <QStringList>
#include <QWidget>

namespace tuvo::testing {

// The menu opened last inside a window; null when none is open.
inline MenuView *lastMenuIn(const QWidget &window) {
  const auto menus = window.findChildren<MenuView *>();
  return menus.isEmpty() ? nullptr : menus.last();
}

inline QStringList menuLabels(const MenuView *menu) {
  QStringList out;
  for (const MenuEntry &e : menu->navigator().entries()) out.append(e.action.label);
  return out;
}

}  // namespace tuvo::testing
