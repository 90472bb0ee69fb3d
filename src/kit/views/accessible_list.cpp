/*
 * Gives a painted list accessible children that have no widgets of their own. Rows are made on
 * demand and kept by id in Qt's accessibility cache, which child and indexOfChild both go through.
 * Each row reaches its list through a weak pointer and answers null for window and parent once the
 * list is gone.
 */
#include "kit/views/accessible_list.h"

#include <QWidget>
#include <QWindow>

namespace tuvo {

AccessibleList::AccessibleList(QWidget *list, QAccessible::Role role) : QAccessibleWidget(list, role) {}

AccessibleList::~AccessibleList() {
  // The cache owns registered interfaces, so the rows live on unless they are deleted by id here.
  for (QAccessible::Id id : std::as_const(m_rows)) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *AccessibleList::child(int index) const {
  // Checked before the lookup, so a row made earlier isn't handed out once the list has become
  // shorter.
  if (index < 0 || index >= childCount()) return nullptr;
  if (auto it = m_rows.constFind(index); it != m_rows.cend()) return QAccessible::accessibleInterface(*it);
  QAccessibleInterface *row = makeRow(index);
  m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
  return row;
}

int AccessibleList::indexOfChild(const QAccessibleInterface *child) const {
  // Searches just the rows made so far; an interface that child() didn't hand out gives -1.
  for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
    if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
  return -1;
}

QWindow *AccessibleListRow::window() const {
  const QWidget *list = m_list.data();
  return list != nullptr ? list->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleListRow::parent() const {
  return QAccessible::queryAccessibleInterface(m_list.data());
}

QRect AccessibleListRow::onScreen(const QWidget &area, const QRect &local) {
  return {area.mapToGlobal(local.topLeft()), local.size()};
}

void *AccessibleActionListRow::interface_cast(QAccessible::InterfaceType type) {
  // The cast matters: the action interface is a second base at its own address inside the object,
  // and a plain void pointer to this would be read wrongly.
  if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
  return nullptr;
}

}  // namespace tuvo
