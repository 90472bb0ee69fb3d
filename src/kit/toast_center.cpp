/*
 * Runs the life of one toast at a time: showing it, counting it down, and ending it by timeout,
 * dismissal, button press or removal. Each insert takes a fresh id from the counter, and callers
 * hand that id back, so a late call about a replaced toast has no effect. The countdown is one
 * scheduled timer plus the time left, which pausing and resuming keep in step. Views learn of a
 * change through notifyChanged and read the new state back.
 */
#include "kit/toast_center.h"

#include "core/time/clock.h"

namespace tuvo {

using std::chrono::milliseconds;

ToastCenter::ToastCenter(Scheduler &scheduler, QObject *parent) : Observable(parent), m_scheduler(scheduler) {}

qint64 ToastCenter::insertToast(const QString &message, std::optional<milliseconds> duration,
                                std::optional<IconGlyph> icon, bool error, bool progress, const QString &actionLabel,
                                std::function<void()> action, std::function<void()> onDismissed) {
  m_countdown.cancel();
  m_current.reset();
  m_menuOpen = false;
  // The replaced toast's callback is moved out before it is called, so it can't run a second time,
  // and it runs while no toast is current.
  if (auto replaced = std::exchange(m_pendingDismissed, {})) replaced();
  m_pendingDismissed = std::move(onDismissed);
  ++m_counter;
  const bool hasAction = !actionLabel.isEmpty() && action;
  ToastState state;
  state.id = m_counter;
  state.message = message;
  state.icon = icon ? *icon : (error ? iconAlertCircle() : iconTick());
  state.error = error;
  state.progress = progress;
  state.actionLabel = hasAction ? actionLabel : QString();
  state.duration = duration;
  m_current = state;
  m_action = hasAction ? std::move(action) : std::function<void()>();
  m_remaining = duration.value_or(milliseconds(0));
  // Left set, the old start time would make updateCountdown take the new toast for one already
  // running, and no timer would be scheduled. A toast inserted while the pointer rests on the old
  // one stays paused with its full time.
  m_runningSince.reset();
  updateCountdown();
  notifyChanged();
  return state.id;
}

void ToastCenter::hideToast() {
  m_countdown.cancel();
  m_runningSince.reset();
  m_current.reset();
  m_action = {};
  m_hovered = false;
  m_focused = false;
  m_lift = 0;
  notifyChanged();
  // Comes last, when the state is already cleared, so a callback that shows another toast doesn't
  // have it wiped by the rest of this method.
  if (auto dismissed = std::exchange(m_pendingDismissed, {})) dismissed();
}

void ToastCenter::dismissToastIfCurrent(qint64 id) {
  if (id != m_counter) return;
  // Moving the counter on retires the id: a handle that still holds it can no longer bring the
  // toast back through update or fail.
  ++m_counter;
  hideToast();
}

void ToastCenter::hideToastOnBackground() {
  if (m_pendingDismissed) hideToast();
}

void ToastCenter::pressAction(qint64 id) {
  if (!m_current || m_current->id != id) return;
  // A copy, because hideToast empties m_action before the action is called.
  auto action = m_action;
  if (id == m_counter) {
    m_pendingDismissed = {};
    hideToast();
  }
  if (action) action();
}

void ToastCenter::entryRemoved(qint64 id) {
  // The view may report an entry after its toast was replaced; the id check keeps that report from
  // clearing the newer toast.
  if (!m_current || m_current->id != id) return;
  m_countdown.cancel();
  m_current.reset();
  m_action = {};
  m_pendingDismissed = {};
  m_lift = 0;
  notifyChanged();
}

void ToastCenter::setHovered(bool hovered) {
  m_hovered = hovered;
  updateCountdown();
}

void ToastCenter::setFocused(bool focused) {
  m_focused = focused;
  updateCountdown();
}

void ToastCenter::setMenuOpen(bool open) {
  if (m_menuOpen == open) return;
  m_menuOpen = open;
  updateCountdown();
  notifyChanged();
}

void ToastCenter::setLift(double lift) {
  if (m_lift == lift) return;
  m_lift = lift;
  notifyChanged();
}

std::optional<milliseconds> ToastCenter::remaining() const {
  if (!m_current || !m_current->duration) return std::nullopt;
  if (!m_runningSince) return m_remaining;
  const auto ran = (m_scheduler.clock().now() - *m_runningSince);
  // With 1800 ms left at the start and 1500 ms run since, this gives 300 ms; a timer that is late
  // gives zero, not a negative time.
  return std::max(milliseconds(0), m_remaining - std::chrono::duration_cast<milliseconds>(ran));
}

// The countdown continues from where it stopped; it is never restarted by a pause.
void ToastCenter::updateCountdown() {
  if (!m_current || !m_current->duration) return;
  const bool paused = m_hovered || m_focused || m_menuOpen;
  if (paused && m_runningSince) {
    // Must be read before m_runningSince is cleared, since remaining() subtracts the elapsed time
    // only while a start time is set.
    m_remaining = *remaining();
    m_runningSince.reset();
    m_countdown.cancel();
  } else if (!paused && !m_runningSince) {
    m_runningSince = m_scheduler.clock().now();
    const qint64 id = m_current->id;
    m_countdown = m_scheduler.schedule(m_remaining, this, [this, id] {
      m_runningSince.reset();
      if (id == m_counter) hideToast();
    });
  }
}

void ToastHandle::update(const QString &message, std::optional<milliseconds> duration, std::optional<IconGlyph> icon) {
  ToastCenter *center = m_center.data();
  if (center == nullptr || m_id != center->counter()) return;
  // The replacement gets a new id while the handle keeps its old one, so a second update or fail
  // through the same handle does nothing.
  center->insertToast(message, duration.value_or(ToastCenter::kPlainDuration), icon, false, false);
}

void ToastHandle::fail(const QString &message, std::optional<milliseconds> duration) {
  ToastCenter *center = m_center.data();
  if (center == nullptr || m_id != center->counter()) return;
  center->insertToast(message, duration.value_or(ToastCenter::kPlainDuration), iconAlertCircle(), true, false);
}

void ToastHandle::dismiss() {
  if (ToastCenter *center = m_center.data()) center->dismissToastIfCurrent(m_id);
}

void showToastOn(ToastCenter *center, const ToastConfig &config) {
  if (!center) return;
  const bool withAction = !config.actionLabel.isEmpty();
  // The label alone picks the longer default, even when there is no callback and insertToast
  // therefore leaves the button out.
  const auto duration =
      config.duration.value_or(withAction ? ToastCenter::kActionDuration : ToastCenter::kPlainDuration);
  center->insertToast(config.message, duration, config.icon, config.error, false, config.actionLabel, config.action,
                      config.onDismissed);
}

ToastHandle showProgressToastOn(ToastCenter *center, const QString &message) {
  if (!center) return {};
  const qint64 id = center->insertToast(message, std::nullopt, iconHourglass(), false, true);
  return {center, id};
}

}  // namespace tuvo
