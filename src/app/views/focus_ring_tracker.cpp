/*
 * Keeps a dynamic property true on at most one widget inside the scope. An application-wide event
 * filter records whether a key or a pointer press came last, and the next focus change uses that
 * mode to choose the widget. setRing then updates the property, the stored pointer and the signal
 * together.
 */
#include "app/views/focus_ring_tracker.h"

#include <QApplication>
#include <QEvent>

namespace tuvo {

namespace {

const char *const kRingProperty = "focusRing";

bool isPointerPress(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TouchBegin ||
         type == QEvent::TabletPress;
}

}  // namespace

FocusRingTracker::FocusRingTracker(QWidget *scope) : QObject(scope), m_scope(scope) {
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
}

FocusRingTracker::~FocusRingTracker() {
  if (qApp) qApp->removeEventFilter(this);
  setRing(nullptr);
}

bool FocusRingTracker::eventFilter(QObject *watched, QEvent *event) {
  // The key is never consumed: this only watches.
  if (event->type() == QEvent::KeyPress) {
    // A key alone places no ring: Tab sets the mode here first, and the focus change it causes
    // then places it.
    m_keyboardMode = true;
  } else if (isPointerPress(event->type()) && watched->isWidgetType()) {
    m_keyboardMode = false;
    setRing(nullptr);
  }
  return false;
}

void FocusRingTracker::onFocusChanged(QWidget *now) {
  // Coming back to a window that showed a ring keeps the ring working without a new key.
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) m_keyboardMode = !m_ring.isNull();
  if (!m_keyboardMode || !now || !m_scope || !m_scope->isAncestorOf(now)) {
    setRing(nullptr);
    return;
  }
  // StrongFocus (11) contains the TabFocus bit (1) and can take the ring; ClickFocus (2) does not.
  const bool skipsTraversal = !(now->focusPolicy() & Qt::TabFocus);
  setRing(skipsTraversal || isTextInput(now) ? nullptr : now);
}

void FocusRingTracker::setRing(QWidget *widget) {
  if (m_ring == widget) return;
  if (m_ring) {
    m_ring->setProperty(kRingProperty, false);
    m_ring->update();
  }
  m_ring = widget;
  if (m_ring) {
    m_ring->setProperty(kRingProperty, true);
    m_ring->update();
  }
  emit ringChanged(widget);
}

}  // namespace tuvo
