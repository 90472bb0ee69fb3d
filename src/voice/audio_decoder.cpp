/*
 * Turns a recording into raw 16 kHz mono PCM in a temporary file by running ffmpeg, in two ways.
 * decode() lets ffmpeg write the file itself and answers after the child has exited, leaving the
 * file to the caller. startDecoding() has ffmpeg write to its standard output, which
 * FfmpegPcmDecoding appends to the file chunk by chunk, so a reader can wait for a number of
 * samples while ffmpeg still runs. That object owns the child and the file, and its destructor
 * ends both.
 */
#include "voice/audio_decoder.h"

#include "core/log.h"
#include "voice/ffmpeg_process.h"
#include "voice/voice_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <optional>

namespace tuvo {

namespace {
const QString kCannotRead = QStringLiteral("This recording could not be read.");
const QString kNoAudioToRead = QStringLiteral("This recording has no audio in it.");
const QString kCannotDecodeHere = QStringLiteral("This build cannot read recordings on the device.");

// 0:a:0 picks the first audio stream of the input. s16le has no header and two bytes per sample,
// so half the output's size is its sample count.
QStringList pcmDecodeArguments(const QString &recording, const QString &output) {
  return {QStringLiteral("-i"), recording, QStringLiteral("-map"), QStringLiteral("0:a:0"),
          QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("16000"),
          QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-f"),
          QStringLiteral("s16le"), QStringLiteral("-y"), output};
}

// ffmpeg writes to its standard output and the samples are appended here, so the count of
// samples in the file is always exact.
class FfmpegPcmDecoding final : public PcmDecoding {
public:
  FfmpegPcmDecoding(QString recording, QString pcm) : m_recording(std::move(recording)), m_out(pcm) {}

  // The signals are cut first, because their handlers capture this object and destroying a running
  // child waits for it to finish. The file is removed after the child is gone, when nothing can
  // append to it.
  ~FfmpegPcmDecoding() override {
    if (m_child) {
      m_child->disconnect();
      killNow(*m_child);
      m_child.reset();
    }
    m_out.close();
    QFile::remove(m_out.fileName());
  }

  void begin(FfmpegRunner &runner) {
    // Unbuffered, so the bytes counted in m_bytes have already left this process's buffers when a
    // reader opens the file by name.
    if (!m_out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
      logFailure(QStringLiteral("could not create %1: ").arg(m_out.fileName()), m_out.errorString());
      throw AudioDecodeException(kCannotRead);
    }
    try {
      m_child = runner.start(pcmDecodeArguments(m_recording, QStringLiteral("pipe:1")));
    } catch (const ProcessStartError &error) {
      logFailure(QStringLiteral("could not start ffmpeg to decode: "), error);
      throw AudioDecodeException(kCannotDecodeHere);
    }
    QObject::connect(m_child.get(), &FfmpegProcess::stdoutData, m_child.get(),
                     [this](const QByteArray &bytes) { append(bytes); });
    QObject::connect(m_child.get(), &FfmpegProcess::exited, m_child.get(), [this](int code) { end(code); });
  }

  [[nodiscard]] QString file() const override { return m_out.fileName(); }
  [[nodiscard]] std::optional<qint64> total() const override {
    if (!m_ended || m_error) return std::nullopt;
    return m_bytes / 2;
  }

  // Each round leaves a fresh promise in m_wake for append(), end() or fail() to finish through
  // wake(), then tests again. There is one m_wanted and one m_wake, so one wait may be pending at
  // a time.
  QCoro::Task<qint64> waitForSamples(qint64 samples) override {
    while (!m_ended && m_bytes / 2 < samples) {
      m_wanted = samples;
      m_wake = std::make_shared<QPromise<void>>();
      m_wake->start();
      QFuture<void> woken = m_wake->future();
      co_await woken;
    }
    if (m_error) throw AudioDecodeException(*m_error);
    co_return m_bytes / 2;
  }

private:
  void append(const QByteArray &bytes) {
    if (m_ended) return;
    if (m_out.write(bytes) != bytes.size()) {
      logFailure(QStringLiteral("could not write %1: ").arg(m_out.fileName()), m_out.errorString());
      // An exit reported after fail() finds m_ended set, so end() leaves this error in place.
      killNow(*m_child);
      fail(kCannotRead);
      return;
    }
    m_bytes += bytes.size();
    // A wait for 16000 samples ends at 32000 bytes; an odd last byte does not count until its
    // other half arrives.
    if (m_bytes / 2 >= m_wanted) wake();
  }

  void end(int code) {
    if (m_ended) return;
    if (code != 0) {
      logFailure(QStringLiteral("ffmpeg could not decode %1: ").arg(m_recording), m_child->errorText());
      fail(kCannotRead);
    } else if (m_bytes / 2 == 0) {
      fail(kNoAudioToRead);
    } else {
      m_ended = true;
      wake();
    }
  }

  void fail(const QString &message) {
    m_error = message;
    m_ended = true;
    wake();
  }

  void wake() {
    if (!m_wake) return;
    // m_wake is emptied before finish(), so a waiter that resumes and waits again can store a new
    // promise without losing it.
    const std::shared_ptr<QPromise<void>> woken = std::move(m_wake);
    woken->finish();
  }

  QString m_recording;
  QFile m_out;
  std::unique_ptr<FfmpegProcess> m_child;
  qint64 m_bytes = 0;
  qint64 m_wanted = 0;
  bool m_ended = false;
  std::optional<QString> m_error;
  std::shared_ptr<QPromise<void>> m_wake;
};

}  // namespace

void DecodedPcm::deleteFile() const {
  if (!file.isEmpty()) QFile::remove(file);
}

AudioDecoder::AudioDecoder(FfmpegRunner &runner, QString tempFolder)
    : m_runner(runner), m_tempFolder(std::move(tempFolder)) {}

QCoro::Task<DecodedPcm> AudioDecoder::decode(QString recording) {
  if (m_tempFolder.isEmpty()) {
    logFailure(QStringLiteral("could not decode: no private folder for the decoded audio"));
    throw AudioDecodeException(kCannotRead);
  }
  const QString pcm = uniqueWorkPath(m_tempFolder, QStringLiteral("tuvo-decode-"), QStringLiteral(".pcm"));
  std::unique_ptr<FfmpegProcess> child;
  try {
    child = m_runner.start(pcmDecodeArguments(recording, pcm));
  } catch (const ProcessStartError &error) {
    logFailure(QStringLiteral("could not start ffmpeg to decode: "), error);
    throw AudioDecodeException(kCannotDecodeHere);
  }
  const auto code = co_await waitForExit(child.get());
  const QString errorText = child->errorText();
  // 96000 bytes give 48000 samples, which is three seconds; a file that ffmpeg did not create
  // counts as zero samples.
  const DecodedPcm result{pcm, 16000, QFileInfo(pcm).exists() ? QFileInfo(pcm).size() / 2 : 0};
  // The exit code is an optional: when there is none it compares unequal to 0 and is handled as a
  // failure.
  if (code == 0 && result.sampleCount > 0) co_return result;
  result.deleteFile();
  if (code == 0) throw AudioDecodeException(kNoAudioToRead);
  logFailure(QStringLiteral("ffmpeg could not decode %1: ").arg(recording), errorText);
  throw AudioDecodeException(kCannotRead);
}

std::unique_ptr<PcmDecoding> AudioDecoder::startDecoding(const QString &recording) {
  if (m_tempFolder.isEmpty()) {
    logFailure(QStringLiteral("could not decode: no private folder for the decoded audio"));
    throw AudioDecodeException(kCannotRead);
  }
  auto decoding = std::make_unique<FfmpegPcmDecoding>(
      recording, uniqueWorkPath(m_tempFolder, QStringLiteral("tuvo-decode-"), QStringLiteral(".pcm")));
  // If begin() throws, the unique_ptr destroys the object, and its destructor removes the output
  // file.
  decoding->begin(m_runner);
  return decoding;
}

}  // namespace tuvo
