#pragma once

// Speech fixtures made at test time (header only): spoken audio from espeak-ng and sox, and
// the tiny transducer of make_tiny_transducer.py under the speech model's file names.

#include "testing/voice/audio_tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace tuvo::testing {

// Where a step could not run, the reason to skip with; empty when everything is there.
struct SpeechFixture {
  QString skipReason;
  QString modelFolder;    // encoder/decoder/joiner ".int8.onnx" and tokens.txt
  QString speechPcm;      // s16le mono 16 kHz: sentence one, 2 s of silence, sentence two
  QString speechM4a;      // the same as a recording
  qint64 firstSentenceMs = 0;
  qint64 sampleCount = 0;
};

inline QString speechFileDigest(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&f);
  return QString::fromLatin1(hash.result().toHex());
}

inline double soxSeconds(const QString &path) {
  const ToolRun run = runTool(QStringLiteral("soxi"), {QStringLiteral("-D"), path});
  return run.exitCode == 0 ? run.out.trimmed().toDouble() : -1;
}

// Builds everything in `folder`; the generator script's path is given by the build.
inline SpeechFixture makeSpeechFixture(const QString &folder, const QString &generator) {
  SpeechFixture fx;
  for (const char *tool : {"espeak-ng", "sox", "soxi", "ffmpeg"}) {
    if (!hasProgram(QString::fromLatin1(tool))) {
      fx.skipReason = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
      return fx;
    }
  }
  const QDir dir(folder);
  fx.modelFolder = dir.filePath(QStringLiteral("model"));
  const ToolRun gen = runTool(QStringLiteral("/usr/bin/python3"), {generator, fx.modelFolder});
  if (gen.exitCode != 0) {
    fx.skipReason = QStringLiteral("the tiny transducer could not be made (Debian python3-onnx?): ") +
                    QString::fromUtf8(gen.err.right(300));
    return fx;
  }
  const auto path = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
  const QList<QStringList> steps{
      {QStringLiteral("espeak-ng"), QStringLiteral("-w"), path("a.wav"), QStringLiteral("This is sentence one.")},
      {QStringLiteral("espeak-ng"), QStringLiteral("-w"), path("b.wav"), QStringLiteral("And here is sentence two.")},
      {QStringLiteral("sox"), path("a.wav"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
       QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path("a16.wav")},
      {QStringLiteral("sox"), path("b.wav"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
       QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path("b16.wav")},
      {QStringLiteral("sox"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
       QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path("silence.wav"), QStringLiteral("trim"),
       QStringLiteral("0"), QStringLiteral("2")},
      {QStringLiteral("sox"), path("a16.wav"), path("silence.wav"), path("b16.wav"), path("speech.wav")},
      {QStringLiteral("sox"), path("speech.wav"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
       QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"), path("speech.pcm")},
      {QStringLiteral("ffmpeg"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
       QStringLiteral("-y"), QStringLiteral("-i"), path("speech.wav"), QStringLiteral("-c:a"), QStringLiteral("aac"),
       QStringLiteral("-b:a"), QStringLiteral("48k"), QStringLiteral("-f"), QStringLiteral("ipod"), path("speech.m4a")},
  };
  for (const QStringList &step : steps) {
    const ToolRun run = runTool(step.first(), step.mid(1));
    if (run.exitCode != 0) {
      fx.skipReason = step.first() + QStringLiteral(" failed: ") + QString::fromUtf8(run.err.right(300));
      return fx;
    }
  }
  fx.speechPcm = path("speech.pcm");
  fx.speechM4a = path("speech.m4a");
  fx.firstSentenceMs = qint64(soxSeconds(path("a16.wav")) * 1000);
  fx.sampleCount = QFileInfo(fx.speechPcm).size() / 2;
  return fx;
}

}  // namespace tuvo::testing
