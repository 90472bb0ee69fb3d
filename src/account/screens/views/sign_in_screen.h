#pragma once

#include "account/account_form_resets.h"
#include "account/screens/views/account_card.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

// Signs a person in with a password or an e-mailed code, and resets a forgotten password.
// The three inputs keep their text across steps; only the code is cleared on a step change.
class SignInScreen final : public QWidget {
  Q_OBJECT

public:
  SignInScreen(session::SessionController &session, AccountScreenEnv env, QWidget *parent = nullptr);
  ~SignInScreen() override;

  [[nodiscard]] SignInStep step() const { return m_form.step; }
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] AccountCard *card() const { return m_card; }
  [[nodiscard]] AccountTextField *emailField() const { return m_email; }
  [[nodiscard]] AccountTextField *codeField() const { return m_code; }
  [[nodiscard]] AccountTextField *passwordField() const { return m_password; }
  [[nodiscard]] QPushButton *primaryButton() const { return m_primary; }
  // Follows the controller's error text.
  void refresh();
  void goToStep(SignInStep step, std::optional<QString> notice = std::nullopt);
  // The step's primary action (the button, or Enter where the step allows it).
  void runPrimary();
  // "Send another": the request that sent the code again.
  void sendAnother();

private:
  static QCoro::Task<void> runRequest(QPointer<SignInScreen> self, SignInStep step);
  void leadLink();
  void trailLink();

  session::SessionController *m_session;
  AccountScreenEnv m_env;
  SignInFormState m_form;
  bool m_busy = false;
  AccountCard *m_card = nullptr;
  AccountNotice *m_keyring = nullptr;
  AccountTextField *m_email = nullptr;
  AccountTextField *m_code = nullptr;
  AccountTextField *m_password = nullptr;
  QPushButton *m_primary = nullptr;
  QPushButton *m_lead = nullptr;
  QPushButton *m_trail = nullptr;
  AccountNotice *m_notice = nullptr;
  AccountNotice *m_error = nullptr;
};

}  // namespace tuvo::accountui
