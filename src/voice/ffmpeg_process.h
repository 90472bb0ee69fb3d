#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace tuvo {

// A failure of a child process: what ran, why, and the OS error or exit code.
class ProcessFailure : public std::exception {
public:
  ProcessFailure(QString executable, QStringList arguments, QString message, int errorCode);
  [[nodiscard]] const QString &executable() const { return m_executable; }
  [[nodiscard]] const QStringList &arguments() const { return m_arguments; }
  [[nodiscard]] const QString &message() const { return m_message; }
  [[nodiscard]] int errorCode() const { return m_errorCode; }
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  QString m_executable;
  QStringList m_arguments;
  QString m_message;
  int m_errorCode;
  std::string m_what;
};

// The process could not be started at all: the one failure that means ffmpeg is not
// usable on this machine, so callers catch it by type.
class ProcessStartError : public ProcessFailure {
  using ProcessFailure::ProcessFailure;
};

// A child that ran but failed (the capture that ended before any audio).
class ProcessError : public ProcessFailure {
  using ProcessFailure::ProcessFailure;
};

// One ffmpeg child with all three pipes connected. Standard error is collected from the
// start; `exited` comes after the last output chunk.
class FfmpegProcess : public QObject {
  Q_OBJECT
public:
  ~FfmpegProcess() override;

  [[nodiscard]] virtual qint64 pid() const = 0;
  // A broken pipe (the child already died) is swallowed: the exit code tells.
  virtual void write(const QByteArray &bytes) = 0;
  virtual void closeStdin() = 0;
  [[nodiscard]] bool hasExited() const { return m_exitCode.has_value(); }
  [[nodiscard]] std::optional<int> exitCode() const { return m_exitCode; }
  // Error text so far; complete once the child has exited.
  [[nodiscard]] QString errorText() const { return m_errorText.trimmed(); }

Q_SIGNALS:
  void stdoutData(const QByteArray &bytes);
  void exited(int code);

protected:
  friend bool killNow(FfmpegProcess &process);
  virtual void sendKill() = 0;
  void deliverStdout(const QByteArray &bytes);
  void deliverStderr(const QByteArray &bytes);
  void deliverExit(int code);

private:
  QStringDecoder m_decoder{QStringDecoder::Utf8};
  QString m_errorText;
  std::optional<int> m_exitCode;
};

// SIGKILL when the child still runs; false when it had already exited.
bool killNow(FfmpegProcess &process);
// The exit code, or none when `timeout` passes first (a negative timeout waits forever).
QCoro::Task<std::optional<int>> waitForExit(FfmpegProcess *process,
                                            std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
// The complete, trimmed error text once standard error has ended.
QCoro::Task<QString> readErrorText(FfmpegProcess *process);

// The platform seam: real children in the application, scripted ones in tests.
class FfmpegRunner {
public:
  static const QStringList &leadingArguments();

  virtual ~FfmpegRunner() = default;
  // Starts "ffmpeg" with the leading arguments and `arguments`; throws ProcessStartError.
  [[nodiscard]] virtual std::unique_ptr<FfmpegProcess> start(const QStringList &arguments) = 0;
  // Runs "ffmpeg" with exactly `arguments` to its end and answers its standard output;
  // throws ProcessStartError.
  virtual QCoro::Task<QByteArray> runToEnd(QStringList arguments) = 0;
  [[nodiscard]] virtual bool findFfmpeg() const = 0;
};

class QProcessFfmpegRunner final : public FfmpegRunner {
public:
  [[nodiscard]] std::unique_ptr<FfmpegProcess> start(const QStringList &arguments) override;
  QCoro::Task<QByteArray> runToEnd(QStringList arguments) override;
  [[nodiscard]] bool findFfmpeg() const override;
};

// Whether a file named "ffmpeg" exists in a directory of the colon-separated `path`.
[[nodiscard]] bool findFfmpegOn(const QString &path);

}  // namespace tuvo
