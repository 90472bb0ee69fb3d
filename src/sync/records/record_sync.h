#pragma once

// Keeps the account's small records equal on all devices, whole record by whole record:
// tasks, tags, note-tag links, folders, note-folder links, note days and day tabs. Collects
// what is dirty, seals it with the master key, pushes up to 200 records a request, marks
// accepted records pushed, applies what the server sends back and keeps the pull cursor
// (in the task store). The stores decide how a received record merges. UI thread only.
#include "account/crypto/master_key.h"
#include "core/json/json_value.h"
#include "core/observable.h"
#include "core/time/scheduler.h"
#include "sync/client/record_wire.h"
#include "sync/records/record_chats.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {
class DayTabsStore;
class DocStore;
class FolderStore;
class NoteDayStore;
class TagStore;
}  // namespace tuvo

namespace tuvo::sync {

class SyncApiClient;

// The task store as record sync drives it; the store lives above this library.
class RecordTasks {
public:
  struct Change {
    QString id;
    std::optional<json::Object> payload;  // none: the task was deleted
    qint64 version = 0;
  };
  enum class Applied { merged, notOurs };

  virtual ~RecordTasks() = default;
  [[nodiscard]] virtual qint64 cursor() const = 0;
  virtual void setCursor(qint64 cursor) = 0;
  virtual void beginBatch() = 0;
  virtual void endBatch() = 0;
  [[nodiscard]] virtual QList<Change> pendingChanges() const = 0;
  virtual void markPushed(const QString &id, qint64 version) = 0;
  virtual void applyRemoteDeletion(const QString &id, qint64 at) = 0;
  // notOurs unless the payload reads as a task whose derived id is `id`.
  virtual Applied applyRemote(const QString &id, const json::Object &payload, qint64 at) = 0;
  // Rebuilds the tasks of the note documents that changed.
  virtual void reconcile() = 0;
  // Re-derives every task id with the account's key, once per record sync.
  virtual void rekey() = 0;
};

struct RecordSyncOptions {
  SyncApiClient *api = nullptr;
  std::optional<crypto::MasterKey> masterKey;
  RecordTasks *tasks = nullptr;
  TagStore *tags = nullptr;
  FolderStore *folders = nullptr;
  NoteDayStore *noteDays = nullptr;
  DayTabsStore *dayTabs = nullptr;
  DocStore *docs = nullptr;
  RecordChats *chats = nullptr;
  std::function<bool(const QString &noteId)> noteExists;
  // Ids of deleted notes: tombstones whose note no longer exists.
  std::function<QStringList()> deletedNoteIds;
  Scheduler *scheduler = nullptr;  // the Qt scheduler when null
};

class RecordSync : public Observable {
  Q_OBJECT

public:
  static constexpr std::chrono::seconds kRunDelay{1};
  static constexpr int kChunk = 200;
  static constexpr int kMaxPasses = 3;
  static constexpr qint64 kTrashKeptMs = 2592000000;

  explicit RecordSync(RecordSyncOptions options, QObject *parent = nullptr);
  ~RecordSync() override;

  void scheduleRun();
  QFuture<void> requestRun();
  QFuture<void> requestPull();
  // A pull with the next timed run: notes staged on every keystroke ask for one each.
  void pullSoon();
  QCoro::Task<void> refreshTasks();
  QCoro::Task<void> applyPulled(SyncedRecord record);
  void dispose();
  // The record id of a chat record key ("c:" head, "m:" message part); empty for no such key.
  [[nodiscard]] QString recordKeyName(const QString &recordKey);

  [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
  [[nodiscard]] bool isStopped() const { return m_stopped; }
  [[nodiscard]] bool runScheduled() const { return m_runTimer.isActive(); }
  [[nodiscard]] std::optional<qint64> lastServerTime() const { return m_lastServerTime; }
  // How many listeners this record sync holds on the stores (zero once disposed).
  [[nodiscard]] int storeListeners() const { return int(m_listeners.size()); }

signals:
  void lastErrorChanged();

private:
  struct Item {
    std::function<void()> onAccepted;
    QString id;
    std::optional<json::Object> payload;
    qint64 updatedAt = 0;
  };

  QCoro::Task<void> runLoop(std::shared_ptr<QPromise<void>> done);
  QCoro::Task<void> cycle();
  QCoro::Task<void> pull();
  QCoro::Task<void> pushDirty();
  [[nodiscard]] QList<QList<Item>> collectDirty();
  void beginBatches();
  void endBatches();
  void dropDeletedNotes();
  void setLastError(std::optional<QString> text);
  void fillReverse();
  [[nodiscard]] bool noteUnsynced(const QString &noteId) const;
  void applyPulledChatRecord(const QString &id, const json::Object &payload, QStringView kind, qint64 at);
  [[nodiscard]] qint64 nowMs() const;

  RecordSyncOptions m_o;
  crypto::MasterKey &key() { return *m_o.masterKey; }
  Scheduler &m_scheduler;
  TimerHandle m_runTimer;
  std::optional<QFuture<void>> m_currentRun;
  bool m_again = false;
  bool m_failing = false;  // since the last run that went through
  bool m_pullOwed = false;
  bool m_tasksRekeyed = false;
  bool m_stopped = false;
  std::optional<qint64> m_lastServerTime;
  std::optional<QString> m_lastError;
  // Record id → local key for the kinds whose ids are derived.
  QHash<QString, QString> m_noteTagsById, m_noteFolderById, m_noteDayById, m_dayTabsById;
  bool m_reverseFilled = false;
  std::vector<QMetaObject::Connection> m_listeners;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Folders in the trash for more than 30 days before the earlier of the two times become
// deletions to push; their children move to the folders' parents first.
void purgeOldFolderTrash(FolderStore &folders, qint64 localNow, qint64 serverTime);

}  // namespace tuvo::sync
