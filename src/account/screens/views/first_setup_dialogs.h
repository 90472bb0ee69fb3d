#pragma once

#include "account/screens/views/account_card.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

class PassphrasePanel;

// The account has no keys yet: offers a new passphrase, creates the keys with it, then shows
// the recovery key. The passphrase lives as long as the dialog.
class SavePassphraseDialog final : public QWidget {
  Q_OBJECT

public:
  SavePassphraseDialog(session::SessionController &session, AccountScreenEnv env, QWidget *parent = nullptr);
  ~SavePassphraseDialog() override;

  [[nodiscard]] const QString &passphrase() const { return m_passphrase; }
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] QPushButton *confirmButton() const { return m_confirm; }
  [[nodiscard]] PassphrasePanel *panel() const { return m_panel; }
  void refresh();
  void finish();

private:
  static QCoro::Task<void> runFinish(QPointer<SavePassphraseDialog> self, QPointer<QWidget> window);

  session::SessionController *m_session;
  AccountScreenEnv m_env;
  QString m_passphrase;
  bool m_busy = false;
  bool m_panelWorking = false;
  std::optional<QString> m_error;
  AccountCard *m_card = nullptr;
  AccountNotice *m_keyring = nullptr;
  PassphrasePanel *m_panel = nullptr;
  QPushButton *m_confirm = nullptr;
  AccountNotice *m_errorLine = nullptr;
};

// A device with notes signs in to another account: add them or discard them.
class KeepLocalNotesDialog final : public QWidget {
  Q_OBJECT

public:
  explicit KeepLocalNotesDialog(session::SessionController &session, QWidget *parent = nullptr);
  void refresh();
  void decide(bool keep);

private:
  static QCoro::Task<void> runDecision(QPointer<QWidget> context, session::SessionController *session,
                                       bool keep);

  session::SessionController *m_session;
  AccountCard *m_card = nullptr;
};

}  // namespace tuvo::accountui
