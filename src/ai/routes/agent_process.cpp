#include "ai/routes/agent_process.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <qcoro/qcorosignal.h>

#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#include <csignal>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A runaway tree is still killed; the walk just stops growing.
constexpr qsizetype kMaxTreeIds = 4096;

QString pgrepProgram() {
  // The system's own, never one a relative or planted PATH entry would find first.
  for (const QString &at : {u"/usr/bin/pgrep"_s, u"/bin/pgrep"_s}) {
    if (QFileInfo(at).isExecutable()) return at;
  }
  return QStandardPaths::findExecutable(u"pgrep"_s);
}

QSet<AgentProcess *> &liveAgents() {
  static QSet<AgentProcess *> live;
  return live;
}

void killTreesWhenQuitting() {
  static bool hooked = false;
  if (hooked || !QCoreApplication::instance()) return;
  hooked = true;
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                   &killEveryAgentTree);
}

}  // namespace

void killEveryAgentTree() {
  for (AgentProcess *process : liveAgents()) process->stopAndKillTree();
}

QList<qint64> childProcessIds(qint64 pid) {
  static const QString program = pgrepProgram();
  if (program.isEmpty()) throw std::runtime_error("pgrep is not installed");
  QProcess pgrep;
  pgrep.setProgram(program);
  pgrep.setArguments({u"-P"_s, QString::number(pid)});
  pgrep.setStandardErrorFile(QProcess::nullDevice());
  pgrep.start(QIODevice::ReadOnly);
  if (!pgrep.waitForFinished(5000) || pgrep.exitStatus() != QProcess::NormalExit) {
    pgrep.kill();
    pgrep.waitForFinished(1000);
    throw std::runtime_error("pgrep did not finish");
  }
  // 1: no process matched.
  if (pgrep.exitCode() != 0 && pgrep.exitCode() != 1) throw std::runtime_error("pgrep failed");
  QList<qint64> ids;
  for (const QByteArray &line : pgrep.readAllStandardOutput().split('\n')) {
    bool ok = false;
    const qint64 id = line.trimmed().toLongLong(&ok);
    if (ok && id > 1) ids.append(id);
  }
  return ids;
}

AgentProcess::AgentProcess(QObject *parent) : QObject(parent) {
  liveAgents().insert(this);
  killTreesWhenQuitting();
}

AgentProcess::~AgentProcess() {
  liveAgents().remove(this);
  if (!m_process) return;
  m_process->disconnect(this);
  if (running()) {
    stopAndKillTree();
    m_process->waitForFinished(5000);
  }
}

bool AgentProcess::start(const AgentProcessSpec &spec) {
  m_cap = spec.outputCap;
  m_process = new QProcess(this);
  m_process->setProgram(spec.program);
  m_process->setArguments(spec.arguments);
  m_process->setProcessEnvironment(spec.environment);
  m_process->setWorkingDirectory(spec.workingFolder);
  m_process->setStandardErrorFile(QProcess::nullDevice());
  // Its own session and group: the tree is found from it, and nothing it starts shares ours.
  // It also dies with us, should we end without killing it.
  const pid_t parent = ::getpid();
  m_process->setChildProcessModifier([parent] {
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
  });
  connect(m_process, &QProcess::readyReadStandardOutput, this, &AgentProcess::onOutput);
  connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    onOutput();
    m_ended = true;
    m_exitCode = status == QProcess::NormalExit ? code : -1;
    Q_EMIT finished(m_exitCode);
  });
  m_process->start(QIODevice::ReadWrite);
  if (!m_process->waitForStarted(-1)) {
    m_ended = true;
    return false;
  }
  if (spec.input) m_process->write(*spec.input);
  m_process->closeWriteChannel();
  return true;
}

bool AgentProcess::running() const {
  return m_process && !m_ended && m_process->state() != QProcess::NotRunning && m_process->processId() > 0;
}

void AgentProcess::onOutput() {
  if (!m_process) return;
  const QByteArray piece = m_process->readAllStandardOutput();
  if (piece.isEmpty() || m_tooLong) return;
  if (m_output.size() + piece.size() > m_cap) {
    m_tooLong = true;
    stopAndKillTree();
    return;
  }
  m_output += piece;
}

void AgentProcess::stopAndKillTree() {
  // Until Qt has seen the child's end the child is not reaped: its id, and its group's,
  // cannot belong to anyone else. A stopped parent cannot reap its own children either.
  if (!running()) return;
  const qint64 root = m_process->processId();
  QList<qint64> ids{root};
  try {
    for (qsizetype i = 0; i < ids.size(); ++i) {
      ::kill(pid_t(ids[i]), SIGSTOP);
      for (const qint64 child : childProcessIds(ids[i])) {
        if (ids.size() < kMaxTreeIds && !ids.contains(child)) ids.append(child);
      }
    }
  } catch (const std::exception &error) {
    logFailure(u"agent process tree walk stopped early: "_s, error);
  }
  for (const qint64 id : std::as_const(ids)) ::kill(pid_t(id), SIGKILL);
  // Whatever left its parent but stayed in the child's group.
  ::kill(-pid_t(root), SIGKILL);
}

QCoro::Task<void> AgentProcess::killTree(std::chrono::milliseconds wait) {
  stopAndKillTree();
  if (!m_ended && m_process) co_await qCoro(this, &AgentProcess::finished, wait);
}

}  // namespace tuvo
