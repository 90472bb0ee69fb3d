#pragma once

#include "account/screens/views/account_card.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace tuvo::session {
class SessionController;
}

namespace tuvo::accountui {

// The name and photo people see when notes are shared. In the first set-up one "Continue";
// in the signed-in view "Cancel" and "Save", with onDone after a save.
class ProfileEditor final : public QWidget {
  Q_OBJECT

public:
  ProfileEditor(session::SessionController &session, AccountScreenEnv env, bool firstSetup,
                std::function<void()> onDone = {}, QWidget *parent = nullptr);
  ~ProfileEditor() override;

  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] const std::optional<QString> &photo() const { return m_photo; }
  [[nodiscard]] bool photoChanged() const { return m_photoChanged; }
  [[nodiscard]] QString nameText() const;
  [[nodiscard]] bool nameValid() const;
  void refresh();
  void save();
  void choosePhoto();
  void removePhoto();

signals:
  // A chosen photo was prepared (or could not be); for tests and the toast.
  void photoPrepared(bool used);

private:
  static QCoro::Task<void> runSave(QPointer<ProfileEditor> self);
  void onNameEdited(const QString &typed);
  void rebuildAvatar();
  void photoReady(std::optional<QString> prepared);

  session::SessionController *m_session;
  AccountScreenEnv m_env;
  bool m_firstSetup;
  std::function<void()> m_onDone;
  bool m_busy = false;
  std::optional<QString> m_photo;
  bool m_photoChanged = false;
  QString m_lastName;  // the name field's text after the last edit
  QHBoxLayout *m_avatarRow = nullptr;
  QWidget *m_avatar = nullptr;
  QPushButton *m_choose = nullptr;
  QPushButton *m_remove = nullptr;
  AccountTextField *m_name = nullptr;
  QPushButton *m_cancel = nullptr;
  QPushButton *m_save = nullptr;
  AccountNotice *m_error = nullptr;
  QFutureWatcher<std::optional<QString>> *m_preparing = nullptr;
  ToastHandle *m_photoToast = nullptr;
};

// The signed-in person's avatar, name and e-mail with "Edit profile".
class ProfileCard final : public QWidget {
  Q_OBJECT

public:
  ProfileCard(session::SessionController &session, std::function<void()> onEdit, QWidget *parent = nullptr);
};

}  // namespace tuvo::accountui
