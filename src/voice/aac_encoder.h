#pragma once

#include "voice/audio_decoder.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tuvo {

class FfmpegRunner;

class RecordingSaveException : public VoiceFileException {
  using VoiceFileException::VoiceFileException;
};

// Raw PCM handed over in parts, in order, to one encoder that works while the next part is
// still being made. Dropped before `finish` has completed, it stops and leaves no target.
class PcmEncoding {
public:
  virtual ~PcmEncoding() = default;
  virtual void write(const QByteArray &pcm) = 0;
  // Ends the input and waits for the target; throws RecordingSaveException.
  virtual QCoro::Task<void> finish() = 0;
};

// Raw PCM file to an M4A file with AAC audio. The target is replaced only by a complete
// encode: ffmpeg writes "<target>.part.m4a", which is renamed into place.
class AacEncoder {
public:
  explicit AacEncoder(FfmpegRunner &runner) : m_runner(runner) {}

  // Throws RecordingSaveException.
  QCoro::Task<void> encode(QString pcmFile, QString target, int bitRate = 48000, int sampleRate = 16000);
  // The same encoding fed through `PcmEncoding::write`; throws RecordingSaveException when
  // ffmpeg cannot start.
  [[nodiscard]] std::unique_ptr<PcmEncoding> startEncoding(const QString &target, int bitRate = 48000,
                                                           int sampleRate = 16000);

private:
  QCoro::Task<void> encodeInto(QString pcmFile, QString part, QString target, int bitRate, int sampleRate);

  FfmpegRunner &m_runner;
};

}  // namespace tuvo
