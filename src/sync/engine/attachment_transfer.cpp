/*
 * Carries attachment bytes to and from the service, encrypting on the way out and checking on the
 * way in. A download passes from cachedBytes to fetchImage, which finds the blob's id and key in
 * the notes, fetches it with retries, decrypts it, compares its hash and then saves it. An upload
 * passes from uploadPending or uploadImage through upload to uploadOnce, which seals the file,
 * obtains a slot, sends the blob and completes the slot. m_downloads and m_uploads let later
 * callers join running work, and m_slots carries unfinished slots over to the next call. Several
 * coroutines copy m_alive and test it after an await, because the object may be gone by then.
 */
#include "sync/engine/attachment_transfer.h"

#include "account/crypto/crypto_worker.h"
#include "account/crypto/primitives.h"
#include "attachments/attachment_store.h"
#include "core/log.h"
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"

#include <QFile>
#include <QPromise>

#include <cstring>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

namespace {

// Counted without the dot, so the longest result of safeBlobEnding has 11 characters.
constexpr qsizetype kMaxBlobEnding = 10;
// One more than the entries of kRetryDelays, because the first attempt has no wait before it.
// Raising this without adding a delay would index past the array.
constexpr int kDownloadAttempts = 4;

QString describeError(const std::exception &e) {
  if (const auto *service = dynamic_cast<const ServiceError *>(&e)) return service->message();
  return QString::fromUtf8(e.what());
}

QByteArray readWholeFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
  QByteArray bytes = file.readAll();
  // readAll returns whatever it got when it fails, so only the error state tells a broken read
  // from a short or empty file.
  if (file.error() != QFileDevice::NoError) throw std::runtime_error(file.errorString().toStdString());
  return bytes;
}

// The sealed blob's header: version byte and nonce.
constexpr qsizetype kSealHeader = 1 + crypto::kNonceSize;

// The file's bytes placed after room for the header, with room for the tag after them.
QByteArray readIntoSealSpace(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
  const qint64 size = file.size();
  // Left uninitialized because each part is written later: the loop below fills the middle,
  // uploadOnce the header, and the encryption the tag. An empty file gives a blob of just header
  // and tag space.
  QByteArray blob(kSealHeader + size + crypto::kTagSize, Qt::Uninitialized);
  qint64 done = 0;
  while (done < size) {
    const qint64 got = file.read(blob.data() + kSealHeader + done, size - done);
    // A read may return less than asked, hence the loop. Zero means the file ended before the size
    // measured above; going on would seal uninitialized bytes as content.
    if (got <= 0) throw std::runtime_error(("short read: " + file.errorString()).toStdString());
    done += got;
  }
  return blob;
}

// The frame holds the api pointer and its own copy of the id but no AttachmentTransfer, so it can
// finish after the transfer is destroyed, provided the client still exists. Failures end in the
// log, as its caller does not await it.
QCoro::Task<void> releaseSlot(SyncApiClient *api, QString id) {
  try {
    co_await api->releaseAttachment(id);
  } catch (const std::exception &e) {
    logFailure(u"could not release upload "_s + id + u": "_s, describeError(e));
  }
}

}  // namespace

void TransferProgress::set(std::optional<double> value) {
  // Setting an equal value notifies no one, so observers hear of real changes only.
  if (m_value == value) return;
  m_value = value;
  notifyChanged();
}

// Stops at the first character it does not accept and does not skip over it: ".tar.gz" gives
// ".tar", "svg+xml" gives ".svg", "MP4" gives ".mp4", and "../x" gives nothing. No slash or second
// dot can therefore reach a file name.
QString safeBlobEnding(QStringView ending) {
  QStringView rest = ending.startsWith(u'.') ? ending.mid(1) : ending;
  QString out;
  for (const QChar c : rest) {
    const QChar lower = c.toLower();
    if (!((lower >= u'a' && lower <= u'z') || (lower >= u'0' && lower <= u'9'))) break;
    if (out.size() == kMaxBlobEnding) break;
    out.append(lower);
  }
  return out.isEmpty() ? QString() : u'.' + out;
}

// The pointers in the options are borrowed: they are not deleted here and must outlive the work
// that uses them.
AttachmentTransfer::AttachmentTransfer(Options options) : m_options(std::move(options)) {
  if (!m_options.clock) m_options.clock = &SystemClock::instance();
}

// Coroutine frames that hold a copy of m_alive keep the flag itself in existence and read false
// from now on. It is a plain bool, so destruction and those checks belong on one thread.
AttachmentTransfer::~AttachmentTransfer() {
  *m_alive = false;
}

// Creates the entry on first use. The object sits behind a shared_ptr, so the returned reference
// stays valid when the hash table grows and moves its entries.
TransferProgress &AttachmentTransfer::progressOf(const QString &hash) {
  auto &slot = m_progress[hash];
  if (!slot) slot = std::make_shared<TransferProgress>();
  return *slot;
}

void AttachmentTransfer::setProgress(const QString &hash, std::optional<double> value) {
  progressOf(hash).set(value);
}

QCoro::Task<void> AttachmentTransfer::wait(std::chrono::milliseconds delay) {
  if (m_options.wait) {
    co_await m_options.wait(delay);
  } else {
    co_await QCoro::sleepFor(delay);
  }
}

// Searches the notes in order and takes the first match that has a server id; the same content
// without an id is passed over, as another note may hold it uploaded. The result is a copy, so it
// stays usable across awaits while the notes change.
std::optional<AttachmentTransfer::BlobRef> AttachmentTransfer::findBlob(const QString &hash) const {
  if (!m_options.notes) return std::nullopt;
  for (const Note &note : m_options.notes->notes()) {
    for (const Attachment &a : note->attachments) {
      if (a.hash() == hash && a.attachmentId()) {
        QString ending;
        switch (a.kind()) {
          case AttachmentKind::voice:
            ending = u".m4a"_s;
            break;
          case AttachmentKind::file:
            ending = safeBlobEnding(fileNameExtension(a.file()->name));
            break;
          case AttachmentKind::video:
            // For "video/mp4" the text after the slash gives ".mp4". Without a slash indexOf
            // returns -1, so the whole string is taken.
            ending = safeBlobEnding(QStringView(a.mime()).mid(a.mime().indexOf(u'/') + 1));
            break;
          default:
            break;
        }
        // The record's size bounds the download; an image's stored size may be its own.
        std::optional<qint64> size;
        if (a.kind() != AttachmentKind::image && a.bytes() > 0) size = a.bytes();
        return BlobRef{*a.attachmentId(), a.key(), ending, size};
      }
      // A thumbnail has its own hash and id but is sealed under its attachment's key.
      if (const ImageAttachment *img = a.image(); img && img->thumbHash == hash && img->thumbId)
        return BlobRef{*img->thumbId, a.key(), QString(), std::nullopt};
    }
  }
  return std::nullopt;
}

// The first caller registers its future before its first await, so a second call for the hash
// finds it and waits. A finished download leaves the table, so a later call runs fetchImage again.
QCoro::Task<std::optional<QByteArray>> AttachmentTransfer::cachedBytes(QString hash) {
  if (const auto running = m_downloads.constFind(hash); running != m_downloads.constEnd()) {
    // The future is copied because the table entry, and with it the iterator, is gone once the
    // download ends.
    QFuture<std::optional<QByteArray>> shared = *running;
    co_return co_await shared;
  }
  QPromise<std::optional<QByteArray>> promise;
  promise.start();
  m_downloads.insert(hash, promise.future());
  std::shared_ptr<bool> alive = m_alive;
  std::optional<QByteArray> bytes = co_await fetchImage(hash);
  // Removed before the promise finishes, so a waiting caller that asks again at once, perhaps
  // after a failure, starts a new download and does not join the finished one.
  if (*alive) m_downloads.remove(hash);
  promise.addResult(bytes);
  promise.finish();
  co_return bytes;
}

// Makes up to four attempts, with waits of 300, 1200 and 3000 ms between them, and asks for a new
// URL each time. A missing URL or missing bytes is retried as well and finally gives none. If the
// last attempt ended unreachable, that error is rethrown; an exception of another kind leaves at
// once.
QCoro::Task<std::optional<QByteArray>> AttachmentTransfer::fetchSealed(QString id, std::optional<qint64> plainSize) {
  std::exception_ptr lastUnreachable;
  for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
    if (attempt > 0) co_await wait(kRetryDelays[attempt - 1]);
    try {
      // Built before the await: GCC 12 cannot keep an initializer list across one.
      QStringList ids;
      ids.append(id);
      const QMap<QString, QUrl> urls = co_await m_options.api->getAttachmentUrls(ids);
      // The service has answered, so an earlier failure no longer counts. If the first attempt was
      // unreachable and the other three find no blob, the result is none, not an error.
      lastUnreachable = nullptr;
      if (const auto url = urls.constFind(id); url != urls.constEnd()) {
        std::optional<QByteArray> bytes = co_await m_options.api->download(*url, plainSize);
        if (bytes) co_return bytes;
      }
    } catch (const UnreachableError &e) {
      logFailure(u"image download retry: "_s, e.message());
      lastUnreachable = std::current_exception();
    }
  }
  if (lastUnreachable) std::rethrow_exception(lastUnreachable);
  co_return std::nullopt;
}

// Serves voice, file and video blobs as well as images, since findBlob goes by hash. Unknown
// hashes, failed downloads, failed decryption and wrong content all come back as none, the
// failures with a log line.
QCoro::Task<std::optional<QByteArray>> AttachmentTransfer::fetchImage(QString hash) {
  // Never a path or a request from a name that is not a content hash.
  if (!isAttachmentHash(hash)) co_return std::nullopt;
  const std::optional<BlobRef> ref = findBlob(hash);
  if (!ref) co_return std::nullopt;
  try {
    std::optional<QByteArray> sealed = co_await fetchSealed(ref->id, ref->plainSize);
    if (!sealed) co_return std::nullopt;
    // The binary sealed box (version, nonce, ciphertext and tag) is opened where it lies, so a
    // large blob is never held twice.
    if (sealed->size() < kSealHeader + crypto::kTagSize || quint8(sealed->at(0)) == 0) co_return std::nullopt;
    // Read before the call because function arguments have no fixed order of evaluation: the
    // lambda could move the bytes out before their size is taken.
    const qsizetype sealedSize = sealed->size();
    QFuture<std::optional<QByteArray>> opening =
        crypto::runBySize(sealedSize, [key = ref->key, blob = std::move(*sealed)]() mutable -> std::optional<QByteArray> {
          // mid makes a copy, so the nonce does not change while the blob is decrypted in place.
          // For a 100-byte file the blob is header, 100 bytes and tag; removing the first and
          // chopping the last leaves the 100.
          const QByteArray nonce = blob.mid(1, crypto::kNonceSize);
          if (!crypto::aeadDecryptInPlace(key, nonce, blob.data() + kSealHeader, blob.size() - kSealHeader))
            return std::nullopt;
          blob.remove(0, kSealHeader);
          blob.chop(crypto::kTagSize);
          return blob;
        });
    sealed.reset();
    const std::optional<QByteArray> plain = co_await opening;
    if (!plain) {
      logFailure(u"image "_s + hash + u" did not open"_s);
      co_return std::nullopt;
    }
    // Decryption proves the key, not that these are the bytes asked for: a thumbnail opens under
    // the same key as its image. Hashing the plain bytes settles it, and must come before
    // saveBytes.
    QFuture<QString> hashing = crypto::runBySize(plain->size(), [bytes = *plain] { return sha256Hex(bytes); });
    if (co_await hashing != hash) {
      logFailure(u"image "_s + hash + u" did not match its address"_s);
      co_return std::nullopt;
    }
    (void)co_await m_options.store->saveBytes(*plain, ref->ending);
    co_return plain;
  } catch (const std::exception &e) {
    logFailure(u"could not fetch image "_s + hash + u": "_s, describeError(e));
    co_return std::nullopt;
  }
}

// A missing file and a failed read both give none, the second with a log line. The read runs on a
// pool thread, so a large file does not block the caller's.
QCoro::Task<std::optional<QByteArray>> AttachmentTransfer::readLocal(QString hash) {
  try {
    const std::optional<QString> file = co_await m_options.store->fileFor(hash);
    if (!file) co_return std::nullopt;
    QFuture<QByteArray> reading = QtConcurrent::run([path = *file] { return readWholeFile(path); });
    co_return co_await reading;
  } catch (const std::exception &e) {
    logFailure(u"could not read attachment "_s + hash + u": "_s, describeError(e));
    co_return std::nullopt;
  }
}

// Like readLocal, but the header and tag areas of the result are still unwritten, so it must be
// sealed before any other use.
QCoro::Task<std::optional<QByteArray>> AttachmentTransfer::readForSealing(QString hash) {
  try {
    const std::optional<QString> file = co_await m_options.store->fileFor(hash);
    if (!file) co_return std::nullopt;
    QFuture<QByteArray> reading = QtConcurrent::run([path = *file] { return readIntoSealSpace(path); });
    co_return co_await reading;
  } catch (const std::exception &e) {
    logFailure(u"could not read attachment "_s + hash + u": "_s, describeError(e));
    co_return std::nullopt;
  }
}

namespace {

// The key is part of the name because the same bytes sealed under two keys are two different blobs
// and need separate slots. The string contains the key itself, so it does not belong in a log.
QString slotKeyOf(const QString &hash, const QByteArray &key) {
  return hash + u':' + QString::fromLatin1(key.toBase64());
}

}  // namespace

std::optional<AttachmentSlot> AttachmentTransfer::keptSlot(const QString &hash, const QByteArray &key) const {
  const auto it = m_slots.constFind(slotKeyOf(hash, key));
  if (it == m_slots.constEnd()) return std::nullopt;
  return *it;
}

bool AttachmentTransfer::isFresh(const AttachmentSlot &slot) const {
  // A slot without an end counts as fresh. With the margin of two minutes, at 12:00 a slot ending
  // at 12:02 is already stale and one ending at 12:03 is fresh.
  if (!slot.expiresAt) return true;
  return Instant::fromDateTime(*slot.expiresAt) > m_options.clock->now() + kSlotMargin;
}

void AttachmentTransfer::release(const QString &slotId) {
  // The task is not awaited: a QCoro task starts at once and runs on after its Task object is
  // dropped.
  releaseSlot(m_options.api, slotId);
}

// One running upload and whoever waits for it.
struct AttachmentTransfer::SharedUpload {
  QPromise<void> done;
  // Either id or error is set before done finishes, because joined callers read them as soon as
  // they resume. If both are empty, the runner was dropped and the callers get none.
  std::optional<QString> id;
  std::exception_ptr error;
  std::optional<double> lastProgress;
  QList<std::function<void(double)>> listeners;

  void report(double p) {
    lastProgress = p;
    // A copy: a listener may start another upload that joins this one.
    const QList<std::function<void(double)>> now = listeners;
    for (const auto &listener : now) listener(p);
  }
};

// Ends the shared upload however its runner ends, even when its frame is dropped unfinished:
// a joined caller never waits for ever, and the next call starts afresh.
struct AttachmentTransfer::SharedUploadEnd {
  AttachmentTransfer *transfer;
  std::shared_ptr<bool> alive;
  QString slotKey;
  std::shared_ptr<SharedUpload> shared;
  ~SharedUploadEnd() {
    if (*alive) {
      QHash<QString, std::shared_ptr<SharedUpload>> &uploads = transfer->m_uploads;
      // The entry is erased only if it is still this upload, and before done finishes, so a
      // resumed caller cannot join an upload that has ended. When the transfer is gone its table
      // is not touched, but the waiting callers are still released.
      if (const auto it = uploads.constFind(slotKey); it != uploads.constEnd() && *it == shared) uploads.erase(it);
    }
    if (!shared->done.future().isFinished()) shared->done.finish();
  }
};

// There is no await between the lookup and the insert, so two callers on one thread cannot both
// start the same upload. A joined caller's note is not used; the slot is requested for the first
// caller's note.
QCoro::Task<std::optional<QString>> AttachmentTransfer::upload(Note note, QString hash, QByteArray key,
                                                               std::function<void(double)> onProgress) {
  const QString slotKey = slotKeyOf(hash, key);
  if (const auto running = m_uploads.constFind(slotKey); running != m_uploads.constEnd()) {
    const std::shared_ptr<SharedUpload> shared = *running;
    if (onProgress) {
      // Someone joining at 0.6 sees 0.6 at once and need not wait for the next report.
      if (shared->lastProgress) onProgress(*shared->lastProgress);
      shared->listeners.append(onProgress);
    }
    QFuture<void> finished = shared->done.future();
    co_await finished;
    if (shared->error) std::rethrow_exception(shared->error);
    std::optional<QString> id = shared->id;
    co_return id;
  }
  const auto shared = std::make_shared<SharedUpload>();
  shared->done.start();
  if (onProgress) shared->listeners.append(std::move(onProgress));
  m_uploads.insert(slotKey, shared);
  {
    // The inner block makes this object end before the result is handed on, and after id or error
    // has been stored. Joining callers are then released with the outcome in place.
    SharedUploadEnd end{this, m_alive, slotKey, shared};
    std::function<void(double)> fanOut = [shared](double p) { shared->report(p); };
    try {
      QCoro::Task<std::optional<QString>> running = uploadOnce(std::move(note), hash, std::move(key), fanOut);
      shared->id = co_await std::move(running);
    } catch (...) {
      shared->error = std::current_exception();
    }
  }
  if (shared->error) std::rethrow_exception(shared->error);
  // A copy: GCC 12 moves out of a member named in co_return, and joined callers read it after.
  std::optional<QString> id = shared->id;
  co_return id;
}

// Reads the file, tries to complete a slot left by an earlier call, seals, obtains a slot if none
// is kept, sends the blob and completes it. The id returned is the slot's. An error other than
// ServerRefusal leaves the slot in m_slots, so the next call can take it up again.
QCoro::Task<std::optional<QString>> AttachmentTransfer::uploadOnce(Note note, QString hash, QByteArray key,
                                                                   std::function<void(double)> onProgress) {
  const auto report = [&onProgress](double p) {
    if (onProgress) onProgress(p);
  };
  // Read straight into the sealed blob's place and sealed there: one copy of a large file.
  std::optional<QByteArray> blobSpace = co_await readForSealing(hash);
  if (!blobSpace) co_return std::nullopt;
  const QString slotKey = slotKeyOf(hash, key);
  std::shared_ptr<bool> alive = m_alive;

  // An earlier call may have sent all the bytes and missed only the answer, so completing is tried
  // before sending again. On a refusal the slot is kept just for 409 while fresh; otherwise it is
  // dropped, and released too unless a 404 says the service does not know it.
  if (const auto kept = m_slots.constFind(slotKey); kept != m_slots.constEnd()) {
    const AttachmentSlot slot = *kept;
    try {
      co_await m_options.api->completeAttachment(slot.id);
      if (!*alive) co_return std::nullopt;
      m_slots.remove(slotKey);
      report(1.0);
      co_return slot.id;
    } catch (const ServerRefusal &e) {
      if (!*alive) throw;
      // 409: the bytes never arrived; they go again into the same slot below.
      if (!(e.status() == 409 && isFresh(slot))) {
        m_slots.remove(slotKey);
        if (e.status() != 404) release(slot.id);
      }
    }
  }

  // Each sealing draws a new nonce, even when the same file goes into the same slot again, because
  // repeating a nonce under one key breaks the encryption.
  const QByteArray nonce = crypto::randomBytes(crypto::kNonceSize);
  const qsizetype blobSize = blobSpace->size();
  QFuture<QByteArray> sealing = crypto::runBySize(blobSize, [key, nonce, blob = std::move(*blobSpace)]() mutable {
    blob[0] = char(1);
    std::memcpy(blob.data() + 1, nonce.constData(), size_t(crypto::kNonceSize));
    // The length passed is that of the plain bytes alone: the blob less header and tag, so 100 for
    // a 100-byte file. The ciphertext replaces them in place.
    crypto::aeadEncryptInPlace(key, nonce, blob.data() + kSealHeader, blob.size() - kSealHeader - crypto::kTagSize);
    return blob;
  });
  blobSpace.reset();
  QByteArray blob = co_await sealing;
  if (!*alive) co_return std::nullopt;

  // Sealing a large file takes time, so a slot that was fresh before it may now be too close to
  // its end.
  if (const auto kept = m_slots.constFind(slotKey); kept != m_slots.constEnd() && !isFresh(*kept)) {
    release(kept->id);
    m_slots.remove(slotKey);
  }
  if (!m_slots.contains(slotKey)) {
    try {
      // The size announced is that of the sealed blob, header and tag included, as this is what
      // gets sent.
      const AttachmentSlot created =
          co_await m_options.api->createAttachment(blob.size(), note->id, note->spaceId);
      if (!*alive) co_return std::nullopt;
      m_slots.insert(slotKey, created);
      if (m_options.onStorageFull) m_options.onStorageFull(note, std::nullopt);
    } catch (const ServerRefusal &e) {
      // The callback needs the attachment itself, so it is looked up by hash in the note. The
      // refusal still goes on to the caller afterwards.
      if (*alive && e.code() == u"quota exceeded"_s && m_options.onStorageFull) {
        for (const Attachment &a : note->attachments)
          if (a.hash() == hash) {
            m_options.onStorageFull(note, a);
            break;
          }
      }
      throw;
    }
  }
  // A copy, since the entry in m_slots may change or vanish during the awaits below.
  const AttachmentSlot slot = m_slots.value(slotKey);
  try {
    co_await m_options.api->uploadAttachment(slot.uploadUrl, std::move(blob), onProgress);
    co_await m_options.api->completeAttachment(slot.id);
  } catch (const ServerRefusal &e) {
    if (*alive) {
      // Removes the entry only if it still holds this slot, so that a newer one under the same key
      // is not lost.
      if (m_slots.value(slotKey).id == slot.id) m_slots.remove(slotKey);
      release(slot.id);
    }
    logFailure(u"upload refused: "_s, e.code());
    throw;
  }
  if (!*alive) co_return std::nullopt;
  m_slots.remove(slotKey);
  co_return slot.id;
}

// Uploads one attachment after another and keeps their order. One that fails stays in the list as
// it was, so it does not hold up the rest and is tried again by a later call.
QCoro::Task<Note> AttachmentTransfer::uploadPending(Note note) {
  const QList<Attachment> &attachments = note->attachments;
  if (std::all_of(attachments.begin(), attachments.end(), [](const Attachment &a) { return a.isUploaded(); }))
    co_return note;
  QList<Attachment> next;
  bool changed = false;
  for (const Attachment &a : attachments) {
    if (a.isUploaded()) {
      next.append(a);
      continue;
    }
    std::optional<Attachment> uploaded = co_await uploadImage(*this, note, a);
    changed = changed || uploaded.has_value();
    next.append(uploaded ? *uploaded : a);
  }
  if (!changed) co_return note;
  NoteChanges changes;
  changes.attachments = next;
  changes.updatedAt = note->updatedAt;
  co_return note.copyWith(changes);
}

// The steps that may fail; `current` holds how far the upload got.
QCoro::Task<std::optional<Attachment>> uploadImageSteps(AttachmentTransfer &transfer, Note note,
                                                        std::shared_ptr<Attachment> current) {
  const QString hash = current->hash();
  // An id from an earlier call skips the blob and goes straight to the thumbnail.
  std::optional<QString> id = current->attachmentId();
  if (!id) {
    transfer.setProgress(hash, 0.0);
    const ImageAttachment *image = current->image();
    // With a thumbnail still to come the blob fills the first nine tenths of the progress: half
    // sent shows 0.45, and 0.5 without a thumbnail.
    const double share = image && image->thumbHash ? 0.9 : 1.0;
    // A named callback: GCC 12 releases a lambda converted inside a co_await expression twice.
    std::function<void(double)> onBlob = [&transfer, hash, share](double p) { transfer.setProgress(hash, p * share); };
    id = co_await transfer.upload(note, hash, current->key(), onBlob);
    if (!id) co_return std::nullopt;
    *current = current->withAttachmentId(id);
  }
  // Fetched again because the assignment to *current may have replaced the image that the earlier
  // pointer refers to.
  const ImageAttachment *currentImage = current->image();
  if (!currentImage) {
    transfer.setProgress(hash, 1.0);
    co_return std::optional<Attachment>(*current);
  }
  std::optional<QString> thumbId = currentImage->thumbId;
  if (const std::optional<QString> thumbHash = currentImage->thumbHash; thumbHash && !thumbId) {
    transfer.setProgress(hash, 0.9);
    std::function<void(double)> onThumb = [&transfer, hash](double p) { transfer.setProgress(hash, 0.9 + p * 0.1); };
    thumbId = co_await transfer.upload(note, *thumbHash, current->key(), onThumb);
    // The blob's id is still returned, so the next call has only the thumbnail left to send.
    if (!thumbId) co_return std::optional<Attachment>(*current);
  }
  transfer.setProgress(hash, 1.0);
  co_return std::optional<Attachment>(current->withAttachmentId(id).withThumbId(thumbId));
}

QCoro::Task<std::optional<Attachment>> uploadImage(AttachmentTransfer &transfer, Note note, Attachment attachment) {
  const ImageAttachment *image = attachment.image();
  if (image && image->preparing) co_return std::nullopt;
  // No content hash is turned away here, since SHA-256 in hex cannot begin with this prefix.
  if (attachment.hash().startsWith(u"shrinking-"_s)) co_return std::nullopt;
  const QString hash = attachment.hash();
  // Shared with the steps, which store the blob's id in it. If the thumbnail then throws, the id
  // is still here and the catch path can return it.
  auto current = std::make_shared<Attachment>(attachment);
  QString failure;
  try {
    std::optional<Attachment> done = co_await uploadImageSteps(transfer, note, current);
    co_return done;
  } catch (const std::exception &e) {
    failure = describeError(e);
  }
  // Reached only after a failure: an id the service already gave is kept.
  logFailure(u"could not upload image "_s + hash + u": "_s, failure);
  transfer.setProgress(hash, std::nullopt);
  if (current->attachmentId()) co_return std::optional<Attachment>(*current);
  co_return std::nullopt;
}

// Works in two passes: it first asks the service about all server ids, then clears those it did
// not return. Clearing starts only after every batch was answered, since an id not yet asked about
// would look gone.
QCoro::Task<bool> AttachmentTransfer::checkAttachments(QList<Note> notes) {
  QStringList ids;
  for (const Note &note : std::as_const(notes)) {
    for (const Attachment &a : note->attachments) {
      const ImageAttachment image = a.image() ? *a.image() : ImageAttachment{};
      // The second pass must skip the same images: an id left out here is not in existing and
      // would count as gone there.
      if (image.src) continue;
      for (const std::optional<QString> &id : {a.attachmentId(), image.thumbId})
        if (id && !ids.contains(*id)) ids.append(*id);
    }
  }
  if (ids.isEmpty()) co_return true;
  const std::shared_ptr<bool> alive = m_alive;
  QSet<QString> existing;
  try {
    // Sends the ids in batches, so 250 ids make requests of 100, 100 and 50.
    for (qsizetype at = 0; at < ids.size(); at += kIdsPerCheck) {
      const QMap<QString, QUrl> urls = co_await m_options.api->getAttachmentUrls(ids.mid(at, kIdsPerCheck));
      if (!*alive) co_return false;
      for (auto it = urls.cbegin(); it != urls.cend(); ++it) existing.insert(it.key());
    }
  } catch (const UnreachableError &) {
    co_return false;
  } catch (const ServiceError &error) {
    logFailure(u"rejoin could not check attachments: "_s, error.message());
    co_return true;
  }
  int gone = 0;
  int again = 0;
  int missing = 0;
  // An absent id is not gone: it was not uploaded in the first place and needs no clearing.
  const auto isGone = [&existing](const std::optional<QString> &id) { return id && !existing.contains(*id); };
  for (const Note &note : std::as_const(notes)) {
    const QList<Attachment> attachments = note->attachments;
    for (const Attachment &a : attachments) {
      const ImageAttachment image = a.image() ? *a.image() : ImageAttachment{};
      if (image.src) continue;
      const bool blobGone = isGone(a.attachmentId());
      const bool thumbGone = isGone(image.thumbId);
      if (!blobGone && !thumbGone) continue;
      bool clearBlob = false;
      bool clearThumb = false;
      if (blobGone) {
        ++gone;
        const std::optional<QString> here = co_await m_options.store->fileFor(a.hash());
        if (!*alive) co_return false;
        if (!here) ++missing;
        // The id is cleared only when the bytes are here to be uploaded again. Otherwise it stays
        // and the blob counts as missing.
        clearBlob = here.has_value();
      }
      if (thumbGone) {
        ++gone;
        std::optional<QString> here;
        if (image.thumbHash) here = co_await m_options.store->fileFor(*image.thumbHash);
        if (!*alive) co_return false;
        if (!here) ++missing;
        clearThumb = here.has_value();
      }
      if (!clearBlob && !clearThumb) continue;
      // The change applies to the attachment as stored now, not to the copy passed in, so edits
      // made during the awaits are kept and just the ids go.
      const bool changed = m_options.notes->updateAttachment(
          note->id, a.hash(),
          [clearBlob, clearThumb](const Attachment &stored) {
            Attachment out = clearBlob ? stored.withAttachmentId(std::nullopt) : stored;
            return clearThumb ? out.withThumbId(std::nullopt) : out;
          },
          false, a.key());
      // Counts blobs and thumbnails separately, so an image that loses both ids adds two.
      if (changed) again += int(clearBlob) + int(clearThumb);
    }
  }
  if (gone + again + missing > 0)
    logFailure(u"rejoin found "_s, QString::number(gone) + u" attachments gone: "_s + QString::number(again) +
                                      u" to upload again, "_s + QString::number(missing) + u" not on this device"_s);
  co_return true;
}

}  // namespace tuvo::sync
