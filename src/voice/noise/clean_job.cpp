/*
 * Runs one native cleaning call on a detached thread and delivers its outcome through a QFuture on
 * the application's thread. Progress and the cancel request pass through two shared 32-bit cells
 * while the call runs. The worker only collects a status, a message or an exception; the queued
 * call then turns these into the outcome, releases the cells and completes the future.
 */
#include "voice/noise/clean_job.h"

#include "voice/noise/mufflet_library.h"

#include <QCoreApplication>
#include <QPromise>

#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace tuvo {

namespace {

std::atomic<int> g_liveCleanBlocks{0};

constexpr std::uint64_t kCleanErrorCapacity = 512;

struct CleanCallResult {
  std::int32_t status = 0;
  QString message;
};

CleanCallResult runCleanCall(MuffletLibrary &library, const QString &model, const QString &input,
                             const QString &output, std::int32_t *cells) {
  const MuffletLibrary::CleanFunction clean = library.clean();
  // These byte arrays must stay named locals, because the native call uses their raw pointers
  // until it returns.
  const QByteArray modelPath = model.toUtf8();
  const QByteArray inputPath = input.toUtf8();
  const QByteArray outputPath = output.toUtf8();
  // Zero-filled, so the message is empty when the native side writes none.
  std::vector<char> error(kCleanErrorCapacity, '\0');
  CleanCallResult result;
  result.status = clean(modelPath.constData(), inputPath.constData(), outputPath.constData(), cells, cells + 1,
                        error.data(), kCleanErrorCapacity);
  // The native side may cut inside a multi-byte character: the decoder replaces it.
  if (result.status != 0) result.message = QString::fromUtf8(error.data(), qsizetype(qstrnlen(error.data(), 511)));
  return result;
}

}  // namespace

QString muffletFailureText(MuffletFailure failure) {
  // Indexed by the enum value, so the order must match MuffletFailure.
  static const char *const names[] = {"cancelled", "badModel", "badInput", "writeFailed", "failed"};
  return u"MuffletFailure."_qs + QString::fromLatin1(names[static_cast<int>(failure)]);
}

// m_what is built by text(), which reads the other two fields; they must stay declared before it.
MuffletException::MuffletException(MuffletFailure failure, QString message)
    : m_failure(failure), m_message(std::move(message)), m_what(text().toStdString()) {}

QString MuffletException::text() const {
  // Drops the 15 characters of "MuffletFailure.", so "MuffletFailure.badModel" becomes "badModel".
  return u"MuffletException("_qs + muffletFailureText(m_failure).mid(15) + u"): "_qs + m_message;
}

void checkCleanResult(std::int32_t status, const QString &message) {
  switch (status) {
    case 0: return;
    case 1: throw MuffletException(MuffletFailure::cancelled, message);
    case 2: throw MuffletException(MuffletFailure::badModel, message);
    case 3: throw MuffletException(MuffletFailure::badInput, message);
    case 4: throw MuffletException(MuffletFailure::writeFailed, message);
    default: throw MuffletException(MuffletFailure::failed, message);
  }
}

std::shared_ptr<CleanJob> CleanJob::start(MuffletLibrary &library, const QString &model, const QString &input,
                                          const QString &output) {
  std::shared_ptr<CleanJob> job(new CleanJob());
  job->m_cells = static_cast<std::int32_t *>(std::calloc(2, sizeof(std::int32_t)));
  if (!job->m_cells) throw std::bad_alloc();
  ++g_liveCleanBlocks;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  job->m_completion = promise->future();
  // The worker holds the job until its result is delivered: the block outlives the call.
  std::thread([&library, model, input, output, job, promise]() mutable {
    std::exception_ptr error;
    CleanCallResult result;
    // An exception that left the thread function would end the process, so it is carried to the
    // future instead.
    try {
      result = runCleanCall(library, model, input, output, job->m_cells);
    } catch (...) {
      error = std::current_exception();
    }
    // The worker hands over its references here, so the job is finished, and its last reference
    // from this call dropped, on the application's thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [job = std::move(job), promise = std::move(promise), result = std::move(result), error]() {
          std::exception_ptr outcome = error;
          if (!outcome) {
            try {
              checkCleanResult(result.status, result.message);
            } catch (...) {
              outcome = std::current_exception();
            }
          }
          // Must come before the promise finishes: whoever waits on the completion then finds
          // finished() true and the progress frozen.
          job->finish();
          if (outcome) promise->setException(outcome);
          promise->finish();
        },
        Qt::QueuedConnection);
  }).detach();
  return job;
}

CleanJob::~CleanJob() {
  finish();
}

double CleanJob::progress() const {
  if (m_finished) return m_finalProgress;
  // The cell counts ten-thousandths: 2500 reads as 0.25.
  return std::atomic_ref<std::int32_t>(m_cells[0]).load(std::memory_order_relaxed) / 10000.0;
}

void CleanJob::cancel() {
  // The cells are gone after finish(), so a late cancel must not reach the store below.
  if (m_finished) return;
  std::atomic_ref<std::int32_t>(m_cells[1]).store(1, std::memory_order_relaxed);
}

void CleanJob::finish() {
  // Makes a second call harmless, such as the destructor's after delivery. The cells are also null
  // when their allocation failed, and then the counter was never raised.
  if (m_finished || !m_cells) return;
  m_finalProgress = std::atomic_ref<std::int32_t>(m_cells[0]).load(std::memory_order_relaxed) / 10000.0;
  m_finished = true;
  std::free(m_cells);
  m_cells = nullptr;
  --g_liveCleanBlocks;
}

int CleanJob::liveBlocks() {
  return g_liveCleanBlocks.load();
}

}  // namespace tuvo
