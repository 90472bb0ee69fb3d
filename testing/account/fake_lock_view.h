#pragma once

#include "account/hidden/hidden_notes_lock.h"
#include "account/hidden/hidden_pin_states.h"
#include "testing/fake_clock.h"

#include <QList>
#include <QStringList>

namespace tuvo {

// A screen for the Hidden Notes lock that answers from scripts: new PINs for the set-up
// dialog, PINs typed into the entry dialog (driven through its real state), and the
// messages it was shown.
class FakeLockView final : public HiddenLockView {
public:
  explicit FakeLockView(testing::FakeScheduler &scheduler) : m_scheduler(scheduler) {}

  QList<std::optional<QString>> newPins;  // answers of the set-up dialog, in order
  QStringList typedPins;                  // PINs entered into the entry dialog, in order
  QStringList messages;
  int setupsShown = 0;
  int entriesShown = 0;
  QList<bool> setupForms;  // change form or not, per set-up dialog

  QFuture<std::optional<QString>> askNewPin(bool change) override;
  QFuture<bool> askPin(HiddenNotesAttempts &attempts, std::function<QFuture<bool>(QString)> check) override;
  QFuture<void> showLockMessage(const QString &message) override;

private:
  testing::FakeScheduler &m_scheduler;
};

}  // namespace tuvo
