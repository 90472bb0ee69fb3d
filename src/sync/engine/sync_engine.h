#pragma once

// Keeps the notes of one signed-in account equal with the sync server: local edits are
// diffed into each note's document and queued in its outbox (staging), sent one entry at a
// time per note (pushing), and other devices' operations are applied in the order the
// server numbered them (pulling). Runs coalesce: at most one executes and one waits.
#include "account/crypto/master_key.h"
#include "account/crypto/sealed_box.h"
#include "core/observable.h"
#include "core/time/instant.h"
#include "core/time/scheduler.h"
#include "model/doc_anchor.h"
#include "model/note.h"
#include "sync/engine/note_sync_ports.h"
#include "sync/store/sync_state.h"

#include <QDateTime>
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

class SyncSocket;

// Another person's device in a team space: the note it has open, its caret, whether it types.
struct PresenceSelection {
  DocAnchor anchor;
  DocAnchor focus;
  friend bool operator==(const PresenceSelection &, const PresenceSelection &) = default;
};

struct PresenceEntry {
  QString userId;
  QString spaceId;
  QString noteId;
  bool typing = false;
  std::optional<PresenceSelection> selection;
  std::optional<PresenceSelection> previousSelection;  // shown while `selection` has not arrived
  Instant movedAt;
  Instant expiresAt;
  bool leaving = false;
};

// The editor's selection as offsets into the text it shows.
struct PresenceCaret {
  qsizetype base = 0;
  qsizetype extent = 0;
  QString text;
};

// Another device's selection in offsets of this device's copy of the note.
struct RemoteCaret {
  QString key;  // "user id|device id"
  QString userId;
  QString spaceId;
  qsizetype start = 0;
  qsizetype end = 0;
  bool typing = false;
  Instant changedAt;
  bool leaving = false;
};
struct RemoteCarets {
  QString text;  // the text the offsets refer to
  QList<RemoteCaret> carets;
};

// Blanks after the JSON text up to the next multiple of 64 characters (always at least one),
// so the sealed size says little about the note id and caret.
[[nodiscard]] QString padPresenceText(const QString &text);

// The blank note a device makes, never sent: nobody else has it.
[[nodiscard]] bool isNeverSentPlaceholder(const Note &note, const DocRecord *record);

class PresenceObservable final : public Observable {
public:
  using Observable::Observable;
  void announce() { notifyChanged(); }
};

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
  // Record sync's "records wait on the server"; does nothing until record sync exists.
  std::function<void()> recordsWaiting;
  // Whether the attachment check a rejoin waits for has succeeded; when not, the hook starts
  // it once and calls `repeat` when it succeeds. Empty: nothing to check.
  std::function<bool(std::function<void()> repeat)> attachmentCheck;
  // The space key duties, right after the spaces are refreshed in every run; empty: none.
  std::function<QCoro::Task<void>()> keyDuties;
  // The account's own user id: its presence frames, from any device, are not shown.
  QString userId;
  // Opens the engine's websocket; empty: the engine runs over HTTP and the poll only.
  std::function<std::unique_ptr<SyncSocket>()> openSocket;
  // Whether the note is what this device made for a new account (its welcome): never sent and
  // unedited, it is dropped when the account already holds notes, so an account has one.
  std::function<bool(const Note &)> introductory;
  // The attachment files of notes that left with a space no note here uses any more; removes
  // them from the disk.
  std::function<void(QSet<QString> hashes)> forgetFiles;
  // How often runs start while the socket is down; tests shorten it.
  std::chrono::milliseconds pollInterval{std::chrono::seconds(60)};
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
  static constexpr std::chrono::milliseconds kTypingTime{1500};
  static constexpr std::chrono::milliseconds kPresenceDebounce{90};
  static constexpr std::chrono::seconds kPresenceIdle{180};
  static constexpr std::chrono::seconds kPresenceHeartbeat{10};
  static constexpr std::chrono::seconds kPresenceLife{30};
  static constexpr std::chrono::milliseconds kLeavingTime{1500};
  static constexpr qsizetype kMaxPresence = 128;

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
  // The device's network came back: the socket and a run waiting out a back-off go now
  // instead of after their growing waits.
  void networkReturned();
  void dispose();
  QFuture<void> flushPending();

  void stageLocalChanges();
  QCoro::Task<void> pushPending();
  QCoro::Task<void> applyPulledPage(PullPage page);
  // Pages of the archived log of the personal space, after a cursor; none when there are none.
  using ArchivePages = std::function<QCoro::Task<std::optional<PullPage>>(qint64 after)>;
  // Brings back the personal notes sealed under an earlier master key: (notes recreated,
  // notes that took archived history); none without a personal space. Failures of the
  // page source pass on to the caller.
  QCoro::Task<std::optional<std::pair<int, int>>> restoreArchived(crypto::MasterKey earlier, ArchivePages pages);
  // Re-reads the ops of notes with an unread mark in the space, up to its cursor.
  QCoro::Task<void> readAgain(QString spaceId);
  // Runs the job after every job queued before it has ended, successfully or not.
  QCoro::Task<void> serialize(std::function<QCoro::Task<void>()> job);
  QCoro::Task<void> serializePage(PullPage page);
  // A space's catch-up over the socket ended: pushes into it may go.
  void catchUpDone(const QString &spaceId);
  [[nodiscard]] const QSet<QString> &unopenableNotes() const { return m_unopenableNotes; }
  // Tells the service of the owed dismissals; no connection retries after 5, 10, 20 … 300 s.
  QCoro::Task<void> sendDismissals();
  [[nodiscard]] std::optional<std::chrono::milliseconds> lastDismissalDelay() const { return m_lastDismissalDelay; }
  // The sharing controller found this account removed from the space: its notes' unsent
  // edits are not re-marked when the space is left.
  void spaceRemoved(const QString &spaceId) { m_removedSpaces.insert(spaceId); }
  // Notes and records of spaces the account no longer belongs to: synced ones go, unsynced
  // ones stay as personal notes.
  void leaveGoneSpaces();
  // Dismissals follow the spaces' lists of hidden notes.
  void applyHiddenNotes();
  // An owner's moves out of a team space that never reached the server are queued again.
  QCoro::Task<void> finishUnshares();
  // Every note of a team space back into the personal space, on the server and here, and
  // the space's notes deleted on the server. False, changing nothing, while a note of it has
  // changes not yet synced; refusals of the server pass on.
  QCoro::Task<bool> stopSharingSpace(QString spaceId);
  // After a successful pull of the space: an owed repair resends the history of notes edited
  // since 2026-09-07 (local midnight); a rejoin resends every note of the personal space.
  void repairSpace(const QString &spaceId);

  [[nodiscard]] SyncStatus status() const { return m_status; }
  [[nodiscard]] const std::optional<QString> &statusMessage() const { return m_statusMessage; }
  [[nodiscard]] int consecutiveFailures() const { return m_consecutiveFailures; }
  [[nodiscard]] bool runTimerArmed() const { return m_runTimer.isActive(); }
  [[nodiscard]] bool pushTimerArmed() const { return m_pushTimer.isActive(); }
  [[nodiscard]] std::optional<std::chrono::milliseconds> lastRunDelay() const { return m_lastRunDelay; }
  [[nodiscard]] const QSet<QString> &pulledSpaces() const { return m_pulledSpaces; }
  [[nodiscard]] bool isDisposed() const { return m_disposed; }
  // A run executes or waits.
  [[nodiscard]] bool isRunning() const { return m_currentRun.has_value() || m_queuedRun.has_value(); }
  // The socket's events. Until a socket is attached the engine counts as disconnected.
  void attachSocket(EngineSocket *socket) { m_socket = socket; }
  void connectSocket();
  void closeSocket();
  // A frame the server sent; completes when its work is done.
  QCoro::Task<void> onSocketMessage(json::Object frame);
  // Sends one "sub" frame for the spaces not yet subscribed on this connection.
  void subscribe();
  [[nodiscard]] const QSet<QString> &subscribedSpaces() const { return m_subscribedSpaces; }

  // Presence of the open note of a team space, and of other people's devices.
  void trackOpenNote(const QString &noteId, bool typing, std::optional<PresenceCaret> caret = std::nullopt);
  void stopPresence(const std::optional<QString> &noteId = std::nullopt);
  [[nodiscard]] const QHash<QString, PresenceEntry> &presence() const { return m_presence; }
  // Other devices' selections in the note, those whose characters have not arrived yet on
  // their previous selection or left out; empty while the note's record is not loaded.
  [[nodiscard]] RemoteCarets remoteCarets(const QString &noteId);
  // The selection to announce for the editor's offsets into its own text, which may be
  // ahead of the note's document; none without the note's loaded record.
  [[nodiscard]] std::optional<PresenceSelection> presenceSelection(const QString &noteId, qsizetype base,
                                                                   qsizetype extent, const QString &editorText);
  [[nodiscard]] PresenceObservable &presenceChanged() { return m_presenceChanged; }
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
  // A push made from a record at `revision`, its entry held while the record is written.
  struct BuiltPush {
    QString noteId;
    QString entryId;
    NotePush push;
    qint64 revision = 0;
    bool wasBuilding = false;
  };
  QList<BuiltPush> buildPushes();
  void releaseBuilt(const QList<BuiltPush> &built);
  void onPushAccepted(const QString &noteId, const QString &entryId, const PushReply &reply);
  void refuseNote(DocRecord &record, const OutboxEntry &entry, const QString &sentence);
  bool adoptListedContentKey(const QString &noteId, const QString &spaceId, const QList<SpaceKeyEntry> &listed);
  [[nodiscard]] bool hasUnread(const DocRecord &record, const QString &spaceId) const;

  // Pulling.
  void recordOwnSeq(DocRecord &record, qint64 deviceSeq);
  // The pulled payload opened with the space's key for it and merged into the record's
  // document: whether the document changed; none when it could not be opened or read.
  struct PulledPayload {
    QString noteId;
    QString spaceId;  // the page's space
    QString engine;
    crypto::SealedBox payload;
    qint64 seq = 0;
    qint64 epoch = 0;
    bool isSnapshot = false;
  };
  // Keys fetched and notes retried within one page.
  struct PageKeys {
    QSet<QString> fetched;
    QSet<QString> retried;
  };
  QCoro::Task<std::optional<bool>> openPulledOp(PulledPayload item, bool countOps, PageKeys &keys);
  std::optional<bool> mergePulledBytes(DocRecord &record, const QByteArray &plain, bool isSnapshot, bool countOps);
  std::optional<bool> mergePulledContent(DocRecord &record, const QByteArray &plain, bool isSnapshot, bool countOps);
  // The note's content key for the epoch, fetching the space's note keys when this device
  // holds none (or only the one that failed); none when still unknown.
  QCoro::Task<std::optional<QByteArray>> noteKeys(QString noteId, QString spaceId, qint64 epoch,
                                                  std::optional<QByteArray> failedKey, bool mayFetch);
  std::optional<QByteArray> heldNoteKey(DocRecord &record, qint64 epoch, const std::optional<QByteArray> &failedKey);
  struct ApplyOptions {
    bool changed = false;
    bool fresh = false;
    bool deleted = false;
    QDateTime at;
    std::optional<Note> localBefore;
  };
  QCoro::Task<void> rereadItem(PulledPayload item, bool otherDevice, bool tomb, QDateTime at, QStringList &order,
                               QHash<QString, ApplyOptions> &touched, PageKeys &keys);
  // Once per engine, before anything is staged: notes whose saved text is behind their
  // record after a crash take the record's changes, keeping their own edits. False while
  // that cannot be done yet.
  bool catchUpNotesWithRecords();
  // The note list and the record hold the same text now; staged: taken from the note.
  // The note list and the record hold the same content: a base for a catch-up after a crash.
  void noteSynced(DocRecord &record, const QString &text, const QList<FormatSpan> &formats,
                  const QList<Attachment> &attachments, bool staged);
  // The note as loaded, when the settings file names its text as the one pulled operations
  // last handed it.
  [[nodiscard]] std::optional<Note> loadedBase(const QString &noteId) const;
  void rememberLoadedNotes();
  // The settings file holds these note bases: older texts are no longer needed.
  void dropOlderNoteBases(const QMap<QString, SavedNoteBase> &saved);
  // Writes the note back into the note list from its record's document.
  void refreshNoteFromRecord(const QString &noteId, Instant at, const std::optional<QString> &spaceId);
  void scheduleDismissalRetry();
  void materializeNote(const QString &noteId, const ApplyOptions &options, const std::optional<QString> &spaceId);

  [[nodiscard]] QDateTime now() const;

  // Presence.
  struct TrackedNote {
    QString noteId;
    QString spaceId;
    QByteArray spaceKey;
    qsizetype selectionBase = 0;
    qsizetype selectionExtent = 0;
    std::optional<QString> editorText;
    bool typing = false;
    // The last caret sent was placed in a document that did not hold the editor's text yet.
    bool behindEditor = false;
  };
  struct SentPresence {
    QString spaceId;
    crypto::SealedBox payload;
    QString text;
    bool typing = false;
  };
  void schedulePresenceSend();
  void buildPresence();
  void sendPresenceFrame(const SentPresence &sent, bool active);
  void receivePresence(const json::Object &frame);
  void armPresenceExpiry();
  void clearPresence();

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
  bool m_runOwedAfterKeys = false;  // a key fetch failed: run again once keys can be read
  bool m_caughtUpWithRecords = false;
  bool m_olderNoteBases = false;  // some record keeps more than its latest note base
  // Until every space has been pulled once: note id → (the note as loaded, the hash of the
  // pulled text it was saved with).
  std::optional<QHash<QString, std::pair<Note, QString>>> m_loadedNotes;
  TimerHandle m_dismissalTimer;
  int m_dismissalFailures = 0;
  QSet<QString> m_removedSpaces;
  QHash<QString, qint64> m_unshareCounts;  // space id → "liveNotes" when its check last finished
  std::optional<std::chrono::milliseconds> m_lastDismissalDelay;
  QFuture<void> m_serialTail;
  std::unique_ptr<EngineSocket> m_ownedSocket;
  QSet<QString> m_subscribedSpaces;
  QHash<QString, PresenceEntry> m_presence;  // "user id|device id" → entry
  qint64 m_presenceSeq = 0;
  QHash<QString, qint64> m_latestPresenceSeq;
  PresenceObservable m_presenceChanged;
  TimerHandle m_presenceExpiry;
  std::optional<TrackedNote> m_tracked;
  std::optional<SentPresence> m_sentPresence;
  qint64 m_presenceGeneration = 0;
  TimerHandle m_typingTimer;
  TimerHandle m_presenceDebounce;
  TimerHandle m_idleTimer;
  TimerHandle m_heartbeat;
  QMetaObject::Connection m_notesListener;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo::sync
