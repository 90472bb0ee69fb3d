#pragma once

// One command-line agent as a child process: started directly (no shell) in a process group
// of its own, standard output collected up to a cap, standard error thrown away, and the
// whole tree of its descendants stopped and killed while the child is not yet reaped, so no
// reused process id is ever signalled.
#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QProcess;

namespace tuvo {

struct AgentProcessSpec {
  QString program;
  QStringList arguments;
  QProcessEnvironment environment;
  QString workingFolder;
  std::optional<QByteArray> input;  // written, then standard input is closed
  qint64 outputCap = 65536;
};

class AgentProcess final : public QObject {
  Q_OBJECT
public:
  explicit AgentProcess(QObject *parent = nullptr);
  ~AgentProcess() override;

  // False when the program could not be started.
  bool start(const AgentProcessSpec &spec);
  [[nodiscard]] bool running() const;
  [[nodiscard]] bool ended() const { return m_ended; }
  [[nodiscard]] int exitCode() const { return m_exitCode; }
  [[nodiscard]] const QByteArray &output() const { return m_output; }
  [[nodiscard]] bool tooLong() const { return m_tooLong; }

  // Stops the child and every descendant "pgrep -P" finds, from the child down, then kills
  // them all. Synchronous: the child cannot be reaped meanwhile (no event loop runs).
  void stopAndKillTree();
  // The walk above, then at most `wait` for the child's end.
  QCoro::Task<void> killTree(std::chrono::milliseconds wait);

Q_SIGNALS:
  void finished(int exitCode);

private:
  void onOutput();

  QProcess *m_process = nullptr;
  QByteArray m_output;
  qint64 m_cap = 0;
  bool m_tooLong = false;
  bool m_ended = false;
  int m_exitCode = -1;
};

// Stops and kills the tree of every agent still running; the application runs it as it quits,
// so a hung agent does not outlive it.
void killEveryAgentTree();

// The descendants of `pid` by "pgrep -P", one level; throws std::runtime_error when pgrep
// cannot run or fails other than by finding none.
[[nodiscard]] QList<qint64> childProcessIds(qint64 pid);

}  // namespace tuvo
