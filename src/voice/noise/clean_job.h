#pragma once

#include <QFuture>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace tuvo {

class MuffletLibrary;

enum class MuffletFailure { cancelled, badModel, badInput, writeFailed, failed };

[[nodiscard]] QString muffletFailureText(MuffletFailure failure);

class MuffletException : public std::exception {
public:
  MuffletException(MuffletFailure failure, QString message);
  [[nodiscard]] MuffletFailure failure() const { return m_failure; }
  [[nodiscard]] const QString &message() const { return m_message; }
  // "MuffletException(<failure>): <message>"
  [[nodiscard]] QString text() const;
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  MuffletFailure m_failure;
  QString m_message;
  std::string m_what;
};

// One running tm_clean call on a worker thread of its own. The 8-byte cell block (progress,
// then cancel) is shared with the native side without a lock, as relaxed 32-bit atomics, and
// freed only after the call has returned. Made and used on one thread (the job's owner).
class CleanJob {
public:
  // The call starts at once on its own worker.
  [[nodiscard]] static std::shared_ptr<CleanJob> start(MuffletLibrary &library, const QString &model,
                                                       const QString &input, const QString &output);
  ~CleanJob();
  CleanJob(const CleanJob &) = delete;
  CleanJob &operator=(const CleanJob &) = delete;

  // 0.0 to 1.0: live while running, frozen at the end.
  [[nodiscard]] double progress() const;
  [[nodiscard]] bool finished() const { return m_finished; }
  // Completes normally for status 0, else with a MuffletException or the worker's error.
  [[nodiscard]] QFuture<void> completion() const { return m_completion; }
  // Asks the native side to stop; does nothing once finished.
  void cancel();

  // Cell blocks allocated and not yet freed, in this process.
  [[nodiscard]] static int liveBlocks();

private:
  CleanJob() = default;
  void finish();

  std::int32_t *m_cells = nullptr;
  bool m_finished = false;
  double m_finalProgress = 0;
  QFuture<void> m_completion;
};

// Turns a tm_clean status and message into the job's outcome; throws MuffletException.
void checkCleanResult(std::int32_t status, const QString &message);

}  // namespace tuvo
