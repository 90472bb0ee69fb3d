/*
 * Starts external programs and generates, stores and measures audio data. Children run through
 * `runTool`, which blocks the caller and collects the exit code and both output streams;
 * `probeSeconds` builds on it. Failures come back as values (-1, false or empty bytes), so callers
 * have to check them.
 */
#pragma once

// Real-program helpers for the voice tests (header only).

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

namespace tuvo::testing {

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

inline bool hasProgram(const QString &name) {
  return !QStandardPaths::findExecutable(name).isEmpty();
}

inline ToolRun runTool(const QString &program, const QStringList &args, const QByteArray &input = {}) {
  QProcess p;
  p.start(program, args);
  ToolRun run;
  // A program that cannot start keeps the default -1 and empty output.
  if (!p.waitForStarted()) return run;
  if (!input.isEmpty()) p.write(input);
  // Signals end of input; a child that reads standard input to its end would otherwise keep
  // waiting.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  // A crash also gives -1, so it cannot pass for a normal exit code.
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = p.readAllStandardOutput();
  run.err = p.readAllStandardError();
  return run;
}

// s16le mono PCM of a sine tone (amplitude 0.5).
inline QByteArray sinePcm(qint64 samples, double frequency = 440, int rate = 16000) {
  QByteArray out(samples * 2, '\0');
  for (qint64 i = 0; i < samples; ++i) {
    const auto v = qint16(std::lround(16383 * std::sin(2 * M_PI * frequency * double(i) / rate)));
    // Low byte first: a 1000 Hz tone at rate 16000 peaks at i = 4 with 16383 (0x3FFF), stored as
    // FF 3F.
    out[2 * i] = char(v & 0xFF);
    out[2 * i + 1] = char((v >> 8) & 0xFF);
  }
  return out;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  // Replaces existing content; a short write counts as failure.
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path) {
  QFile f(path);
  // An unopenable file and an empty one look the same to the caller.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Duration in seconds by ffprobe, or -1.
inline double probeSeconds(const QString &path) {
  const auto run =
      runTool(QStringLiteral("ffprobe"),
              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
               QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
  bool ok = false;
  const double s = run.out.trimmed().toDouble(&ok);
  // Needs both checks, since a clean exit may still print no number.
  return run.exitCode == 0 && ok ? s : -1;
}

}  // namespace tuvo::testing
