#pragma once

// Scripted ffmpeg children for the voice tests (header only: the shared testing library
// does not link the voice feature).

#include "voice/ffmpeg_process.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace tuvo::testing {

class FakeFfmpegProcess final : public FfmpegProcess {
public:
  explicit FakeFfmpegProcess(QStringList args) : arguments(std::move(args)) {}

  QStringList arguments;
  QByteArray written;
  bool stdinClosed = false;
  int kills = 0;
  // Runs when standard input is closed (an encoder finishing its file, for example).
  std::function<void(FakeFfmpegProcess &)> onStdinClosed;

  void emitStdout(const QByteArray &bytes) { deliverStdout(bytes); }
  void emitStderr(const QByteArray &bytes) { deliverStderr(bytes); }
  void exit(int code) { deliverExit(code); }

  [[nodiscard]] qint64 pid() const override { return 4242; }
  void write(const QByteArray &bytes) override {
    if (!stdinClosed && !hasExited()) written += bytes;
  }
  void closeStdin() override {
    if (stdinClosed) return;
    stdinClosed = true;
    if (onStdinClosed) onStdinClosed(*this);
  }

protected:
  // Like a real child, the exit arrives in a later event-loop turn.
  void sendKill() override {
    ++kills;
    QTimer::singleShot(0, this, [this] { deliverExit(-9); });
  }
};

class FakeFfmpegRunner final : public FfmpegRunner {
public:
  bool present = true;
  bool failStart = false;
  // Called for every started child before it is handed out.
  std::function<void(FakeFfmpegProcess &)> onStart;
  std::function<QByteArray(const QStringList &)> runToEndAnswer;
  std::vector<QPointer<FakeFfmpegProcess>> started;
  QList<QStringList> startedArguments;

  std::unique_ptr<FfmpegProcess> start(const QStringList &arguments) override {
    if (failStart || !present) {
      throw ProcessStartError(QStringLiteral("ffmpeg"), leadingArguments() + arguments,
                              QStringLiteral("No such file or directory"), 2);
    }
    auto child = std::make_unique<FakeFfmpegProcess>(arguments);
    started.push_back(child.get());
    startedArguments.append(arguments);
    if (onStart) onStart(*child);
    return child;
  }

  QCoro::Task<QByteArray> runToEnd(QStringList arguments) override {
    if (!present) {
      throw ProcessStartError(QStringLiteral("ffmpeg"), arguments, QStringLiteral("No such file or directory"), 2);
    }
    co_return runToEndAnswer ? runToEndAnswer(arguments) : QByteArray();
  }

  [[nodiscard]] bool findFfmpeg() const override { return present; }

  [[nodiscard]] FakeFfmpegProcess *last() const { return started.empty() ? nullptr : started.back().data(); }
};

}  // namespace tuvo::testing
