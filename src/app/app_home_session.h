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
    bool sharingReady = false;
    bool nudgeRecovery = false;
    friend bool operator==(const State &, const State &) = default;
  };

  // `openAccountSettings` opens Settings at Account and sync.
  explicit AppHomeSession(std::function<void()> openAccountSettings, QObject *parent = nullptr);

  void setState(const State &state);
  [[nodiscard]] const State &state() const { return m_state; }

  [[nodiscard]] AccountState accountState() const override { return m_state.account; }
  [[nodiscard]] bool sessionEnded() const override { return m_state.sessionEnded; }
  [[nodiscard]] SyncStatus syncStatus() const override { return m_state.sync; }
  [[nodiscard]] bool sharingReady() const override { return m_state.sharingReady; }
  [[nodiscard]] bool shouldNudgeRecovery() const override { return m_state.nudgeRecovery; }
  void setRecoveryNudged() override;
  // Without a flow of its own, the account settings.
  void openRecoveryKeyFlow() override;
  // The share dialog of the note; without one, Settings at Sharing, which tells what sharing needs.
  void openShareDialog(const QString &noteId) override;
  void openAccountSettings(const QString &) override { m_openAccountSettings(); }

  struct Actions {
    std::function<void()> setRecoveryNudged;
    std::function<void()> openRecoveryKeyFlow;
    std::function<void()> openSharing;
    std::function<void(const QString &noteId)> openShareDialog;
  };
  // What the session does for the workspace; set once the account exists.
  void setActions(Actions actions) { m_actions = std::move(actions); }

private:
  std::function<void()> m_openAccountSettings;
  Actions m_actions;
  State m_state;
};

// What the workspace shows of the session now: its state, the engine's status while one
// runs, whether the service ended the session, whether notes can be shared and whether the
// recovery nudge is due.
[[nodiscard]] AppHomeSession::State homeSessionStateOf(const session::SessionController &controller);

}  // namespace tuvo
