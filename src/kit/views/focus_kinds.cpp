/*
 * Answers two questions about a focused widget: does it take typed text, and does it use
 * activation keys itself. Both climb from the widget to its window, because the focus may sit on
 * an inner part of the control that matters.
 */
#include "kit/views/focus_kinds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace tuvo {

bool isTextInput(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)) return true;
    // The nearest text view decides: a read-only one answers false here and never reaches the
    // input-method test below. Line fields and spin boxes count even when read-only.
    if (const auto *edit = qobject_cast<const QTextEdit *>(w)) return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(w)) return !edit->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(w)) return combo->isEditable();
    // Checked last, so the window itself is still examined, but nothing beyond it.
    if (w->isWindow()) break;
  }
  // Custom editors announce themselves by taking input-method events.
  return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
}

bool offersActivation(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    // Known classes are tested first; the accessible role is asked only for the rest.
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTabBar *>(w) ||
        qobject_cast<const QMenu *>(w) || qobject_cast<const QMenuBar *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QAbstractItemView *>(w)) {
      return true;
    }
    // Painted controls (tab cells, menu rows) say what they are to assistive technology.
    if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(w))) {
      switch (face->role()) {
      case QAccessible::Button:
      case QAccessible::PageTab:
      case QAccessible::MenuItem:
      case QAccessible::CheckBox:
      case QAccessible::RadioButton:
      case QAccessible::ButtonMenu:
        return true;
      default:
        // Leaves only the switch: an unlisted role settles nothing, and the climb goes on to the
        // parent.
        break;
      }
    }
    if (w->isWindow()) break;
  }
  return false;
}

}  // namespace tuvo
