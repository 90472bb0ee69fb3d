#include "voice/aac_encoder.h"

#include "core/log.h"
#include "voice/ffmpeg_process.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace tuvo {

namespace {
const QString kCannotSave = QStringLiteral("This recording could not be saved.");
}

QCoro::Task<void> AacEncoder::encode(QString pcmFile, QString target, int bitRate, int sampleRate) {
  const QString part = target + QStringLiteral(".part.m4a");
  try {
    co_await encodeInto(pcmFile, part, target, bitRate, sampleRate);
    co_return;
  } catch (const RecordingSaveException &) {
    QFile::remove(part);
    throw;
  } catch (const std::exception &error) {
    QFile::remove(part);
    logFailure(QStringLiteral("could not save a recording: "), error);
  }
  throw RecordingSaveException(kCannotSave);
}

QCoro::Task<void> AacEncoder::encodeInto(QString pcmFile, QString part, QString target, int bitRate, int sampleRate) {
  if (QFileInfo(pcmFile).size() < 2) throw RecordingSaveException(QStringLiteral("This recording has no audio in it."));
  std::unique_ptr<FfmpegProcess> child;
  try {
    child = m_runner.start({QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ar"),
                            QString::number(sampleRate), QStringLiteral("-ac"), QStringLiteral("1"),
                            QStringLiteral("-i"), pcmFile, QStringLiteral("-c:a"), QStringLiteral("aac"),
                            QStringLiteral("-b:a"), QString::number(bitRate), QStringLiteral("-f"),
                            QStringLiteral("ipod"), QStringLiteral("-y"), part});
  } catch (const ProcessStartError &error) {
    logFailure(QStringLiteral("could not start ffmpeg to encode: "), error);
    throw RecordingSaveException(QStringLiteral("This build cannot save recordings on the device."));
  }
  const auto code = co_await waitForExit(child.get());
  if (code != 0) {
    logFailure(QStringLiteral("ffmpeg could not encode %1: ").arg(pcmFile), child->errorText());
    throw RecordingSaveException(kCannotSave);
  }
  // rename(2) replaces the target in one step, so it is never missing or half written.
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
    throw std::runtime_error("could not move the encoded file into place");
  }
}

}  // namespace tuvo
