#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace tuvo {

class FfmpegRunner;

// A failure of a voice file service, with the fixed sentence the person sees.
class VoiceFileException : public std::exception {
public:
  explicit VoiceFileException(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
  [[nodiscard]] const QString &message() const { return m_message; }
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  QString m_message;
  std::string m_what;
};

class AudioDecodeException : public VoiceFileException {
  using VoiceFileException::VoiceFileException;
};

// Raw PCM (s16le, mono, 16 kHz) in a temporary file that its holder must delete.
struct DecodedPcm {
  QString file;
  int sampleRate = 16000;
  qint64 sampleCount = 0;

  // Deletes the file when it exists; file-system errors are ignored.
  void deleteFile() const;
};

// Raw PCM (s16le, mono, 16 kHz) decoded into a temporary file that may be read while it grows.
// Dropped, it stops the decoding and deletes the file.
class PcmDecoding {
public:
  virtual ~PcmDecoding() = default;
  [[nodiscard]] virtual QString file() const = 0;
  // Waits until the file holds at least `samples` samples or the decoding has ended, and
  // answers how many it holds; throws AudioDecodeException.
  virtual QCoro::Task<qint64> waitForSamples(qint64 samples) = 0;
  // All the samples there are, once the decoding has ended well.
  [[nodiscard]] virtual std::optional<qint64> total() const = 0;
};

// Any recording to a temporary Raw PCM file, through one ffmpeg run.
class AudioDecoder {
public:
  // `tempFolder` holds the decoded files: the private voice folder in the application.
  AudioDecoder(FfmpegRunner &runner, QString tempFolder);

  // Throws AudioDecodeException; no temporary file is left behind on failure.
  QCoro::Task<DecodedPcm> decode(QString recording);
  // The same decoding, readable while it runs; throws AudioDecodeException when it cannot start.
  [[nodiscard]] std::unique_ptr<PcmDecoding> startDecoding(const QString &recording);

private:
  FfmpegRunner &m_runner;
  QString m_tempFolder;
};

}  // namespace tuvo
