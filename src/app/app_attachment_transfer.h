#pragma once

// The attachment transfer the root hands to the views, built here until the account
// session builds its own per signed-in account. What the transfer needs of the session sits
// behind TransferSession, so that the session can stand in for the adapter below unchanged.
#include "app/root_ports.h"
#include "core/time/clock.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {

class AttachmentStore;
class KeyVault;
class NoteStore;
class SecureStorage;
class SecureStore;
class SyncState;

namespace sync {
class AttachmentTransfer;
class SyncApiClient;
}  // namespace sync

// The account session as the attachment transfer sees it.
class TransferSession {
public:
  virtual ~TransferSession() = default;
  // The session token; none while nobody is signed in.
  [[nodiscard]] virtual QCoro::Task<std::optional<QString>> token() = 0;
  // Whether the last look found a token: downloads are offered only then.
  [[nodiscard]] virtual bool signedIn() const = 0;
  [[nodiscard]] virtual QString deviceId() = 0;
  [[nodiscard]] virtual qint64 keyGeneration() const = 0;
};

// Reads what the root already keeps: the session token a sign-in left in the keyring, and
// the device id and key generation of the sync state. It never signs in or out itself.
class StoredTransferSession final : public TransferSession {
public:
  StoredTransferSession(KeyVault &vault, SyncState &syncState);
  // Looks the token up, so that signedIn() answers before the first download.
  QCoro::Task<void> refresh();
  // Whether a person signed in on this device before: only then is the keyring asked.
  [[nodiscard]] bool hadAccount() const;

  [[nodiscard]] QCoro::Task<std::optional<QString>> token() override;
  [[nodiscard]] bool signedIn() const override { return m_signedIn; }
  [[nodiscard]] QString deviceId() override;
  [[nodiscard]] qint64 keyGeneration() const override;
  // The account session signed out, which deletes the token: signed out now, without waiting
  // for the keyring to say so.
  void forget();
  // Runs when signedIn() changes: someone signed in or out.
  void setOnSignedInChanged(std::function<void()> changed) { m_onSignedInChanged = std::move(changed); }

private:
  KeyVault &m_vault;
  SyncState &m_syncState;
  bool m_signedIn = false;
  std::function<void()> m_onSignedInChanged;
};

struct AppAttachmentTransferOptions {
  QUrl serviceAddress;  // the sync service's base address
  TransferSession *session = nullptr;
  AttachmentStore *store = nullptr;
  NoteStore *notes = nullptr;
  const Clock *clock = nullptr;          // the system clock when null
  QNetworkAccessManager *http = nullptr;  // one of its own when null
};

class AppAttachmentTransfer final : public RootAttachmentTransfer {
public:
  // Throws std::invalid_argument for a service address the client refuses.
  explicit AppAttachmentTransfer(AppAttachmentTransferOptions options);
  ~AppAttachmentTransfer() override;

  QFuture<std::optional<QByteArray>> cachedBytes(const QString &hash) override;
  [[nodiscard]] sync::TransferProgress *uploadProgress(const QString &hash) override;
  [[nodiscard]] sync::AttachmentTransfer &transfer() const { return *m_transfer; }
  [[nodiscard]] TransferSession &session() const { return *m_options.session; }

private:
  AppAttachmentTransferOptions m_options;
  std::unique_ptr<QNetworkAccessManager> m_ownHttp;
  std::unique_ptr<sync::SyncApiClient> m_api;
  std::unique_ptr<sync::AttachmentTransfer> m_transfer;
};

// The transfer with the keyring entries and session it reads, built together by the root.
struct AppTransferParts {
  AppTransferParts(SecureStorage &keyring, SyncState &syncState, AppAttachmentTransferOptions options);
  ~AppTransferParts();
  // The transfer while a session token is known; null while nobody is signed in. The first
  // ask after an account appeared looks the token up, and answers null until it is found.
  [[nodiscard]] RootAttachmentTransfer *signedInTransfer();

  std::unique_ptr<SecureStore> secrets;
  std::unique_ptr<KeyVault> vault;
  std::unique_ptr<StoredTransferSession> session;
  std::unique_ptr<AppAttachmentTransfer> transfer;
  bool lookedUp = false;
};

}  // namespace tuvo
