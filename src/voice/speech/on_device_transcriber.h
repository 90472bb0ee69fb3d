#pragma once

#include "voice/models/local_model.h"
#include "voice/speech/transcriber.h"

#include <QStringList>

#include <chrono>
#include <functional>

namespace tuvo {

class AudioDecoder;
class ModelDownloadManager;

struct OnDeviceTranscriberOptions {
  QString workerProgram;  // empty: "tuvo-transcribe-worker" beside the application
  std::chrono::milliseconds workerTimeout{std::chrono::hours(3)};
};

// Transcribes on this computer with the downloaded speech model. Each call decodes the
// recording, copies the voice-activity model beside the decoded audio, and runs the
// recogniser in a worker program of its own; both temporary files are deleted afterwards.
class OnDeviceTranscriber : public Transcriber {
public:
  static constexpr char16_t kEngine[] = u"sherpa/parakeet-tdt-0.6b-v3-int8";
  static constexpr char16_t kVadAsset[] = u"assets/speech/silero_vad.onnx";
  static constexpr char16_t kNeedsDownload[] = u"Download the speech model to transcribe on this device.";
  static constexpr char16_t kCannot[] = u"This device cannot transcribe on its own.";
  // The languages the speech model answers for.
  static const QStringList &languages();

  using LanguageGetter = std::function<std::optional<QString>()>;

  // `assetsFolder` holds the "assets/" tree (the application's folder).
  OnDeviceTranscriber(ModelDownloadManager &models, AudioDecoder &decoder, QString assetsFolder, LocalModel model,
                      LanguageGetter language, OnDeviceTranscriberOptions options = {});

  QCoro::Task<TranscriberReadiness> readiness() override;
  QCoro::Task<TranscriptionResult> transcribe(QString file, std::optional<QString> language,
                                              QString requestId) override;

private:
  QCoro::Task<QList<TranscriptWord>> runWorker(QByteArray input);

  ModelDownloadManager &m_models;
  AudioDecoder &m_decoder;
  QString m_assetsFolder;
  LocalModel m_model;
  LanguageGetter m_language;
  OnDeviceTranscriberOptions m_options;
};

}  // namespace tuvo
