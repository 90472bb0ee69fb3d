#include "store/json_file_store.h"
#include "store/thread_heap.h"

#include "core/give_way.h"
#include "core/json/json.h"
#include "core/log.h"
#include "core/text/text.h"
#include "store/store_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>

namespace tuvo {

namespace {

struct Decoded {
  enum class Kind { blank, object, notObject, failed };
  Kind kind = Kind::blank;
  json::Object object;
  QString error;
  QString repaired;  // what the reader left out of an object it could read
  QList<std::tuple<QString, json::Value, std::any>> prepared;
};

using Preparers = QList<std::pair<QString, JsonFileStore::Preparer>>;

// A preparer that fails leaves its reader to do the work itself.
void prepare(Decoded &decoded, const Preparers &preparers) {
  if (decoded.kind != Decoded::Kind::object) return;
  for (const auto &[key, preparer] : preparers) {
    const json::Value value = decoded.object.value(key);
    if (value.isNull()) continue;
    try {
      decoded.prepared.append({key, value, preparer(value)});
    } catch (const std::exception &error) {
      logFailure(QStringLiteral("could not read %1 ahead: ").arg(key), error);
    }
  }
}

// Whether the text says nothing; ASCII settles it at the first byte that is not white space.
bool isBlankUtf8(QByteArrayView text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return text::isBlank(QString::fromUtf8(text));
    if (!text::isWhiteSpace(char16_t(c))) return false;
  }
  return true;
}

Decoded decode(const QByteArray &bytes) {
  Decoded out;
  QByteArrayView text(bytes);
  // A byte order mark is passed over, as a text reader would.
  if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
  if (!text.isValidUtf8()) {
    out.kind = Decoded::Kind::failed;
    out.error = QStringLiteral("the file is not valid UTF-8");
    return out;
  }
  if (isBlankUtf8(text)) return out;
  try {
    // One repeated key or one over-deep value must not cost every other note in the file.
    json::ParseReport report;
    const json::Value value = json::parseUtf8(text, json::ParseOptions{true, true}, report);
    if (value.isObject()) {
      out.kind = Decoded::Kind::object;
      out.object = value.toObject();
      out.repaired = report.describe();
    } else {
      out.kind = Decoded::Kind::notObject;
      out.error = QStringLiteral("the file holds JSON that is not an object");
    }
  } catch (const json::ParseError &error) {
    out.kind = Decoded::Kind::failed;
    out.error = QStringLiteral("%1 at %2").arg(error.message()).arg(error.offset());
  }
  return out;
}

}  // namespace

QString storeWriteText(StoreWrite value) {
  switch (value) {
    case StoreWrite::written:
      return QStringLiteral("StoreWrite.written");
    case StoreWrite::pending:
      return QStringLiteral("StoreWrite.pending");
    case StoreWrite::failed:
      return QStringLiteral("StoreWrite.failed");
  }
  return {};
}

struct JsonFileStore::Write {
  QPromise<bool> promise;
  QFuture<bool> future;
  bool started = false;
};

struct JsonFileStore::WriteResult {
  bool ok = true;
  QString error;
  qsizetype bytes = 0;
};

namespace {

// The writers' own threads, below the interface thread: on a busy or single core, encoding a
// large file must not take the time a key's frame needs. Never raised again (an unprivileged
// thread cannot), so they serve nothing else.
QThreadPool &writerPool() {
  static QThreadPool *const pool = [] {
    auto *made = new QThreadPool;
    made->setMaxThreadCount(4);
    return made;
  }();
  return *pool;
}

}  // namespace

JsonFileStore::JsonFileStore(QString name, Options options, QObject *parent)
    : QObject(parent),
      m_name(std::move(name)),
      m_options(std::move(options)),
      m_scheduler(m_options.scheduler ? m_options.scheduler : &QtScheduler::instance()),
      m_files(m_options.files ? m_options.files : std::make_shared<PosixStoreFiles>()) {}

JsonFileStore::~JsonFileStore() {
  // Workers read nothing of ours but their copies; wait so that a write never outlives its store.
  for (auto *watcher : findChildren<QFutureWatcherBase *>()) watcher->waitForFinished();
  m_writeTimer.cancel();
  m_retryTimer.cancel();
}

std::any JsonFileStore::decodeOnWorker(const QByteArray &bytes, const Preparers &preparers) const {
  observe(CodecStep::decode);
  // What the text becomes (UTF-16 strings, the values, the prepared records) takes up to
  // some 3 times its UTF-8 size.
  reserveThreadHeap(static_cast<std::size_t>(bytes.size()) * 3);
  Decoded decoded = decode(bytes);
  prepare(decoded, preparers);
  return decoded;
}

void JsonFileStore::observe(CodecStep step) const {
  if (m_options.codecObserver) m_options.codecObserver(step, QThread::currentThread() != thread());
}

QFuture<void> JsonFileStore::load() {
  if (m_loading) return *m_loading;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  m_loading = promise->future();

  const QString folder =
      m_options.folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_options.folder;
  if (folder.isEmpty()) {
    logFailure(QStringLiteral("could not read %1: ").arg(m_name), QStringLiteral("no application-support folder"));
    promise->finish();
    return *m_loading;
  }
  m_path = folder + QLatin1Char('/') + m_name;

  struct Read {
    bool linked = false;
    std::optional<QByteArray> bytes;
    std::optional<QString> failure;
    std::any decoded;
  };
  auto read = [files = m_files, path = m_path] {
    Read out;
    try {
      out.linked = files->isLink(path);
      // A link is still read through: what it leads to may be the person's notes.
      out.bytes = files->read(path);
    } catch (const std::exception &error) {
      out.failure = QString::fromUtf8(error.what());
    }
    return out;
  };
  if (!m_options.readOnWorker) {
    Read done = read();
    loadRead(promise, done.linked, std::move(done.bytes), std::move(done.failure));
    return *m_loading;
  }
  auto *watcher = new QFutureWatcher<Read>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, promise] {
    watcher->deleteLater();
    Read done = watcher->result();
    loadRead(promise, done.linked, std::move(done.bytes), std::move(done.failure), std::move(done.decoded));
  });
  // A large file is decoded where it was read, without waiting for this thread to hand it
  // on: the interface thread is busy making the window meanwhile. The preparers are all in.
  watcher->setFuture(QtConcurrent::run([this, read, preparers = m_preparers] {
    Read out = read();
    if (!out.failure && out.bytes && out.bytes->size() >= kWorkerThreshold)
      out.decoded = decodeOnWorker(*out.bytes, preparers);
    return out;
  }));
  return *m_loading;
}

void JsonFileStore::loadRead(std::shared_ptr<QPromise<void>> promise, bool linked, std::optional<QByteArray> bytes,
                             std::optional<QString> failure, std::any decodedAhead) {
  if (failure) {
    if (linked) {
      logFailure(QStringLiteral("could not read %1: ").arg(m_name), *failure);
      keepInTheWayAside(InTheWay::link);
    } else {
      keepUnreadableAside(*failure);
    }
    restoreUnsavedCopy(false);
    promise->finish();
    return;
  }
  auto apply = [this, promise, linked](const Decoded &decoded) {
    switch (decoded.kind) {
      case Decoded::Kind::blank:
        break;
      case Decoded::Kind::object:
        m_data = decoded.object;
        for (const auto &[key, from, result] : decoded.prepared) m_prepared.insert(key, {from, result});
        if (!decoded.repaired.isEmpty() && !linked) keepOriginalAside(decoded.repaired);
        break;
      case Decoded::Kind::notObject:
      case Decoded::Kind::failed:
        // A linked file is not ours to move: only the link goes aside.
        if (linked) {
          logFailure(QStringLiteral("could not read %1: ").arg(m_name), decoded.error);
        } else {
          keepUnreadableAside(decoded.error);
        }
        break;
    }
    if (linked) keepInTheWayAside(InTheWay::link);
    restoreUnsavedCopy(true);
    promise->finish();
  };
  if (Decoded *ahead = std::any_cast<Decoded>(&decodedAhead)) {
    apply(*ahead);
  } else if (!bytes) {
    if (linked) keepInTheWayAside(InTheWay::link);  // a link to nothing yet
    restoreUnsavedCopy(false);
    promise->finish();
  } else if (bytes->size() < kWorkerThreshold) {
    observe(CodecStep::decode);
    Decoded decoded = decode(*bytes);
    prepare(decoded, m_preparers);
    apply(decoded);
  } else {
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, apply] {
      watcher->deleteLater();
      apply(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([this, data = *bytes, preparers = m_preparers] {
      return std::any_cast<Decoded>(decodeOnWorker(data, preparers));
    }));
  }
}

std::optional<QString> JsonFileStore::keepUnsavedCopy() const {
  QByteArray bytes;
  try {
    bytes = json::encodeUtf8(m_data);
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not keep the unsaved changes of %1: ").arg(m_name), error);
    return std::nullopt;
  }
  for (const QString &folder : m_options.unsavedCopyFolders) {
    const QString path = folder + QLatin1Char('/') + m_name + QStringLiteral(".unsaved");
    try {
      // Only this person may read the notes in it.
      if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        throw StoreFileError(("could not make " + folder).toStdString());
      PosixStoreFiles().writeAtomically(path, bytes);
      logFailure(QStringLiteral("kept the unsaved changes of %1 in ").arg(m_name), path);
      return path;
    } catch (const std::exception &error) {
      logFailure(QStringLiteral("could not keep the unsaved changes of %1 in %2: ").arg(m_name, folder), error);
    }
  }
  return std::nullopt;
}

void JsonFileStore::restoreUnsavedCopy(bool fileRead) {
  PosixStoreFiles disk;
  QString newest;
  QDateTime newestTime;
  for (const QString &folder : m_options.unsavedCopyFolders) {
    const QFileInfo copy(folder + QLatin1Char('/') + m_name + QStringLiteral(".unsaved"));
    if (copy.isFile() && (newest.isEmpty() || copy.lastModified() > newestTime)) {
      newest = copy.filePath();
      newestTime = copy.lastModified();
    }
  }
  if (newest.isEmpty()) return;
  // A file written after the copy already holds newer changes than the copy.
  if (fileRead && QFileInfo(m_path).lastModified() > newestTime) {
    logFailure(QStringLiteral("left the older unsaved changes of %1 in ").arg(m_name), newest);
    return;
  }
  Decoded decoded;
  try {
    const std::optional<QByteArray> bytes = disk.read(newest);
    if (!bytes) return;
    decoded = decode(*bytes);
  } catch (const std::exception &error) {
    decoded.kind = Decoded::Kind::failed;
    decoded.error = QString::fromUtf8(error.what());
  }
  if (decoded.kind != Decoded::Kind::object) {
    logFailure(QStringLiteral("could not read the unsaved changes of %1 in %2: ").arg(m_name, newest), decoded.error);
    return;
  }
  if (fileRead) keepOriginalAside(QStringLiteral("the unsaved changes of the last run were put back from ") + newest);
  for (const auto &[key, value] : decoded.object) put(key, value);
  m_restoredFrom = newest;
  m_restoredPending = true;
  logFailure(QStringLiteral("put back the unsaved changes of %1 from ").arg(m_name), newest);
}

void JsonFileStore::keepUnreadableAside(const QString &error) {
  logFailure(QStringLiteral("could not read %1: ").arg(m_name), error);
  keepInTheWayAside(InTheWay::unreadable);
}

void JsonFileStore::keepInTheWayAside(InTheWay what) {
  m_inTheWay = what;
  if (!tryMoveAside()) {
    logFailure(QStringLiteral("could not keep the %1 %2 aside, so it will not be replaced")
                   .arg(what == InTheWay::link ? QStringLiteral("linked") : QStringLiteral("unreadable"), m_name));
  }
}

bool JsonFileStore::tryMoveAside() {
  return tryKeepAside(true);
}

void JsonFileStore::keepOriginalAside(const QString &reason) {
  logFailure(QStringLiteral("repaired %1 while reading it: ").arg(m_name), reason);
  if (m_path.isEmpty() || m_inTheWay != InTheWay::nothing || !m_asidePath.isEmpty()) return;
  m_copyPending = true;
  if (!tryKeepAside(false)) {
    logFailure(QStringLiteral("could not keep the original %1 aside, so it will not be replaced").arg(m_name));
  }
}

bool JsonFileStore::tryKeepAside(bool move) {
  const QString what = move && m_inTheWay == InTheWay::link ? QStringLiteral("link")
                       : move                               ? QStringLiteral("unreadable")
                                                            : QStringLiteral("original");
  try {
    // The name itself goes aside, never what a link leads to: that may lie outside the folder.
    m_asidePath = keepAsideStamped(*m_files, m_path, what, move);
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not keep %1 aside: ").arg(m_name), error);
    return false;
  }
  if (move) {
    m_inTheWay = InTheWay::nothing;
  } else {
    m_copyPending = false;
  }
  logFailure(QStringLiteral("kept the %1 %2 as ").arg(what, m_name), m_asidePath);
  return true;
}

void JsonFileStore::saveCopyTo(const QString &path) const {
  writeFileAtomically(path, json::encodeUtf8(m_data));
}

std::optional<bool> JsonFileStore::getBool(QStringView key) const {
  const json::Value *v = m_data.find(key);
  return v && v->isBool() ? std::optional<bool>(v->toBool()) : std::nullopt;
}

std::optional<qint64> JsonFileStore::getInt(QStringView key) const {
  const json::Value *v = m_data.find(key);
  return v && v->isInt() ? std::optional<qint64>(v->toInt()) : std::nullopt;
}

std::optional<double> JsonFileStore::getDouble(QStringView key) const {
  const json::Value *v = m_data.find(key);
  return v && v->isDouble() ? std::optional<double>(v->toDouble()) : std::nullopt;
}

std::optional<double> JsonFileStore::getNumber(QStringView key) const {
  const json::Value *v = m_data.find(key);
  return v && v->isNumber() ? std::optional<double>(v->toDouble()) : std::nullopt;
}

std::optional<QString> JsonFileStore::getString(QStringView key) const {
  const json::Value *v = m_data.find(key);
  return v && v->isString() ? std::optional<QString>(v->toString()) : std::nullopt;
}

std::optional<json::Array> JsonFileStore::getArray(QStringView key) const {
  const json::Value *v = m_data.find(key);
  return v && v->isArray() ? std::optional<json::Array>(v->toArray()) : std::nullopt;
}

std::optional<json::Object> JsonFileStore::getObject(QStringView key) const {
  const json::Value *v = m_data.find(key);
  return v && v->isObject() ? std::optional<json::Object>(v->toObject()) : std::nullopt;
}

void JsonFileStore::prepareOnLoad(const QString &key, Preparer preparer) {
  if (!m_loading) m_preparers.append({key, std::move(preparer)});
}

std::any JsonFileStore::takePrepared(const QString &key) {
  const auto it = m_prepared.find(key);
  if (it == m_prepared.end()) return {};
  Prepared prepared = std::move(*it);
  m_prepared.erase(it);
  // The same shared value compares at once; another one only when something replaced it.
  if (!(m_data.value(key) == prepared.from)) return {};
  return std::move(prepared.result);
}

void JsonFileStore::setData(const QString &key, json::Value value) {
  m_prepared.remove(key);
  m_data.insert(key, std::move(value));
  m_dirty = true;
  if (m_status == StoreWrite::written) setStatus(StoreWrite::pending);
  m_retryTimer.cancel();
}

void JsonFileStore::put(const QString &key, json::Value value) {
  setData(key, std::move(value));
  if (!m_writeTimer.isActive() && !m_disposed) {
    m_writeTimer = m_scheduler->schedule(writeDelay(), this, [this] { flush(); });
  }
}

std::chrono::milliseconds JsonFileStore::writeDelay() const {
  return std::max(kWriteDelay, std::chrono::milliseconds(qint64(m_lastWrittenBytes) * 1000 / kPacedBytesPerSecond));
}

void JsonFileStore::putNow(const QString &key, json::Value value) {
  setData(key, std::move(value));
  m_writeTimer.cancel();
  flush();
}

void JsonFileStore::removeNow(const QString &key) {
  if (!m_data.contains(key)) return;
  m_data.remove(key);
  m_dirty = true;
  if (m_status == StoreWrite::written) setStatus(StoreWrite::pending);
  m_retryTimer.cancel();
  m_writeTimer.cancel();
  flush();
}

QFuture<bool> JsonFileStore::flush() {
  m_writeTimer.cancel();
  m_retryTimer.cancel();
  if (!m_dirty) {
    // A write already under way is still the one a caller must wait for.
    if (m_lastWrite) return m_lastWrite->future;
    return QtFuture::makeReadyFuture(true);
  }
  m_dirty = false;
  auto write = std::make_shared<Write>();
  write->promise.start();
  write->future = write->promise.future();
  m_lastWrite = write;
  m_queue.push_back(write);
  if (m_queue.size() == 1) startWrite(write);
  return write->future;
}

void JsonFileStore::startWrite(const std::shared_ptr<Write> &write) {
  write->started = true;
  if (m_inTheWay != InTheWay::nothing && !tryMoveAside()) {
    finishWrite(write,
                {false, QStringLiteral("the file in the way could not be kept aside, so it is not replaced")});
    return;
  }
  if (m_copyPending && !tryKeepAside(false)) {
    finishWrite(write, {false, QStringLiteral("the original file could not be kept aside, so it is not replaced")});
    return;
  }
  if (m_path.isEmpty()) {
    finishWrite(write, {});
    return;
  }
  // The encoding goes with the disk work onto the worker, over a shared copy of the data that
  // nothing writes into (a put detaches it): whatever a note has grown to since the last
  // write, the interface thread does the same small work per save.
  auto job = [this, files = m_files, path = m_path, snapshot = m_data]() -> WriteResult {
    giveWay();
    try {
      // Straight to UTF-8 and into the file a piece at a time: a large file is held neither
      // a second time as UTF-16 nor whole.
      qsizetype written = 0;
      files->writeAtomicallyFrom(path, [&](const std::function<void(QByteArrayView)> &put) {
        observe(CodecStep::encode);
        json::encodeUtf8(snapshot, kWritePieceBytes, [&](QByteArrayView piece) {
          written += piece.size();
          put(piece);
        });
      });
      return {true, {}, written};
    } catch (const std::exception &error) {
      return {false, QString::fromUtf8(error.what())};
    }
  };
  // The disk work always leaves the interface thread: an fsync can take far longer than a frame.
  auto *watcher = new QFutureWatcher<WriteResult>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, write] {
    watcher->deleteLater();
    finishWrite(write, watcher->result());
  });
  watcher->setFuture(QtConcurrent::run(&writerPool(), std::move(job)));
}

void JsonFileStore::finishWrite(const std::shared_ptr<Write> &write, const WriteResult &result) {
  // Every write after the load holds the changes put back, so the copy has done its work.
  if (result.ok && m_restoredPending && !m_path.isEmpty()) {
    m_restoredPending = false;
    QFile::remove(m_restoredFrom);
  }
  if (result.ok) m_lastWrittenBytes = result.bytes;
  if (!m_disposed) {
    if (!result.ok) {
      m_dirty = true;
      logFailure(QStringLiteral("could not write %1: ").arg(m_name), result.error);
      if (!m_retryTimer.isActive()) {
        m_retryTimer = m_scheduler->schedule(kRetryDelay, this, [this] { flush(); });
      }
    }
    if (write == m_lastWrite && (!m_dirty || !result.ok)) {
      setStatus(result.ok ? StoreWrite::written : StoreWrite::failed);
    }
  }
  if (!m_queue.empty() && m_queue.front() == write) m_queue.pop_front();
  write->promise.addResult(result.ok);
  write->promise.finish();
  if (!m_queue.empty() && !m_queue.front()->started) startWrite(m_queue.front());
}

void JsonFileStore::setStatus(StoreWrite status) {
  if (m_status == status) return;
  m_status = status;
  emit statusChanged(status);
}

void JsonFileStore::dispose() {
  m_disposed = true;
  m_writeTimer.cancel();
  m_retryTimer.cancel();
}

}  // namespace tuvo
