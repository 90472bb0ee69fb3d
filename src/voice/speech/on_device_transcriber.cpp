/*
 * Transcribes a recording locally by preparing files for a worker process and reading back its
 * words. transcribe first checks readiness, then decodes the audio to a PCM file, copies the
 * voice-activity model beside it and passes the paths to runWorker as JSON. The worker's words
 * become segments here. Because the speech library runs in the other process, a crash inside it
 * arrives as an exit status and ends only that one transcription.
 */
#include "voice/speech/on_device_transcriber.h"

#include "core/json/json.h"
#include "core/log.h"
#include "voice/audio_decoder.h"
#include "voice/models/model_download_manager.h"
#include "voice/speech/on_device_recognition.h"
#include "voice/speech/transcript_words.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

#include <qcoro/qcoroprocess.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The words of the worker are small (tens of bytes each); anything beyond this is not ours.
constexpr qint64 kMaxWorkerOutput = 64 << 20;

// False means there is no usable copy: an empty source counts as a failure, and a partly written
// target is removed. The flush makes write errors that were still buffered, such as a full disk,
// show up in the result.
bool copyVadModel(const QString &from, const QString &to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly))
    return false;
  QFile target(to);
  if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  const QByteArray bytes = source.readAll();
  const bool ok = !bytes.isEmpty() && target.write(bytes) == bytes.size() && target.flush();
  target.close();
  if (!ok)
    QFile::remove(to);
  return ok;
}

}  // namespace

const QStringList &OnDeviceTranscriber::languages() {
  static const QStringList kLanguages{u"bg"_s, u"hr"_s, u"cs"_s, u"da"_s, u"nl"_s, u"en"_s, u"et"_s,
                                      u"fi"_s, u"fr"_s, u"de"_s, u"el"_s, u"hu"_s, u"it"_s, u"lv"_s,
                                      u"lt"_s, u"mt"_s, u"pl"_s, u"pt"_s, u"ro"_s, u"sk"_s, u"sl"_s,
                                      u"es"_s, u"sv"_s, u"ru"_s, u"uk"_s};
  return kLanguages;
}

OnDeviceTranscriber::OnDeviceTranscriber(ModelDownloadManager &models, AudioDecoder &decoder, QString assetsFolder,
                                         LocalModel model, LanguageGetter language, OnDeviceTranscriberOptions options)
    : m_models(models), m_decoder(decoder), m_assetsFolder(std::move(assetsFolder)), m_model(std::move(model)),
      m_language(std::move(language)), m_options(std::move(options)) {}

// The language is judged before the model, so nobody is told to download a model that cannot serve
// them. With no language set, only the model's state decides.
QCoro::Task<TranscriberReadiness> OnDeviceTranscriber::readiness() {
  const std::optional<QString> spoken = m_language ? m_language() : std::nullopt;
  if (spoken && !languages().contains(*spoken))
    co_return TranscriberReadiness::unsupported;
  try {
    // A failed refresh is no reason to refuse: the status below then rests on what the manager
    // already knows.
    m_models.refreshQuietly();
  } catch (...) {
  }
  co_return m_models.status(m_model).state == LocalModelStatus::ready ? TranscriberReadiness::ready
                                                                      : TranscriberReadiness::needsDownload;
}

QCoro::Task<TranscriptionResult> OnDeviceTranscriber::transcribe(QString file, std::optional<QString> language,
                                                                 QString) {
  // The local variable hides the method of the same name, hence the explicit this.
  const TranscriberReadiness readiness = co_await this->readiness();
  if (readiness != TranscriberReadiness::ready)
    throw TranscriberUnavailable(readiness, QString::fromUtf16(readiness == TranscriberReadiness::needsDownload
                                                                   ? kNeedsDownload
                                                                   : kCannot));
  const QString folder = m_models.folderOf(m_model);
  DecodedPcm pcm;
  try {
    pcm = co_await m_decoder.decode(file);
  } catch (const AudioDecodeException &error) {
    // A file that cannot be decoded is reported as unsupported, with the decoder's own message.
    throw TranscriberUnavailable(TranscriberReadiness::unsupported, error.message());
  }

  // Derived from the PCM file's name, so recordings with different PCM files do not share a copy.
  const QString vadCopy = pcm.file + u".vad.onnx"_s;
  OnDeviceTranscriptionInput input;
  input.encoder = folder + u"/encoder.int8.onnx"_s;
  input.decoder = folder + u"/decoder.int8.onnx"_s;
  input.joiner = folder + u"/joiner.int8.onnx"_s;
  input.tokens = folder + u"/tokens.txt"_s;
  if (copyVadModel(m_assetsFolder + u'/' + QString::fromUtf16(kVadAsset), vadCopy))
    input.vadModel = vadCopy;
  input.pcmPath = pcm.file;
  input.sampleRate = pcm.sampleRate;
  input.sampleCount = pcm.sampleCount;

  // The failure is held back until both temporary files are deleted, then thrown on unchanged.
  std::exception_ptr failure;
  QList<TranscriptWord> words;
  try {
    words = co_await runWorker(json::encodeUtf8(input.toJson()));
  } catch (...) {
    failure = std::current_exception();
  }
  pcm.deleteFile();
  QFile::remove(vadCopy);
  if (failure)
    std::rethrow_exception(failure);

  TranscriptionResult result;
  result.engine = QString::fromUtf16(kEngine);
  const std::optional<QString> spoken = m_language ? m_language() : std::nullopt;
  // The caller's language wins, then the one from the getter, then "mul" for multiple languages:
  // no argument and a getter that gives "de" yields "de". This only labels the result; the
  // worker's input has no language field.
  result.language = language ? *language : spoken ? *spoken : u"mul"_s;
  result.segments = segmentTranscript(words);
  co_return result;
}

// Exchanges one JSON document each way: the input on stdin, the words on stdout. Exit code 0 means
// words, 1 a failure the worker explained itself.
QCoro::Task<QList<TranscriptWord>> OnDeviceTranscriber::runWorker(QByteArray input) {
  const QString program = m_options.workerProgram.isEmpty()
                              ? QCoreApplication::applicationDirPath() + u"/tuvo-transcribe-worker"_s
                              : m_options.workerProgram;
  QProcess worker;
  worker.setProgram(program);
  worker.start(QIODevice::ReadWrite);
  const bool started = co_await qCoro(worker).waitForStarted();
  if (!started)
    throw std::runtime_error("The transcription worker could not start: " + worker.errorString().toStdString());
  worker.write(input);
  // Gives the worker end of file on stdin, the sign that its input is complete.
  worker.closeWriteChannel();
  const bool finished = co_await qCoro(worker).waitForFinished(m_options.workerTimeout);
  if (!finished) {
    worker.kill();
    // Lets the killed process be collected before the QProcess is destroyed at the end of the
    // scope.
    worker.waitForFinished(5000);
    throw std::runtime_error("The transcription worker did not finish in time.");
  }
  // Our own failures are the last line on stderr with exit code 1; any other end is the
  // speech library ending the process, whose text is only worth a log line.
  const QByteArray errorText = worker.readAllStandardError().trimmed().right(4000);
  if (worker.exitStatus() != QProcess::NormalExit || worker.exitCode() != 0)
    logFailure(u"transcription worker: "_s, QString::fromUtf8(errorText));
  // The exit status is tested first, since the exit code means nothing after a crash.
  if (worker.exitStatus() != QProcess::NormalExit || (worker.exitCode() != 0 && worker.exitCode() != 1))
    throw std::runtime_error("The speech library stopped the transcription.");
  // Takes the text after the last newline: "loading\nno model" gives "no model". Without a newline
  // lastIndexOf returns -1 and the whole text is used. The trim above keeps a trailing newline
  // from leaving this empty.
  if (worker.exitCode() == 1)
    throw std::runtime_error("On-device transcription failed: " +
                             errorText.mid(errorText.lastIndexOf('\n') + 1).toStdString());
  const QByteArray output = worker.read(kMaxWorkerOutput);
  co_return wordsFromJson(json::parseUtf8(output));
}

}  // namespace tuvo
