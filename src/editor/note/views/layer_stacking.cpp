/*
 * Qt paints later children over earlier ones, so only siblings after the widget are checked, and
 * the first visible overlap is enough to raise it. Without a parent nothing happens.
 */
#include "editor/note/views/layer_stacking.h"

#include <QWidget>

namespace tuvo {

void raiseOverSiblings(QWidget *widget, const QWidget *over) {
  const QWidget *parent = widget ? widget->parentWidget() : nullptr;
  if (!parent) return;
  const QObjectList &siblings = parent->children();
  const QRect area = widget->geometry();
  for (qsizetype i = siblings.indexOf(widget) + 1; i < siblings.size(); ++i) {
    const QWidget *later = qobject_cast<const QWidget *>(siblings[i]);
    if (later && later != over && !later->isWindow() && later->isVisible() && later->geometry().intersects(area)) {
      widget->raise();
      return;
    }
  }
}

}  // namespace tuvo
