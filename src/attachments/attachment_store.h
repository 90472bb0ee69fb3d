#pragma once

// The bytes of every attachment on this disk, each blob named by the SHA-256 of its content
// and kept once however many notes use it: <support>/images/<first two hex>/<hash>[.<ext>].
#include "core/time/clock.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tuvo {

// Exactly 64 characters of 0-9 and a-f: the only text a blob path is ever built from.
[[nodiscard]] bool isAttachmentHash(QStringView text);
// "" or "." and 1 to 16 of a-z and 0-9: the only endings a stored blob may carry.
[[nodiscard]] bool isBlobExtension(QStringView extension);

// Lower-case SHA-256 hex of a file, read as a stream on a worker thread.
[[nodiscard]] QCoro::Task<QString> hashFile(QString path);

class AttachmentStore {
public:
  using Index = QHash<QString, QString>;  // hash -> stored file name

  // Seams for tests: moving a finished file in, and the copy that stands in when moving fails.
  struct FileOps {
    std::function<bool(const QString &from, const QString &to)> rename;
    // Throws std::runtime_error when the copy fails.
    std::function<void(const QString &from, const QString &to)> copy;
  };

  static constexpr std::chrono::minutes kGrace{10};
  // Bytes at least this long are hashed and written on a worker.
  static constexpr qsizetype kWorkerBytes = 32768;

  // `supportFolder` is the application-support folder; the store lives in its "images".
  explicit AttachmentStore(QString supportFolder, const Clock &clock = SystemClock::instance(),
                           std::chrono::milliseconds grace = kGrace);
  void setFileOps(FileOps ops) { m_ops = std::move(ops); }

  [[nodiscard]] QCoro::Task<QString> directory();
  [[nodiscard]] QString shardDirectory(const QString &hash) const;
  [[nodiscard]] QCoro::Task<Index> index();

  // Give the hash; throw std::runtime_error when writing fails and std::invalid_argument for
  // an extension outside isBlobExtension.
  [[nodiscard]] QCoro::Task<QString> saveBytes(QByteArray bytes, QString extension = {});
  [[nodiscard]] QCoro::Task<QString> adoptFile(QString file, QString extension);
  [[nodiscard]] QCoro::Task<std::optional<QString>> fileFor(QString hash);
  // Never fails: gives the bytes freed.
  [[nodiscard]] QCoro::Task<qint64> sweep(QSet<QString> inUse);
  // Removes the blobs of these hashes whatever their age (their notes left this device).
  // Never fails: gives the bytes freed.
  [[nodiscard]] QCoro::Task<qint64> forget(QSet<QString> hashes);

  [[nodiscard]] const QString &folder() const { return m_folder; }

private:
  QCoro::Task<void> waitForWrite(QString hash);
  // Awaits a write of new content and enters it in the index, known to waitForWrite until then.
  QCoro::Task<void> trackWrite(QString hash, QFuture<void> running, QString name);
  QCoro::Task<qint64> removeBlobs(QSet<QString> inUse, std::optional<QSet<QString>> only);

  QString m_folder;
  const Clock &m_clock;
  std::chrono::milliseconds m_grace;
  FileOps m_ops;
  std::optional<Index> m_index;
  std::optional<QFuture<Index>> m_pendingIndex;
  // Writes of new content under way, so that two saves of the same bytes leave one blob.
  QHash<QString, QFuture<void>> m_writing;
};

// The bytes of a blob from wherever the account keeps them (the sync's download entry).
using CachedBytesSource = std::function<QCoro::Task<std::optional<QByteArray>>(QString hash)>;

// The stored file of a voice recording, fetched through `fetch` when missing (no fetch: no
// account). Downloaded bytes are kept only when their SHA-256 is the hash.
[[nodiscard]] QCoro::Task<std::optional<QString>> recordingFileFor(QString hash, AttachmentStore &store,
                                                                   CachedBytesSource fetch);

}  // namespace tuvo
