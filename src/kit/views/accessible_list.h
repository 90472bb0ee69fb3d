#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QRect>

class QWidget;

namespace tuvo {

// A painted list widget whose rows are its accessible children. A row's interface is made on
// first ask and stays registered, so its id holds, until the list's interface goes.
class AccessibleList : public QAccessibleWidget {
public:
  AccessibleList(QWidget *list, QAccessible::Role role);
  ~AccessibleList() override;

  [[nodiscard]] QAccessibleInterface *child(int index) const override;
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;

protected:
  // A new interface for a row below childCount().
  [[nodiscard]] virtual QAccessibleInterface *makeRow(int index) const = 0;

private:
  mutable QHash<int, QAccessible::Id> m_rows;
};

// One painted row of a list: no object or children of its own, the list's interface as its
// parent. It holds the list weakly, since assistive technology may outlive the widget.
class AccessibleListRow : public QAccessibleInterface {
public:
  AccessibleListRow(QWidget *list, int row) : m_list(list), m_row(row) {}

  [[nodiscard]] QObject *object() const override { return nullptr; }
  [[nodiscard]] QWindow *window() const override;
  [[nodiscard]] QAccessibleInterface *parent() const override;
  [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
  [[nodiscard]] int childCount() const override { return 0; }
  [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString &) override {}

protected:
  // The list, or null once it is gone.
  template <class List>
  [[nodiscard]] List *listAs() const {
    return static_cast<List *>(m_list.data());
  }
  [[nodiscard]] int row() const { return m_row; }
  // `local`, in `area`'s coordinates, on the screen.
  [[nodiscard]] static QRect onScreen(const QWidget &area, const QRect &local);

private:
  QPointer<QWidget> m_list;
  int m_row;
};

// A row that takes actions; none has a key binding.
class AccessibleActionListRow : public AccessibleListRow, public QAccessibleActionInterface {
public:
  using AccessibleListRow::AccessibleListRow;

  void *interface_cast(QAccessible::InterfaceType type) override;
  [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Installs the factory once, however often it is called.
template <QAccessible::InterfaceFactory Factory>
void installAccessibleFactoryOnce() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace tuvo
