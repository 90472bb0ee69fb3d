#pragma once

#include "kit/views/elided_label.h"
#include "kit/views/menu_view.h"
#include "kit/views/scroll_across.h"
#include "kit/views/toast_view.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace tuvo::testing {

// Where a view is cut off on screen. `elides` names the views (by object name) whose text is
// meant to end in an ellipsis when it is too long.
struct LayoutCheck {
  QStringList elides;
};

namespace detail {

inline QString describe(const QWidget &w) {
  QString name = w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
  if (const auto *label = qobject_cast<const QLabel *>(&w)) name += QStringLiteral(" \"") + label->text() + u'"';
  if (const auto *button = qobject_cast<const QAbstractButton *>(&w); button && !button->text().isEmpty())
    name += QStringLiteral(" \"") + button->text() + u'"';
  if (const auto *field = qobject_cast<const QLineEdit *>(&w))
    name += QStringLiteral(" \"") + (field->text().isEmpty() ? field->placeholderText() : field->text()) + u'"';
  return name;
}

// The part of the window a widget really shows: its rectangle cut by every ancestor's.
inline QRect shownRect(const QWidget &w) {
  QRect shown(w.mapTo(w.window(), QPoint(0, 0)), w.size());
  for (const QWidget *p = w.parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    shown &= QRect(p->mapTo(p->window(), QPoint(0, 0)), p->size());
  if (const QWidget *window = w.window()) shown &= window->rect();
  return shown;
}

// Inside a scroll area that may scroll that way, being cut off is what scrolling is for.
inline bool scrollsAway(const QWidget &w, Qt::Orientation direction) {
  for (const QWidget *p = w.parentWidget(); p; p = p->parentWidget()) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
    if (!area || !area->viewport()->isAncestorOf(&w)) continue;
    const Qt::ScrollBarPolicy policy =
        direction == Qt::Horizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
    if (policy != Qt::ScrollBarAlwaysOff) return true;
    if (direction == Qt::Horizontal && area->property(kScrollsAcrossProperty).toBool()) return true;
  }
  return false;
}

// A row of a list that scrolls can be brought out from under a toast when some place in the
// list's scroll range shows it whole and clear of the toast (`over`, in window coordinates); a
// fixed control cannot, nor can the last rows of a list already scrolled as far as it goes.
inline bool scrollsOutFromUnder(const QWidget &w, const QRect &over) {
  for (const QWidget *p = w.parentWidget(); p; p = p->parentWidget()) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(p);
    if (!area || !area->viewport()->isAncestorOf(&w)) continue;
    const QScrollBar *bar = area->verticalScrollBar();
    if (bar->maximum() <= bar->minimum()) continue;
    const QWidget *port = area->viewport();
    const int height = port->height();
    const int rowTop = w.mapTo(port, QPoint(0, 0)).y() + bar->value();  // in the list's content
    const int rowHeight = w.height();
    const QRect toast(port->mapFrom(port->window(), over.topLeft()), over.size());
    // Scroll values that show the row whole above the toast, or whole below it.
    const auto reachable = [&](int low, int high) {
      return std::max(low, bar->minimum()) <= std::min(high, bar->maximum());
    };
    const int above = std::min(toast.top(), height);
    if (reachable(rowTop + rowHeight - above, rowTop)) return true;
    const int below = std::max(toast.bottom() + 1, 0);
    if (reachable(rowTop + rowHeight - height, rowTop - below)) return true;
  }
  return false;
}

inline bool textFits(const QWidget &w, const LayoutCheck &rules, QString *why) {
  // Text meant to end in an ellipsis.
  if (rules.elides.contains(w.objectName()) || w.property(kElidesTextProperty).toBool()) return true;
  if (const auto *label = qobject_cast<const QLabel *>(&w)) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return true;
    const QRect room = label->contentsRect();
    // Cut to a width it no longer has: the whole text (its tooltip or spoken name) would fit.
    if (const QString shown = label->text(); shown.endsWith(u'…') && !label->wordWrap()) {
      for (const QString &whole : {label->toolTip(), label->accessibleName()}) {
        if (whole.size() < shown.size() || !whole.startsWith(shown.chopped(1))) continue;
        const int needed = label->fontMetrics().horizontalAdvance(whole);
        if (needed <= room.width()) {
          *why = QStringLiteral("cut short to \"%1\", though the whole \"%2\" needs %3 px of its %4")
                     .arg(shown, whole)
                     .arg(needed)
                     .arg(room.width());
          return false;
        }
      }
    }
    if (label->wordWrap()) {
      const int needed = label->heightForWidth(label->width());
      if (needed > label->height() + 1) {
        *why = QStringLiteral("wrapped text needs %1 px of height, has %2").arg(needed).arg(label->height());
        return false;
      }
      return true;
    }
    const QSize needed = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())
                             ? label->sizeHint() - QSize(label->margin() * 2, label->margin() * 2)
                             : label->fontMetrics().size(Qt::TextSingleLine, label->text());
    if (needed.width() > room.width() + 1 || label->fontMetrics().height() > room.height() + 1) {
      *why = QStringLiteral("text needs %1x%2, has %3x%4")
                 .arg(needed.width())
                 .arg(label->fontMetrics().height())
                 .arg(room.width())
                 .arg(room.height());
      return false;
    }
    return true;
  }
  if (const auto *field = qobject_cast<const QLineEdit *>(&w)) {
    const int needed = field->fontMetrics().height() + field->textMargins().top() + field->textMargins().bottom();
    if (needed > field->height()) {
      *why = QStringLiteral("its line needs %1 px of height, has %2").arg(needed).arg(field->height());
      return false;
    }
    return true;
  }
  // A menu paints its entries itself; its wanted width is what its longest entry needs.
  if (const auto *menu = qobject_cast<const MenuView *>(&w)) {
    if (menu->sizeHint().width() > menu->width() + 1) {
      *why = QStringLiteral("its entries need %1 px, has %2").arg(menu->sizeHint().width()).arg(menu->width());
      return false;
    }
    return true;
  }
  if (const auto *button = qobject_cast<const QAbstractButton *>(&w)) {
    if (button->text().isEmpty()) return true;
    const QSize hint = button->sizeHint();
    if (hint.width() > button->width() + 1) {
      *why = QStringLiteral("its label needs %1 px, has %2").arg(hint.width()).arg(button->width());
      return false;
    }
  }
  return true;
}

inline void check(const QWidget &w, const LayoutCheck &rules, QStringList &found, bool insideCut = false) {
  if (!w.isVisible()) return;
  bool cut = insideCut;
  if (!w.isWindow() && w.width() > 0 && w.height() > 0) {
    const QRect whole(w.mapTo(w.window(), QPoint(0, 0)), w.size());
    const QRect shown = shownRect(w);
    const bool cutAcross = shown.width() < whole.width() && !scrollsAway(w, Qt::Horizontal);
    const bool cutDown = shown.height() < whole.height() && !scrollsAway(w, Qt::Vertical);
    if (!shown.isEmpty() && (cutAcross || cutDown) && !insideCut) {
      cut = true;
      const QWidget *holder = w.parentWidget();
      found << describe(w) + QStringLiteral(": cut off, %1x%2 shown of %3x%4 at %5,%6 in %7 %8x%9")
                                 .arg(shown.width())
                                 .arg(shown.height())
                                 .arg(whole.width())
                                 .arg(whole.height())
                                 .arg(w.x())
                                 .arg(w.y())
                                 .arg(holder ? describe(*holder) : QString())
                                 .arg(holder ? holder->width() : 0)
                                 .arg(holder ? holder->height() : 0);
    }
    QString why;
    if (!textFits(w, rules, &why)) found << describe(w) + QStringLiteral(": ") + why;
  }
  for (const QObject *child : w.children()) {
    if (const auto *cw = qobject_cast<const QWidget *>(child); cw && !cw->isWindow()) check(*cw, rules, found, cut);
  }
}

}  // namespace detail

// Every shown view under `root` that is cut off by what holds it (outside scrolling), and every
// label, field or button whose text does not fit its room.
inline QStringList clippedViews(const QWidget &root, const LayoutCheck &rules = {}) {
  QStringList found;
  detail::check(root, rules, found);
  return found;
}

// Every control under `root` that the shown toast lies over: a toast must leave them usable.
inline QStringList coveredByToast(const QWidget &root) {
  QStringList found;
  const auto windowRect = [](const QWidget &w) { return QRect(w.mapTo(w.window(), QPoint(0, 0)), w.size()); };
  for (const ToastView *toast : root.findChildren<ToastView *>()) {
    if (!toast->isVisible()) continue;
    const QRect over = windowRect(*toast);
    for (const QWidget *w : root.findChildren<QWidget *>()) {
      if (!w->isVisible() || w == toast || toast->isAncestorOf(w) || w->isAncestorOf(toast)) continue;
      const bool control = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
                           ((w->focusPolicy() & Qt::ClickFocus) != 0 && !qobject_cast<const QAbstractScrollArea *>(w) &&
                            !qobject_cast<const QAbstractScrollArea *>(w->parentWidget()) &&
                            w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
      if (!control || w->isWindow() || detail::scrollsOutFromUnder(*w, over)) continue;
      const QRect shown = detail::shownRect(*w);
      if (!shown.isEmpty() && shown.intersects(over))
        found << detail::describe(*w) + QStringLiteral(": under the toast");
    }
  }
  return found;
}

}  // namespace tuvo::testing
