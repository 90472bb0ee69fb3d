#include "ui/sidebar/views/notes_list_accessibility.h"

#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/share_group_heading.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace tuvo {

namespace {

// The item at a row of the list's model, or none when the row is gone after a rebuild.
const SidebarItem *listItemAt(const NotesListView *list, int row) {
  if (list == nullptr) return nullptr;
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(list->model());
  if (rows == nullptr || row < 0 || row >= rows->items().size()) return nullptr;
  return &rows->items()[row];
}

bool listItemPressable(const SidebarItem &item) {
  switch (item.kind) {
    case SidebarItemKind::shareHeading:
      return item.share && shareHeadingLook(*item.share).chevron;
    case SidebarItemKind::timelineCard:
    case SidebarItemKind::hiddenRow:
      return true;
    default:
      return false;
  }
}

// The pinned heading's "View all" link, a button of its own inside the heading.
class AccessibleViewAllLink final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  AccessibleViewAllLink(NotesListView *list, int row, QAccessibleInterface *heading)
      : m_list(list), m_row(row), m_heading(heading) {}

  [[nodiscard]] bool isValid() const override {
    const SidebarItem *it = listItemAt(m_list.data(), m_row);
    return it != nullptr && it->kind == SidebarItemKind::pinnedHeading && it->viewAllPinned;
  }
  [[nodiscard]] QObject *object() const override { return nullptr; }
  [[nodiscard]] QWindow *window() const override { return m_heading->window(); }
  [[nodiscard]] QAccessibleInterface *parent() const override { return m_heading; }
  [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString &) override {}
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const SidebarItem *it = listItemAt(m_list.data(), m_row);
    if (t != QAccessible::Name || it == nullptr || !it->viewAllPinned) return {};
    return QStringLiteral("View all %1 pinned notes").arg(*it->viewAllPinned);
  }
  [[nodiscard]] QRect rect() const override {
    const NotesListView *l = m_list.data();
    const SidebarItem *it = listItemAt(l, m_row);
    if (it == nullptr || !it->viewAllPinned) return {};
    const QRect local = viewAllLinkRect(QRectF(l->visualRect(l->model()->index(m_row, 0))), *it->viewAllPinned).toRect();
    return {l->viewport()->mapToGlobal(local.topLeft()), local.size()};
  }
  [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }
  [[nodiscard]] QAccessible::State state() const override { return {}; }
  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
  }
  [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString &name) override {
    NotesListView *l = m_list.data();
    const SidebarItem *it = listItemAt(l, m_row);
    if (it != nullptr && name == pressAction() && l->keys().onItem) l->keys().onItem(it->viewKey());
  }
  [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
  QPointer<NotesListView> m_list;
  int m_row;
  QAccessibleInterface *m_heading;
};

class AccessibleListItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  AccessibleListItem(NotesListView *list, int row) : m_list(list), m_row(row) {}
  ~AccessibleListItem() override {
    if (m_link != 0) QAccessible::deleteAccessibleInterface(m_link);
  }

  [[nodiscard]] bool isValid() const override { return item() != nullptr; }
  [[nodiscard]] QObject *object() const override { return nullptr; }
  [[nodiscard]] QWindow *window() const override {
    const NotesListView *l = m_list.data();
    return l != nullptr ? l->window()->windowHandle() : nullptr;
  }
  [[nodiscard]] QAccessibleInterface *parent() const override {
    return QAccessible::queryAccessibleInterface(m_list.data());
  }
  [[nodiscard]] QAccessibleInterface *child(int index) const override {
    if (index != 0 || childCount() == 0) return nullptr;
    if (m_link == 0) {
      auto *self = const_cast<AccessibleListItem *>(this);
      m_link = QAccessible::registerAccessibleInterface(new AccessibleViewAllLink(self->m_list.data(), m_row, self));
    }
    return QAccessible::accessibleInterface(m_link);
  }
  [[nodiscard]] int childCount() const override {
    const SidebarItem *it = item();
    return it != nullptr && it->kind == SidebarItemKind::pinnedHeading && it->viewAllPinned ? 1 : 0;
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *c) const override {
    return m_link != 0 && c == QAccessible::accessibleInterface(m_link) ? 0 : -1;
  }
  [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override {
    QAccessibleInterface *link = child(0);
    return link != nullptr && link->rect().contains(x, y) ? link : nullptr;
  }
  void setText(QAccessible::Text, const QString &) override {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const SidebarItem *it = item();
    const NotesListView *l = m_list.data();
    if (it == nullptr || l == nullptr) return {};
    if (t == QAccessible::Name) {
      const QString spoken = l->model()->index(m_row, 0).data(Qt::AccessibleTextRole).toString();
      if (it->kind == SidebarItemKind::timelineCard && it->entry)
        return spoken + QStringLiteral(", ") + formatNoteCount(it->entry->noteCount);
      return spoken;
    }
    return {};
  }
  [[nodiscard]] QRect rect() const override {
    const NotesListView *l = m_list.data();
    if (l == nullptr) return {};
    const QRect local = l->visualRect(l->model()->index(m_row, 0));
    return {l->viewport()->mapToGlobal(local.topLeft()), local.size()};
  }
  [[nodiscard]] QAccessible::Role role() const override {
    const SidebarItem *it = item();
    if (it == nullptr) return QAccessible::NoRole;
    switch (it->kind) {
      case SidebarItemKind::row:
      case SidebarItemKind::pinnedRow:
      case SidebarItemKind::cardPair:
        return QAccessible::ListItem;
      case SidebarItemKind::timelineCard:
      case SidebarItemKind::hiddenRow:
        return QAccessible::Button;
      case SidebarItemKind::shareHeading:
        return listItemPressable(*it) ? QAccessible::Button : QAccessible::Heading;
      case SidebarItemKind::pinnedHeading:
      case SidebarItemKind::groupHeading:
      case SidebarItemKind::timelineHeading:
        return QAccessible::Heading;
    }
    return QAccessible::ListItem;
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s;
    const SidebarItem *it = item();
    const NotesListView *l = m_list.data();
    if (it == nullptr || l == nullptr) return s;
    if (it->kind == SidebarItemKind::timelineCard && it->entry) {
      s.expandable = true;
      s.expanded = it->entry->open;
      s.collapsed = !it->entry->open;
    }
    if (it->kind == SidebarItemKind::row) {
      const QModelIndex at = l->model()->index(m_row, 0);
      s.selectable = true;
      s.active = at.data(SidebarNoteRowModel::ActiveRole).toBool();
      // Selected: picked while selecting, else the note being edited.
      const auto *rows = qobject_cast<const SidebarNoteRowModel *>(l->model());
      const bool selecting = rows && (rows->context().selectionActive || !rows->context().selection.isEmpty());
      s.selected = selecting ? at.data(SidebarNoteRowModel::SelectedRole).toBool() : bool(s.active);
      s.focused = s.active && l->hasFocus();
    }
    return s;
  }
  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
  }

  [[nodiscard]] QStringList actionNames() const override {
    const SidebarItem *it = item();
    if (it == nullptr) return {};
    if (it->kind == SidebarItemKind::row) {
      // Every entry of the row's menu is an action of its own, named by its label.
      QStringList names{pressAction()};
      for (const MenuAction &entry : menuEntries(*it)) names << entry.label;
      return names;
    }
    if (listItemPressable(*it)) return {pressAction()};
    return {};
  }
  void doAction(const QString &name) override {
    const SidebarItem *it = item();
    NotesListView *l = m_list.data();
    if (it == nullptr || l == nullptr) return;
    const NotesListKeys &keys = l->keys();
    if (name != pressAction()) {
      for (const MenuAction &entry : menuEntries(*it)) {
        if (entry.label != name || !keys.onMenuEntry) continue;
        keys.onMenuEntry(it->noteIds.first(), entry.id);
        return;
      }
      return;
    }
    if (it->kind == SidebarItemKind::row) {
      if (keys.onOpenRow && !it->noteIds.isEmpty()) keys.onOpenRow(it->noteIds.first());
    } else if (listItemPressable(*it) && keys.onItem) {
      keys.onItem(it->viewKey());
    }
  }
  [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
  [[nodiscard]] const SidebarItem *item() const { return listItemAt(m_list.data(), m_row); }
  [[nodiscard]] QList<MenuAction> menuEntries(const SidebarItem &it) const {
    const NotesListView *l = m_list.data();
    if (l == nullptr || it.noteIds.isEmpty() || !l->keys().menuEntries) return {};
    return l->keys().menuEntries(it.noteIds.first());
  }

  QPointer<NotesListView> m_list;
  int m_row;
  mutable QAccessible::Id m_link = 0;
};

class AccessibleNotesList final : public QAccessibleWidget {
public:
  explicit AccessibleNotesList(NotesListView *list) : QAccessibleWidget(list, QAccessible::List) {}
  ~AccessibleNotesList() override {
    for (QAccessible::Id id : std::as_const(m_children)) QAccessible::deleteAccessibleInterface(id);
  }

  [[nodiscard]] int childCount() const override {
    const QAbstractItemModel *m = list()->model();
    return m != nullptr ? m->rowCount() : 0;
  }
  [[nodiscard]] QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (auto it = m_children.constFind(index); it != m_children.cend()) return QAccessible::accessibleInterface(*it);
    auto *entry = new AccessibleListItem(list(), index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(entry));
    return entry;
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override {
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
      if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    return -1;
  }
  [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override {
    NotesListView *l = list();
    const QModelIndex at = l->indexAt(l->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
  }
  [[nodiscard]] QAccessibleInterface *focusChild() const override {
    NotesListView *l = list();
    const QModelIndex current = l->currentIndex();
    return l->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
  }

private:
  [[nodiscard]] NotesListView *list() const { return static_cast<NotesListView *>(widget()); }

  mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface *notesListFactory(const QString &, QObject *object) {
  if (auto *list = qobject_cast<NotesListView *>(object)) return new AccessibleNotesList(list);
  return nullptr;
}

}  // namespace

void installNotesListAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(notesListFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace tuvo
