#include "editor/note/background_calculation.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tuvo {

struct BackgroundCalculation::Job {
  std::atomic<bool> stopped = false;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::optional<Outcome> outcome;

  void end(std::optional<Outcome> out) {
    {
      const std::lock_guard hold(lock);
      outcome = std::move(out);
      done = true;
    }
    ended.notify_all();
  }
};

BackgroundCalculation::BackgroundCalculation(QThreadPool &workers)
    : m_workers(workers), m_ownInUse(std::make_shared<std::mutex>()) {}

BackgroundCalculation::~BackgroundCalculation() { stop(); }

void BackgroundCalculation::start(const std::shared_ptr<Calculator> &calculator, const QString &reading,
                                  ReadingMaker toReading) {
  stop();
  if (!calculator) return;
  // The run reads the time the shared calculator's clock tells as it starts: that clock
  // belongs to the interface thread and to whoever made it, who may be gone at quit while
  // a stopped run is still on its way.
  if (!m_now) m_now = std::make_shared<std::atomic<std::int64_t>>(0);
  m_now->store(calculator->now().micros(), std::memory_order_relaxed);
  if (calculator.get() != m_source || !m_own) {
    m_source = calculator.get();
    m_own = calculator->sibling([now = m_now] { return Instant::fromMicros(now->load(std::memory_order_relaxed)); });
    // A stopped run may still hold the old calculator: the new one gets its own lock.
    m_ownInUse = std::make_shared<std::mutex>();
  }
  auto job = std::make_shared<Job>();
  m_job = job;
  m_workers.start([job, own = m_own, inUse = m_ownInUse, reading = QString(reading),
                    toReading = std::move(toReading)]() mutable {
    // Let go of the text once it is split: a held copy would make the editor's next key copy
    // a long note's text into new memory instead of an old buffer of its own.
    QString text = std::exchange(reading, QString());
    try {
      // Before the calculator is taken: a run stopped meanwhile is not waited for.
      if (toReading && !job->stopped)
        text = toReading(std::exchange(text, QString()), std::shared_ptr<const std::atomic<bool>>(job, &job->stopped));
    } catch (const std::exception &e) {
      if (job->stopped) return job->end(std::nullopt);
      return job->end(Outcome{std::nullopt, QString::fromUtf8(e.what())});
    }
    const std::lock_guard hold(*inUse);
    if (job->stopped) return job->end(std::nullopt);
    try {
      own->begin(std::exchange(text, QString()));
      while (!own->advance(kSliceLines))
        if (job->stopped) return job->end(std::nullopt);
      job->end(Outcome{own->finish(), {}});
    } catch (const std::exception &e) {
      job->end(Outcome{std::nullopt, QString::fromUtf8(e.what())});
    }
  });
}

void BackgroundCalculation::stop() {
  if (m_job) m_job->stopped = true;
  m_job.reset();
}

std::optional<BackgroundCalculation::Outcome> BackgroundCalculation::take() {
  if (!m_job) return std::nullopt;
  std::optional<Outcome> out;
  {
    const std::lock_guard hold(m_job->lock);
    if (!m_job->done) return std::nullopt;
    out = std::move(m_job->outcome);
  }
  m_job.reset();
  // A run stopped on its way gives nothing; this one was not stopped.
  return out ? out : std::optional<Outcome>(Outcome{std::nullopt, QStringLiteral("the evaluation ended early")});
}

void BackgroundCalculation::wait() {
  if (!m_job) return;
  std::unique_lock hold(m_job->lock);
  m_job->ended.wait(hold, [this] { return m_job->done; });
}

}  // namespace tuvo
