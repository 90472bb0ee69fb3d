/*
 * Stacks modal layers over a window and decides which one a key or press may close. A barrier
 * turns Escape and outside presses into calls on its window's layer object, which asks the stack;
 * the stack's callback then runs the owner's dismiss handler and closes the barrier. Content that
 * finishes by itself calls close() directly. Either way close() also settles where the keyboard
 * focus goes next.
 */
#include "kit/views/overlay_layer.h"

#include "kit/views/focus_return.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tuvo {

OverlayBarrier::OverlayBarrier(const OverlayLayerConfig &config, QWidget *window)
    : QWidget(window), m_config(config) {
  setAccessibleName(config.barrierLabel);
  setObjectName(config.routeName);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(window->rect());
}

void OverlayBarrier::paintEvent(QPaintEvent *) {
  if (!m_config.barrierColour || m_config.barrierColour->alpha() == 0) return;
  QPainter(this).fillRect(rect(), *m_config.barrierColour);
}

// What the content leaves unaccepted bubbles up to here too: only a press beside every
// panel is a tap outside.
void OverlayBarrier::mousePressEvent(QMouseEvent *event) {
  event->accept();
  const QPoint at = event->position().toPoint();
  // Direct children have their geometry in the barrier's coordinates, as the press does; hidden
  // panels do not count.
  for (const QWidget *panel : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (panel->isVisible() && panel->geometry().contains(at)) return;
  }
  if (OverlayLayer *layer = OverlayLayer::of(this)) layer->tapOutside(this);
}

// Unhandled keys of the content bubble up to here.
void OverlayBarrier::keyPressEvent(QKeyEvent *event) {
  if (event->key() != Qt::Key_Escape) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  if (OverlayLayer *layer = OverlayLayer::of(this)) layer->escape();
}

OverlayLayer::OverlayLayer(QWidget *window) : QObject(window), m_window(window) {
  setObjectName(QStringLiteral("tuvo-overlay-layer"));
  // Barriers are in no layout, so window resizes have to be watched to keep them covering it.
  window->installEventFilter(this);
}

OverlayLayer *OverlayLayer::of(QWidget *context) {
  QWidget *window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  if (auto *layer = window->findChild<OverlayLayer *>(QString(), Qt::FindDirectChildrenOnly)) return layer;
  return new OverlayLayer(window);
}

OverlayBarrier *OverlayLayer::push(const OverlayLayerConfig &config, std::function<void()> onDismiss) {
  auto *barrier = new OverlayBarrier(config, m_window);
  // Read before show(), while the focus is still where the user left it. The flag is kept apart
  // because the pointer turns null once that widget is destroyed, which would look like no focus
  // at all.
  barrier->m_focusBefore = QApplication::focusWidget();
  barrier->m_hadFocusBefore = barrier->m_focusBefore != nullptr;
  QPointer<OverlayBarrier> weak(barrier);
  // The weak pointer covers a callback that destroys the barrier itself; otherwise the barrier is
  // closed right after the callback.
  barrier->m_layerId = m_stack.push(config.barrierDismissible, [this, weak, onDismiss = std::move(onDismiss)] {
    if (onDismiss) onDismiss();
    if (OverlayBarrier *b = weak.data()) close(b);
  });
  m_barriers.append(barrier);
  barrier->show();
  barrier->raise();
  return barrier;
}

void OverlayLayer::close(OverlayBarrier *barrier) {
  if (!barrier) return;
  m_stack.remove(barrier->layerId());
  m_barriers.removeAll(QPointer<OverlayBarrier>(barrier));
  // Drops entries whose barrier was destroyed without passing through here.
  m_barriers.removeAll(QPointer<OverlayBarrier>());
  const QPointer<QWidget> before = barrier->m_focusBefore;
  const QWidget *focused = QApplication::focusWidget();
  // Worked out before hide(), which can itself move the focus. No focus at all counts as inside.
  const bool focusInside = !focused || focused == barrier || barrier->isAncestorOf(focused);
  barrier->hide();
  barrier->deleteLater();
  // With another layer still open the focus stays in it: when a menu closes over a dialog, the
  // dialog's field gets the keys back, or the dialog's barrier if that field is gone, so Escape
  // still arrives.
  if (OverlayBarrier *next = top()) {
    QWidget *back = before.data();
    if (back != nullptr && back->isVisible() && next->isAncestorOf(back)) back->setFocus(Qt::PopupFocusReason);
    else next->setFocus(Qt::PopupFocusReason);
    return;
  }
  // Focus that has already moved elsewhere, for example by the dismiss callback, is left alone.
  if (!focusInside) return;
  // Keys typed after a dialog closes go where they went before it opened.
  const auto usable = [this](const QWidget *w) {
    return w && w->window() == m_window && w->isVisible() && w->isEnabled();
  };
  if (QWidget *back = before.data(); usable(back)) {
    back->setFocus(Qt::PopupFocusReason);
    return;
  }
  // The view it came from went away meanwhile (a menu that opened the dialog, a rebuilt row).
  FocusReturn *keeper = barrier->m_hadFocusBefore ? FocusReturn::of(m_window) : nullptr;
  // Tried only if some widget had the focus when the layer opened; the resting widget is the last
  // resort.
  if (keeper && keeper->returnFocus(barrier)) return;
  if (QWidget *resting = m_resting.data(); usable(resting)) resting->setFocus(Qt::PopupFocusReason);
}

OverlayBarrier *OverlayLayer::top() const {
  // Newest first, passing over a barrier that is listed but hidden.
  for (auto it = m_barriers.crbegin(); it != m_barriers.crend(); ++it) {
    OverlayBarrier *b = it->data();
    if (b != nullptr && b->isVisible()) return b;
  }
  return nullptr;
}

bool OverlayLayer::escape() {
  return m_stack.escape();
}

bool OverlayLayer::tapOutside(OverlayBarrier *barrier) {
  // A press can reach a lower barrier only through a gap in the ones above: ignore it.
  if (!barrier || barrier->layerId() != m_stack.topId()) return false;
  return m_stack.tapOutside();
}

void OverlayLayer::setBarrierDismissible(OverlayBarrier *barrier, bool dismissible) {
  if (barrier) m_stack.setBarrierDismissible(barrier->layerId(), dismissible);
}

bool OverlayLayer::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_window && event->type() == QEvent::Resize) {
    for (const auto &b : std::as_const(m_barriers))
      if (b) b->setGeometry(m_window->rect());
  }
  return QObject::eventFilter(watched, event);
}

QMarginsF screenPaddingOf(const QWidget *) {
  return {};
}

}  // namespace tuvo
