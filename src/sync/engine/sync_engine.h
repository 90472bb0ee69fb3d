#pragma once

// Keeps the notes of one signed-in account equal with the sync server: local edits are
// diffed into each note's document and queued in its outbox (staging), sent one entry at a
// time per note (pushing), and other devices' operations are applied in the order the
// server numbered them (pulling). Runs coalesce: at most one executes and one waits.
#include "account/crypto/master_key.h"
#include "account/crypto/sealed_box.h"
#include "core/observable.h"
#include "core/time/scheduler.h"
#include "model/note.h"
#include "sync/engine/note_sync_ports.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {
class DocRecord;
class DocStore;
class NoteStore;
class SyncState;
struct OutboxEntry;
}  // namespace tuvo

namespace tuvo::sync {

enum class SyncStatus { idle, syncing, offline, signedOut, locked, keysChanged, outdated, failed };
[[nodiscard]] QString syncStatusText(SyncStatus status);

struct SyncEngineOptions {
  NoteSyncClient *client = nullptr;
  DocStore *docs = nullptr;
  NoteStore *notes = nullptr;
  SyncState *state = nullptr;
  EngineSpaces *spaces = nullptr;
  std::optional<crypto::MasterKey> masterKey;
  Scheduler *scheduler = nullptr;       // the Qt scheduler when null
  std::function<double()> random;       // uniform in [0, 1); a fresh generator when empty
  // The note with its pending attachments uploaded; empty: attachments never hold a note.
  std::function<QCoro::Task<Note>(Note)> uploadPending;
  // Record sync's "run within a second"; does nothing until record sync exists.
  std::function<void()> recordSyncSoon;
};

class SyncEngine : public Observable {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kPushDelay{60};
  static constexpr std::chrono::seconds kBackoffBase{5};
  static constexpr std::chrono::seconds kBackoffCap{300};
  static constexpr std::chrono::seconds kPollInterval{60};
  static constexpr qint64 kSnapshotThreshold = 150;
  static constexpr int kMaxPages = 100;
  static constexpr qint64 kMaxEntryBytes = 49152;

  explicit SyncEngine(SyncEngineOptions options, QObject *parent = nullptr);
  ~SyncEngine() override;

  // Completes when the run it joined has finished, successful or not.
  QFuture<void> start();
  void requestRun();
  void scheduleRun(bool soon = false);
  void stageSoon();
  void schedulePush();
  void wake();
  void pause();
  void dispose();
  QFuture<void> flushPending();

  void stageLocalChanges();
  QCoro::Task<void> pushPending();
  QCoro::Task<void> applyPulledPage(PullPage page);
  // Re-reads the ops of notes with an unread mark in the space, up to its cursor.
  QCoro::Task<void> readAgain(QString spaceId);
  // Runs the job after every job queued before it has ended, successfully or not.
  QCoro::Task<void> serialize(std::function<QCoro::Task<void>()> job);
  QCoro::Task<void> serializePage(PullPage page);
  [[nodiscard]] const QSet<QString> &unopenableNotes() const { return m_unopenableNotes; }

  [[nodiscard]] SyncStatus status() const { return m_status; }
  [[nodiscard]] const std::optional<QString> &statusMessage() const { return m_statusMessage; }
  [[nodiscard]] int consecutiveFailures() const { return m_consecutiveFailures; }
  [[nodiscard]] bool runTimerArmed() const { return m_runTimer.isActive(); }
  [[nodiscard]] bool pushTimerArmed() const { return m_pushTimer.isActive(); }
  [[nodiscard]] std::optional<std::chrono::milliseconds> lastRunDelay() const { return m_lastRunDelay; }
  [[nodiscard]] const QSet<QString> &pulledSpaces() const { return m_pulledSpaces; }
  [[nodiscard]] bool isDisposed() const { return m_disposed; }
  // The socket's events. Until a socket is attached the engine counts as disconnected.
  void attachSocket(EngineSocket *socket) { m_socket = socket; }
  void onSocketConnected();
  void onSocketDisconnected();
  // The server's acknowledgement of an entry sent over the socket.
  void onSocketAck(const QString &entryId, const PushReply &reply);
  // An "ack" frame: accepted, refused, or to be sent again later.
  QCoro::Task<void> onAck(json::Object frame);
  QCoro::Task<void> handlePushError(QString noteId, QString entryId, QString code, json::Object body);
  // Appends the record's whole history as fresh entries of at most kMaxEntryBytes each.
  void requeueHistory(DocRecord &record, const QString &spaceId);
  [[nodiscard]] bool hasPushError(const QString &noteId) const { return m_pushErrors.contains(noteId); }
  [[nodiscard]] bool socketConnected() const { return m_socketConnected; }
  [[nodiscard]] bool pollTimerArmed() const { return m_pollTimer.isActive(); }
  [[nodiscard]] qsizetype inFlightCount() const { return m_inFlight.size(); }

private:
  QFuture<void> launchRun();
  QCoro::Task<void> executeRun(std::shared_ptr<QPromise<void>> done);
  QCoro::Task<void> executeQueued(QFuture<void> before, std::shared_ptr<QPromise<void>> done);
  QCoro::Task<void> runCycle();
  QCoro::Task<void> pullAll();
  void setStatus(SyncStatus status);
  void settleStatus();
  // Offline, signed out, outdated and keys changed: the status and what follows. False for
  // any other failure.
  bool handleServiceFailure(const std::exception_ptr &error);
  std::function<void()> beforeWrite();
  void socketLost();

  // Staging.
  void seedNote(const Note &note, const QString &spaceId, DocRecord *record);
  void stageEdit(DocRecord &record, const Note &note, const QString &spaceId);
  json::Array updateDocument(DocRecord &record, const Note &note);
  QString newOutboxId();
  void startUpload(const Note &note);
  bool stageTombstones();

  // Pushing.
  std::optional<NotePush> buildPush(DocRecord &record, OutboxEntry &entry, const std::optional<Note> &note);
  void onPushAccepted(const QString &noteId, const QString &entryId, const PushReply &reply);
  void refuseNote(DocRecord &record, const OutboxEntry &entry, const QString &sentence);
  bool adoptListedContentKey(const QString &noteId, const QString &spaceId, const QList<SpaceKeyEntry> &listed);
  [[nodiscard]] bool hasUnread(const DocRecord &record, const QString &spaceId) const;

  // Pulling.
  void recordOwnSeq(DocRecord &record, qint64 deviceSeq);
  std::optional<bool> openPulledItem(DocRecord &record, const QString &engine, const crypto::SealedBox &payload,
                                     bool isSnapshot, bool countOps, qint64 epoch);
  struct ApplyOptions;
  void rereadItem(const QString &noteId, bool otherDevice, bool tomb, qint64 seq, const QString &engine,
                  const crypto::SealedBox &payload, bool isSnapshot, qint64 epoch, const QDateTime &at,
                  const QString &spaceId, QStringList &order, QHash<QString, ApplyOptions> &touched);
  void materializeNote(const QString &noteId, const ApplyOptions &options, const std::optional<QString> &spaceId);

  [[nodiscard]] QDateTime now() const;

  SyncEngineOptions m_options;
  Scheduler &m_scheduler;
  SyncStatus m_status = SyncStatus::idle;
  std::optional<QString> m_statusMessage;
  bool m_disposed = false;
  bool m_active = false;
  bool m_stageQueued = false;
  int m_consecutiveFailures = 0;
  std::optional<QFuture<void>> m_currentRun;
  std::optional<QFuture<void>> m_queuedRun;
  TimerHandle m_runTimer;
  TimerHandle m_pushTimer;
  TimerHandle m_pollTimer;
  std::optional<std::chrono::milliseconds> m_lastRunDelay;
  qint64 m_outboxCounter = 0;
  bool m_socketConnected = false;
  bool m_socketDown = false;
  EngineSocket *m_socket = nullptr;
  QHash<QString, QString> m_inFlight;  // outbox entry id → note id, sent over the socket
  QSet<QString> m_pulledSpaces;
  QHash<QString, std::optional<qint64>> m_pushErrors;  // note id → updatedAt in ms at the refusal
  std::optional<QString> m_pushErrorMessage;
  QSet<QString> m_stagedSinceWrite;
  QSet<QString> m_uploadingNotes;
  QSet<QString> m_unopenableNotes;
  QSet<QString> m_readAgainNotes;
  QHash<QString, qint64> m_readAgainFound;
  QHash<QString, qint64> m_readAgainTried;
  QHash<QString, std::pair<qint64, qint64>> m_readAgainProgress;  // note id → (cursor reached, unread seq)
  bool m_keyFetchFailed = false;
  QFuture<void> m_serialTail;
  QMetaObject::Connection m_notesListener;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo::sync
