#pragma once

// What the account screens run beyond their own controls: sign-out with its toasts, the
// delete-account dialog and the key change flow. The account section owns one for its screens.
#include "account/screens/views/account_card.h"
#include "sync/client/sync_api_client.h"

#include <QPointer>

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

class AccountSectionActions {
public:
  AccountSectionActions(session::SessionController &session, AccountScreenEnv env);

  [[nodiscard]] session::SessionController *session() const { return m_session; }
  [[nodiscard]] const AccountScreenEnv &env() const { return m_env; }
  // "Signing out…", then "Signed out"; a failure reads "Couldn’t reach Tuvo cloud. Try again."
  void signOut(QWidget *context);
  void deleteAccount(QWidget *context);
  void runKeyChange(QWidget *context, sync::KeyProofAction action);

private:
  session::SessionController *m_session;
  AccountScreenEnv m_env;
};

}  // namespace tuvo::accountui
