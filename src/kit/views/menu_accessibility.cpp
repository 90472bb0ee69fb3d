/*
 * Presents a `MenuView` to assistive technology as a popup menu with one child per entry.
 * `menuFactory` makes an `AccessibleMenu` for the view, which in turn makes an
 * `AccessibleMenuEntry` for a row index. The rows hold no copy of their entry: name, role and
 * state are read from the view's navigator at each query, so they follow the highlight as it
 * moves.
 */
#include "kit/views/menu_accessibility.h"

#include "kit/views/accessible_list.h"
#include "kit/views/menu_view.h"

namespace tuvo {

namespace {

class AccessibleMenuEntry final : public AccessibleListRow {
public:
  AccessibleMenuEntry(MenuView *menu, int index) : AccessibleListRow(menu, index) {}

  [[nodiscard]] bool isValid() const override {
    const MenuView *m = menu();
    // An index past the end of the entries makes the row invalid.
    return m != nullptr && row() < m->navigator().entries().size();
  }
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const MenuEntry *e = entry();
    if (e == nullptr) return {};
    if (t == QAccessible::Name) return e->kind == MenuEntry::Kind::header ? e->headerText : e->action.label;
    // The shortcut hint is reported for actions alone; an action without one gives an empty
    // string.
    if (t == QAccessible::Accelerator && e->kind == MenuEntry::Kind::action) return e->action.hint.value_or(QString());
    return {};
  }
  [[nodiscard]] QRect rect() const override {
    const MenuView *m = menu();
    if (m == nullptr) return {};
    return onScreen(*m, m->entryRect(row()));
  }
  [[nodiscard]] QAccessible::Role role() const override {
    const MenuEntry *e = entry();
    if (e == nullptr) return QAccessible::NoRole;
    switch (e->kind) {
      case MenuEntry::Kind::separator: return QAccessible::Separator;
      case MenuEntry::Kind::header: return QAccessible::StaticText;
      // Actions leave the switch and get the menu item role below.
      case MenuEntry::Kind::action: break;
    }
    return QAccessible::MenuItem;
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s;
    const MenuEntry *e = entry();
    const MenuView *m = menu();
    if (e == nullptr || m == nullptr) return s;
    s.focusable = e->selectable();
    // Focus here means the navigator's highlighted row. The rows are painted, not widgets, so
    // keyboard focus stays on the whole menu.
    s.focused = m->navigator().current() == row();
    s.disabled = e->kind == MenuEntry::Kind::action && !e->action.enabled;
    // `checked` is optional: without a value the item is not checkable, while a value of false
    // means checkable and off.
    if (e->kind == MenuEntry::Kind::action && e->action.checked) {
      s.checkable = true;
      s.checked = *e->action.checked;
    }
    return s;
  }

private:
  [[nodiscard]] const MenuView *menu() const { return listAs<MenuView>(); }
  // Looked up anew for each query and null when the view or row is gone, so callers test it before
  // use.
  [[nodiscard]] const MenuEntry *entry() const {
    const MenuView *m = menu();
    if (m == nullptr || row() >= m->navigator().entries().size()) return nullptr;
    return &m->navigator().entries()[row()];
  }
};

class AccessibleMenu final : public AccessibleList {
public:
  explicit AccessibleMenu(MenuView *menu) : AccessibleList(menu, QAccessible::PopupMenu) {}

  [[nodiscard]] int childCount() const override { return int(menu()->navigator().entries().size()); }
  [[nodiscard]] QAccessibleInterface *focusChild() const override { return child(menu()->navigator().current()); }

protected:
  [[nodiscard]] QAccessibleInterface *makeRow(int index) const override {
    return new AccessibleMenuEntry(menu(), index);
  }

private:
  [[nodiscard]] MenuView *menu() const { return static_cast<MenuView *>(widget()); }
};

QAccessibleInterface *menuFactory(const QString &, QObject *object) {
  if (auto *menu = qobject_cast<MenuView *>(object)) return new AccessibleMenu(menu);
  // Null tells Qt that this factory does not handle the object, and it goes on to the others.
  return nullptr;
}

}  // namespace

// The `MenuView` constructor calls this for every menu, so the factory must not be added again
// each time.
void installMenuAccessibility() { installAccessibleFactoryOnce<menuFactory>(); }

}  // namespace tuvo
