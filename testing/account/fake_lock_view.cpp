/*
 * Answers the lock's dialogs from scripted lists and records what was shown. askNewPin() and
 * showLockMessage() return finished futures, while askPin() feeds the typed PINs into a real
 * HiddenPinUnlockState. A wrong PIN leads to the next one, until one is right, the script runs out
 * or a lock-out starts.
 */
#include "testing/account/fake_lock_view.h"

#include <QPromise>

#include <memory>

namespace tuvo {

QFuture<std::optional<QString>> FakeLockView::askNewPin(bool change) {
  ++setupsShown;
  setupForms.append(change);
  std::optional<QString> answer = newPins.isEmpty() ? std::nullopt : newPins.takeFirst();
  return QtFuture::makeReadyFuture(answer);
}

QFuture<bool> FakeLockView::askPin(HiddenNotesAttempts &attempts, std::function<QFuture<bool>(QString)> check) {
  ++entriesShown;
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> result = promise->future();
  // The holder is made before the state, because the state's own callbacks must reach it.
  auto state = std::make_shared<std::unique_ptr<HiddenPinUnlockState>>();
  auto finish = [promise, state](bool right) {
    // Several paths can answer; only the first one counts.
    if (promise->future().isFinished()) return;
    promise->addResult(right);
    promise->finish();
  };
  auto next = std::make_shared<std::function<void()>>();
  *state = std::make_unique<HiddenPinUnlockState>(
      attempts, std::move(check), m_scheduler,
      [this, state, next, finish] {
        HiddenPinUnlockState &s = **state;
        // A change reported while a check runs must not submit another PIN.
        if (s.checking()) return;
        // After each wrong PIN: type the next one, or cancel when none is left or a lock-out runs.
        if (typedPins.isEmpty() || s.lockedOut()) {
          finish(false);
          return;
        }
        (*next)();
      },
      [finish](bool right) { finish(right); });
  *next = [this, state] {
    HiddenPinUnlockState &s = **state;
    s.pin = typedPins.takeFirst();
    s.submit();
  };
  (*state)->open();
  // Nothing is submitted in this case, so the answer has to be given here.
  if (typedPins.isEmpty() || (*state)->lockedOut()) {
    finish(false);
  } else {
    (*next)();
  }
  // The dialog closes with its answer.
  result.then([state, next](bool) {
    (*state)->closed();
    *next = nullptr;
  });
  return result;
}

QFuture<void> FakeLockView::showLockMessage(const QString &message) {
  messages.append(message);
  return QtFuture::makeReadyFuture();
}

}  // namespace tuvo
