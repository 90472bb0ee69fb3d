#pragma once

#include <QList>
#include <QPointF>

#include <optional>

namespace tuvo {

enum class FilterSubmenu { when, tags };

inline constexpr double kViewMenuMinHeight = 160;
inline constexpr double kViewMenuGap = 6;
inline constexpr double kViewMenuWidth = 232;
inline constexpr double kViewSubmenuWidth = 220;

// The menu's greatest height below the button, never under 160 px.
[[nodiscard]] double viewMenuMaxHeight(double windowHeight, double buttonBottom, double bottomInset);

// One child of the menu's column: its top within the column and its height.
struct MenuColumnChild {
  double top = 0;
  double height = 0;
};
// A menu taller than the space ends across the middle of a row, so that it shows it scrolls:
// the centre of the last row (20 px or taller) at or above maxHeight − 12, plus 12. The
// height stays when the column fits or no row qualifies.
[[nodiscard]] double viewMenuFittedHeight(double maxHeight, double columnHeight, const QList<MenuColumnChild> &children);

// The main panel's top-left: its top-right corner 6 px below the button's bottom-right.
[[nodiscard]] QPointF viewMenuPanelTopLeft(QPointF buttonBottomRight, double panelWidth);

struct SubmenuPlacement {
  bool replacesMenu = false;
  QPointF offset;  // top-left of a submenu beside the menu, global
};
// Beside the menu, 4 px right of it and 6 px above its row, unless the submenu would come
// within 8 px of the screen's right edge; then it replaces the menu.
[[nodiscard]] SubmenuPlacement viewSubmenuPlacement(double panelRight, double rowTop, double screenWidth);

// The open submenu and the pointer's back and forward commands.
class ViewMenuNavigation {
public:
  [[nodiscard]] std::optional<FilterSubmenu> open() const { return m_open; }
  [[nodiscard]] std::optional<FilterSubmenu> last() const { return m_last; }
  // Opening the popover starts at the main menu.
  void reset();
  // The row of a submenu pressed: opens it, or closes it when it is the open one.
  void toggle(FilterSubmenu submenu);
  void close() { m_open.reset(); }
  // True when handled: back closes an open submenu and remembers it.
  bool back();
  // True when handled: forward reopens the submenu back closed; the caller places it.
  bool forward();

private:
  std::optional<FilterSubmenu> m_open;
  std::optional<FilterSubmenu> m_last;
};

}  // namespace tuvo
