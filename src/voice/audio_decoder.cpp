#include "voice/audio_decoder.h"

#include "core/log.h"
#include "voice/ffmpeg_process.h"
#include "voice/voice_folder.h"

#include <QFile>
#include <QFileInfo>

namespace tuvo {

namespace {
const QString kCannotRead = QStringLiteral("This recording could not be read.");
}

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
    child = m_runner.start({QStringLiteral("-i"), recording, QStringLiteral("-map"), QStringLiteral("0:a:0"),
                            QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("16000"),
                            QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), QStringLiteral("-f"),
                            QStringLiteral("s16le"), QStringLiteral("-y"), pcm});
  } catch (const ProcessStartError &error) {
    logFailure(QStringLiteral("could not start ffmpeg to decode: "), error);
    throw AudioDecodeException(QStringLiteral("This build cannot read recordings on the device."));
  }
  const auto code = co_await waitForExit(child.get());
  const QString errorText = child->errorText();
  const DecodedPcm result{pcm, 16000, QFileInfo(pcm).exists() ? QFileInfo(pcm).size() / 2 : 0};
  if (code == 0 && result.sampleCount > 0) co_return result;
  result.deleteFile();
  if (code == 0) throw AudioDecodeException(QStringLiteral("This recording has no audio in it."));
  logFailure(QStringLiteral("ffmpeg could not decode %1: ").arg(recording), errorText);
  throw AudioDecodeException(kCannotRead);
}

}  // namespace tuvo
