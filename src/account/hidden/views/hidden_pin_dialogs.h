/*
 * Declares the widgets that ask for the Hidden Notes PIN and the view that shows them over a
 * window. The two dialogs keep their progress in a state object and report through a finished
 * signal, while WindowHiddenLockView hands its caller a future for each question.
 */
#pragma once

#include "account/hidden/hidden_notes_lock.h"
#include "account/hidden/hidden_pin_states.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tuvo {

class Scheduler;

// Four digits at most, shown as dots; Enter runs the submit action when there is one.
class PinField final : public QLineEdit {
  Q_OBJECT

public:
  PinField(const QString &label, const QString &key, QWidget *parent = nullptr);
};

class HiddenPinSetupDialog final : public QWidget {
  Q_OBJECT

public:
  explicit HiddenPinSetupDialog(bool change, QWidget *parent = nullptr);
  [[nodiscard]] const HiddenPinSetupState &state() const { return m_state; }

signals:
  // The new PIN, or none for Cancel.
  void finished(std::optional<QString> pin);

private:
  void submit();

  HiddenPinSetupState m_state;
  PinField *m_pin = nullptr;
  PinField *m_confirm = nullptr;
  QLabel *m_error = nullptr;
};

class HiddenPinUnlockDialog final : public QWidget {
  Q_OBJECT

public:
  HiddenPinUnlockDialog(HiddenNotesAttempts &attempts, HiddenPinUnlockState::Check check, Scheduler &scheduler,
                        QWidget *parent = nullptr);
  ~HiddenPinUnlockDialog() override;
  [[nodiscard]] HiddenPinUnlockState &state() { return *m_state; }

signals:
  void finished(bool right);

private:
  void rebuild();
  void finish(bool right);

  std::unique_ptr<HiddenPinUnlockState> m_state;
  PinField *m_pin = nullptr;
  QLabel *m_error = nullptr;
  QPushButton *m_cancel = nullptr;
  QPushButton *m_unlock = nullptr;
};

// The lock's dialogs as modals over one window.
class WindowHiddenLockView final : public HiddenLockView {
  Q_OBJECT

public:
  WindowHiddenLockView(QWidget *window, Scheduler &scheduler);

  // Cancel and a window destroyed mid-question both come back as no value, so a caller needs just
  // one path for "no PIN was set".
  [[nodiscard]] QFuture<std::optional<QString>> askNewPin(bool change) override;
  [[nodiscard]] QFuture<bool> askPin(HiddenNotesAttempts &attempts,
                                     std::function<QFuture<bool>(QString)> check) override;
  [[nodiscard]] QFuture<void> showLockMessage(const QString &message) override;

private:
  // QPointer turns null once the window is destroyed, so it has to be tested before use.
  QPointer<QWidget> m_window;
  // Held by reference, so the scheduler must outlive this view.
  Scheduler &m_scheduler;
};

}  // namespace tuvo
