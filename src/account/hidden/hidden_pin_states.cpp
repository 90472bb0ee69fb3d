/*
 * Holds the logic of the two PIN dialogs apart from their widgets: what a field accepts, which
 * error shows, and when a PIN may be checked. In the entry dialog a press goes through submit to
 * the check, its result is recorded in the shared attempts, and only then does finishCheck close
 * the dialog or show the error. The attempts decide whether a lock-out runs, and a repeating timer
 * asks them again each second. After every visible change the state calls the rebuild callback, so
 * the owner must read it afresh there.
 */
#include "account/hidden/hidden_pin_states.h"

#include "account/hidden/hidden_notes_attempts.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {

// Unwanted characters are dropped and the rest kept, so "1a2b3456" becomes "1234". The plain range
// test also leaves out digits of other scripts.
QString acceptPinInput(const QString &typed) {
  QString out;
  for (const QChar c : typed) {
    if (c >= u'0' && c <= u'9' && out.size() < 4) out.append(c);
  }
  return out;
}

QString lockoutLeftText(std::chrono::milliseconds left) {
  // Rounding up keeps "0 s" from showing while time is left: 29001 ms gives 30 s. Exactly 60 s
  // stays in seconds, and 61 s becomes (61 + 59) / 60 = 2 min.
  const qint64 seconds = (left.count() + 999) / 1000;
  if (seconds > 60) return QString::number((seconds + 59) / 60) + u" min"_s;
  return QString::number(seconds) + u" s"_s;
}

std::optional<QString> HiddenPinSetupState::submit() {
  // Length comes before equality, so "123" typed twice is refused as too short although both
  // fields agree.
  if (pin.size() != 4) {
    m_error = u"Enter four digits."_s;
    return std::nullopt;
  }
  if (confirmPin != pin) {
    m_error = u"The PINs do not match."_s;
    return std::nullopt;
  }
  return pin;
}

QString HiddenPinSetupState::title() const {
  return m_change ? u"Change Hidden Notes PIN"_s : u"Create a Hidden Notes PIN"_s;
}

QString HiddenPinSetupState::explanation() const {
  return m_change ? u"Use a new 4-digit PIN for Hidden Notes on this device."_s
                  : u"Use a 4-digit PIN to protect Hidden Notes on this device."_s;
}

QString HiddenPinSetupState::mainLabel() const { return m_change ? u"Change PIN"_s : u"Create PIN"_s; }

HiddenPinUnlockState::HiddenPinUnlockState(HiddenNotesAttempts &attempts, Check check, Scheduler &scheduler,
                                           std::function<void()> rebuild, std::function<void(bool)> close)
    : m_attempts(attempts),
      m_check(std::move(check)),
      m_scheduler(scheduler),
      m_rebuild(std::move(rebuild)),
      m_close(std::move(close)) {}

HiddenPinUnlockState::~HiddenPinUnlockState() { closed(); }

bool HiddenPinUnlockState::lockedOut() const { return m_attempts.remainingLockout() > 0ms; }

QString HiddenPinUnlockState::unlockLabel() const { return m_checking ? u"Checking…"_s : u"Unlock"_s; }

// A running lock-out hides the error of the last try, since waiting is all the person can do then.
QString HiddenPinUnlockState::messageLine() const {
  const std::chrono::milliseconds left = m_attempts.remainingLockout();
  if (left > 0ms) return u"Too many tries. Try again in "_s + lockoutLeftText(left) + u"."_s;
  return m_error.value_or(QString());
}

void HiddenPinUnlockState::open() { startCountdown(); }

// Can run several times, as the owner may call it before the destructor does. Clearing the flag
// keeps a check that ends later from reaching finishCheck.
void HiddenPinUnlockState::closed() {
  *m_alive = false;
  m_countdown.cancel();
}

void HiddenPinUnlockState::startCountdown() {
  // Calling this without a lock-out, or with the timer already running, does nothing, so two
  // timers never tick side by side.
  if (!lockedOut() || m_countdown.isActive()) return;
  m_countdown = m_scheduler.scheduleRepeating(1s, nullptr, [this] {
    // The last tick also drops the old error, which would otherwise come back once the lock-out
    // text goes. The rebuild below then enables the field again.
    if (!lockedOut()) {
      m_countdown.cancel();
      m_error.reset();
    }
    if (m_rebuild) m_rebuild();
  });
}

void HiddenPinUnlockState::submit() {
  if (m_checking || lockedOut()) return;
  if (pin.size() != 4) {
    m_error = u"Enter your four-digit PIN."_s;
    if (m_rebuild) m_rebuild();
    return;
  }
  // Set before the rebuild so that the dialog draws itself as busy, and so that a second press
  // returns at the top.
  m_checking = true;
  m_error.reset();
  if (m_rebuild) m_rebuild();
  // This object may be gone when the check ends. The callbacks hang on the attempts object
  // instead, and touch this one only after the flag says it is still there.
  std::weak_ptr<bool> alive = m_alive;
  HiddenNotesAttempts *attempts = &m_attempts;
  // The attempt is recorded even when the dialog has gone meanwhile.
  m_check(pin).then(attempts, [alive, attempts, this](bool right) {
    // The dialog hears the result after the try has been recorded, so a lock-out caused by this
    // very try is already known in finishCheck.
    attempts->recordResult(right).then(attempts, [alive, this, right] {
      const std::shared_ptr<bool> live = alive.lock();
      if (live && *live) finishCheck(right);
    });
  });
}

void HiddenPinUnlockState::finishCheck(bool right) {
  if (right) {
    m_checking = false;
    if (m_close) m_close(true);
    return;
  }
  // The wrong PIN is cleared for the next try, and the countdown starts if this try brought a
  // lock-out, all before the single rebuild below.
  pin.clear();
  startCountdown();
  m_checking = false;
  m_error = u"That PIN is not correct."_s;
  if (m_rebuild) m_rebuild();
}

}  // namespace tuvo
