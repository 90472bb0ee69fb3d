#pragma once

// The one HTTP client of the sync and sharing server. Every operation goes through the
// request core `send`, which adds the session and device headers, limits the wait for the
// reply headers, decodes the JSON reply and turns every failure into a ServiceError kind.
// The same object moves attachment bytes to and from storage addresses (no service
// headers) and builds the sync socket.
#include "account/crypto/key_bundle.h"
#include "account/crypto/recipient_sealed_key.h"
#include "account/crypto/reset_preview.h"
#include "core/json/json_value.h"
#include "sync/client/note_wire.h"
#include "sync/client/record_wire.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {
class Scheduler;
}

namespace tuvo::sync {

class SyncSocket;

// Gives the session token, or nothing without a session.
using TokenSource = std::function<QCoro::Task<std::optional<QString>>()>;

// The action a key proof is asked for; the wire texts are fixed with the server.
enum class KeyProofAction { passphrase, recoveryKey, reset };
[[nodiscard]] QString keyProofActionText(KeyProofAction action);

// Is `base` an address the clients may talk to: https, or plain http to this machine in
// builds configured for tests. Clients refuse any other at construction.
[[nodiscard]] bool isAllowedServiceAddress(const QUrl &base);

// One path segment made from an id, token or address, percent-encoded so that it can
// never leave its segment ("..", "?", "#", "/" included).
[[nodiscard]] QString pathSegment(QStringView text);

struct SyncApiClientConfig {
  QUrl baseAddress;  // absolute, ending in "/"
  TokenSource tokenSource;
  std::function<QString()> deviceId;
  std::function<qint64()> keyGenerationSource;
  QNetworkAccessManager *httpClient = nullptr;
  std::chrono::milliseconds timeout{30000};
  // Transfers and reply bodies that move nothing for this long are aborted.
  std::chrono::milliseconds stallTimeout{30000};
  Scheduler *scheduler = nullptr;  // the socket's timers; the Qt scheduler when null
};

// A note's new content key in a space key rotation.
struct NoteKeyRotation {
  QString noteId;
  crypto::WrappedKey key;
  qint64 fromEpoch = 1;
};

class SyncApiClient {
public:
  static constexpr qint64 kMaxJsonReplyBytes = 16 * 1024 * 1024;
  // A sealed attachment is its plaintext plus version byte, nonce and tag.
  static constexpr qint64 kSealOverhead = 41;
  static constexpr int kMaxRecordsPerPush = 200;

  // Throws std::invalid_argument for a base address that isAllowedServiceAddress refuses.
  explicit SyncApiClient(SyncApiClientConfig config);
  ~SyncApiClient();

  [[nodiscard]] const QUrl &baseAddress() const { return m_config.baseAddress; }
  // The base address with `path` (already made of encoded segments) appended; dot segments
  // are never resolved away.
  // Query values are percent-encoded here.
  [[nodiscard]] QUrl address(const QString &path, const QList<std::pair<QString, QString>> &query = {}) const;

  // The request core.
  QCoro::Task<json::Object> send(QByteArray method, QUrl address, std::optional<json::Value> body = std::nullopt,
                                 bool allowNotFound = false);
  QCoro::Task<json::Object> request(QByteArray method, QString path, std::optional<json::Value> body = std::nullopt);

  // Storage transfers. The download gives nothing when the storage answers 404; with an
  // announced plaintext size, more than that plus the seal overhead is refused.
  QCoro::Task<std::optional<QByteArray>> download(QUrl address, std::optional<qint64> announcedSize = std::nullopt);
  QCoro::Task<void> uploadAttachment(QUrl address, QByteArray bytes, std::function<void(double)> onProgress);

  // Not connected until started.
  [[nodiscard]] std::unique_ptr<SyncSocket> openSocket();

  // Keys and account.
  QCoro::Task<std::optional<crypto::KeyBundle>> getKeyBundle();
  QCoro::Task<void> createKeyBundle(crypto::KeyBundle bundle);
  QCoro::Task<std::optional<crypto::ArchivedBundle>> getKeyArchive();
  QCoro::Task<std::optional<PullPage>> getArchiveLog(qint64 after);
  QCoro::Task<void> putIdentity(crypto::IdentityRecord identity);
  QCoro::Task<qint64> setPassphrase(qint64 expectedVersion, QString proof, crypto::SealedBox wrappedMasterKey,
                                    crypto::KdfParams kdf, std::optional<QString> device);
  QCoro::Task<qint64> setRecoveryKey(qint64 expectedVersion, std::optional<QString> proof,
                                     crypto::SealedBox recoveryWrappedMasterKey, std::optional<QString> device);
  struct ResetOutcome {
    qint64 generation = 0;
    qint64 version = 0;
  };
  QCoro::Task<ResetOutcome> resetKeys(qint64 expectedVersion, QString proof, crypto::SealedBox wrappedMasterKey,
                                      crypto::KdfParams kdf, crypto::SealedBox recoveryWrappedMasterKey,
                                      crypto::IdentityRecord identity, std::optional<QString> device);
  QCoro::Task<crypto::ResetPreview> getResetPreview();
  QCoro::Task<void> requestProof(KeyProofAction action);
  QCoro::Task<QString> verifyProof(KeyProofAction action, QString code);
  QCoro::Task<void> putDevice(QString name);
  QCoro::Task<void> deleteAccount(QString confirm);

  // Note sync.
  QCoro::Task<PushReply> pushOps(NotePush push);
  QCoro::Task<PullPage> pullOps(QString spaceId, qint64 after, int limit = 500);
  QCoro::Task<void> hideSharedNote(QString spaceId, QString noteId);
  QCoro::Task<void> removeSpaceNotes(QString spaceId, QStringList noteIds);

  // Record sync.
  QCoro::Task<RecordsReply> pushRecords(QList<SyncedRecord> records);
  QCoro::Task<RecordsPage> pullRecords(qint64 after);

  // Attachments.
  QCoro::Task<AttachmentSlot> createAttachment(qint64 bytes, QString noteId, std::optional<QString> spaceId);
  QCoro::Task<void> completeAttachment(QString attachmentId);
  QCoro::Task<void> releaseAttachment(QString attachmentId);
  QCoro::Task<QMap<QString, QUrl>> getAttachmentUrls(QStringList attachmentIds);

  // Keys of spaces.
  QCoro::Task<QList<SpaceKeyEntry>> getSpaceKeys(QString spaceId);
  QCoro::Task<void> putMemberKey(QString spaceId, QString userId, qint64 keyGeneration,
                                 crypto::RecipientSealedKey spaceKey);
  QCoro::Task<void> rotateSpaceKey(QString spaceId, qint64 expectedGeneration,
                                   QList<std::pair<QString, crypto::RecipientSealedKey>> spaceKeys,
                                   QList<NoteKeyRotation> noteKeys);

  // For the socket: the same sources the requests use.
  [[nodiscard]] const SyncApiClientConfig &config() const { return m_config; }

private:
  SyncApiClientConfig m_config;
};

}  // namespace tuvo::sync
