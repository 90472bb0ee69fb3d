#pragma once

#include "core/json/json_value.h"
#include "voice/speech/transcript_words.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

namespace sherpa {
struct SherpaApi;
}

// What the worker program is given; every text is a file path.
struct OnDeviceTranscriptionInput {
  QString encoder;
  QString decoder;
  QString joiner;
  QString tokens;
  std::optional<QString> vadModel;  // none when the copy failed
  QString pcmPath;
  int sampleRate = 16000;
  qint64 sampleCount = 0;

  [[nodiscard]] json::Object toJson() const;
  // Nothing when a field is missing or of the wrong type.
  [[nodiscard]] static std::optional<OnDeviceTranscriptionInput> fromJson(const json::Value &value);
};

[[nodiscard]] json::Array wordsToJson(const QList<TranscriptWord> &words);
// Throws std::runtime_error for anything but a list of {"t", "s", "e"}.
[[nodiscard]] QList<TranscriptWord> wordsFromJson(const json::Value &value);

// Raw 16-bit little-endian mono PCM, read a stretch at a time.
class PcmFileReader {
public:
  explicit PcmFileReader(const QString &path);  // throws std::runtime_error
  [[nodiscard]] std::vector<float> read(qint64 start, qint64 count);
  [[nodiscard]] SampleReader reader() {
    return [this](qint64 start, qint64 count) { return read(start, count); };
  }

private:
  QFile m_file;
};

// A model file that the recogniser's runtime would choke on can end the process inside the
// library, so files are checked first: present, not empty, and opening like an ONNX model.
// Throws std::runtime_error naming the file.
void checkOnnxModelFile(const QString &path);

// Speech segments of the whole file from the voice-activity model; empty on any failure.
[[nodiscard]] QList<SampleRange> detectSpeechSegments(const sherpa::SherpaApi &api, const QString &vadModel,
                                                      PcmFileReader &pcm, qint64 total);

// The worker's body: the recording's words in time order. `libraryFolders` are where the
// speech library may be (an empty entry: the loader's search path). Throws on failure.
[[nodiscard]] QList<TranscriptWord> transcribeOnDevice(const OnDeviceTranscriptionInput &input,
                                                       const QStringList &libraryFolders);

// One recogniser over the transducer model, destroyed with the object.
class OfflineSpeechRecognizer {
public:
  OfflineSpeechRecognizer(const sherpa::SherpaApi &api, const OnDeviceTranscriptionInput &input);
  ~OfflineSpeechRecognizer();
  OfflineSpeechRecognizer(const OfflineSpeechRecognizer &) = delete;
  OfflineSpeechRecognizer &operator=(const OfflineSpeechRecognizer &) = delete;

  [[nodiscard]] QList<TranscriptWord> decodeChunk(PcmFileReader &pcm, SampleRange range);

private:
  const sherpa::SherpaApi &m_api;
  const void *m_recognizer = nullptr;
};

}  // namespace tuvo
