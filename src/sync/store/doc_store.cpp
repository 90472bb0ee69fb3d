/*
 * Keeps the note records in memory and writes changed ones to a folder, one JSON file each. A
 * worker reads the folder once, and its result is adopted on the store's thread. Changes collect
 * in a dirty set that a write pass empties: the pass encodes records on the store's thread, hands
 * plain bytes to a worker and settles the outcome back on the store's thread. Revisions link the
 * two sides, telling which state of a record its file holds. A separate list orders records by
 * last use and decides whose document is frozen.
 */
#include "sync/store/doc_store.h"

#include "core/json/json.h"
#include "core/log.h"
#include "model/note_doc.h"
#include "store/store_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QStandardPaths>
#include <QtConcurrent>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kDocFolderName = u"tuvo-docs"_s;

struct LoadedDocs {
  std::vector<std::unique_ptr<DocRecord>> records;
  QStringList keptAside;
  QString failure;
};

// A record file that cannot be used would be replaced by the next record of that note:
// its bytes go aside under a name the folder's reader skips, and the log says so once.
void keepDamagedAside(StoreFiles &files, const QString &path, const QString &why, QStringList &kept) {
  // Failing to move the file is only logged, so one stubborn file doesn't stop the rest of the
  // folder from loading.
  try {
    const QString aside = keepAsideStamped(files, path, u"damaged"_s, true);
    logFailure(u"doc record file damaged ("_s + why + u"), kept as "_s, aside);
    kept.append(aside);
  } catch (const std::exception &error) {
    logFailure(u"doc record file damaged ("_s + why + u") and could not be kept aside: "_s, error);
  }
}

// Runs on a worker: nothing here touches the store. Shared, as futures copy their results.
std::shared_ptr<LoadedDocs> readDocFolder(const QString &folder, const QString &replicaId,
                                          const std::shared_ptr<StoreFiles> &files) {
  auto loaded = std::make_shared<LoadedDocs>();
  LoadedDocs &out = *loaded;
  // An exception that gets this far ends the listing, but records already read stay in the result
  // and are adopted along with the failure text.
  try {
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    QDir dir(folder);
    if (!dir.isReadable()) throw std::runtime_error("cannot list " + folder.toStdString());
    const QStringList names = dir.entryList({u"*.json"_s}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
      // Cuts the five characters of ".json": "note1.json" gives "note1".
      const QString noteId = name.chopped(5);
      if (!isStorableNoteId(noteId)) {
        // The log gives the reason but not the file name. Unlike a damaged file, this one stays
        // where it is.
        logFailure(u"doc record file refused: "_s, u"bad note id"_s);
        continue;
      }
      const QString path = dir.filePath(name);
      json::Value value;
      // The inner try confines a read or parse error to its own file; the loop goes on with the
      // next.
      try {
        const std::optional<QByteArray> bytes = files->read(path);
        if (!bytes) continue;  // gone since the listing
        value = json::parseUtf8(*bytes);
      } catch (const std::exception &error) {
        keepDamagedAside(*files, path, QString::fromUtf8(error.what()), out.keptAside);
        continue;
      }
      std::unique_ptr<DocRecord> record =
          value.isObject() ? DocRecord::fromJson(noteId, value.toObject(), replicaId) : nullptr;
      if (!record) {
        keepDamagedAside(*files, path, u"not a document record"_s, out.keptAside);
        continue;
      }
      out.records.push_back(std::move(record));
    }
  } catch (const std::exception &error) {
    out.failure = QString::fromUtf8(error.what());
  }
  return loaded;
}

}  // namespace

// What the worker needs, as values: records can change or vanish on the store's thread while their
// bytes are being written.
struct DocStore::PassJob {
  QString id;
  QString path;
  QByteArray bytes;
};

// Remembers which state of a record was encoded. The pointer may dangle by the time the pass ends,
// so it is compared with the cached one before it is followed.
struct DocStore::PassWritten {
  QString id;
  DocRecord *record;
  qint64 revision;
};

DocStore::DocStore(QString replicaId, DocStoreOptions options, QObject *parent)
    : QObject(parent),
      m_replicaId(std::move(replicaId)),
      m_options(std::move(options)),
      m_scheduler(m_options.scheduler ? *m_options.scheduler : QtScheduler::instance()),
      m_files(m_options.files ? m_options.files : std::make_shared<PosixStoreFiles>()) {}

DocStore::~DocStore() {
  // A write still running must not outlive its store: it could bring back a folder or a
  // file removed after it.
  m_writing.waitForFinished();
}

QString DocStore::folder() const {
  if (!m_options.folder.isEmpty()) return m_options.folder;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/"_s + kDocFolderName;
}

QString DocStore::pathOf(const QString &noteId) const { return folder() + u"/"_s + noteId + u".json"_s; }

// Later calls get the same future, so the folder is read once. The worker captures copies instead
// of the store, and the future ends after adoption, so whoever waits on it finds the records in
// place. An unreadable folder is logged and still counts as loaded.
QFuture<void> DocStore::ready() {
  if (m_loading) return *m_loading;
  const QString dir = folder();
  m_loading = QtConcurrent::run([dir, replica = m_replicaId, files = m_files] { return readDocFolder(dir, replica, files); })
                  .then(this, [this](const std::shared_ptr<LoadedDocs> &docs) {
                    if (!docs->failure.isEmpty()) logFailure(u"doc store unreadable: "_s, docs->failure);
                    m_keptAside = docs->keptAside;
                    for (std::unique_ptr<DocRecord> &record : docs->records) {
                      // Records made while loading are newer than their files.
                      if (!m_records.count(record->noteId)) adopt(std::move(record));
                    }
                    m_loaded = true;
                  });
  return *m_loading;
}

// Takes ownership and wires the record to this store's use order. A record already held under the
// id is destroyed, which is why the generation moves: pointers to it are now invalid.
void DocStore::adopt(std::unique_ptr<DocRecord> record) {
  record->replicaId = m_replicaId;
  record->touch = [this](DocRecord &r) { touch(r); };
  const QString id = record->noteId;
  m_records[id] = std::move(record);
  ++m_recordsGeneration;
}

DocRecord *DocStore::cached(const QString &noteId) const {
  const auto it = m_records.find(noteId);
  return it == m_records.end() ? nullptr : it->second.get();
}

DocRecord *DocStore::createRecord(const QString &noteId, const QString &spaceId) {
  if (!isStorableNoteId(noteId)) {
    logFailure(u"doc record refused: "_s, u"bad note id"_s);
    return nullptr;
  }
  auto record = std::make_unique<DocRecord>(noteId, m_replicaId);
  record->spaceId = spaceId;
  record->setDocument(std::make_unique<NoteDoc>(m_replicaId));
  // setDocument() raised the revision to 1; back at 0, the markDirty() below makes creation itself
  // revision 1.
  record->revision = 0;
  m_liveOrder.removeOne(noteId);
  adopt(std::move(record));
  DocRecord *created = cached(noteId);
  touch(*created);
  markDirty(noteId);
  return created;
}

// Moves the record to the recently used end before evicting, so with a limit of 8 a ninth live
// record pushes out the one unused for longest.
void DocStore::touch(DocRecord &record) {
  m_liveOrder.removeOne(record.noteId);
  m_liveOrder.append(record.noteId);
  evict();
}

void DocStore::evict() {
  while (m_liveOrder.size() > m_options.liveLimit) {
    const QString id = m_liveOrder.takeFirst();
    // An id may belong to a record already frozen; freeze() then does nothing.
    if (DocRecord *record = cached(id)) record->freeze();
  }
}

int DocStore::liveCount() const {
  int n = 0;
  for (const auto &[id, record] : m_records) n += record->isLive() ? 1 : 0;
  return n;
}

void DocStore::markDirty(const QString &noteId) {
  constexpr std::size_t kRememberedMarks = 512;
  if (DocRecord *record = cached(noteId)) ++record->revision;
  m_recentMarks.emplace_back(++m_markCount, noteId);
  // Mark 513 pushes out mark 1 and sets the forgotten count to 1. markedSince(0) can then no
  // longer answer, while markedSince(1) still has marks 2 to 513.
  if (m_recentMarks.size() > kRememberedMarks) {
    m_forgottenMarks = m_recentMarks.front().first;
    m_recentMarks.pop_front();
  }
  m_dirty.insert(noteId);
  m_changed.insert(noteId);
  // A running timer is left alone; restarting it would let steady typing put the write off without
  // end.
  if (m_writeTimer.isActive()) return;
  m_writeTimer = m_scheduler.schedule(kWriteDelay, this, [this] { (void)flush(); });
}

// Each call queues a pass of its own, even with nothing dirty, so the write hook still runs. A
// pass takes the dirty set when it starts, so one that had to wait also picks up marks made
// meanwhile.
QFuture<void> DocStore::flush() {
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> future = done->future();
  m_queuedPasses.append(done);
  if (!m_passRunning) startNextPass();
  return future;
}

QFuture<void> DocStore::flushRecords(const QStringList &noteIds) {
  bool waits = false;
  for (const QString &id : noteIds) {
    DocRecord *record = cached(id);
    // A record fresh from disk has both revisions at 0 and counts as written; a new one stands at
    // 1 against 0 and has to wait for a pass.
    if (!record || record->isWritten(record->revision)) continue;
    if (!m_dirty.contains(id)) markDirty(id);
    waits = true;
  }
  return waits ? flush() : QtFuture::makeReadyFuture();
}

void DocStore::startNextPass() {
  if (m_queuedPasses.isEmpty()) return;
  m_passRunning = true;
  runPass(m_queuedPasses.takeFirst());
}

void DocStore::runPass(std::shared_ptr<QPromise<void>> done) {
  // This pass takes over what the timer would have written; a mark made later starts a new one.
  m_writeTimer.cancel();
  // Runs before the dirty set is taken, so notes the hook marks still join this pass.
  std::function<void()> completion = m_writeHook ? m_writeHook() : nullptr;
  const QStringList ids(m_dirty.cbegin(), m_dirty.cend());
  // Emptied before the write begins, so a mark made while the worker runs stays in the set for a
  // later pass.
  m_dirty.clear();
  m_removedDuringPass.clear();
  auto failed = std::make_shared<bool>(false);
  std::vector<PassJob> jobs;
  auto written = std::make_shared<std::vector<PassWritten>>();
  for (const QString &id : ids) {
    DocRecord *record = cached(id);
    if (!record) continue;
    try {
      // Encoding comes first: if it throws, neither list gets an entry and the id goes back into
      // the dirty set.
      jobs.push_back({id, pathOf(id), json::encodeUtf8(record->toJson())});
      written->push_back({id, record, record->revision});
    } catch (const std::exception &error) {
      logFailure(u"doc record for "_s + id + u" not written: "_s, error);
      m_dirty.insert(id);
      *failed = true;
    }
  }
  const bool wroteAny = !ids.isEmpty();
  std::shared_ptr<StoreFiles> files = m_files;
  // One batch: the files are flushed together rather than one by one.
  m_writing = QtConcurrent::run([files, jobs = std::move(jobs)] {
    std::vector<AtomicFileWrite> writes;
    writes.reserve(jobs.size());
    for (const PassJob &job : jobs) writes.push_back({job.path, job.bytes});
    const QStringList results = files->writeAllAtomically(writes);
    QList<std::pair<QString, QString>> errors;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      // Results match the jobs by position, and a non-empty text is the error for that file.
      if (!results[qsizetype(i)].isEmpty()) errors.append({jobs[i].id, results[qsizetype(i)]});
    }
    return errors;
  });
  // A watcher owned by the store rather than a continuation with a context: the continuation
  // would be posted from the worker after the destructor's wait and reach a deleted store.
  auto *watcher = new QFutureWatcher<QList<std::pair<QString, QString>>>(this);
  // Back on the store's thread. The completion runs before the promise finishes, so code waiting
  // on flush() already sees its effects.
  connect(watcher, &QFutureWatcherBase::finished, this,
          [this, watcher, done, failed, completion, wroteAny, written] {
    watcher->deleteLater();
    const QList<std::pair<QString, QString>> errors = watcher->result();
    QSet<QString> unwritten;
    for (const auto &[id, error] : errors) {
      logFailure(u"doc record for "_s + id + u" not written: "_s, error);
      // A record removed in the meantime is not marked again, as there is nothing left to write.
      if (cached(id)) m_dirty.insert(id);
      unwritten.insert(id);
      *failed = true;
    }
    const QSet<QString> removed = std::exchange(m_removedDuringPass, {});
    for (const PassWritten &w : *written) {
      // The pointer check catches a record replaced by createRecord(). The removed set covers one
      // removed and made again, whose new record could even get the old address.
      if (unwritten.contains(w.id) || removed.contains(w.id) || cached(w.id) != w.record) continue;
      w.record->writtenRevision = std::max(w.record->writtenRevision, w.revision);
    }
    // A record dropped while its file was being written must not come back from disk.
    for (const QString &id : removed) {
      // If the note has a record again, the file is left for that record's own write.
      if (!cached(id)) QFile::remove(pathOf(id));
    }
    if (wroteAny) evict();
    if (!*failed && completion) completion();
    m_passRunning = false;
    done->finish();
    startNextPass();
  });
  // Set after connecting, so a write that ends at once can't finish unnoticed.
  watcher->setFuture(m_writing);
}

// Deletes the file right away, and during a pass also notes the id, because the worker may write
// the file again after this delete. Pointers to the record are invalid from here on.
void DocStore::remove(const QString &noteId) {
  const auto it = m_records.find(noteId);
  if (it == m_records.end()) return;
  m_records.erase(it);
  ++m_recordsGeneration;
  m_changed.insert(noteId);
  m_liveOrder.removeOne(noteId);
  m_dirty.remove(noteId);
  if (m_passRunning) m_removedDuringPass.insert(noteId);
  const QString path = pathOf(noteId);
  if (QFile::exists(path)) QFile::remove(path);
}

std::optional<QSet<QString>> DocStore::markedSince(qint64 count) const {
  if (count < m_forgottenMarks) return std::nullopt;
  QSet<QString> ids;
  // Walks back from the newest mark and stops at the given count. With marks 1:a, 2:b, 3:a, asking
  // since 1 gives a and b; since 3 gives an empty set, which differs from no answer.
  for (auto it = m_recentMarks.crbegin(); it != m_recentMarks.crend() && it->first > count; ++it) ids.insert(it->second);
  return ids;
}

qsizetype DocStore::outboxCount() const {
  qsizetype n = 0;
  for (const auto &[id, record] : m_records) n += record->outbox.size();
  return n;
}

bool DocStore::isUnsynced(const QString &noteId) const {
  const DocRecord *record = cached(noteId);
  // An unknown note counts as unsynced; a known one stops doing so once it is seeded or has
  // anything in its outbox.
  return !record || (!record->seeded && record->outbox.isEmpty());
}

}  // namespace tuvo
