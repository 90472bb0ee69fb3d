#pragma once

#include "account/screens/views/account_card.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

class AccountSectionActions;
class ProfileEditor;

// The ready account in the settings: profile, password, sync, encryption, sign-out and delete.
// It follows the controller; the profile editor and the password check survive its redraws.
class SignedInAccountView final : public QWidget {
  Q_OBJECT

public:
  SignedInAccountView(session::SessionController &session, AccountSectionActions &actions, QWidget *parent = nullptr);
  ~SignedInAccountView() override;

  [[nodiscard]] bool editingProfile() const { return m_editingProfile; }
  [[nodiscard]] bool checkingPassword() const { return m_checkingPassword; }
  void setEditingProfile(bool editing);
  void refresh();
  void checkPassword();
  void syncNow();
  void signOutOthers();

private:
  static QCoro::Task<void> runPasswordCheck(QPointer<SignedInAccountView> self);
  static QCoro::Task<void> runSyncNow(QPointer<QWidget> context, session::SessionController *session);
  static QCoro::Task<void> runSignOutOthers(QPointer<SignedInAccountView> self, bool confirmed);
  [[nodiscard]] QWidget *passwordRow(QWidget *parent);
  [[nodiscard]] QWidget *syncRow(QWidget *parent);
  [[nodiscard]] QWidget *encryptionPanel(QWidget *parent);
  // Everything the rows show, as text.
  [[nodiscard]] QString drawnFacts() const;
  void bringBackNotes();

  session::SessionController *m_session;
  AccountSectionActions &m_actions;
  bool m_editingProfile = false;
  bool m_checkingPassword = true;
  QVBoxLayout *m_column = nullptr;
  QWidget *m_content = nullptr;
  QString m_drawnFacts;
  QPointer<ProfileEditor> m_editor;
};

}  // namespace tuvo::accountui
