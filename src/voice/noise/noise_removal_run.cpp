/*
 * Ties the cleaner's coroutine to a QFuture and to the flags that stop it. start() sets up the
 * future before the cleaner begins, and the coroutine ends it with a path or an exception.
 */
#include "voice/noise/noise_removal_run.h"

#include "voice/noise/clean_job.h"
#include "voice/noise/noise_cleaner.h"

#include <QPromise>

#include <qcoro/qcorotask.h>

namespace tuvo {

namespace {

// Takes its arguments by value because start() can return while this is suspended; the copies keep
// the run and the cleaner alive until the end.
QCoro::Task<void> driveNoiseRun(std::shared_ptr<NoiseCleaner> cleaner, std::shared_ptr<NoiseRemovalRun> run, QString recording,
                                QString hash, QString model, std::shared_ptr<QPromise<QString>> promise) {
  try {
    const QString copy = co_await cleaner->cleanRecording(run, recording, hash, model);
    promise->addResult(copy);
  } catch (...) {
    promise->setException(std::current_exception());
  }
  promise->finish();
}

}  // namespace

std::shared_ptr<NoiseRemovalRun> NoiseRemovalRun::start(std::shared_ptr<NoiseCleaner> cleaner, const QString &hash,
                                                         const QString &model, const QString &recording) {
  std::shared_ptr<NoiseRemovalRun> run(new NoiseRemovalRun());
  auto promise = std::make_shared<QPromise<QString>>();
  promise->start();
  run->m_completion = promise->future();
  driveNoiseRun(cleaner, run, recording, hash, model, promise);
  return run;
}

void NoiseRemovalRun::setProgress(double value) {
  if (value == m_progress) return;
  m_progress = value;
  Q_EMIT progressChanged(value);
}

void NoiseRemovalRun::cancel() {
  m_cancelled = true;
  if (m_job && !m_job->finished()) m_job->cancel();
}

void NoiseRemovalRun::halt() {
  // Set before cancel(), so code woken by the cancelled job already sees that this is a halt.
  m_halted = true;
  cancel();
}

}  // namespace tuvo
