#include "ui/sidebar/views/folder_tree_view_accessibility.h"

#include "ui/sidebar/folder_tree_entries.h"
#include "ui/sidebar/views/folder_tree_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kFolderTreeMenuAction = u"Folder actions"_s;

class AccessibleFolderTreeRow final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  AccessibleFolderTreeRow(FolderTreeView *tree, int row) : m_tree(tree), m_row(row) {}

  [[nodiscard]] bool isValid() const override {
    const FolderTreeView *t = m_tree.data();
    return t && m_row < t->rows().rows.size();
  }
  [[nodiscard]] QObject *object() const override { return nullptr; }
  [[nodiscard]] QWindow *window() const override {
    const FolderTreeView *t = m_tree.data();
    return t ? t->window()->windowHandle() : nullptr;
  }
  [[nodiscard]] QAccessibleInterface *parent() const override {
    return QAccessible::queryAccessibleInterface(m_tree.data());
  }
  [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString &) override {}
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const FolderTreeView *tree = m_tree.data();
    if (!tree || t != QAccessible::Name) return {};
    return tree->rowAccessibleName(m_row);
  }
  [[nodiscard]] QRect rect() const override {
    const FolderTreeView *t = m_tree.data();
    if (!t) return {};
    const QRect local = t->rowRect(m_row);
    return {t->viewport()->mapToGlobal(local.topLeft()), local.size()};
  }
  [[nodiscard]] QAccessible::Role role() const override {
    const FolderTreeView *t = m_tree.data();
    return t && t->rowIsFolder(m_row) ? QAccessible::Button : QAccessible::ListItem;
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s;
    const FolderTreeView *t = m_tree.data();
    if (!t) return s;
    s.selectable = true;
    s.selected = t->rowSelected(m_row);
    s.focused = t->hasFocus() && t->focusedRow() == m_row;
    if (t->rowExpandable(m_row)) {
      s.expandable = true;
      s.expanded = t->rowExpanded(m_row);
      s.collapsed = !s.expanded;
    }
    return s;
  }
  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
  }
  [[nodiscard]] QStringList actionNames() const override {
    const FolderTreeView *t = m_tree.data();
    if (!t) return {};
    QStringList names{pressAction()};
    if (t->rowExpandable(m_row)) names << toggleAction();
    if (t->rowIsFolder(m_row)) names << kFolderTreeMenuAction;
    return names;
  }
  [[nodiscard]] QString localizedActionDescription(const QString &name) const override {
    const FolderTreeView *t = m_tree.data();
    if (t && name == toggleAction()) {
      const QString folder = t->rowAccessibleName(m_row).section(u", "_s, 0, 0);
      return folderChevronLabel(folder, t->rowExpanded(m_row));
    }
    return QAccessibleActionInterface::localizedActionDescription(name);
  }
  void doAction(const QString &name) override {
    FolderTreeView *t = m_tree.data();
    if (!t) return;
    if (name == pressAction()) t->activateRow(m_row, false);
    else if (name == toggleAction()) t->toggleRow(m_row);
    else if (name == kFolderTreeMenuAction) t->openRowMenu(m_row);
  }
  [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
  QPointer<FolderTreeView> m_tree;
  int m_row;
};

class AccessibleFolderTree final : public QAccessibleWidget {
public:
  explicit AccessibleFolderTree(FolderTreeView *tree) : QAccessibleWidget(tree, QAccessible::Tree) {}
  ~AccessibleFolderTree() override {
    for (QAccessible::Id id : std::as_const(m_children)) QAccessible::deleteAccessibleInterface(id);
  }

  [[nodiscard]] int childCount() const override { return int(tree()->rows().rows.size()); }
  [[nodiscard]] QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (auto it = m_children.constFind(index); it != m_children.cend()) return QAccessible::accessibleInterface(*it);
    auto *row = new AccessibleFolderTreeRow(tree(), index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override {
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
      if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    return -1;
  }
  [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override {
    FolderTreeView *t = tree();
    for (int i = 0; i < childCount(); ++i) {
      if (t->rowRect(i).contains(t->viewport()->mapFromGlobal(QPoint(x, y)))) return child(i);
    }
    return nullptr;
  }
  [[nodiscard]] QAccessibleInterface *focusChild() const override {
    FolderTreeView *t = tree();
    return t->hasFocus() && t->focusedRow() >= 0 ? child(t->focusedRow()) : nullptr;
  }

private:
  [[nodiscard]] FolderTreeView *tree() const { return static_cast<FolderTreeView *>(widget()); }

  mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface *folderTreeFactory(const QString &, QObject *object) {
  if (auto *tree = qobject_cast<FolderTreeView *>(object)) return new AccessibleFolderTree(tree);
  return nullptr;
}

}  // namespace

void installFolderTreeAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(folderTreeFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace tuvo
