// The on-device transcription worker: one recording per run. The input record arrives as
// JSON on stdin, the words leave as JSON on stdout; a failure is one line on stderr and exit
// code 1. The speech library runs only in here, so a model file that makes it end its
// process ends this program and never the application.

#include "core/json/json.h"
#include "voice/speech/on_device_recognition.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QFile in;
  QFile out;
  if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
    return 1;
  try {
    const QByteArray request = in.read(1 << 20);
    const auto input = tuvo::OnDeviceTranscriptionInput::fromJson(tuvo::json::parseUtf8(request));
    if (!input)
      throw std::runtime_error("malformed input record");
    QStringList folders;
#ifdef TUVO_SHERPA_DIR
    folders << QStringLiteral(TUVO_SHERPA_DIR);
#endif
    folders << QDir(QCoreApplication::applicationDirPath() + u"/../lib"_s).absolutePath() << QString();
    const QList<tuvo::TranscriptWord> words = tuvo::transcribeOnDevice(*input, folders);
    out.write(tuvo::json::encodeUtf8(tuvo::wordsToJson(words)));
    out.flush();
    return 0;
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
