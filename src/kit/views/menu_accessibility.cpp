#include "kit/views/menu_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "kit/views/menu_view.h"

namespace tuvo {

namespace {

class AccessibleMenuEntry final : public QAccessibleInterface {
public:
  AccessibleMenuEntry(MenuView *menu, int index) : m_menu(menu), m_index(index) {}

  [[nodiscard]] bool isValid() const override {
    const MenuView *m = m_menu.data();
    return m != nullptr && m_index < m->navigator().entries().size();
  }
  [[nodiscard]] QObject *object() const override { return nullptr; }
  [[nodiscard]] QWindow *window() const override {
    const MenuView *m = m_menu.data();
    return m != nullptr ? m->window()->windowHandle() : nullptr;
  }
  [[nodiscard]] QAccessibleInterface *parent() const override {
    return QAccessible::queryAccessibleInterface(m_menu.data());
  }
  [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString &) override {}

  [[nodiscard]] QString text(QAccessible::Text t) const override {
    const MenuEntry *e = entry();
    if (e == nullptr) return {};
    if (t == QAccessible::Name) return e->kind == MenuEntry::Kind::header ? e->headerText : e->action.label;
    if (t == QAccessible::Accelerator && e->kind == MenuEntry::Kind::action) return e->action.hint.value_or(QString());
    return {};
  }
  [[nodiscard]] QRect rect() const override {
    const MenuView *m = m_menu.data();
    if (m == nullptr) return {};
    const QRect local = m->entryRect(m_index);
    return {m->mapToGlobal(local.topLeft()), local.size()};
  }
  [[nodiscard]] QAccessible::Role role() const override {
    const MenuEntry *e = entry();
    if (e == nullptr) return QAccessible::NoRole;
    switch (e->kind) {
      case MenuEntry::Kind::separator: return QAccessible::Separator;
      case MenuEntry::Kind::header: return QAccessible::StaticText;
      case MenuEntry::Kind::action: break;
    }
    return QAccessible::MenuItem;
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s;
    const MenuEntry *e = entry();
    const MenuView *m = m_menu.data();
    if (e == nullptr || m == nullptr) return s;
    s.focusable = e->selectable();
    s.focused = m->navigator().current() == m_index;
    s.disabled = e->kind == MenuEntry::Kind::action && !e->action.enabled;
    if (e->kind == MenuEntry::Kind::action && e->action.checked) {
      s.checkable = true;
      s.checked = *e->action.checked;
    }
    return s;
  }

private:
  [[nodiscard]] const MenuEntry *entry() const {
    const MenuView *m = m_menu.data();
    if (m == nullptr || m_index >= m->navigator().entries().size()) return nullptr;
    return &m->navigator().entries()[m_index];
  }

  QPointer<MenuView> m_menu;
  int m_index;
};

class AccessibleMenu final : public QAccessibleWidget {
public:
  explicit AccessibleMenu(MenuView *menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}
  ~AccessibleMenu() override {
    for (QAccessible::Id id : std::as_const(m_children)) QAccessible::deleteAccessibleInterface(id);
  }

  [[nodiscard]] int childCount() const override { return int(menu()->navigator().entries().size()); }
  [[nodiscard]] QAccessibleInterface *child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    if (auto it = m_children.constFind(index); it != m_children.cend()) return QAccessible::accessibleInterface(*it);
    auto *entry = new AccessibleMenuEntry(menu(), index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(entry));
    return entry;
  }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override {
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
      if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    return -1;
  }
  [[nodiscard]] QAccessibleInterface *focusChild() const override { return child(menu()->navigator().current()); }

private:
  [[nodiscard]] MenuView *menu() const { return static_cast<MenuView *>(widget()); }

  mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface *menuFactory(const QString &, QObject *object) {
  if (auto *menu = qobject_cast<MenuView *>(object)) return new AccessibleMenu(menu);
  return nullptr;
}

}  // namespace

void installMenuAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(menuFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace tuvo
