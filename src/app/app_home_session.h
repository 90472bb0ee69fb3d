#pragma once

// The account session as the workspace reads it: it holds the states the session and the
// sync engine publish, signed out at first, and tells the workspace when they change.
#include "core/observable.h"
#include "ui/home/home_session.h"

#include <QString>

#include <functional>

namespace tuvo {

namespace session {
class SessionController;
}

class AppHomeSession final : public Observable, public HomeSession {
  Q_OBJECT

public:
  struct State {
    AccountState account = AccountState::signedOut;
    SyncStatus sync = SyncStatus::signedOut;
    bool sessionEnded = false;
    friend bool operator==(const State &, const State &) = default;
  };

  // `openAccountSettings` opens Settings at Account and sync.
  explicit AppHomeSession(std::function<void()> openAccountSettings, QObject *parent = nullptr);

  void setState(const State &state);
  [[nodiscard]] const State &state() const { return m_state; }

  [[nodiscard]] AccountState accountState() const override { return m_state.account; }
  [[nodiscard]] bool sessionEnded() const override { return m_state.sessionEnded; }
  [[nodiscard]] SyncStatus syncStatus() const override { return m_state.sync; }
  // No space store without a session.
  [[nodiscard]] bool sharingReady() const override { return false; }
  // No key bundle without a session.
  [[nodiscard]] bool shouldNudgeRecovery() const override { return false; }
  void setRecoveryNudged() override {}
  void openRecoveryKeyFlow() override { m_openAccountSettings(); }
  void openShareDialog(const QString &) override {}
  void openAccountSettings(const QString &) override { m_openAccountSettings(); }

private:
  std::function<void()> m_openAccountSettings;
  State m_state;
};

// What the workspace shows of the session now: its state, the engine's status while one
// runs, and whether the service ended the session.
[[nodiscard]] AppHomeSession::State homeSessionStateOf(const session::SessionController &controller);

}  // namespace tuvo
