/*
 * Stores attachment blobs on disk under the SHA-256 of their content, in folders named by the
 * hash's first two characters, and finds them through an index held in memory. A save hashes the
 * content, loads the index, waits for a running write of the same hash, looks the hash up and only
 * then writes; that order keeps one content to one file. Scans, sweeps, adopted files and large
 * saves run on worker threads, which get copies of what they need. The index and the table of
 * running writes are touched only by the coroutines, never by the workers.
 */
#include "attachments/attachment_store.h"

#include "attachments/attachment.h"
#include "core/log.h"
#include "core/private_files.h"
#include "core/sha256.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QScopeGuard>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Copies pass through memory 1 MiB at a time, so a long recording is never loaded whole.
constexpr qint64 kStoreChunkBytes = 1 << 20;

std::runtime_error storeFailure(const QString &what, const QString &path, const QString &why) {
  return std::runtime_error((what + u' ' + path + u": "_s + why).toStdString());
}

// The key a stored name is filed under: the name up to its first ".".
QString storeKeyOf(const QString &name) {
  const qsizetype dot = name.indexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

// flush() must come first: fsync covers only what has already left QFile's own buffer. Throwing
// here stops the caller before its rename, so unflushed content does not get the final name.
void syncAndClose(QFile &file) {
  if (!file.flush() || ::fsync(file.handle()) != 0)
    throw storeFailure(u"could not flush"_s, file.fileName(), file.errorString());
  file.close();
}

// The system call replaces an existing target in one step, whereas QFile::rename refuses when the
// target exists.
void renameInto(const QString &from, const QString &to) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    throw storeFailure(u"could not rename"_s, from, QString::fromLocal8Bit(std::strerror(errno)));
}

// Blobs are the person's own pictures and recordings: only this user may read them.
constexpr QFile::Permissions kBlobPermissions = QFile::ReadOwner | QFile::WriteOwner;

void openPrivately(QFile &file) {
  // A file left from an earlier version keeps its mode through Truncate, hence the fchmod.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kBlobPermissions) || ::fchmod(file.handle(), 0600) != 0)
    throw storeFailure(u"could not write"_s, file.fileName(), file.errorString());
}

void makePrivateFolder(const QString &path) {
  if (!ensurePrivateFolder(path)) throw storeFailure(u"could not create"_s, path, u"not a private folder"_s);
}

// Written to "<target>.tmp", flushed to disk and renamed, so a blob under its final name is
// always whole.
void writeBlobAtomically(const QString &target, const QByteArray &bytes) {
  const QString temporary = target + u".tmp"_s;
  QFile file(temporary);
  openPrivately(file);
  if (file.write(bytes) != bytes.size()) {
    // The reason is read before remove(), which can change the file's error string.
    const QString why = file.errorString();
    file.remove();
    throw storeFailure(u"could not write"_s, temporary, why);
  }
  syncAndClose(file);
  renameInto(temporary, target);
}

void copyFileSynced(const QString &from, const QString &to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) throw storeFailure(u"could not read"_s, from, in.errorString());
  QFile out(to);
  openPrivately(out);
  QByteArray chunk;
  while (!(chunk = in.read(kStoreChunkBytes)).isEmpty())
    if (out.write(chunk) != chunk.size()) throw storeFailure(u"could not write"_s, to, out.errorString());
  // An empty chunk ends the loop both at the end of the file and on a read error, so only this
  // check tells a whole copy from a cut one.
  if (in.error() != QFileDevice::NoError) throw storeFailure(u"could not read"_s, from, in.errorString());
  syncAndClose(out);
}

QString hashFileNow(const QString &path) {
  QString error;
  std::optional<QString> hex = Sha256::fileHex(path, &error);
  if (!hex) throw storeFailure(u"could not read"_s, path, error);
  return *hex;
}

AttachmentStore::Index buildStoreIndex(const QString &folder) {
  AttachmentStore::Index index;
  if (!QFileInfo(folder).isDir()) return index;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    if (info.isSymLink() || !info.isFile()) continue;
    const QString name = info.fileName();
    // storeKeyOf would file "<hash>.m4a.tmp" under the hash itself, and a lookup would then take a
    // half-written file for the blob.
    if (name.endsWith(u".tmp"_s)) continue;
    index.insert(storeKeyOf(name), name);
  }
  return index;
}

struct SweepOutcome {
  qint64 freed = 0;
  QStringList removedKeys;
};

// With `only`, exactly those blobs go, young ones too, and temporary files stay.
SweepOutcome sweepStoreNow(const QString &folder, const QSet<QString> &inUse, Instant now,
                           std::chrono::milliseconds grace, const QSet<QString> *only = nullptr) {
  SweepOutcome out;
  if (!QFileInfo(folder).isDir()) return out;
  // Age is compared in microseconds, so a grace of 1000 ms becomes 1,000,000. A file dated in the
  // future has a negative age and counts as young; one without a valid time counts as old.
  const auto isYoung = [&](const QFileInfo &info) {
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return false;
    return now.micros() - Instant::fromDateTime(modified).micros() <
           std::chrono::duration_cast<std::chrono::microseconds>(grace).count();
  };
  // The size is taken before the file goes. When removal fails, nothing is counted and the key is
  // not reported, so the index keeps its entry.
  const auto removeCounting = [&](const QFileInfo &info) -> bool {
    const qint64 size = info.size();
    if (!QFile::remove(info.filePath())) return false;
    out.freed += size;
    return true;
  };
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    if (info.isSymLink() || !info.isFile()) continue;
    const QString name = info.fileName();
    if (name.endsWith(u".tmp"_s)) {
      // Leftovers of interrupted writes go here once past the grace period; a young one may belong
      // to a write still running.
      if (!only && !isYoung(info)) removeCounting(info);
      continue;
    }
    const QString key = storeKeyOf(name);
    // The conditional spans the whole test: with `only`, a blob stays unless listed, and age and
    // inUse are ignored; without it, a blob stays if it is in use or young.
    if (only ? !only->contains(key) : inUse.contains(key) || isYoung(info)) continue;
    if (removeCounting(info)) out.removedKeys.append(key);
  }
  return out;
}

// Workers hand exceptions back wrapped; callers catch the original kinds.
QCoro::Task<void> awaitStoreWork(QFuture<void> running) {
  try {
    co_await running;
  } catch (const QUnhandledException &wrapped) {
    if (wrapped.exception()) std::rethrow_exception(wrapped.exception());
    throw;
  }
}

}  // namespace

// Upper-case digits are refused, so one content cannot have two spellings of its key, and an
// accepted text holds no separator that could lead out of the store's folder.
bool isAttachmentHash(QStringView text) {
  if (text.size() != 64) return false;
  for (const QChar c : text)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

// Empty is allowed and leaves the bare hash as the name. The limit of 17 is the dot plus 16
// characters, and a second dot or a slash fails the loop.
bool isBlobExtension(QStringView extension) {
  if (extension.isEmpty()) return true;
  if (extension.size() < 2 || extension.size() > 17 || extension.front() != u'.') return false;
  for (const QChar c : extension.mid(1))
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'))) return false;
  return true;
}

QCoro::Task<QString> hashFile(QString path) {
  QFuture<QString> running = QtConcurrent::run([path] { return hashFileNow(path); });
  co_return co_await running;
}

AttachmentStore::AttachmentStore(QString supportFolder, const Clock &clock, std::chrono::milliseconds grace)
    : m_folder(supportFolder + u"/images"_s), m_clock(clock), m_grace(grace) {
  // Rename reports failure as false instead of throwing, because adoptFile answers it by copying.
  m_ops.rename = [](const QString &from, const QString &to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
  };
  m_ops.copy = copyFileSynced;
}

QCoro::Task<QString> AttachmentStore::directory() {
  // Making the folders waits on the disk: beside the calling thread.
  QFuture<void> making = QtConcurrent::run([folder = m_folder] { makePrivateFolder(folder); });
  co_await awaitStoreWork(making);
  co_return QString(m_folder);
}

QString AttachmentStore::shardDirectory(const QString &hash) const {
  // Checked before the path is built; a hash beginning "3fa" gives the folder "images/3f".
  if (!isAttachmentHash(hash)) throw std::invalid_argument("not an attachment hash");
  return m_folder + u'/' + hash.left(2);
}

QCoro::Task<AttachmentStore::Index> AttachmentStore::index() {
  // Copies: the task's return_value moves from any non-const lvalue it is given.
  if (m_index) co_return Index(*m_index);
  // The first caller starts the scan and those arriving meanwhile share its future. A failed scan
  // is logged and counts as an empty index, so saving still works.
  if (!m_pendingIndex) {
    m_pendingIndex = QtConcurrent::run([folder = m_folder] {
      try {
        return buildStoreIndex(folder);
      } catch (const std::exception &e) {
        logFailure(u"could not index the attachment store: "_s, e);
        return Index{};
      }
    });
  }
  // A copy of the future, since another waiter may reset m_pendingIndex while this one is
  // suspended.
  QFuture<Index> pending = *m_pendingIndex;
  Index built = co_await pending;
  // Another waiter may have installed the index already and a save may have added to it; storing
  // this older scan over it would lose that entry. Once set, m_index stays set, which is why
  // callers dereference it after awaiting index().
  if (!m_index) {
    m_index = std::move(built);
    m_pendingIndex.reset();
  }
  co_return Index(*m_index);
}

// Waiters wait for the whole write, its index entry included: woken by the worker's end alone,
// a second save of the same content could look before the first entered it, and write the
// blob again under another name.
QCoro::Task<void> AttachmentStore::trackWrite(QString hash, QFuture<void> running, QString name) {
  auto settled = std::make_shared<QPromise<void>>();
  settled->start();
  // Entered before the first suspension. A QCoro task starts running at once, so nothing can slip
  // in between the caller's index lookup and this entry.
  m_writing.insert(hash, settled->future());
  // Runs on failure too, so waiters are not left hanging. The entry is removed before finish(), so
  // a woken caller finds no finished write in the table.
  const auto settle = qScopeGuard([this, hash, settled] {
    m_writing.remove(hash);
    settled->finish();
  });
  co_await awaitStoreWork(running);
  m_index->insert(hash, name);
}

QCoro::Task<void> AttachmentStore::waitForWrite(QString hash) {
  const auto it = m_writing.constFind(hash);
  if (it == m_writing.constEnd()) co_return;
  // A copy, because trackWrite removes the table entry while this coroutine is suspended.
  const QFuture<void> running = *it;
  try {
    co_await running;
  } catch (...) {
    // The first writer reports its own failure.
  }
}

QCoro::Task<QString> AttachmentStore::saveBytes(QByteArray bytes, QString extension) {
  if (!isBlobExtension(extension)) throw std::invalid_argument("not a blob extension");
  // Below the threshold both hashing and writing happen on the calling thread; from it upwards
  // both go to a worker.
  const bool onWorker = bytes.size() >= kWorkerBytes;
  QString hash;
  if (onWorker) {
    QFuture<QString> hashing = QtConcurrent::run([bytes] { return sha256Hex(bytes); });
    hash = co_await hashing;
  } else {
    hash = sha256Hex(bytes);
  }
  (void)co_await index();
  co_await waitForWrite(hash);
  // The first extension wins: content saved as ".png" and later as ".jpg" stays one file, and the
  // second call just returns the hash.
  if (m_index->contains(hash)) co_return hash;
  const QString name = hash + extension;
  const QString shard = shardDirectory(hash);
  const QString target = shard + u'/' + name;
  const auto write = [folder = m_folder, shard, target, bytes] {
    // The index can miss a file that is on disk, for instance after a failed scan. Its name
    // carries the same hash, so it is kept and only entered in the index.
    if (QFileInfo::exists(target)) return;
    makePrivateFolder(folder);
    makePrivateFolder(shard);
    writeBlobAtomically(target, bytes);
  };
  if (onWorker) {
    const QFuture<void> running = QtConcurrent::run(write);
    co_await trackWrite(hash, running, name);
  } else {
    // No suspension lies between the lookup above and the insert below, so this path needs no
    // entry in m_writing.
    write();
    m_index->insert(hash, name);
  }
  co_return hash;
}

QCoro::Task<QString> AttachmentStore::adoptFile(QString file, QString extension) {
  if (!isBlobExtension(extension)) throw std::invalid_argument("not a blob extension");
  const QString hash = co_await hashFile(file);
  (void)co_await index();
  co_await waitForWrite(hash);
  if (m_index->contains(hash)) {
    // The store takes the file over, so the source goes even when its content was already there.
    if (QFileInfo::exists(file)) QFile::remove(file);
    co_return hash;
  }
  const QString name = hash + extension;
  const QString shard = shardDirectory(hash);
  const QString target = shard + u'/' + name;
  // The folders, the rename and a copy wait on the disk, a rename behind a busy journal for
  // longer than a frame: they run beside the interface thread.
  const QFuture<void> running = QtConcurrent::run([ops = m_ops, folder = m_folder, shard, file, target] {
    makePrivateFolder(folder);
    makePrivateFolder(shard);
    // Any failed rename leads to the copy, not just one across file systems; a source that is
    // missing then fails there with an exception.
    if (ops.rename(file, target)) {
      // A file moved in keeps the mode it was made with elsewhere.
      if (::chmod(QFile::encodeName(target).constData(), 0600) != 0)
        logFailure(u"could not make an attachment private: "_s, target);
      return;
    }
    // Another file system: a whole copy under a temporary name, so that an interrupted copy
    // never sits under the blob's final name.
    const QString temporary = target + u".tmp"_s;
    try {
      ops.copy(file, temporary);
    } catch (...) {
      QFile::remove(temporary);
      throw;
    }
    renameInto(temporary, target);
    // The source is removed last, so a failed copy or rename leaves it where it was.
    if (QFileInfo::exists(file)) QFile::remove(file);
  });
  co_await trackWrite(hash, running, name);
  co_return hash;
}

QCoro::Task<std::optional<QString>> AttachmentStore::fileFor(QString hash) {
  // A malformed hash gives nothing here, where shardDirectory would throw.
  if (!isAttachmentHash(hash)) co_return std::nullopt;
  (void)co_await index();
  const auto it = m_index->constFind(hash);
  if (it == m_index->constEnd()) co_return std::nullopt;
  const QString path = shardDirectory(hash) + u'/' + *it;
  if (QFileInfo(path).isFile()) co_return path;
  // The file vanished behind the index. Dropping the entry lets a later save of this content write
  // it again instead of returning a hash with no file.
  m_index->remove(hash);
  co_return std::nullopt;
}

QCoro::Task<qint64> AttachmentStore::sweep(QSet<QString> inUse) { co_return co_await removeBlobs(inUse, std::nullopt); }

QCoro::Task<qint64> AttachmentStore::forget(QSet<QString> hashes) {
  // Returns early, as there is nothing to remove and the walk through the folder can be spared.
  if (hashes.isEmpty()) co_return 0;
  co_return co_await removeBlobs({}, hashes);
}

QCoro::Task<qint64> AttachmentStore::removeBlobs(QSet<QString> inUse, std::optional<QSet<QString>> only) {
  // The time is read when the call is made, not when the worker gets its turn, so ages refer to
  // the moment inUse was handed over.
  QFuture<SweepOutcome> running = QtConcurrent::run([folder = m_folder, inUse, only, now = m_clock.now(),
                                                    grace = m_grace] {
    try {
      return sweepStoreNow(folder, inUse, now, grace, only ? &*only : nullptr);
    } catch (const std::exception &e) {
      logFailure(u"attachment sweep failed: "_s, e);
      return SweepOutcome{};
    }
  });
  const SweepOutcome outcome = co_await running;
  // Keys leave the index only after their files are gone. In between, fileFor's own look at the
  // disk keeps it from returning a removed path.
  if (m_index)
    for (const QString &key : outcome.removedKeys) m_index->remove(key);
  co_return outcome.freed;
}

QCoro::Task<std::optional<QString>> recordingFileFor(QString hash, AttachmentStore &store, CachedBytesSource fetch) {
  if (!isAttachmentHash(hash)) co_return std::nullopt;
  std::optional<QString> file = co_await store.fileFor(hash);
  if (file || !fetch) co_return file;
  const std::optional<QByteArray> bytes = co_await fetch(hash);
  if (!bytes) co_return std::nullopt;
  // Asked again because the blob may have been stored while the fetch was running.
  file = co_await store.fileFor(hash);
  if (file) co_return file;
  // saveBytes files content under its own hash, so mismatched bytes would be stored under a
  // different key and the last lookup would still find nothing.
  if (sha256Hex(*bytes) != hash) co_return std::nullopt;
  (void)co_await store.saveBytes(*bytes, u".m4a"_s);
  // The path comes from the store rather than from hash plus ".m4a", because a blob already
  // present keeps its earlier extension.
  co_return co_await store.fileFor(hash);
}

}  // namespace tuvo
