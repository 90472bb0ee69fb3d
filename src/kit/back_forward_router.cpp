/*
 * Turns side buttons, drags and horizontal wheel motion into back or forward steps for the scope
 * they happen over. A scope first claims the event through its hook, then the host passes the same
 * event to the router, which takes the claim and either steps at once or ties a swipe tracker to
 * that scope. Distance gathers in the tracker until accumulate() decides, and the step goes to the
 * scope's callback and, if accepted, to its pulse. Shown scopes are counted, and without one the
 * router ignores events and keeps no gesture state.
 */
#include "kit/back_forward_router.h"

#include <cmath>

namespace tuvo {

void BackForwardPulse::set(BackForwardStep step) {
  // Stored first, so a listener that asks lastStep() sees the new step.
  m_last = step;
  // A copy: a listener may unsubscribe while being told.
  const auto listeners = m_listeners;
  for (const auto &entry : listeners) entry.second(step);
}

int BackForwardPulse::subscribe(Listener listener) {
  m_listeners.emplace_back(m_nextId, std::move(listener));
  return m_nextId++;
}

void BackForwardPulse::unsubscribe(int id) {
  std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
}

GlobalPointerScope::GlobalPointerScope(BackForwardRouter &router, NavigateCallback onNavigate, BackForwardPulse *pulse)
    : m_router(router), m_onNavigate(std::move(onNavigate)), m_givenPulse(pulse) {}

// Hiding alone isn't enough: while other scopes remain shown the router keeps its trackers, and
// one of them may still point here.
GlobalPointerScope::~GlobalPointerScope() {
  hide();
  m_router.forget(this);
}

void GlobalPointerScope::show() {
  if (m_shown) return;
  m_shown = true;
  m_router.retain();
}

void GlobalPointerScope::hide() {
  if (!m_shown) return;
  m_shown = false;
  m_router.release();
  // A reference got from pulse() is invalid after this unless the pulse was given from outside.
  m_ownPulse.reset();
}

BackForwardPulse &GlobalPointerScope::pulse() {
  if (m_givenPulse) return *m_givenPulse;
  if (!m_ownPulse) m_ownPulse = std::make_unique<BackForwardPulse>();
  return *m_ownPulse;
}

void GlobalPointerScope::onPointerDown() {
  // Without a callback the claim is left to an enclosing scope.
  if (m_onNavigate) m_router.claim(this);
}

void GlobalPointerScope::onGestureStart() { m_router.claim(this); }

void GlobalPointerScope::onPointerSignal() { m_router.claim(this); }

void GlobalPointerScope::navigate(BackForwardStep step) {
  if (!m_shown || !m_onNavigate) return;
  if (m_onNavigate(step)) pulse().set(step);
}

BackForwardRouter &BackForwardRouter::instance() {
  static BackForwardRouter router(QtScheduler::instance());
  return router;
}

void BackForwardRouter::retain() { ++m_count; }

void BackForwardRouter::release() {
  if (m_count == 0) return;
  // With another scope still shown, running gestures must survive; only the last release clears
  // them.
  if (--m_count > 0) return;
  m_claimed = nullptr;
  m_swipes.clear();
  m_quietTimer.cancel();
  m_scrollSwipe.reset();
  m_signalPending = false;
}

void BackForwardRouter::claim(GlobalPointerScope *scope) {
  // The first claim wins, which favours the innermost scope because hooks are called from the
  // inside out.
  if (!m_claimed) m_claimed = scope;
}

void BackForwardRouter::forget(GlobalPointerScope *scope) {
  if (m_claimed == scope) m_claimed = nullptr;
  for (auto &[id, tracker] : m_swipes) {
    if (tracker.scope == scope) tracker.scope = nullptr;
  }
  if (m_scrollSwipe && m_scrollSwipe->scope == scope) m_scrollSwipe->scope = nullptr;
}

// Reading a claim also clears it, so it serves a single event. Handlers that need no target call
// this too, or a leftover claim would send the next event to the wrong scope.
GlobalPointerScope *BackForwardRouter::takeTarget() {
  GlobalPointerScope *target = m_claimed;
  m_claimed = nullptr;
  return target;
}

void BackForwardRouter::navigate(GlobalPointerScope *scope, BackForwardStep step) {
  if (scope) scope->navigate(step);
}

void BackForwardRouter::handlePointerDown(int buttons) {
  if (!isRouting()) return;
  GlobalPointerScope *target = takeTarget();
  // The whole mask is compared, so 8 and 16 pressed together (24) match neither.
  if (buttons == kBackButton) navigate(target, BackForwardStep::back);
  else if (buttons == kForwardButton) navigate(target, BackForwardStep::forward);
}

void BackForwardRouter::handleGestureStart(int pointerId) {
  if (!isRouting()) return;
  m_swipes[pointerId] = SwipeTracker{takeTarget(), {}, false};
}

void BackForwardRouter::handleGestureUpdate(int pointerId, QPointF panDelta) {
  if (!isRouting()) return;
  takeTarget();
  const auto it = m_swipes.find(pointerId);
  if (it != m_swipes.end()) accumulate(it->second, panDelta);
}

void BackForwardRouter::handleGestureEnd(int pointerId) {
  if (!isRouting()) return;
  takeTarget();
  m_swipes.erase(pointerId);
}

void BackForwardRouter::handlePointerCancel(int pointerId) { handleGestureEnd(pointerId); }

void BackForwardRouter::handleScrollSignal(QPointF scrollDelta, bool takenByScrollingView) {
  if (!isRouting()) return;
  GlobalPointerScope *target = takeTarget();
  // Wheel signals have no end event, so 160 ms without one ends the gesture. Each new signal
  // starts the wait again.
  m_quietTimer = m_scheduler.schedule(kQuietTime, nullptr, [this] {
    m_scrollSwipe.reset();
    m_signalPending = false;
  });
  // The scope under the first signal keeps the gesture, even if the pointer moves over another
  // one.
  if (!m_scrollSwipe) m_scrollSwipe = SwipeTracker{target, {}, false};
  SwipeTracker &tracker = *m_scrollSwipe;
  // The previous horizontal signal went to a scrolling view: this gesture scrolls.
  if (m_signalPending) tracker.fired = true;
  m_signalPending = false;
  if (tracker.fired || !tracker.scope || !tracker.scope->hasNavigate()) return;
  const double dx = scrollDelta.x();
  const double dy = scrollDelta.y();
  if (std::abs(dx) > std::abs(dy)) {
    m_signalPending = true;
    if (takenByScrollingView) return;
    m_signalPending = false;
    // Scroll deltas run opposite to pan deltas: a dx of -100 adds 100 to the offset and so counts
    // towards back.
    accumulate(tracker, QPointF(-dx, -dy));
  } else {
    accumulate(tracker, QPointF(0, -dy));
  }
}

void BackForwardRouter::handleScrollUpdate(const ScrollUpdate &update) {
  if (m_swipes.empty() || !update.causedByDrag || !update.horizontal) return;
  // Both ends are excluded. At position 0 with delta -10 and extents 0 to 300, neither -10 nor 0
  // is inside, so the swipe may still navigate.
  const auto inside = [&](double position) { return position > update.minExtent && position < update.maxExtent; };
  if (!inside(update.position + update.delta) && !inside(update.position)) return;
  // The update names no pointer, so every running swipe is given up.
  for (auto &[id, tracker] : m_swipes) tracker.fired = true;
}

void BackForwardRouter::accumulate(SwipeTracker &tracker, QPointF delta) {
  if (tracker.fired) return;
  tracker.offset += delta;
  const double x = tracker.offset.x();
  // Exactly 90 is enough, but the horizontal sum must exceed the vertical one: (120, 130) does
  // nothing yet and can still fire after more sideways motion.
  if (std::abs(x) < kSwipeDistance || std::abs(x) <= std::abs(tracker.offset.y())) return;
  tracker.fired = true;
  // Keep this call last. A callback that hides the last scope makes release() destroy the tracker.
  navigate(tracker.scope, x > 0 ? BackForwardStep::back : BackForwardStep::forward);
}

}  // namespace tuvo
