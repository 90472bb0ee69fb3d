/*
 * Declares the widget that takes one secret in either of two modes, with getters that expose its
 * state and child widgets for reading. The work of unlocking sits in a coroutine, which can still
 * be waiting when the widget is gone.
 */
#pragma once

#include "account/screens/views/account_card.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

class AccountSectionActions;

// Opens the account's master key on this device with the passphrase or the recovery key.
class UnlockScreen final : public QWidget {
  Q_OBJECT

public:
  UnlockScreen(session::SessionController &session, AccountScreenEnv env, AccountSectionActions &actions,
               QWidget *parent = nullptr);

  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] bool recoveryMode() const { return m_recovery; }
  [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
  [[nodiscard]] AccountCard *card() const { return m_card; }
  [[nodiscard]] AccountTextField *secretField() const { return m_secret; }
  void refresh();
  void unlock();
  void switchMode();

private:
  // Static and given a QPointer, which turns null once the widget is deleted, so that the
  // coroutine has no implicit this to rely on after a wait.
  static QCoro::Task<void> runUnlock(QPointer<UnlockScreen> self);
  void rebuildField();

  session::SessionController *m_session;
  AccountScreenEnv m_env;
  // Held by reference, so the actions object must outlive this screen.
  AccountSectionActions &m_actions;
  bool m_recovery = false;
  bool m_busy = false;
  std::optional<QString> m_error;
  AccountCard *m_card = nullptr;
  AccountNotice *m_keyring = nullptr;
  QWidget *m_fieldSlot = nullptr;
  AccountTextField *m_secret = nullptr;
  QPushButton *m_unlock = nullptr;
  QPushButton *m_switch = nullptr;
  QPushButton *m_signOut = nullptr;
  QPushButton *m_reset = nullptr;
  AccountNotice *m_errorLine = nullptr;
  QPushButton *m_delete = nullptr;
};

}  // namespace tuvo::accountui
