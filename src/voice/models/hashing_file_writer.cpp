/*
 * Runs opening, writing, hashing and closing as jobs on a pool with a single thread, so they
 * follow one another in call order. The jobs share the state through a shared pointer and only
 * they touch it, so it needs no lock. The queue on the caller's side merely tracks unfinished
 * bytes to slow a fast producer down.
 */
#include "voice/models/hashing_file_writer.h"

#include "core/sha256.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tuvo {

struct HashingFileWriter::State {
  QFile file;
  Sha256 hash;
  bool failed = false;

  // A hashing error is kept as a flag, because the job's caller may never look at its future;
  // `finish` reports it.
  void add(const char *data, qint64 size) {
    try {
      hash.add(QByteArrayView(data, size));
    } catch (const std::exception &) {
      failed = true;
    }
  }
};

HashingFileWriter::HashingFileWriter() : m_state(std::make_shared<State>()), m_pool(std::make_unique<QThreadPool>()) {
  m_pool->setMaxThreadCount(1);
}

HashingFileWriter::~HashingFileWriter() { m_pool->waitForDone(); }

QFuture<std::optional<qint64>> HashingFileWriter::open(const QString &path, bool append) {
  return QtConcurrent::run(m_pool.get(), [state = m_state, path, append]() -> std::optional<qint64> {
    state->hash = Sha256();
    state->failed = false;
    state->file.setFileName(path);
    if (append) {
      if (!state->file.open(QIODevice::ReadWrite)) return std::nullopt;
      // Feeds the existing bytes to the hash in 1 MiB pieces, so the digest covers the whole file
      // and not just the appended part.
      QByteArray buffer(1 << 20, Qt::Uninitialized);
      for (;;) {
        const qint64 n = state->file.read(buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        state->add(buffer.constData(), n);
      }
      if (state->failed || !state->file.seek(state->file.size())) return std::nullopt;
    } else if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      return std::nullopt;
    }
    return state->file.size();
  });
}

QCoro::Task<void> HashingFileWriter::write(QByteArray bytes) {
  const qint64 size = bytes.size();
  m_queued.emplace_back(QtConcurrent::run(m_pool.get(),
                                          [state = m_state, bytes = std::move(bytes)] {
                                            if (state->failed) return;
                                            // A short write spoils the file for good: later jobs
                                            // return at once and `finish` gives no digest.
                                            if (state->file.write(bytes) != bytes.size()) state->failed = true;
                                            state->add(bytes.constData(), bytes.size());
                                          }),
                        size);
  m_queuedBytes += size;
  // Forgets what is written; waits while too much is queued.
  while (!m_queued.empty()) {
    const auto [oldest, oldestBytes] = m_queued.front();
    if (!oldest.isFinished()) {
      // With five blocks of 4 MiB queued, 20 MiB exceeds the 16 MiB limit, so it waits for the
      // oldest; 16 MiB is then within it.
      if (m_queuedBytes <= queueLimit) break;
      co_await oldest;
    }
    m_queuedBytes -= oldestBytes;
    m_queued.pop_front();
  }
}

QFuture<std::optional<QString>> HashingFileWriter::finish() {
  // Drops only the bookkeeping. The queued jobs still run, ahead of the one added here.
  m_queued.clear();
  m_queuedBytes = 0;
  return QtConcurrent::run(m_pool.get(), [state = m_state]() -> std::optional<QString> {
    const bool flushed = state->file.isOpen() && state->file.flush();
    state->file.close();
    if (state->failed || !flushed) return std::nullopt;
    try {
      return state->hash.resultHex();
    } catch (const std::exception &) {
      return std::nullopt;
    }
  });
}

}  // namespace tuvo
