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

// Brings back the notes from before a reset with the old passphrase or recovery key.
class PreviousKeyUnlockSheet final : public QWidget {
  Q_OBJECT

public:
  PreviousKeyUnlockSheet(session::SessionController &session, PopoverRoute *route, QWidget *parent = nullptr);
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] AccountTextField *secretField() const { return m_secret; }
  void bringBack();

private:
  static QCoro::Task<void> run(QPointer<PreviousKeyUnlockSheet> self, QString secret);
  void refresh();

  session::SessionController *m_session;
  QPointer<PopoverRoute> m_route;
  bool m_busy = false;
  std::optional<QString> m_problem;
  AccountTextField *m_secret = nullptr;
  AccountNotice *m_problemLine = nullptr;
  QPushButton *m_cancel = nullptr;
  QPushButton *m_confirm = nullptr;
};

// Shows the sheet over the window of `context`; afterwards the count toast over whichever
// view of that window is still shown.
void showPreviousKeyUnlockSheet(QWidget *context, session::SessionController &session);

}  // namespace tuvo::accountui
