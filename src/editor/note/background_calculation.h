#pragma once

#include "calc/notes/calculator.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include <memory>
#include <optional>

class QThreadPool;

namespace tuvo {

// A long note's evaluation on a worker thread, with a calculator of its own made from the
// shared one (which keeps serving the interface thread). One run at a time: a new one stops
// the last, which ends within a slice of lines; so does the destructor.
class BackgroundCalculation {
public:
  struct Outcome {
    std::optional<CalcDocumentResult> result;  // none: the run failed
    QString error;
  };

  explicit BackgroundCalculation(QThreadPool &workers);
  ~BackgroundCalculation();
  BackgroundCalculation(const BackgroundCalculation &) = delete;
  BackgroundCalculation &operator=(const BackgroundCalculation &) = delete;

  // `toReading`, when given, makes the calculation reading from `reading` on the worker first;
  // it may read `stopped` on its way and give up by throwing.
  using ReadingMaker = std::function<QString(const QString &reading, std::shared_ptr<const std::atomic<bool>> stopped)>;
  void start(const std::shared_ptr<Calculator> &calculator, const QString &reading, ReadingMaker toReading = {});
  void stop();
  // A run was started and its outcome not yet taken.
  [[nodiscard]] bool pending() const { return m_job != nullptr; }
  // The outcome of the run, once it has ended (and then no more).
  [[nodiscard]] std::optional<Outcome> take();
  // Waits for the run to end; take() then answers.
  void wait();

  static constexpr int kSliceLines = 1000;

private:
  struct Job;

  QThreadPool &m_workers;
  const Calculator *m_source = nullptr;
  std::shared_ptr<Calculator> m_own;
  // The time m_own's runs read, set as each starts.
  std::shared_ptr<std::atomic<std::int64_t>> m_now;
  // Held by the run using m_own: a new run waits on the worker for the stopped one to leave.
  std::shared_ptr<std::mutex> m_ownInUse;
  std::shared_ptr<Job> m_job;
};

}  // namespace tuvo
