#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

namespace tuvo {

class CleanJob;
class NoiseCleaner;

// One pass of the cleaner over one recording. The cleaner writes its progress and job and
// reads its cancelled and halted flags.
class NoiseRemovalRun : public QObject {
  Q_OBJECT

public:
  // Starts the cleaner at once.
  static std::shared_ptr<NoiseRemovalRun> start(std::shared_ptr<NoiseCleaner> cleaner, const QString &hash, const QString &model,
                                                const QString &recording);

  [[nodiscard]] double progress() const { return m_progress; }
  void setProgress(double value);
  [[nodiscard]] const std::shared_ptr<CleanJob> &job() const { return m_job; }
  void setJob(std::shared_ptr<CleanJob> job) { m_job = std::move(job); }
  [[nodiscard]] bool cancelled() const { return m_cancelled; }
  [[nodiscard]] bool halted() const { return m_halted; }
  // The clean copy, or the cleaner's NoiseRemovalException.
  [[nodiscard]] QFuture<QString> completion() const { return m_completion; }

  void cancel();
  // A cancel that keeps the finished pieces for the next start.
  void halt();

Q_SIGNALS:
  void progressChanged(double progress);

private:
  NoiseRemovalRun() = default;

  double m_progress = 0;
  std::shared_ptr<CleanJob> m_job;
  bool m_cancelled = false;
  bool m_halted = false;
  QFuture<QString> m_completion;
};

}  // namespace tuvo
