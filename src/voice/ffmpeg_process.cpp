/*
 * Runs ffmpeg as a child process through QProcess and hides it behind FfmpegProcess. A runner
 * starts the program, and QtFfmpegProcess passes the output, error text and exit to the deliver
 * functions of the base class, which keep the state and emit the signals. waitForExit() and
 * readErrorText() turn that exit into something a coroutine can await. The child belongs to
 * whoever holds the returned pointer, and destroying it kills a process that still runs.
 */
#include "voice/ffmpeg_process.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace tuvo {

namespace {

// Builds the text for what(), for example "ffmpeg -version: not found (2)".
std::string describe(const QString &executable, const QStringList &arguments, const QString &message, int code) {
  return QStringLiteral("%1 %2: %3 (%4)")
      .arg(executable, arguments.join(QLatin1Char(' ')), message)
      .arg(code)
      .toStdString();
}

class QtFfmpegProcess final : public FfmpegProcess {
public:
  explicit QtFfmpegProcess(QProcess *process) : m_process(process) {
    // The QProcess becomes a child object of the wrapper and is deleted with it.
    m_process->setParent(this);
    connect(m_process, &QProcess::readyReadStandardOutput, this,
            [this] { deliverStdout(m_process->readAllStandardOutput()); });
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { deliverStderr(m_process->readAllStandardError()); });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
      // Whatever is left in the two pipes is delivered before the exit, so listeners have the
      // whole output and errorText() is complete when exited is emitted.
      const QByteArray out = m_process->readAllStandardOutput();
      if (!out.isEmpty()) deliverStdout(out);
      const QByteArray err = m_process->readAllStandardError();
      if (!err.isEmpty()) deliverStderr(err);
      // A child ended by a signal reports the negated signal number, as killed children do elsewhere.
      deliverExit(status == QProcess::CrashExit ? -code : code);
    });
  }

  ~QtFfmpegProcess() override {
    // Blocks for up to two seconds, so that the killed process has normally ended before its owner
    // goes on to remove files.
    if (m_process->state() != QProcess::NotRunning) {
      m_process->kill();
      m_process->waitForFinished(2000);
    }
  }

  [[nodiscard]] qint64 pid() const override { return m_process->processId(); }
  void write(const QByteArray &bytes) override {
    // Bytes for a child that has ended, or whose input was closed, are dropped without an error.
    if (m_process->state() == QProcess::Running && !m_stdinClosed) m_process->write(bytes);
  }
  void closeStdin() override {
    m_stdinClosed = true;
    m_process->closeWriteChannel();
  }

protected:
  void sendKill() override { m_process->kill(); }

private:
  QProcess *m_process;
  bool m_stdinClosed = false;
};

std::unique_ptr<QProcess> startProcess(const QStringList &arguments) {
  auto process = std::make_unique<QProcess>();
  process->setProgram(QStringLiteral("ffmpeg"));
  process->setArguments(arguments);
  process->start(QIODevice::ReadWrite);
  // -1 waits without a limit until the program has started or failed to. On failure the unique_ptr
  // frees the process as the exception leaves.
  if (!process->waitForStarted(-1)) {
    throw ProcessStartError(QStringLiteral("ffmpeg"), arguments, process->errorString(),
                            process->error() == QProcess::FailedToStart ? 2 : 1);
  }
  return process;
}

}  // namespace

ProcessFailure::ProcessFailure(QString executable, QStringList arguments, QString message, int errorCode)
    : m_executable(std::move(executable)),
      m_arguments(std::move(arguments)),
      m_message(std::move(message)),
      m_errorCode(errorCode),
      m_what(describe(m_executable, m_arguments, m_message, errorCode)) {}

FfmpegProcess::~FfmpegProcess() = default;

void FfmpegProcess::deliverStdout(const QByteArray &bytes) {
  Q_EMIT stdoutData(bytes);
}

void FfmpegProcess::deliverStderr(const QByteArray &bytes) {
  // The decoder keeps an incomplete UTF-8 sequence until the next chunk, so a character split
  // between two reads is joined correctly.
  m_errorText += m_decoder.decode(bytes);
}

void FfmpegProcess::deliverExit(int code) {
  // The first exit code stands, and exited is emitted at most once.
  if (m_exitCode) return;
  m_errorText += m_decoder.decode(QByteArrayView());
  // Set before the signal, so its handlers already see hasExited() as true.
  m_exitCode = code;
  Q_EMIT exited(code);
}

bool killNow(FfmpegProcess &process) {
  if (process.hasExited()) return false;
  process.sendKill();
  return true;
}

QCoro::Task<std::optional<int>> waitForExit(FfmpegProcess *process, std::chrono::milliseconds timeout) {
  if (process == nullptr) co_return std::nullopt;
  // exited is not emitted a second time, so waiting for it after the exit would not end.
  if (process->hasExited()) co_return process->exitCode();
  QPointer<FfmpegProcess> guard(process);
  const auto result = co_await qCoro(process, &FfmpegProcess::exited, timeout);
  if (result) co_return *result;
  // The child may have been deleted during the wait; guard is then null, while process would point
  // to freed memory.
  FfmpegProcess *alive = guard.data();
  if (alive == nullptr) co_return std::nullopt;
  co_return alive->exitCode();
}

QCoro::Task<QString> readErrorText(FfmpegProcess *process) {
  QPointer<FfmpegProcess> guard(process);
  co_await waitForExit(process);
  FfmpegProcess *alive = guard.data();
  co_return alive != nullptr ? alive->errorText() : QString();
}

const QStringList &FfmpegRunner::leadingArguments() {
  // With these, ffmpeg does not read its input for key commands and prints nothing but errors,
  // which keeps errorText() empty after a clean run.
  static const QStringList kArgs{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
                                 QStringLiteral("-loglevel"), QStringLiteral("error")};
  return kArgs;
}

std::unique_ptr<FfmpegProcess> QProcessFfmpegRunner::start(const QStringList &arguments) {
  auto process = startProcess(leadingArguments() + arguments);
  return std::make_unique<QtFfmpegProcess>(process.release());
}

QCoro::Task<QByteArray> QProcessFfmpegRunner::runToEnd(QStringList arguments) {
  // Starts without the leading arguments, so the caller's list is used as it is. The child lives
  // in the coroutine until its exit.
  auto child = std::make_unique<QtFfmpegProcess>(startProcess(arguments).release());
  auto out = std::make_shared<QByteArray>();
  QObject::connect(child.get(), &FfmpegProcess::stdoutData, child.get(), [out](const QByteArray &b) { *out += b; });
  co_await waitForExit(child.get());
  co_return *out;
}

bool QProcessFfmpegRunner::findFfmpeg() const {
  return findFfmpegOn(qEnvironmentVariable("PATH"));
}

bool findFfmpegOn(const QString &path) {
  for (const QString &dir : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    // Existence is enough here; whether the file can be run shows when it is started.
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("ffmpeg")))) return true;
  }
  return false;
}

}  // namespace tuvo
