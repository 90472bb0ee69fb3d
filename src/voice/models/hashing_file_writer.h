#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>
#include <utility>

class QThreadPool;

namespace tuvo {

// Writes a download to its file on a thread of its own and hashes what it writes (SHA-256),
// so the interface thread never waits on the disk and the file needs no second read to be
// checked. Writes run in the order they were given.
class HashingFileWriter {
public:
  HashingFileWriter();
  // Waits for the writes still queued.
  ~HashingFileWriter();
  HashingFileWriter(const HashingFileWriter &) = delete;
  HashingFileWriter &operator=(const HashingFileWriter &) = delete;

  // Opens `path` from its start, or after what it holds (which is hashed first). The bytes
  // it then holds; none when it cannot be opened or read.
  QFuture<std::optional<qint64>> open(const QString &path, bool append);
  // Queues bytes; resolves at once unless more than `queueLimit` wait to be written.
  QCoro::Task<void> write(QByteArray bytes);
  // Flushes and closes the file: the hex digest of everything it holds, or none when a
  // write failed.
  QFuture<std::optional<QString>> finish();

  static constexpr qint64 queueLimit = qint64(16) << 20;

private:
  struct State;
  std::shared_ptr<State> m_state;
  std::unique_ptr<QThreadPool> m_pool;  // one thread: the writes keep their order
  std::deque<std::pair<QFuture<void>, qint64>> m_queued;
  qint64 m_queuedBytes = 0;
};

}  // namespace tuvo
