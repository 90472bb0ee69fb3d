/*
 * Runs the peek as a cycle on one timer, whose callback is either attempt or hide. Attempt shows
 * or books a retry, hide books the next attempt, and input restarts the cycle from the idle wait.
 */
#include "ai/peeks/page_peek_state.h"

#include <QtGlobal>

namespace tuvo {

std::chrono::milliseconds PagePeekState::idleWait() {
  static const std::chrono::milliseconds wait = [] {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TUVO_PEEK_IDLE_MS", &ok);
    // Unset, unreadable or out-of-range values fall back to kIdle; 0 and 60001 are both refused.
    return ok && ms >= 1 && ms <= kIdle.count() ? std::chrono::milliseconds(ms) : kIdle;
  }();
  return wait;
}

PagePeekState::PagePeekState(Scheduler &scheduler, std::function<bool()> isBusy, std::function<bool()> mayShow,
                             std::uint32_t seed, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_isBusy(std::move(isBusy)), m_mayShow(std::move(mayShow)),
      m_random(seed) {
  resetIdle();
}

void PagePeekState::arm(std::chrono::milliseconds delay, Phase phase, void (PagePeekState::*then)()) {
  m_phase = phase;
  m_timer = m_scheduler.schedule(delay, this, [this, then] { (this->*then)(); });
}

void PagePeekState::resetIdle() {
  // Cancelled first, so an earlier show or hide cannot fire into the fresh wait.
  m_timer.cancel();
  setShown(false);
  arm(m_idle, Phase::Waiting, &PagePeekState::attempt);
}

void PagePeekState::keyEvent() {
  // Forgets held pointers, so a release that never arrived cannot block peeks for good.
  m_pressed.clear();
  resetIdle();
}

void PagePeekState::pointerEvent(PointerChange change, int pointerId) {
  if (change == PointerChange::Hover) {
    m_pressed.clear();
  } else {
    // At most this pointer stays in the set: with 1 held, a press of 2 leaves only 2.
    const bool had = m_pressed.contains(pointerId);
    m_pressed.clear();
    if (had) m_pressed.insert(pointerId);
    if (change == PointerChange::Press) m_pressed.insert(pointerId);
    if (change == PointerChange::Release || change == PointerChange::Cancel) m_pressed.erase(pointerId);
  }
  resetIdle();
}

void PagePeekState::applicationStateChanged(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      resetIdle();
      break;
    // Losing focus alone leaves the timer running.
    case Qt::ApplicationInactive:
      break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
      m_timer.cancel();
      m_phase = Phase::Stopped;
      setShown(false);
      break;
  }
}

void PagePeekState::attempt() {
  // A missing callback blocks nothing.
  const bool covered = m_mayShow && !m_mayShow();
  const bool busy = m_isBusy && m_isBusy();
  if (!m_pressed.empty() || covered || busy) {
    arm(kRetry, Phase::Retrying, &PagePeekState::attempt);
    return;
  }
  setShown(true);
  arm(kShowFor, Phase::Showing, &PagePeekState::hide);
}

void PagePeekState::hide() {
  setShown(false);
  // Both ends are included, so the wait is 120.7 to 300.7 seconds.
  std::uniform_int_distribution<int> spread(0, kLongWaitSpreadMillis);
  arm(kLongWaitMin + std::chrono::milliseconds(spread(m_random)), Phase::LongWait, &PagePeekState::attempt);
}

void PagePeekState::setShown(bool shown) {
  // Every input comes through here, so only real changes are signalled.
  if (m_shown == shown) return;
  m_shown = shown;
  emit shownChanged(shown);
}

}  // namespace tuvo
