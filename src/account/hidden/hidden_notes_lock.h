#pragma once

#include "account/hidden/hidden_notes_attempts.h"
#include "account/hidden/hidden_notes_credential.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace tuvo {

class Clock;
class LockSecureStore;
class SystemAuthenticator;

// The screen that asks the lock: its dialogs appear over it. Once it is destroyed the lock
// stops asking and gives false.
class HiddenLockView : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  // The PIN set-up dialog (create, or change when `change`); none when cancelled.
  [[nodiscard]] virtual QFuture<std::optional<QString>> askNewPin(bool change) = 0;
  // The PIN entry dialog; it records every check in `attempts` itself. True for a right PIN.
  [[nodiscard]] virtual QFuture<bool> askPin(HiddenNotesAttempts &attempts,
                                             std::function<QFuture<bool>(QString)> check) = 0;
  // "Hidden Notes" with the message and "OK"; completes when closed.
  [[nodiscard]] virtual QFuture<void> showLockMessage(const QString &message) = 0;
};

struct CredentialRead {
  enum class Kind { none, found, broken };
  Kind kind = Kind::none;
  std::optional<HiddenNotesCredential> credential;
};

// Guards Hidden Notes on this device with a four-digit PIN whose salted Argon2id verifier
// lives in the keyring. It works signed out; every opening asks again.
class HiddenNotesLock : public QObject {
  Q_OBJECT

public:
  // PIN text and salt to 32 bytes; the default runs Argon2id on a worker thread.
  using HashPin = std::function<QFuture<QByteArray>(QString pin, QByteArray salt)>;

  HiddenNotesLock(LockSecureStore &store, SystemAuthenticator &authenticator, const Clock &clock,
                  HashPin hashPin = {}, QObject *parent = nullptr);
  ~HiddenNotesLock() override;

  [[nodiscard]] static QFuture<QByteArray> hashPin(QString pin, QByteArray salt);
  [[nodiscard]] QFuture<bool> verifyPin(const QString &pin, const HiddenNotesCredential &credential);

  QFuture<bool> unlock(HiddenLockView *view);
  QFuture<bool> setUp(HiddenLockView *view);
  QFuture<bool> changePin(HiddenLockView *view);
  QFuture<bool> checkPin(HiddenLockView *view, HiddenNotesCredential credential);
  QFuture<CredentialRead> readCredential(HiddenLockView *view);
  QFuture<bool> saveCredential(HiddenLockView *view, HiddenNotesCredential credential);
  // Whether a PIN is set, for the settings; any failure counts as no.
  QFuture<bool> hasPin();

  [[nodiscard]] HiddenNotesAttempts &attempts();
  [[nodiscard]] LockSecureStore &store() const { return m_store; }

private:
  QCoro::Task<bool> runUnlock(QPointer<HiddenLockView> view);
  QCoro::Task<bool> runSetUp(QPointer<HiddenLockView> view);
  QCoro::Task<bool> runChangePin(QPointer<HiddenLockView> view);
  QCoro::Task<bool> runCheckPin(QPointer<HiddenLockView> view, HiddenNotesCredential credential);
  QCoro::Task<CredentialRead> runReadCredential(QPointer<HiddenLockView> view);
  QCoro::Task<bool> runSaveCredential(QPointer<HiddenLockView> view, HiddenNotesCredential credential);
  QCoro::Task<std::optional<HiddenNotesCredential>> newPinCredential(QPointer<HiddenLockView> view, QString pin);
  QCoro::Task<void> tell(QPointer<HiddenLockView> view, QString message);
  [[nodiscard]] QString keyringOrStoreText(const QString &storeText) const;

  LockSecureStore &m_store;
  SystemAuthenticator &m_authenticator;
  const Clock &m_clock;
  HashPin m_hashPin;
  std::unique_ptr<HiddenNotesAttempts> m_attempts;
};

}  // namespace tuvo
