/*
 * Fetches on-device models over HTTP, checks each file's SHA-256 against the catalogue and marks a
 * complete model with an installed.json in its folder. A download alternates two steps: it streams
 * missing files into ".part" files that are renamed when full, then compares digests and fetches
 * again from the next address what did not match. Work is keyed by model id: m_running holds one
 * future per id, m_wifiWaits the connections waiting for a network, m_cancelled the ids asked to
 * stop. Cancelling a run is cooperative, the coroutines look at the mark between steps. A
 * coroutine that uses the manager after a co_await holds a QPointer to it and tests that first,
 * since the manager may have been deleted during the wait.
 */
#include "voice/models/model_download_manager.h"

#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "store/store_files.h"
#include "voice/models/connectivity_monitor.h"
#include "voice/models/file_digest.h"
#include "voice/models/hashing_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <memory>

namespace tuvo {

namespace {

// Selects the sentence shown to the person. Only `own` carries its text with it; the other kinds
// map to fixed sentences.
enum class DownloadFailureKind { own, timeout, network, fileSystem, other };

// Caps what the reply holds unread at 4 MiB. When the disk is slower than the network, the full
// buffer holds the transfer back instead of growing in memory.
constexpr qint64 kReadBufferBytes = 4 << 20;
// The largest piece read and written in one step, 1 MiB, so a full read buffer drains in four
// steps with a cancel check before each.
constexpr qint64 kChunkBytes = 1 << 20;

constexpr char kWrongFile[] = "The download server sent the wrong file. Try again later.";
constexpr char kDropped[] = "The connection dropped. Try again.";
constexpr char kChecksum[] = "The download did not match its checksum. Try again.";
constexpr char kNotInThisBuild[] = "This model is not available in this build.";

QString downloadFailureText(DownloadFailureKind kind, const QString &own) {
  switch (kind) {
    case DownloadFailureKind::own: return own;
    case DownloadFailureKind::timeout: return u"The download stopped responding. Try again."_qs;
    case DownloadFailureKind::network: return u"Could not reach the download server. Check your connection."_qs;
    case DownloadFailureKind::fileSystem: return u"Could not write the model to disk. Check you have room for it."_qs;
    case DownloadFailureKind::other: break;
  }
  // Reached for `other`. With no default label in the switch, a compiler can warn when a new kind
  // has no sentence.
  return u"The download did not finish. Try again."_qs;
}

// Resolves true on the reply's next head, data or end; false when `timeout` passes first.
QCoro::Task<bool> replyActivity(QNetworkReply *reply, Scheduler &scheduler, std::chrono::milliseconds timeout) {
  // QPromise can only be moved, while four slots and the timer need the same one, hence the shared
  // pointer.
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> future = promise->future();
  auto settle = [promise](bool value) {
    // Several signals can fire before the waiting coroutine resumes. The first decides the result
    // and later ones are ignored.
    if (promise->future().isFinished()) return;
    promise->addResult(value);
    promise->finish();
  };
  // Lives in the coroutine frame. Its destruction when the task ends cuts the connections below,
  // so they do not pile up on the reply over many waits.
  QObject context;
  // The task runs without a pause from the caller's check of the reply to these connections, so no
  // signal is lost in between.
  QObject::connect(reply, &QNetworkReply::readyRead, &context, [settle] { settle(true); });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &context, [settle] { settle(true); });
  QObject::connect(reply, &QNetworkReply::finished, &context, [settle] { settle(true); });
  // Wakes the waiter when the reply is deleted along with the manager. The result is true then as
  // well, so callers must test their QPointer before they touch the reply again.
  QObject::connect(reply, &QObject::destroyed, &context, [settle] { settle(true); });
  TimerHandle timer = scheduler.schedule(timeout, &context, [settle] { settle(false); });
  co_return co_await future;
}

}  // namespace

// Carries a failure from any depth of the fetch up to runDownload, which puts `text` into the
// status. what() is a fixed string and is not meant for display.
class ModelDownloadManager::Failure : public std::exception {
public:
  Failure(DownloadFailureKind kind, QString own = {}) : kind(kind), text(downloadFailureText(kind, own)) {}
  [[nodiscard]] const char *what() const noexcept override { return "model download failed"; }
  DownloadFailureKind kind;
  QString text;
};

ModelDownloadManager::ModelDownloadManager(QList<LocalModel> catalogue, QString supportFolder,
                                           ConnectivityMonitor *monitor, Scheduler &scheduler,
                                           ModelDownloadOptions options, QObject *parent)
    : Observable(parent),
      m_catalogue(std::move(catalogue)),
      m_supportFolder(std::move(supportFolder)),
      m_monitor(monitor),
      m_scheduler(scheduler),
      m_options(options),
      m_lastNotified(Instant::fromMicros(0)),
      m_http(new QNetworkAccessManager(this)) {
  // Follows redirects, except those leading from https to plain http.
  m_http->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ModelDownloadManager::~ModelDownloadManager() {
  dispose();
}

QString ModelDownloadManager::rootFolder() const {
  return m_supportFolder + u"/speech-models"_qs;
}

QString ModelDownloadManager::folderOf(const LocalModel &model) const {
  return rootFolder() + u'/' + model.id;
}

// With support folder "/s", model id "m" and file "a.bin" this gives "/s/speech-models/m/a.bin".
// The unfinished download lies beside it as "a.bin.part", so the final rename stays within one
// folder.
QString ModelDownloadManager::fileOf(const LocalModel &model, const ModelFile &file) const {
  return folderOf(model) + u'/' + file.name;
}

// A model that no refresh or download has touched yet reads as absent with 0 bytes, even if its
// files are on disk.
ModelStatus ModelDownloadManager::status(const LocalModel &model) const {
  const auto it = m_statuses.constFind(model.id);
  if (it != m_statuses.constEnd()) return *it;
  return {LocalModelStatus::absent, 0, model.size(), {}};
}

// Changes of state notify at once, with no rate limit. They also restart the progress interval, so
// a progress report right after one is stored but not announced.
void ModelDownloadManager::setStatus(const LocalModel &model, ModelStatus status) {
  m_statuses.insert(model.id, std::move(status));
  m_lastNotified = m_scheduler.clock().now();
  if (!m_disposed) notifyChanged();
}

// Keeps state, total and message and replaces only the byte count. The count is stored every time,
// but listeners hear of it at most once per interval: with 200 ms, reports 50 and 150 ms after the
// last notice stay silent and one at 210 ms notifies.
void ModelDownloadManager::reportProgress(const LocalModel &model, qint64 received) {
  ModelStatus s = status(model);
  s.received = received;
  m_statuses.insert(model.id, s);
  const Instant now = m_scheduler.clock().now();
  if (now - m_lastNotified < m_options.progressInterval) return;
  m_lastNotified = now;
  if (!m_disposed) notifyChanged();
}

// Compares the record's digests with the catalogue's and the sizes on disk with the expected ones.
// It does not hash the files, which keeps it cheap, but a change that preserves a file's size goes
// unnoticed here.
bool ModelDownloadManager::isInstalled(const LocalModel &model) const {
  QFile file(folderOf(model) + u"/installed.json"_qs);
  if (!file.open(QIODevice::ReadOnly)) return false;
  json::Value root;
  try {
    root = json::parseUtf8(file.read(1 << 20));
  } catch (const std::exception &) {
    return false;
  }
  const json::Value filesValue = root[u"files"];
  if (!root.isObject() || !filesValue.isObject()) return false;
  const json::Object &files = filesValue.toObject();
  for (const ModelFile &f : model.files) {
    // An empty catalogue digest is refused before the comparison, so a model with an unknown
    // digest never counts as installed, whatever the record holds.
    if (f.digest.isEmpty() || files.value(f.name).toString() != f.digest) return false;
    const QFileInfo info(fileOf(model, f));
    if (!info.isFile() || info.size() != f.size) return false;
  }
  return true;
}

qint64 ModelDownloadManager::bytesPresent(const LocalModel &model) const {
  if (!QFileInfo(folderOf(model)).isDir()) return 0;
  qint64 sum = 0;
  for (const ModelFile &f : model.files) {
    const QString path = fileOf(model, f);
    for (const QString &candidate : {path, path + u".part"_qs}) {
      const QFileInfo info(candidate);
      if (info.exists()) {
        // Clamped to the expected size, so an oversized file cannot push the received count above
        // the model's total.
        sum += std::min(info.size(), f.size);
        break;
      }
    }
  }
  return sum;
}

// A cheap test by size alone that decides whether hashing the files is worth the time. Matching
// sizes prove nothing about the contents; runAdoption checks those.
bool ModelDownloadManager::filesInPlace(const LocalModel &model) const {
  if (!model.isAvailable()) return false;
  for (const ModelFile &f : model.files) {
    const QFileInfo info(fileOf(model, f));
    if (!info.isFile() || info.size() != f.size) return false;
  }
  return true;
}

void ModelDownloadManager::refreshQuietly() {
  for (const LocalModel &model : std::as_const(m_catalogue)) {
    // A running or waiting model has its status set by its own coroutine or by the wait.
    // Overwriting it from the disk would show a live download as absent.
    if (m_running.contains(model.id) || m_wifiWaits.contains(model.id)) continue;
    // An exception leaves this model's previous status in place and the loop goes on with the next
    // model.
    try {
      const bool installed = isInstalled(model);
      if (!installed && filesInPlace(model)) {
        adoptInPlace(model);
        // Adoption has already set the status to verifying and will set the outcome itself;
        // falling through would replace that with absent.
        continue;
      }
      const qint64 received = installed ? model.size() : bytesPresent(model);
      setStatus(model, {installed ? LocalModelStatus::ready : LocalModelStatus::absent, received, model.size(), {}});
    } catch (...) {
    }
  }
}

void ModelDownloadManager::adoptInPlace(const LocalModel &model) {
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  // Registered before the coroutine starts, because it runs at once up to its first wait and
  // removes this entry at its end. The entry also makes download() join the check instead of
  // fetching alongside it.
  m_running.insert(model.id, done->future());
  runAdoption(model, done);
}

// Files put in place by hand, or left by a download whose record was lost: they count once
// their digests match. Nothing is deleted here, the person may still want those files.
QCoro::Task<void> ModelDownloadManager::runAdoption(LocalModel model, std::shared_ptr<QPromise<void>> done) {
  QPointer<ModelDownloadManager> self(this);
  const qint64 size = model.size();
  setStatus(model, {LocalModelStatus::verifying, size, size, {}});
  QHash<QString, QString> verified;
  for (const ModelFile &file : std::as_const(model.files)) {
    // Stays empty when the file cannot be read, which then counts as a mismatch.
    QString digest;
    try {
      digest = co_await sha256OfFile(fileOf(model, file));
    } catch (...) {
    }
    // Leaving without finish() does not strand those who wait: the destructor of an unfinished
    // QPromise cancels its future.
    if (!self) co_return;
    if (digest != file.digest) break;
    verified.insert(file.name, digest);
  }
  // One mismatch ends the loop early and leaves `verified` short, so the record is written only
  // when every file matched.
  const bool recorded = verified.size() == model.files.size() && co_await recordInstalled(model, verified);
  if (!self) co_return;
  if (!m_disposed) {
    setStatus(model, {recorded ? LocalModelStatus::ready : LocalModelStatus::absent,
                      recorded ? size : bytesPresent(model), size, {}});
  }
  m_running.remove(model.id);
  done->finish();
}

// The model and the digests come by reference. Both callers keep them in their own coroutine frame
// and await this task, so they outlive the write.
QCoro::Task<bool> ModelDownloadManager::recordInstalled(const LocalModel &model,
                                                        const QHash<QString, QString> &verified) {
  json::Object files;
  for (const ModelFile &file : model.files) files.insert(file.name, verified.value(file.name));
  // Off this thread: the atomic write waits for the disk, which may still be taking the model.
  const QString path = folderOf(model) + u"/installed.json"_qs;
  const QByteArray record = json::encodeUtf8(json::Object{{u"version"_qs, 1}, {u"files"_qs, std::move(files)}});
  // The worker captures copies and not the manager, so the write can finish after the manager is
  // gone. Exceptions become false here and the callers decide what a failed write means.
  QFuture<bool> written = QtConcurrent::run([path, record] {
    try {
      writeFileAtomically(path, record);
      return true;
    } catch (...) {
      return false;
    }
  });
  co_return co_await written;
}

QFuture<void> ModelDownloadManager::download(const LocalModel &model) {
  const auto running = m_running.constFind(model.id);
  if (running != m_running.constEnd()) return *running;
  // The download takes over from the wait. If the entry stayed, cancel() would find the wait first
  // and never mark the running download.
  endWait(model.id);
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> future = done->future();
  // Must come before runDownload, which can end without a single wait, as for an unavailable
  // model, and then removes the entry. Inserted afterwards, the id would count as running for good
  // and later calls would join a finished future.
  m_running.insert(model.id, future);
  runDownload(model, done);
  return future;
}

// Repeats passes of fetching and verifying until every file has matched. `attempt` counts passes
// and also gives the first address to try. With two addresses that both send wrong bytes, pass 0
// uses address 0 and deletes the file, pass 1 uses address 1, and then attempt is 2, no address is
// left and the checksum failure is thrown.
QCoro::Task<void> ModelDownloadManager::runDownload(LocalModel model, std::shared_ptr<QPromise<void>> done) {
  QPointer<ModelDownloadManager> self(this);
  const qint64 size = model.size();
  try {
    // Drops the mark of an earlier cancel, which would otherwise stop this run at its first chunk.
    m_cancelled.remove(model.id);
    m_lastNotified = Instant::fromMicros(0);
    // Without known digests nothing could ever verify: say so rather than fetch in vain.
    if (!model.isAvailable()) throw Failure(DownloadFailureKind::own, QString::fromLatin1(kNotInThisBuild));
    setStatus(model, {LocalModelStatus::downloading, bytesPresent(model), size, {}});
    if (!QDir().mkpath(folderOf(model))) throw Failure(DownloadFailureKind::fileSystem);
    QHash<QString, QString> verified;
    QHash<QString, QString> streamed;  // digests of the files fetched now, hashed as they were written
    int attempt = 0;
    bool stopped = false;
    while (verified.size() < model.files.size() && !stopped) {
      if (attempt > 0) setStatus(model, {LocalModelStatus::downloading, bytesPresent(model), size, {}});
      // Sum of the sizes of the files before the current one, so progress covers the whole model:
      // after a first file of 307200 bytes, 1000 bytes of the second report 308200.
      qint64 earlier = 0;
      for (const ModelFile &file : std::as_const(model.files)) {
        const QFileInfo info(fileOf(model, file));
        // Only the size decides whether to fetch. A file of the right length with wrong bytes
        // passes here and is caught by the digest check below.
        if (!(info.isFile() && info.size() == file.size)) {
          streamed.insert(file.name, co_await fetchWithFallback(model, file, attempt, earlier));
          if (!self) co_return;
          // A cancelled fetch returns an empty digest instead of throwing, so the mark has to be
          // tested here. The part file stays for the next run to resume.
          if (isCancelled(model.id)) {
            setStatus(model, {LocalModelStatus::absent, bytesPresent(model), size, {}});
            stopped = true;
            break;
          }
        }
        earlier += file.size;
        reportProgress(model, earlier);
      }
      if (stopped) break;
      setStatus(model, {LocalModelStatus::verifying, size, size, {}});
      ++attempt;
      for (const ModelFile &file : std::as_const(model.files)) {
        // Files that matched in an earlier pass are neither hashed nor fetched again.
        if (verified.contains(file.name)) continue;
        const QString path = fileOf(model, file);
        // Taken out, not just read, so a digest from this pass cannot be reused for a file fetched
        // later. Files that were already on disk have none here and are hashed below.
        QString digest = streamed.take(file.name);
        if (digest.isEmpty()) {
          try {
            digest = co_await sha256OfFile(path);
          } catch (...) {
            if (!self) co_return;
            throw Failure(DownloadFailureKind::fileSystem);
          }
          if (!self) co_return;
        }
        // An unknown digest never matches: nothing unverified is installed.
        if (!file.digest.isEmpty() && digest == file.digest) {
          verified.insert(file.name, digest);
          continue;
        }
        // Deleting the file makes the size test fail in the next pass, which is what causes the
        // new fetch.
        QFile::remove(path);
        if (attempt >= file.urls.size()) throw Failure(DownloadFailureKind::own, QString::fromLatin1(kChecksum));
      }
    }
    if (!stopped) {
      // The record comes before the ready status, so a model shown as ready by this run has its
      // installed.json on disk.
      const bool recorded = co_await recordInstalled(model, verified);
      if (!self) co_return;
      if (!recorded) throw Failure(DownloadFailureKind::fileSystem);
      setStatus(model, {LocalModelStatus::ready, size, size, {}});
    }
  } catch (const Failure &failure) {
    if (self && !m_disposed) {
      // An error that arrives after a cancel is a result the person asked for: it shows as absent,
      // without a message.
      if (isCancelled(model.id))
        setStatus(model, {LocalModelStatus::absent, bytesPresent(model), size, {}});
      else
        setStatus(model, {LocalModelStatus::failed, bytesPresent(model), size, failure.text});
    }
  } catch (...) {
    if (self && !m_disposed) {
      if (isCancelled(model.id))
        setStatus(model, {LocalModelStatus::absent, bytesPresent(model), size, {}});
      else
        setStatus(model, {LocalModelStatus::failed, bytesPresent(model), size,
                          downloadFailureText(DownloadFailureKind::other, {})});
    }
  }
  // The entry goes before finish(), so whoever wakes on the future finds the id free and can start
  // a new run.
  if (self) m_running.remove(model.id);
  done->finish();
}

QCoro::Task<QString> ModelDownloadManager::fetchWithFallback(LocalModel model, ModelFile file, int firstAddress,
                                                             qint64 earlierBytes) {
  QPointer<ModelDownloadManager> self(this);
  const int count = int(file.urls.size());
  // Clamped because files can have different numbers of addresses: in pass 1 a file with a single
  // address uses index 0 again.
  for (int i = std::min(firstAddress, count - 1); i < count; ++i) {
    try {
      co_return co_await fetchOne(model, file, file.urls.at(i), earlierBytes);
    } catch (...) {
      // Any failure moves on to the next address, which resumes from the part the previous one
      // left. Only the last address's failure reaches the person; after a cancel no further
      // address is tried.
      if (!self || i == count - 1 || isCancelled(model.id)) throw;
    }
  }
  co_return {};
}

QCoro::Task<QString> ModelDownloadManager::fetchOne(LocalModel model, ModelFile file, QString url,
                                                    qint64 earlierBytes) {
  QPointer<ModelDownloadManager> self(this);
  const QString target = fileOf(model, file);
  const QString partPath = target + u".part"_qs;
  qint64 resumeAt = 0;
  if (QFileInfo info(partPath); info.exists()) {
    resumeAt = info.size();
    // A part this long leaves nothing to ask for, yet it was never accepted as the finished file,
    // so it is dropped and fetched from byte 0.
    if (resumeAt >= file.size) {
      QFile::remove(partPath);
      resumeAt = 0;
    }
  }
  QNetworkRequest request{QUrl(url)};
  // With 1000 bytes already held this asks for "bytes=1000-", everything from the 1001st byte on.
  if (resumeAt > 0) request.setRawHeader("range", "bytes=" + QByteArray::number(resumeAt) + "-");
  QNetworkReply *r = m_http->get(request);
  // Streamed to disk: what the network delivers waits in a small buffer, and draining it
  // never holds the thread for long.
  r->setReadBufferSize(kReadBufferBytes);
  // The reply goes with the manager's HTTP client when the manager goes first.
  const std::shared_ptr<void> endReply(nullptr, [guard = QPointer<QNetworkReply>(r)](void *) {
    // Runs on every way out, exceptions included, since a shared_ptr calls its deleter even for a
    // null pointer. The guard covers a reply that was already deleted with the manager.
    if (QNetworkReply *live = guard.data()) {
      if (!live->isFinished()) live->abort();
      live->deleteLater();
    }
  });
  auto headArrived = [r] {
    return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || r->isFinished();
  };
  while (!headArrived()) {
    if (!co_await replyActivity(r, m_scheduler, m_options.headTimeout)) throw Failure(DownloadFailureKind::timeout);
    if (!self) co_return {};
  }
  const QVariant statusValue = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // The reply ended without a status code, so no HTTP answer came at all.
  if (!statusValue.isValid()) throw Failure(DownloadFailureKind::network);
  const int status = statusValue.toInt();
  if (status != 200 && status != 206)
    throw Failure(DownloadFailureKind::own,
                  u"The download server answered %1. Try again later."_qs.arg(status));
  // 200 means the server sends the whole body even if a range was asked for, so the part is
  // overwritten. 206 continues it; appending a 200 body would double the beginning.
  const bool fromStart = status == 200;
  // Written and hashed off this thread: the disk may hold a write for long, and the hash
  // spares a second read of the file.
  HashingFileWriter part;
  const std::optional<qint64> held = co_await part.open(partPath, !fromStart);
  if (!self) co_return {};
  if (!held) throw Failure(DownloadFailureKind::fileSystem);
  qint64 written = *held;
  bool stoppedForCancel = false;
  while (true) {
    // Buffered bytes are drained before the finished test below, because a finished reply can
    // still hold unread data.
    if (r->bytesAvailable() > 0) {
      if (isCancelled(model.id)) {
        stoppedForCancel = true;
        break;
      }
      QByteArray chunk = r->read(std::min<qint64>(r->bytesAvailable(), kChunkBytes));
      if (chunk.isEmpty()) break;
      const qint64 got = chunk.size();
      // Checked before the write, so surplus bytes do not reach the disk. For a file of 307200
      // bytes, a chunk that would bring the total to 307210 ends the fetch.
      if (written + got > file.size) throw Failure(DownloadFailureKind::own, QString::fromLatin1(kWrongFile));
      co_await part.write(std::move(chunk));
      if (!self) co_return {};
      written += got;
      reportProgress(model, earlierBytes + written);
      // Looks at the reply again before waiting: signals that fired during the write had no
      // listener, and waiting for another could run into the timeout.
      continue;
    }
    if (r->isFinished()) break;
    if (!co_await replyActivity(r, m_scheduler, m_options.gapTimeout)) throw Failure(DownloadFailureKind::timeout);
    if (!self) co_return {};
  }
  // Awaited after a cancel too. The size check and the rename below need the writer to be done
  // with the file.
  const std::optional<QString> digest = co_await part.finish();
  if (!self) co_return {};
  if (!digest) throw Failure(DownloadFailureKind::fileSystem);
  if (stoppedForCancel || isCancelled(model.id)) co_return {};
  // A body cut short after the head counts as a dropped connection, whatever the error was.
  if (QFileInfo(partPath).size() != file.size) throw Failure(DownloadFailureKind::own, QString::fromLatin1(kDropped));
  // QFile::rename does not replace an existing file, so a leftover of the wrong size has to go
  // first.
  QFile::remove(target);
  if (!QFile::rename(partPath, target)) throw Failure(DownloadFailureKind::fileSystem);
  co_return *digest;
}

void ModelDownloadManager::downloadWhenAllowed(const LocalModel &model) {
  if (m_running.contains(model.id) || m_wifiWaits.contains(model.id)) return;
  waitThenDownload(model);
}

QCoro::Task<void> ModelDownloadManager::waitThenDownload(LocalModel model) {
  QPointer<ModelDownloadManager> self(this);
  bool unmetered = false;
  try {
    // A missing monitor or a failing check leaves `unmetered` false: in doubt the model is not
    // fetched over a metered network.
    if (m_monitor) unmetered = isUnmetered(co_await m_monitor->activeConnections());
  } catch (...) {
    unmetered = false;
  }
  if (!self || m_disposed) co_return;
  if (unmetered) {
    (void)download(model);
    co_return;
  }
  // Tested again because a download or a second wait may have started while the connections were
  // being read. Without a monitor nothing could end the wait, so none begins.
  if (m_running.contains(model.id) || m_wifiWaits.contains(model.id) || !m_monitor) co_return;
  setStatus(model, {LocalModelStatus::waitingForWifi, status(model).received, model.size(), {}});
  m_wifiWaits.insert(model.id, connect(m_monitor, &ConnectivityMonitor::connectionsChanged, this,
                                       [this, model](const QList<ConnectionKind> &active) {
                                         // Stays connected through changes to metered networks.
                                         // The first unmetered one calls download(), which ends
                                         // the wait through endWait.
                                         if (m_disposed || !isUnmetered(active)) return;
                                         (void)download(model);
                                       }));
}

void ModelDownloadManager::endWait(const QString &id) {
  const auto it = m_wifiWaits.find(id);
  if (it == m_wifiWaits.end()) return;
  disconnect(*it);
  m_wifiWaits.erase(it);
}

// A wait ends at once and the status is absent on return. A running download is only marked; its
// status changes when the coroutine next looks, which may take until more data or a timeout
// arrives.
void ModelDownloadManager::cancel(const LocalModel &model) {
  if (m_wifiWaits.contains(model.id)) {
    endWait(model.id);
    const ModelStatus s = status(model);
    setStatus(model, {LocalModelStatus::absent, s.received, s.total, {}});
  } else if (m_running.contains(model.id)) {
    m_cancelled.insert(model.id);
  }
}

QFuture<void> ModelDownloadManager::remove(const LocalModel &model) {
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> future = done->future();
  removeModel(model, done);
  return future;
}

QCoro::Task<void> ModelDownloadManager::removeModel(LocalModel model, std::shared_ptr<QPromise<void>> done) {
  QPointer<ModelDownloadManager> self(this);
  cancel(model);
  if (const auto it = m_running.constFind(model.id); it != m_running.constEnd()) {
    // A copy of the future, since the run erases its entry from m_running while this waits.
    QFuture<void> running = *it;
    try {
      co_await running;
    } catch (...) {
    }
  }
  if (self) {
    // Only after the run has ended, as a live download would still be writing into the folder.
    QDir(folderOf(model)).removeRecursively();
    // Counts the disk again instead of assuming 0, so files that could not be deleted still show.
    setStatus(model, {LocalModelStatus::absent, bytesPresent(model), model.size(), {}});
  }
  done->finish();
}

void ModelDownloadManager::dispose() {
  if (m_disposed) return;
  // Set before the aborts below, so that status changes they lead to do not notify listeners.
  m_disposed = true;
  for (const QMetaObject::Connection &c : std::as_const(m_wifiWaits)) disconnect(c);
  m_wifiWaits.clear();
  for (const LocalModel &model : std::as_const(m_catalogue)) m_cancelled.insert(model.id);
  // Replies are children of the HTTP client. Aborting them ends the waits in fetchOne without
  // sitting out a timeout.
  const auto replies = m_http->findChildren<QNetworkReply *>();
  for (QNetworkReply *reply : replies)
    if (!reply->isFinished()) reply->abort();
}

}  // namespace tuvo
