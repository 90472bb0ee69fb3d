#pragma once

#include "core/time/scheduler.h"

#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class HiddenNotesAttempts;

// What a PIN field accepts: digits only, four at most.
[[nodiscard]] QString acceptPinInput(const QString &typed);
// "Too many tries" time left: whole seconds up to 60, then whole minutes, rounded up.
[[nodiscard]] QString lockoutLeftText(std::chrono::milliseconds left);

// The PIN set-up dialog's state: two fields and the error of the last press.
class HiddenPinSetupState {
public:
  explicit HiddenPinSetupState(bool change) : m_change(change) {}

  QString pin;
  QString confirmPin;
  // The main button: the new PIN when both fields hold the same four digits.
  [[nodiscard]] std::optional<QString> submit();
  [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
  [[nodiscard]] bool change() const { return m_change; }
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString explanation() const;
  [[nodiscard]] QString mainLabel() const;

private:
  bool m_change;
  std::optional<QString> m_error;
};

// The PIN entry dialog's state: the field, a check that runs, the error line and the
// one-second countdown that runs while a lock-out does.
class HiddenPinUnlockState {
public:
  using Check = std::function<QFuture<bool>(QString)>;

  HiddenPinUnlockState(HiddenNotesAttempts &attempts, Check check, Scheduler &scheduler,
                       std::function<void()> rebuild, std::function<void(bool)> close);
  ~HiddenPinUnlockState();
  HiddenPinUnlockState(const HiddenPinUnlockState &) = delete;
  HiddenPinUnlockState &operator=(const HiddenPinUnlockState &) = delete;

  QString pin;
  void open();
  // Unlock (the button or Enter).
  void submit();
  // Stops the countdown; a check still running is recorded and nothing more.
  void closed();

  [[nodiscard]] bool checking() const { return m_checking; }
  [[nodiscard]] bool lockedOut() const;
  [[nodiscard]] bool fieldEnabled() const { return !m_checking && !lockedOut(); }
  [[nodiscard]] bool unlockEnabled() const { return fieldEnabled(); }
  [[nodiscard]] bool cancelEnabled() const { return !m_checking; }
  [[nodiscard]] QString unlockLabel() const;
  // Empty when there is nothing to say.
  [[nodiscard]] QString messageLine() const;
  [[nodiscard]] bool countdownRunning() const { return m_countdown.isActive(); }

private:
  void startCountdown();
  void finishCheck(bool right);

  HiddenNotesAttempts &m_attempts;
  Check m_check;
  Scheduler &m_scheduler;
  std::function<void()> m_rebuild;
  std::function<void(bool)> m_close;
  bool m_checking = false;
  std::optional<QString> m_error;
  TimerHandle m_countdown;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
