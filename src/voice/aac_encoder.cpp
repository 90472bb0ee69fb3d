/*
 * Encodes raw 16-bit mono PCM to AAC in an M4A file by running ffmpeg. encode reads a finished PCM
 * file, while startEncoding returns an object that is fed through write and completed by finish.
 * Both ways write to a part file beside the target, rename it only after exit code 0 and report
 * failures as RecordingSaveException. The part file of a failed run is removed by encode in its
 * handlers and by the stream in its destructor.
 */
#include "voice/aac_encoder.h"

#include "core/log.h"
#include "voice/ffmpeg_process.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace tuvo {

namespace {
const QString kCannotSave = QStringLiteral("This recording could not be saved.");
const QString kNoAudioToSave = QStringLiteral("This recording has no audio in it.");
const QString kCannotEncodeHere = QStringLiteral("This build cannot save recordings on the device.");

QStringList aacEncodeArguments(const QString &input, const QString &part, int bitRate, int sampleRate) {
  // Raw PCM has no header, so format, rate and channel count must stand before -i, where they
  // describe the input. -y lets ffmpeg overwrite a part file left from an earlier run.
  return {QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ar"), QString::number(sampleRate),
          QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-i"), input, QStringLiteral("-c:a"),
          QStringLiteral("aac"), QStringLiteral("-b:a"), QString::number(bitRate), QStringLiteral("-f"),
          QStringLiteral("ipod"), QStringLiteral("-y"), part};
}

// rename(2) replaces the target in one step, so it is never missing or half written.
void moveEncodedIntoPlace(const QString &part, const QString &target) {
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
    throw std::runtime_error("could not move the encoded file into place");
  }
}

class AacStreamEncoding final : public PcmEncoding {
public:
  AacStreamEncoding(std::unique_ptr<FfmpegProcess> child, QString part, QString target)
      : m_child(std::move(child)), m_part(std::move(part)), m_target(std::move(target)) {}

  ~AacStreamEncoding() override {
    if (m_done) return;
    // The process goes first, then the file it was writing.
    killNow(*m_child);
    m_child.reset();
    QFile::remove(m_part);
  }

  void write(const QByteArray &pcm) override {
    m_bytes += pcm.size();
    m_child->write(pcm);
  }

  QCoro::Task<void> finish() override {
    // One 16-bit sample takes two bytes, so anything shorter holds no sound.
    if (m_bytes < 2) throw RecordingSaveException(kNoAudioToSave);
    // End of input tells ffmpeg to complete the file and exit; the wait below depends on it.
    m_child->closeStdin();
    const auto code = co_await waitForExit(m_child.get());
    if (code != 0) {
      logFailure(QStringLiteral("ffmpeg could not encode %1: ").arg(m_target), m_child->errorText());
      throw RecordingSaveException(kCannotSave);
    }
    try {
      moveEncodedIntoPlace(m_part, m_target);
    } catch (const std::exception &error) {
      logFailure(QStringLiteral("could not save a recording: "), error);
      throw RecordingSaveException(kCannotSave);
    }
    // Set only after the rename: on each throw above it stays false and the destructor removes the
    // part file.
    m_done = true;
  }

private:
  std::unique_ptr<FfmpegProcess> m_child;
  QString m_part;
  QString m_target;
  qint64 m_bytes = 0;
  bool m_done = false;
};

}  // namespace

std::unique_ptr<PcmEncoding> AacEncoder::startEncoding(const QString &target, int bitRate, int sampleRate) {
  // In the same folder as the target, since rename cannot cross file systems.
  const QString part = target + QStringLiteral(".part.m4a");
  try {
    return std::make_unique<AacStreamEncoding>(
        m_runner.start(aacEncodeArguments(QStringLiteral("pipe:0"), part, bitRate, sampleRate)), part, target);
  } catch (const ProcessStartError &error) {
    logFailure(QStringLiteral("could not start ffmpeg to encode: "), error);
    throw RecordingSaveException(kCannotEncodeHere);
  }
}

// The strings come by value so that the coroutine holds its own copies across co_await, even if
// the caller's are gone by then.
QCoro::Task<void> AacEncoder::encode(QString pcmFile, QString target, int bitRate, int sampleRate) {
  const QString part = target + QStringLiteral(".part.m4a");
  try {
    co_await encodeInto(pcmFile, part, target, bitRate, sampleRate);
    co_return;
  } catch (const RecordingSaveException &) {
    // This error already carries a specific message, so it passes unchanged; other errors are
    // logged and become the general one.
    QFile::remove(part);
    throw;
  } catch (const std::exception &error) {
    QFile::remove(part);
    logFailure(QStringLiteral("could not save a recording: "), error);
  }
  throw RecordingSaveException(kCannotSave);
}

QCoro::Task<void> AacEncoder::encodeInto(QString pcmFile, QString part, QString target, int bitRate, int sampleRate) {
  // A missing file has size 0 here and is reported as having no audio.
  if (QFileInfo(pcmFile).size() < 2) throw RecordingSaveException(kNoAudioToSave);
  std::unique_ptr<FfmpegProcess> child;
  try {
    child = m_runner.start(aacEncodeArguments(pcmFile, part, bitRate, sampleRate));
  } catch (const ProcessStartError &error) {
    logFailure(QStringLiteral("could not start ffmpeg to encode: "), error);
    throw RecordingSaveException(kCannotEncodeHere);
  }
  const auto code = co_await waitForExit(child.get());
  if (code != 0) {
    logFailure(QStringLiteral("ffmpeg could not encode %1: ").arg(pcmFile), child->errorText());
    throw RecordingSaveException(kCannotSave);
  }
  moveEncodedIntoPlace(part, target);
}

}  // namespace tuvo
