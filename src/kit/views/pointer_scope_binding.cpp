/*
 * Watches mouse presses, wheel events and native gestures across the application and passes them
 * to the BackForwardRouter. A binding ties a GlobalPointerScope to a widget and shows or hides it
 * along with that widget; while shown, it holds one count on the shared filter, which stays
 * installed as long as the count is above zero. For an event, the filter walks up from the
 * receiver to the nearest binding, lets its scope claim the pointer, and then hands the movement
 * to the router. The events themselves go on to their widgets untouched.
 */
#include "kit/views/pointer_scope_binding.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace tuvo {

namespace {

constexpr const char *kBindingProperty = "tuvoPointerScope";
// Logical pixels per wheel notch, for wheels that report no pixel delta.
constexpr double kPixelsPerNotch = 50;

// One filter for the application: finds the scope of each pointer event and feeds the router.
class PointerRouteFilter final : public QObject {
public:
  // Never deleted, so bindings destroyed late in shutdown can still release their count.
  static PointerRouteFilter &instance() {
    static auto *filter = new PointerRouteFilter;
    return *filter;
  }
  // Needs exactly one release for each call. The bindings keep to this by checking isShown before
  // either.
  void retain() {
    if (m_count++ == 0) qApp->installEventFilter(this);
  }
  void release() {
    if (m_count > 0 && --m_count == 0) qApp->removeEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !isPointerEvent(event->type())) return false;
    // An event propagating to the parents of its receiver is the same event, though Qt hands
    // each parent a copy: route it once. A receiver deleted by its own event (a step rebuilds
    // the page under the pointer) can no longer be asked for its parents; the same event
    // arriving elsewhere is then its propagation.
    const auto *pointer = static_cast<QSinglePointEvent *>(event);
    const quint64 stamp = pointer->timestamp();
    const QPointF global = pointer->globalPosition();
    // A press on a label is routed there and skipped when it reaches the page around it. The same
    // widget getting an equal stamp and position again counts as a new event, since propagation
    // never returns to its receiver.
    if (m_lastType == event->type() && m_lastStamp == stamp && m_lastGlobal == global && widget != m_lastRaw &&
        (!m_lastReceiver || widget->isAncestorOf(m_lastReceiver)))
      return false;
    m_lastStamp = stamp;
    m_lastGlobal = global;
    m_lastType = event->type();
    // The guarded pointer turns null if the receiver is deleted, while the raw one keeps the
    // address for the comparison above.
    m_lastReceiver = widget;
    m_lastRaw = widget;
    route(widget, event);
    return false;
  }

private:
  static bool isPointerEvent(QEvent::Type t) {
    return t == QEvent::MouseButtonPress || t == QEvent::Wheel || t == QEvent::NativeGesture;
  }

  // A press climbs outwards until a scope with a callback has taken it, and scopes without one are
  // told on the way. Wheel and gesture events stop at the nearest scope.
  static void claim(QWidget *widget, QEvent::Type type) {
    QWidget *w = widget;
    while (w) {
      PointerScopeBinding *b = PointerScopeBinding::nearest(w);
      if (!b) return;
      if (type == QEvent::MouseButtonPress) {
        b->scope().onPointerDown();
        if (b->scope().hasNavigate()) return;  // an inner scope without a callback lets an outer one claim
      } else {
        b->scope().onPointerSignal();
        return;
      }
      QWidget *area = b->area();
      // Goes on from the area's parent; starting at the area again would find the same binding
      // forever.
      w = area ? area->parentWidget() : nullptr;
    }
  }

  // A horizontally scrolling view under the pointer that can still move that way takes it.
  static std::optional<BackForwardRouter::ScrollUpdate> horizontalScroll(QWidget *widget, double delta) {
    // Picks the innermost view that has a horizontal range, even if it stands at its end. Whether
    // it can still move is judged from the position and extents returned.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
      auto *area = qobject_cast<QAbstractScrollArea *>(w);
      if (!area) continue;
      const QScrollBar *bar = area->horizontalScrollBar();
      if (!bar || bar->maximum() <= bar->minimum()) continue;
      BackForwardRouter::ScrollUpdate u;
      u.causedByDrag = true;
      u.horizontal = true;
      u.position = bar->value();
      u.delta = delta;
      u.minExtent = bar->minimum();
      u.maxExtent = bar->maximum();
      return u;
    }
    return std::nullopt;
  }

  void route(QWidget *widget, QEvent *event) {
    BackForwardRouter &router = BackForwardRouter::instance();
    if (!router.isRouting()) return;
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        claim(widget, event->type());
        // These are the buttons held down, not just the one pressed: pressing Back while the left
        // button is down gives the back bit plus 1. Buttons other than Back and Forward share the
        // bit 1.
        const auto buttons = static_cast<QMouseEvent *>(event)->buttons();
        int bits = 0;
        if (buttons & Qt::BackButton) bits |= BackForwardRouter::kBackButton;
        if (buttons & Qt::ForwardButton) bits |= BackForwardRouter::kForwardButton;
        if (buttons & ~(Qt::BackButton | Qt::ForwardButton)) bits |= 1;
        router.handlePointerDown(bits);
        break;
      }
      case QEvent::NativeGesture: {
        auto *g = static_cast<QNativeGestureEvent *>(event);
        // The device id ties the start, updates and end of one gesture together; 0 stands in when
        // there is no device.
        const int id = g->pointingDevice() ? int(g->pointingDevice()->systemId()) : 0;
        switch (g->gestureType()) {
          case Qt::BeginNativeGesture:
            // Claimed before the start is reported, so the scope under the pointer is known when
            // the gesture begins.
            claim(widget, event->type());
            router.handleGestureStart(id);
            break;
          case Qt::PanNativeGesture:
          case Qt::SwipeNativeGesture: gestureUpdate(widget, id, g->delta()); break;
          case Qt::EndNativeGesture: router.handleGestureEnd(id); break;
          default: break;
        }
        break;
      }
      case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int id = wheel->pointingDevice() ? int(wheel->pointingDevice()->systemId()) : 0;
        switch (wheel->phase()) {
          case Qt::ScrollBegin:
            claim(widget, event->type());
            router.handleGestureStart(id);
            // The first event may already carry movement, which would be lost if only the updates
            // were counted.
            if (!wheel->pixelDelta().isNull()) gestureUpdate(widget, id, QPointF(wheel->pixelDelta()));
            break;
          case Qt::ScrollUpdate:
          case Qt::ScrollMomentum: gestureUpdate(widget, id, QPointF(wheel->pixelDelta())); break;
          case Qt::ScrollEnd: router.handleGestureEnd(id); break;
          // A plain wheel has no start or end, so each event makes its own claim and signal. One
          // notch towards the user reports an angle of -120, which becomes 50 pixels downwards.
          case Qt::NoScrollPhase: {
            claim(widget, event->type());
            // The signal's scroll delta grows downwards and to the right, the wheel's angle the other way.
            const QPointF delta = !wheel->pixelDelta().isNull()
                                      ? -QPointF(wheel->pixelDelta())
                                      : -QPointF(wheel->angleDelta()) / 120.0 * kPixelsPerNotch;
            const auto scroll = horizontalScroll(widget, delta.x());
            // The view takes the signal only if it can move that way: at 100 in a range of 0 to
            // 100, a delta of 50 is left to the router and one of -50 is taken.
            const bool taken = scroll && ((delta.x() > 0 && scroll->position < scroll->maxExtent) ||
                                          (delta.x() < 0 && scroll->position > scroll->minExtent));
            router.handleScrollSignal(delta, taken);
            break;
          }
        }
        break;
      }
      default: break;
    }
  }

  void gestureUpdate(QWidget *widget, int id, QPointF pan) {
    BackForwardRouter &router = BackForwardRouter::instance();
    // A pan to the right moves the scroll position to the left, hence the sign: a pan of 12
    // becomes a delta of -12. The view's state goes first, so the router has it when the pan
    // arrives.
    if (const auto scroll = horizontalScroll(widget, -pan.x())) router.handleScrollUpdate(*scroll);
    router.handleGestureUpdate(id, pan);
  }

  int m_count = 0;
  QEvent::Type m_lastType = QEvent::None;
  quint64 m_lastStamp = 0;
  QPointF m_lastGlobal;
  QPointer<QWidget> m_lastReceiver;
  const QWidget *m_lastRaw = nullptr;  // only compared, never followed
};

}  // namespace

// The area is the parent, so the binding is deleted with it at the latest.
PointerScopeBinding::PointerScopeBinding(QWidget *area, GlobalPointerScope::NavigateCallback onNavigate,
                                         BackForwardPulse *pulse, BackForwardRouter *router)
    : QObject(area),
      m_area(area),
      m_router(router ? *router : BackForwardRouter::instance()),
      m_scope(std::make_unique<GlobalPointerScope>(m_router, std::move(onNavigate), pulse)) {
  // This property is how nearest finds the binding. An area has room for one, so a later binding
  // on the same area takes its place.
  area->setProperty(kBindingProperty, QVariant::fromValue(static_cast<QObject *>(this)));
  area->installEventFilter(this);
  // An area already on screen sends no further Show event, so its scope is shown and counted here.
  if (area->isVisible()) {
    m_scope->show();
    PointerRouteFilter::instance().retain();
  }
}

PointerScopeBinding::~PointerScopeBinding() {
  // Gives back the count if the binding goes away while its scope is shown; otherwise the filter
  // would stay installed.
  if (m_scope->isShown()) {
    m_scope->hide();
    PointerRouteFilter::instance().release();
  }
}

// The search begins with the widget itself, so an area finds its own binding.
PointerScopeBinding *PointerScopeBinding::nearest(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kBindingProperty);
    if (v.isValid()) {
      if (auto *b = qobject_cast<PointerScopeBinding *>(v.value<QObject *>())) return b;
    }
  }
  return nullptr;
}

bool PointerScopeBinding::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_area) {
    // Qt also sends Show and Hide to a child when its parent appears or disappears, so the scope
    // follows a page switched in or out. The isShown checks keep a repeated event from being
    // counted twice.
    if (event->type() == QEvent::Show && !m_scope->isShown()) {
      m_scope->show();
      PointerRouteFilter::instance().retain();
    } else if (event->type() == QEvent::Hide && m_scope->isShown()) {
      m_scope->hide();
      PointerRouteFilter::instance().release();
    }
  }
  return QObject::eventFilter(watched, event);
}

BackForwardPulse &PointerScopeBinding::pulse() {
  return m_scope->pulse();
}

}  // namespace tuvo
