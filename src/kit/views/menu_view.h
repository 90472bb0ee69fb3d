#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "kit/menu_model.h"
#include "kit/menu_placement.h"
#include "kit/views/kit_style.h"

namespace tuvo {

// The painted popup menu: a card with a column of entries, driven by a MenuNavigator.
// Arrows and Home/End move, Enter chooses, Escape or a press outside dismisses.
class MenuView final : public QWidget {
  Q_OBJECT

public:
  MenuView(QList<MenuEntry> entries, QWidget *parent, MenuStyle style = {});

  [[nodiscard]] const MenuNavigator &navigator() const { return m_nav; }
  [[nodiscard]] QRect entryRect(int index) const;
  // An action's label as it is drawn: cut with an ellipsis where its room is too short.
  [[nodiscard]] QString shownLabel(int index) const;
  [[nodiscard]] QSize sizeHint() const override;
  void dismiss();

signals:
  void finished(std::optional<QString> id);

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  [[nodiscard]] int entryAt(QPoint pos) const;
  // Where an action's text goes, after its icon and before its tick; the label also leaves its hint room.
  [[nodiscard]] QRect textRect(int index) const;
  [[nodiscard]] QRect labelRect(int index) const;
  void announceCurrent();
  void finish(std::optional<QString> id);

  MenuNavigator m_nav;
  MenuStyle m_style;
  bool m_done = false;
};

struct ContextMenuConfig {
  QPoint globalPosition;
  QList<MenuEntry> entries;
  std::optional<QRect> region;  // global
  std::optional<QRect> avoid;   // global
  std::function<void(std::optional<QString>)> onResult = {};
  std::function<void(const MenuGeometry &)> onGeometry = {};
  MenuStyle style = {};
  bool pausesToasts = false;  // hides the window's toast and stops its countdown while open
};

// Opens a menu over the window of `context`; nothing is shown without a window. The result
// arrives once; the handle is weak.
QPointer<MenuView> showContextMenu(QWidget *context, ContextMenuConfig config);

}  // namespace tuvo
