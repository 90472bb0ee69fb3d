/*
 * Presents the rows that the folder tree paints itself to assistive technology. The factory wraps
 * a FolderTreeView in a list object, which makes row objects from the tree and an index. Their
 * answers are read from the view at the time of the question, and actions go back into the view's
 * own methods, so no state of a row is kept here.
 */
#include "ui/sidebar/views/folder_tree_view_accessibility.h"

#include "kit/views/accessible_list.h"
#include "ui/sidebar/folder_tree_entries.h"
#include "ui/sidebar/views/folder_tree_view.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Doubles as the key that doAction compares with, so what actionNames offers and what doAction
// accepts have to stay the same string.
const QString kFolderTreeMenuAction = u"Folder actions"_s;

class AccessibleFolderTreeRow final : public AccessibleActionListRow {
public:
  AccessibleFolderTreeRow(FolderTreeView *tree, int row) : AccessibleActionListRow(tree, row) {}

  // A row is known only by its index. When a rebuild leaves 5 rows, an object for row 5 or later
  // turns invalid, while one for row 4 then speaks for whatever entry now stands there.
  [[nodiscard]] bool isValid() const override {
    const FolderTreeView *t = tree();
    return t && row() < t->rows().rows.size();
  }
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const FolderTreeView *view = tree();
    if (!view || t != QAccessible::Name) return {};
    return view->rowAccessibleName(row());
  }
  [[nodiscard]] QRect rect() const override {
    const FolderTreeView *t = tree();
    if (!t) return {};
    return onScreen(*t->viewport(), t->rowRect(row()));
  }
  [[nodiscard]] QAccessible::Role role() const override {
    const FolderTreeView *t = tree();
    return t && t->rowIsFolder(row()) ? QAccessible::Button : QAccessible::ListItem;
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s;
    const FolderTreeView *t = tree();
    if (!t) return s;
    s.selectable = true;
    s.selected = t->rowSelected(row());
    s.focused = t->hasFocus() && t->focusedRow() == row();
    // Only rows that can expand report these states, so a row that cannot open is not announced as
    // collapsed.
    if (t->rowExpandable(row())) {
      s.expandable = true;
      s.expanded = t->rowExpanded(row());
      s.collapsed = !s.expanded;
    }
    return s;
  }
  [[nodiscard]] QStringList actionNames() const override {
    const FolderTreeView *t = tree();
    if (!t) return {};
    QStringList names{pressAction()};
    if (t->rowExpandable(row())) names << toggleAction();
    if (t->rowIsFolder(row())) names << kFolderTreeMenuAction;
    return names;
  }
  [[nodiscard]] QString localizedActionDescription(const QString &name) const override {
    const FolderTreeView *t = tree();
    if (t && name == toggleAction()) {
      const QString folder = t->rowAccessibleName(row()).section(u", "_s, 0, 0);
      return folderChevronLabel(folder, t->rowExpanded(row()));
    }
    return QAccessibleActionInterface::localizedActionDescription(name);
  }
  void doAction(const QString &name) override {
    FolderTreeView *t = tree();
    if (!t) return;
    // A press from here does not ask for a new tab.
    if (name == pressAction()) t->activateRow(row(), false);
    else if (name == toggleAction()) t->toggleRow(row());
    else if (name == kFolderTreeMenuAction) t->openRowMenu(row());
  }

private:
  [[nodiscard]] FolderTreeView *tree() const { return listAs<FolderTreeView>(); }
};

class AccessibleFolderTree final : public AccessibleList {
public:
  explicit AccessibleFolderTree(FolderTreeView *tree) : AccessibleList(tree, QAccessible::Tree) {}

  [[nodiscard]] int childCount() const override { return int(tree()->rows().rows.size()); }
  // The point comes in screen coordinates and rowRect answers in viewport ones, hence the mapping.
  // Null when the point is on no row.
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

protected:
  [[nodiscard]] QAccessibleInterface *makeRow(int index) const override {
    return new AccessibleFolderTreeRow(tree(), index);
  }

private:
  [[nodiscard]] FolderTreeView *tree() const { return static_cast<FolderTreeView *>(widget()); }
};

// Null for any other object lets Qt go on to ask its other factories.
QAccessibleInterface *folderTreeFactory(const QString &, QObject *object) {
  if (auto *tree = qobject_cast<FolderTreeView *>(object)) return new AccessibleFolderTree(tree);
  return nullptr;
}

}  // namespace

void installFolderTreeAccessibility() { installAccessibleFactoryOnce<folderTreeFactory>(); }

}  // namespace tuvo
