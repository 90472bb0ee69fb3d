/*
 * Declares a password dialog that lives inside a popover route, together with the function that
 * opens it.
 */
#pragma once

#include "account/screens/views/account_card.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;

namespace tuvo {
class PopoverRoute;
}
namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

// Creates or changes the sign-in password with an e-mailed code.
class PasswordDialog final : public QWidget {
  Q_OBJECT

public:
  PasswordDialog(session::SessionController &session, bool creating, PopoverRoute *route, QWidget *parent = nullptr);
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] bool codeSent() const { return m_codeSent; }
  [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
  void sendCode();
  void changePassword();

private:
  // Static, so the coroutine has no implicit this and reaches the dialog only through the guarded
  // pointer.
  static QCoro::Task<void> run(QPointer<PasswordDialog> self, bool change);
  void rebuild();
  void setBusy(bool busy);

  session::SessionController *m_session;
  QPointer<PopoverRoute> m_route;
  bool m_creating;
  // Selects the stage that rebuild draws; once true, it is never set back.
  bool m_codeSent = false;
  bool m_busy = false;
  std::optional<QString> m_problem;
  QString m_code;
  QString m_newPassword;
  // Child widget holding the current stage, replaced as a whole on each rebuild.
  QWidget *m_content = nullptr;
  // Not owning: the widgets belong to m_content and are valid only until the next rebuild.
  QList<QWidget *> m_controls;
};

void showPasswordDialog(QWidget *context, session::SessionController &session, bool creating);

}  // namespace tuvo::accountui
