#pragma once

#include "voice/audio_decoder.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tuvo {

class FfmpegRunner;

class RecordingSaveException : public VoiceFileException {
  using VoiceFileException::VoiceFileException;
};

// Raw PCM file to an M4A file with AAC audio. The target is replaced only by a complete
// encode: ffmpeg writes "<target>.part.m4a", which is renamed into place.
class AacEncoder {
public:
  explicit AacEncoder(FfmpegRunner &runner) : m_runner(runner) {}

  // Throws RecordingSaveException.
  QCoro::Task<void> encode(QString pcmFile, QString target, int bitRate = 48000, int sampleRate = 16000);

private:
  QCoro::Task<void> encodeInto(QString pcmFile, QString part, QString target, int bitRate, int sampleRate);

  FfmpegRunner &m_runner;
};

}  // namespace tuvo
