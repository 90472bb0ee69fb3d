#pragma once

// The account session of the running application: the keyring handle, the key vault, the
// account service client and the session controller, all talking to the configured service
// address (ServiceEndpoints::serviceHost).
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace tuvo {

class AttachmentStore;
class AuthClient;
class DayTabsStore;
class FolderStore;
class JsonFileStore;
class KeychainSecureStorage;
class KeyVault;
class NoteDayStore;
class NoteStore;
class SecureStorage;
class SpeechServiceClient;
class SecureStore;
class SyncState;
class TagStore;
class TaskTracker;

namespace session {
class SessionController;
}
namespace sync {
class RecordChats;
}

struct AppAccountOptions {
  QUrl serviceAddress;
  SecureStorage *keyring = nullptr;  // the system keyring when null
  JsonFileStore *settings = nullptr;
  NoteStore *notes = nullptr;
  SyncState *syncState = nullptr;
  TaskTracker *tasks = nullptr;
  TagStore *tags = nullptr;
  FolderStore *folders = nullptr;
  NoteDayStore *noteDays = nullptr;
  DayTabsStore *dayTabs = nullptr;
  sync::RecordChats *chats = nullptr;
  // The note attachments' blobs: the session's transfer uploads and downloads them.
  AttachmentStore *attachments = nullptr;
};

class AppAccount {
public:
  explicit AppAccount(const AppAccountOptions &options);
  ~AppAccount();

  [[nodiscard]] session::SessionController &controller() const { return *m_controller; }
  // Whether the last run left a session to restore: an account synced on this device, or a
  // sign-in that stopped before its account was chosen or named. Otherwise the keyring is
  // left alone.
  [[nodiscard]] bool hasSessionToRestore() const;
  // The voice pipeline's client of the speech endpoints while the session is ready; nothing
  // otherwise. The same object for as long as the session keeps its client, so that the
  // transcription queue notices a new sign-in by comparing them.
  [[nodiscard]] std::shared_ptr<SpeechServiceClient> speechClient() const;

private:
  std::unique_ptr<QNetworkAccessManager> m_network;
  std::unique_ptr<KeychainSecureStorage> m_ownKeyring;
  std::unique_ptr<SecureStore> m_secure;
  std::unique_ptr<KeyVault> m_vault;
  std::unique_ptr<AuthClient> m_auth;
  std::unique_ptr<session::SessionController> m_controller;
  JsonFileStore *m_settings = nullptr;
  SyncState *m_syncState = nullptr;
  mutable std::shared_ptr<SpeechServiceClient> m_speech;
  mutable const void *m_speechOf = nullptr;
};

}  // namespace tuvo
