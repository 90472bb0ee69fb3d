#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"
#include "ui/sharing/share_dialog_model.h"
#include "ui/sharing/views/join_dialogs.h"

#include <QObject>

#include <memory>

namespace tuvo {

class AppAccount;
class AppHomeSession;
class SessionRoot;
namespace sync {
class NetworkWatch;
}
namespace session {
class SessionController;
}

// What the share dialogs of the window take of the session's sharing services.
[[nodiscard]] ShareDialogPorts sessionShareDialogPorts(AppContext &c, session::SessionController &controller);
// The join dialogs' services of the session, asking for the terms over the window.
[[nodiscard]] JoinDialogPorts sessionJoinDialogPorts(AppContext &c, session::SessionController &controller);

// Account and sync: the account session on the service address, driven by the root (unless
// the root was handed a session of its own), and what the workspace and the rail show of it.
class AccountWiring final : public QObject, public WiringUnit {
public:
  explicit AccountWiring(AppContext &context);
  ~AccountWiring() override;

  void beforeRoot() override;
  void addPorts(HomeBuild &home) override;
  void workspaceMade(HomeBuild &home) override;
  void addViewServices(HomeBuild &home) override;
  void started() override;

  // Null when the root was handed a session.
  [[nodiscard]] AppAccount *account() const { return m_account.get(); }
  [[nodiscard]] AppHomeSession *homeSession() const { return m_homeSession.get(); }

private:
  // The workspace's session states follow the account session.
  void followAccount();

  AppContext &m_context;
  // Outlives the window: the account screens hold its controller.
  std::unique_ptr<AppAccount> m_account;
  std::unique_ptr<SessionRoot> m_sessionRoot;
  std::unique_ptr<AppHomeSession> m_homeSession;
  std::unique_ptr<sync::NetworkWatch> m_ownNetwork;
};

}  // namespace tuvo
