#pragma once

#include "core/time/scheduler.h"
#include "sync/store/doc_record.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tuvo {

class StoreFiles;

struct DocStoreOptions {
  QString folder;                     // empty: "tuvo-docs" in the application-support folder
  Scheduler *scheduler = nullptr;     // the Qt scheduler when null
  std::shared_ptr<StoreFiles> files;  // the POSIX file layer when null
  int liveLimit = 8;
};

// One JSON file per note under "tuvo-docs": the records sync and the task tracker share.
// Changes are written by a write pass 250 ms after the first of a burst; passes never
// overlap. At most `liveLimit` records hold a live document, the others keep snapshot text.
class DocStore : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kWriteDelay{250};
  // Called as a pass starts; the callback it gives back runs only when every record of the
  // pass was written.
  using WriteHook = std::function<std::function<void()>()>;

  DocStore(QString replicaId, DocStoreOptions options = {}, QObject *parent = nullptr);
  ~DocStore() override;

  QFuture<void> ready();
  [[nodiscard]] bool loaded() const { return m_loaded; }
  // The record files the load found damaged, each under the name it was kept aside as.
  [[nodiscard]] const QStringList &keptAside() const { return m_keptAside; }
  [[nodiscard]] DocRecord *cached(const QString &noteId) const;
  [[nodiscard]] const std::map<QString, std::unique_ptr<DocRecord>> &records() const { return m_records; }
  // None for an id that cannot name a file (logged).
  DocRecord *createRecord(const QString &noteId, const QString &spaceId);
  void touch(DocRecord &record);
  void markDirty(const QString &noteId);
  QFuture<void> flush();
  // Ends once every record named has its file written at the revision it has now, or a write
  // of it failed; a record changed without a mark is marked first.
  QFuture<void> flushRecords(const QStringList &noteIds);
  void remove(const QString &noteId);
  [[nodiscard]] QSet<QString> takeChanged() { return std::exchange(m_changed, {}); }
  [[nodiscard]] qsizetype outboxCount() const;
  [[nodiscard]] bool isUnsynced(const QString &noteId) const;
  void setWriteHook(WriteHook hook) { m_writeHook = std::move(hook); }
  [[nodiscard]] const WriteHook &writeHook() const { return m_writeHook; }

  [[nodiscard]] const QString &replicaId() const { return m_replicaId; }
  [[nodiscard]] QString folder() const;
  [[nodiscard]] const QSet<QString> &dirty() const { return m_dirty; }
  [[nodiscard]] int liveCount() const;
  // Grows whenever a record is added, replaced or removed: while it stays, every record
  // pointer handed out stays valid.
  [[nodiscard]] qint64 recordsGeneration() const { return m_recordsGeneration; }
  // Grows with every markDirty; which notes were marked after a given count, none when that
  // is too long ago to tell.
  [[nodiscard]] qint64 markCount() const { return m_markCount; }
  [[nodiscard]] std::optional<QSet<QString>> markedSince(qint64 count) const;

private:
  struct PassJob;
  struct PassWritten;
  void adopt(std::unique_ptr<DocRecord> record);
  void evict();
  void startNextPass();
  void runPass(std::shared_ptr<QPromise<void>> done);
  [[nodiscard]] QString pathOf(const QString &noteId) const;

  QString m_replicaId;
  DocStoreOptions m_options;
  Scheduler &m_scheduler;
  std::shared_ptr<StoreFiles> m_files;
  std::map<QString, std::unique_ptr<DocRecord>> m_records;
  QStringList m_liveOrder;
  QSet<QString> m_dirty;
  QSet<QString> m_changed;
  TimerHandle m_writeTimer;
  QList<std::shared_ptr<QPromise<void>>> m_queuedPasses;
  bool m_passRunning = false;
  QSet<QString> m_removedDuringPass;
  std::optional<QFuture<void>> m_loading;
  QFuture<QList<std::pair<QString, QString>>> m_writing;
  bool m_loaded = false;
  QStringList m_keptAside;
  WriteHook m_writeHook;
  qint64 m_recordsGeneration = 0;
  qint64 m_markCount = 0;
  std::deque<std::pair<qint64, QString>> m_recentMarks;  // the latest few
  qint64 m_forgottenMarks = 0;
};

}  // namespace tuvo
