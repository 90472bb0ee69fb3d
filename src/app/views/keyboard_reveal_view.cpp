/*
 * Remembers whether a key or a pointer press came last, and uses that when the focus moves inside
 * the scope widget. After a key, the newly focused control is held as pending until the event
 * loop's next turn. It is then compared with the area its enclosing viewports show in common, and
 * scrolled only if the two do not overlap.
 */
#include "app/views/keyboard_reveal_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>

#include <optional>

namespace tuvo {

namespace {

constexpr int kFar = 1'000'000'000;

QRect globalRect(const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

}  // namespace

std::optional<QRect> visibleArea(const QWidget *widget) {
  // Practically unbounded, so a control with no scroll area around it counts as visible. The
  // width, 2,000,000,001, still fits a 32-bit int.
  QRect area(QPoint(-kFar, -kFar), QPoint(kFar, kFar));
  for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
    const auto *scroll = qobject_cast<const QAbstractScrollArea *>(w);
    if (!scroll) continue;
    const QWidget *viewport = scroll->viewport();
    if (!viewport || !viewport->isVisible() || viewport->size().isEmpty()) return std::nullopt;
    area = area.intersected(globalRect(viewport));
  }
  return area;
}

KeyboardRevealView::KeyboardRevealView(QWidget *scope) : QObject(scope), m_scope(scope) {
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
}

KeyboardRevealView::~KeyboardRevealView() {
  if (qApp) qApp->removeEventFilter(this);
}

bool KeyboardRevealView::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress) {
    m_keyboardMode = true;
  } else if ((type == QEvent::MouseButtonPress || type == QEvent::TouchBegin || type == QEvent::TabletPress) &&
             watched->isWidgetType()) {
    m_keyboardMode = false;
  }
  return false;
}

void KeyboardRevealView::onFocusChanged(QWidget *now) {
  if (!m_keyboardMode || !now || !m_scope || !m_scope->isAncestorOf(now)) return;
  m_pending = now;
  // After the frame: the focus change may have started a layout that moves the control.
  QTimer::singleShot(0, this, &KeyboardRevealView::revealNow);
}

void KeyboardRevealView::revealNow() {
  QWidget *target = m_pending.data();
  // Cleared before the checks: of two focus changes in one turn, the first timer handles the newer
  // control and the second finds nothing.
  m_pending.clear();
  if (!target || QApplication::focusWidget() != target || !target->isVisible()) return;
  const std::optional<QRect> area = visibleArea(target);
  if (!area) return;
  const QRect r = globalRect(target);
  // QRect edges are inclusive, so one shared pixel row is enough: a control ending at y 100
  // overlaps an area starting at y 100.
  if (r.right() >= area->left() && area->right() >= r.left() && r.bottom() >= area->top() &&
      area->bottom() >= r.top()) {
    return;
  }
  // From the innermost area outwards, so that each outer one measures the control where the inner
  // scroll has put it.
  for (QWidget *w = target->parentWidget(); w; w = w->parentWidget()) {
    if (auto *scroll = qobject_cast<QScrollArea *>(w)) scroll->ensureWidgetVisible(target, 0, 0);
  }
}

}  // namespace tuvo
