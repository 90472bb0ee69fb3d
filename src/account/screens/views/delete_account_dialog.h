#pragma once

#include "account/screens/views/account_card.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tuvo {
class PopoverRoute;
}
namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

// Deletes the account after the person types its e-mail address.
class DeleteAccountDialog final : public QWidget {
  Q_OBJECT

public:
  DeleteAccountDialog(session::SessionController &session, PopoverRoute *route, QWidget *parent = nullptr);
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] bool matches() const;
  [[nodiscard]] AccountTextField *confirmField() const { return m_confirm; }
  [[nodiscard]] QPushButton *deleteButton() const { return m_delete; }
  void refresh();
  void remove();

private:
  static QCoro::Task<void> runDelete(QPointer<DeleteAccountDialog> self);

  session::SessionController *m_session;
  QPointer<PopoverRoute> m_route;
  bool m_busy = false;
  std::optional<QString> m_error;
  AccountTextField *m_confirm = nullptr;
  AccountNotice *m_errorLine = nullptr;
  QPushButton *m_keep = nullptr;
  QPushButton *m_delete = nullptr;
};

// Opens the dialog over the window of `context`; a click beside it closes it.
void showDeleteAccountDialog(QWidget *context, session::SessionController &session);

}  // namespace tuvo::accountui
