/*
 * Computes where a menu panel and its submenu go and how tall the menu may be, purely from numbers
 * the caller passes in. It also keeps the small back and forward state of the open submenu.
 */
#include "ui/home/view_menu_layout.h"

#include <algorithm>

namespace tuvo {

namespace {
constexpr double kViewMenuCutMargin = 12;
constexpr double kViewMenuRowMin = 20;
constexpr double kViewSubmenuGap = 4;
constexpr double kViewScreenMargin = 8;
}  // namespace

double viewMenuMaxHeight(double windowHeight, double buttonBottom, double bottomInset) {
  const double room = windowHeight - (buttonBottom + kViewMenuGap) - bottomInset - kViewMenuCutMargin;
  return std::max(kViewMenuMinHeight, room);
}

double viewMenuFittedHeight(double maxHeight, double columnHeight, const QList<MenuColumnChild> &children) {
  const double limit = maxHeight - kViewMenuCutMargin;
  // A column within 12 px of maxHeight already counts as too tall: at 160 the limit is 148, so a
  // column of 150 is cut.
  if (columnHeight <= limit) return maxHeight;
  std::optional<double> centre;
  for (const MenuColumnChild &child : children) {
    if (child.height < kViewMenuRowMin) continue;
    const double mid = child.top + child.height / 2;
    // Later children overwrite earlier ones, so the list must run from top to bottom.
    if (mid <= limit) centre = mid;
  }
  return centre ? *centre + kViewMenuCutMargin : maxHeight;
}

QPointF viewMenuPanelTopLeft(QPointF buttonBottomRight, double panelWidth) {
  return {buttonBottomRight.x() - panelWidth, buttonBottomRight.y() + kViewMenuGap};
}

SubmenuPlacement viewSubmenuPlacement(double panelRight, double rowTop, double screenWidth) {
  const double x = panelRight + kViewSubmenuGap;
  return {kViewSubmenuWidth + x > screenWidth - kViewScreenMargin, QPointF(x, rowTop - kViewMenuGap)};
}

void ViewMenuNavigation::reset() {
  m_open.reset();
  m_last.reset();
}

void ViewMenuNavigation::toggle(FilterSubmenu submenu) {
  // m_last stays as it is: after back from one submenu, opening and closing another by its row
  // still lets forward reopen the first.
  if (m_open == submenu) m_open.reset();
  else m_open = submenu;
}

bool ViewMenuNavigation::back() {
  if (!m_open) return false;
  m_last = m_open;
  m_open.reset();
  return true;
}

bool ViewMenuNavigation::forward() {
  if (m_open || !m_last) return false;
  m_open = m_last;
  m_last.reset();
  return true;
}

}  // namespace tuvo
