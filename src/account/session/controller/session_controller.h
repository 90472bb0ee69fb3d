#pragma once

// The account session: who is signed in with which token, whether this device holds the
// notes' master key, and while it does, the sync services of the account. Every change of
// state tells the listeners. UI thread only; flows are asynchronous and never throw for a
// service failure (those land in errorMessage or in the flows' result kinds).
#include "account/crypto/key_bundle.h"
#include "account/crypto/master_key.h"
#include "account/crypto/reset_preview.h"
#include "account/session/auth_client.h"
#include "account/session/session_user.h"
#include "attachments/attachment.h"
#include "core/json/json_value.h"
#include "core/observable.h"
#include "core/time/scheduler.h"
#include "model/note.h"
#include "sync/client/sync_api_client.h"
#include "sync/engine/sync_engine.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tuvo {
class AttachmentStore;
class DayTabsStore;
class FolderStore;
class JsonFileStore;
class KeyVault;
class NoteDayStore;
class NoteStore;
class SyncState;
class TagStore;
class TaskTracker;
}  // namespace tuvo

namespace tuvo::sharing {
class EngineSharingSync;
class JoinRequestPoller;
class SharingController;
class SpaceStore;
class TransferPort;
}  // namespace tuvo::sharing
namespace tuvo::sync {
class AttachmentTransfer;
class CloudServiceClient;
class RecordChats;
class RecordSync;
class TrustStore;
}  // namespace tuvo::sync

namespace tuvo::session {

enum class AccountState { signedOut, restoring, needsAccountDecision, needsProfile, needsPassphrase, locked, keysChanged, ready };

// A key change prepared on this device, kept so that a retry after a proof code sends the
// very same keys.
struct PassphrasePlan {
  crypto::SealedBox box;
  crypto::KdfParams kdf;
};
struct NewRecoveryKeyPlan {
  QByteArray recoveryKey;
  crypto::SealedBox box;
};
struct ResetPlan {
  std::shared_ptr<crypto::NewKeyMaterial> material;
  crypto::IdentityRecord identity;
  QByteArray recoveryKey;
};
using KeyChangePlan = std::variant<PassphrasePlan, NewRecoveryKeyPlan, ResetPlan>;

struct KeyChangeResult {
  enum class Kind { done, proofRequired, changedElsewhere, offline, failed };
  Kind kind = Kind::failed;
  std::optional<crypto::KeyChangeEvent> event = std::nullopt;  // changedElsewhere
  bool wasReset = false;
};

struct RestoreResult {
  enum class Kind { restored, wrongSecret, gone, locked, offline, failed };
  Kind kind = Kind::failed;
  int restored = 0;
  int merged = 0;
};
[[nodiscard]] inline KeyChangeResult keyChangeResult(KeyChangeResult::Kind kind,
                                                     std::optional<crypto::KeyChangeEvent> event = std::nullopt,
                                                     bool wasReset = false) {
  KeyChangeResult r;
  r.kind = kind;
  r.event = std::move(event);
  r.wasReset = wasReset;
  return r;
}
[[nodiscard]] inline RestoreResult restoreResult(RestoreResult::Kind kind, int restored = 0, int merged = 0) {
  RestoreResult r;
  r.kind = kind;
  r.restored = restored;
  r.merged = merged;
  return r;
}

enum class KeyCodeProblem { wrong, expired, tooManyTries, tooSoon, offline };

// The answer to an e-mailed key-change code: exactly one of the two is set.
struct ProofCheck {
  std::optional<KeyCodeProblem> problem;
  std::optional<QString> proof;
};

// An upload refused because the account's storage is full, for the home workspace to show once.
struct StorageFullNotice {
  QString noteId;
  Attachment attachment;
};

// The note documents' side of a restore from before a reset: given the earlier master key
// and a page source over the archived log, the counts (restored, merged); none when the
// account has no personal space. Empty until the engine offers it.
using ArchivePageSource = std::function<QCoro::Task<std::optional<sync::PullPage>>(qint64 after)>;
using ArchiveRestorer =
    std::function<QCoro::Task<std::optional<std::pair<int, int>>>(crypto::MasterKey oldKey, ArchivePageSource pages)>;

inline constexpr QStringView kSessionEndedMessage =
    u"Your session ended. Sign in again to keep syncing. Your notes are still on this device.";
inline constexpr QStringView kNameRule = u"Enter a name between 1 and 50 characters.";

struct SessionControllerOptions {
  AuthClient *auth = nullptr;
  KeyVault *vault = nullptr;
  NoteStore *notes = nullptr;
  SyncState *syncState = nullptr;
  JsonFileStore *settings = nullptr;
  TaskTracker *tasks = nullptr;
  TagStore *tags = nullptr;
  FolderStore *folders = nullptr;
  NoteDayStore *noteDays = nullptr;
  DayTabsStore *dayTabs = nullptr;
  // The assistant's chats, carried by the record sync.
  sync::RecordChats *chats = nullptr;
  // The note store's attachment blobs; without it no attachment transfer runs.
  AttachmentStore *attachments = nullptr;
  // A sync server client for the token.
  std::function<std::unique_ptr<sync::SyncApiClient>(const QString &token)> syncClientFor;
  Scheduler *scheduler = nullptr;  // the Qt scheduler when null
  // The device name a device label starts from; empty in this system.
  QString deviceName;
  // Options the engine takes as they are (a scheduler and random source in tests).
  std::function<void(sync::SyncEngineOptions &)> tuneEngine;
};

class SessionController : public Observable {
  Q_OBJECT

public:
  static constexpr std::chrono::seconds kKeyRetryBase{5};
  static constexpr qint64 kDeviceReportInterval = 3'600'000;
  // Longer than a request may take: the reply's headers, then a stalled body.
  static constexpr std::chrono::seconds kRetireAfter{70};

  explicit SessionController(SessionControllerOptions options, QObject *parent = nullptr);
  ~SessionController() override;

  // Observable state.
  [[nodiscard]] AccountState state() const { return m_state; }
  [[nodiscard]] const std::optional<SessionUser> &user() const { return m_user; }
  [[nodiscard]] const std::optional<QString> &token() const { return m_token; }
  [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
  [[nodiscard]] const std::optional<QString> &signedOutMessage() const { return m_signedOutMessage; }
  [[nodiscard]] const std::optional<crypto::KeyBundle> &keyBundle() const { return m_keyBundle; }
  [[nodiscard]] const std::optional<crypto::ArchivedBundle> &keyArchive() const { return m_keyArchive; }
  [[nodiscard]] bool matchedOldKey() const { return m_matchedOldKey; }
  [[nodiscard]] std::optional<sync::SyncStatus> lastSyncStatus() const { return m_lastSyncStatus; }
  [[nodiscard]] int keyRetryAttempts() const { return m_keyRetryAttempts; }
  [[nodiscard]] bool keyRetryArmed() const { return m_keyRetryTimer.isActive(); }

  // The services; null while the state is not ready.
  [[nodiscard]] sync::SyncEngine *engine() const { return m_engine.get(); }
  [[nodiscard]] sync::RecordSync *recordSync() const { return m_records.get(); }
  [[nodiscard]] sync::AttachmentTransfer *attachmentTransfer() const { return m_attachments.get(); }
  [[nodiscard]] const std::optional<StorageFullNotice> &storageFullNotice() const { return m_storageFullNotice; }
  // Shown by the home workspace: the pending notice is dropped.
  void clearStorageFullNotice() { m_storageFullNotice.reset(); }
  [[nodiscard]] sharing::SpaceStore *spaces() const { return m_spaces.get(); }
  [[nodiscard]] sharing::SharingController *sharing() const { return m_sharing.get(); }
  [[nodiscard]] sharing::JoinRequestPoller *joinRequests() const { return m_joinRequests.get(); }
  [[nodiscard]] SyncState *syncState() const { return m_o.syncState; }
  [[nodiscard]] sync::TrustStore *trust() const { return m_trust.get(); }
  // How many service sets were built in this run.
  [[nodiscard]] int servicesBuilt() const { return m_servicesBuilt; }

  // Derived values.
  [[nodiscard]] bool recoveryUnsaved() const;
  [[nodiscard]] std::optional<crypto::KeyChangeEvent> unseenPassphraseChange() const;
  [[nodiscard]] std::optional<QDateTime> archiveKeptUntil() const;
  // Ready, with a key bundle known that holds no recovery key the person kept (none at all, or
  // one made but never confirmed saved), and not yet nudged for this account.
  [[nodiscard]] bool shouldNudgeRecovery() const;
  // The nudge was shown: never again on this device for this account. Tells the listeners.
  void setRecoveryNudged();

  // Sign-in and session.
  QCoro::Task<void> restore();
  QCoro::Task<void> signInWithPassword(QString email, QString password);
  QCoro::Task<void> signInWithCode(QString code, QString email);
  QCoro::Task<bool> sendSignInCode(QString email);
  QCoro::Task<bool> requestPasswordReset(QString email);
  QCoro::Task<bool> resetPassword(QString code, QString email, QString password);
  QCoro::Task<void> decideLocalNotes(bool keepLocalNotes);
  QCoro::Task<bool> updateProfileName(std::optional<QString> image, QString name, bool photoChanged);
  QCoro::Task<void> signOut();
  QCoro::Task<void> endSession();
  QCoro::Task<void> verifySession();
  QCoro::Task<RevokeOthers> signOutOtherDevices();
  QCoro::Task<std::optional<PasswordProblem>> changePassword(QString code, QString newPassword);
  QCoro::Task<std::optional<PasswordProblem>> sendPasswordCode();
  QCoro::Task<void> reportDevice();
  // Whether the account has a sign-in password; none while unknown for the current token.
  [[nodiscard]] std::optional<bool> hasPassword() const;
  // Asks the account service; a changed answer for the same token tells the listeners.
  QCoro::Task<void> refreshPasswordState();
  // Deletes the account on the service and ends it here; false with errorMessage set.
  QCoro::Task<bool> deleteAccount(QString typedEmail);
  // From the attachment transfer: the refused attachment, or none once an upload succeeds.
  void onStorageFull(const Note &note, const std::optional<Attachment> &refused);

  // Account-scoped settings.
  [[nodiscard]] std::optional<json::Value> readAccountSetting(const QString &key) const;
  void writeAccountSetting(const QString &key, std::optional<json::Value> value);
  void acknowledgeKeys(const crypto::KeyBundle &bundle);
  void changeState(AccountState state);

  // Keys.
  QCoro::Task<std::optional<QByteArray>> createKeys(QString passphrase);
  // Clears "keys.recoveryUnsaved.v1" once the person saved the first recovery key.
  void firstRecoveryKeySaved();
  QCoro::Task<bool> unlockWithPassphrase(QString passphrase);
  QCoro::Task<bool> unlockWithRecoveryKey(QString text);
  QCoro::Task<bool> finishPendingReset(crypto::KeyBundle bundle);
  QCoro::Task<void> refreshKeyState();
  QCoro::Task<void> refreshKeyBundle();
  QCoro::Task<std::optional<KeyChangePlan>> prepareNewRecoveryKey();
  QCoro::Task<std::optional<KeyChangePlan>> preparePassphraseChange(QString passphrase);
  QCoro::Task<KeyChangePlan> prepareReset(QString passphrase);
  QCoro::Task<KeyChangeResult> applyKeyChange(KeyChangePlan plan, std::optional<QString> proof);
  QCoro::Task<KeyChangeResult> applyReset(KeyChangePlan plan, std::optional<QString> proof);
  QCoro::Task<std::optional<KeyCodeProblem>> requestProof(sync::KeyProofAction action);
  QCoro::Task<std::optional<QString>> verifyProof(sync::KeyProofAction action, QString code);
  // The code without whitespace exchanged for a proof, or what was wrong with it.
  QCoro::Task<ProofCheck> checkProofCode(sync::KeyProofAction action, QString code);
  // None without a session token or on any failure of the server client.
  QCoro::Task<std::optional<crypto::ResetPreview>> loadResetPreview();
  // The preview's personal notes that this device does not hold as personal notes.
  [[nodiscard]] int notesMissingHere(const crypto::ResetPreview &preview) const;
  void recoveryKeySaved(KeyChangePlan &plan);
  QCoro::Task<RestoreResult> restoreFromBeforeReset(QString secret);
  void setArchiveRestorer(ArchiveRestorer restorer) { m_archiveRestorer = std::move(restorer); }

  // The speech endpoints' client for a token, used by the voice pipeline while ready.
  using SpeechClientFactory = std::function<std::unique_ptr<sync::CloudServiceClient>(const QString &token)>;
  void setSpeechClientFactory(SpeechClientFactory factory) { m_speechClientFor = std::move(factory); }
  [[nodiscard]] sync::CloudServiceClient *speechClient() const { return m_speechClient.get(); }

  // Services.
  QCoro::Task<void> startSyncServices(crypto::MasterKey masterKey);
  void stopSyncServices();
  void startSharing(const crypto::MasterKey &masterKey);
  void stopSharing();

  // The device label for a profile name: none without a device name.
  [[nodiscard]] std::optional<QString> deviceLabel() const;

private:
  using Opener = std::function<QCoro::Task<std::optional<crypto::MasterKey>>(const crypto::KeyBundle &)>;

  QCoro::Task<void> completeSignIn(QCoro::Task<AuthResult> step);
  QCoro::Task<bool> runAuthStep(QCoro::Task<AuthResult> step);
  QCoro::Task<void> continueSession();
  QCoro::Task<void> continueSessionGuarded();
  QCoro::Task<SessionCheck> checkSession(QString token);
  void forgetSyncProgress();
  void adoptKeyGeneration(qint64 generation);
  void flagRecordsForUpload();
  void clearNoteSyncMarks();
  QCoro::Task<bool> unlockWith(Opener opener);
  QCoro::Task<bool> opensArchive(Opener opener);
  QCoro::Task<std::optional<crypto::KeyBundle>> fetchBundle();
  std::unique_ptr<sync::SyncApiClient> api() const;
  void restoreRecoveryFlag(bool isRecovery, bool wasUnsaved);
  QCoro::Task<KeyChangeResult> finishReset(const ResetPlan &plan, crypto::KeyBundle bundle);
  void onEngineChanged();
  void tearDownServices(bool forgetSpaces);
  void armKeyRetry();
  static std::optional<crypto::KeyChangeEvent> lastChangeOf(const crypto::KeyBundle &bundle, bool passphrase);

  SessionControllerOptions m_o;
  Scheduler &m_scheduler;
  AccountState m_state = AccountState::restoring;
  std::optional<SessionUser> m_user;
  std::optional<QString> m_token;
  std::optional<QString> m_errorMessage;
  std::optional<QString> m_signedOutMessage;
  std::optional<std::pair<bool, QString>> m_passwordKnown;
  std::optional<crypto::KeyBundle> m_keyBundle;
  std::optional<crypto::ArchivedBundle> m_keyArchive;
  bool m_matchedOldKey = false;
  TimerHandle m_keyRetryTimer;
  int m_keyRetryAttempts = 0;
  ArchiveRestorer m_archiveRestorer;

  // Services: they exist exactly while the state is ready (the trust store excepted).
  struct Services;
  static void retireServices(std::unique_ptr<Services> services);
  static void retireSpeechClient(std::shared_ptr<sync::CloudServiceClient> client);
  std::unique_ptr<Services> m_services;
  std::unique_ptr<sync::SyncEngine> m_engine;
  std::unique_ptr<sync::RecordSync> m_records;
  std::unique_ptr<sync::AttachmentTransfer> m_attachments;
  SpeechClientFactory m_speechClientFor;
  std::shared_ptr<sync::CloudServiceClient> m_speechClient;
  std::optional<StorageFullNotice> m_storageFullNotice;
  std::unique_ptr<sharing::SpaceStore> m_spaces;
  std::unique_ptr<sharing::EngineSharingSync> m_sharingSync;
  std::unique_ptr<sharing::TransferPort> m_sharingTransfer;
  std::unique_ptr<sharing::SharingController> m_sharing;
  std::unique_ptr<sharing::JoinRequestPoller> m_joinRequests;
  std::unique_ptr<sync::TrustStore> m_trust;
  std::optional<sync::SyncStatus> m_lastSyncStatus;
  int m_servicesBuilt = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

[[nodiscard]] QString accountStateName(AccountState state);
// Trimmed, 1 to 50 code points, no control characters U+0000–U+001F and U+007F.
[[nodiscard]] std::optional<QString> validProfileName(const QString &name);
// The retry delay after `attempts` failed fetches: 5 s × 2^min(n, 6).
[[nodiscard]] std::chrono::seconds keyRetryDelay(int attempts);

}  // namespace tuvo::session
