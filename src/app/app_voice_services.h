#pragma once

#include "app/root_ports.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AacEncoder;
class AttachmentStore;
class AudioDecoder;
class CleanCopyFolder;
class ConnectivityMonitor;
class FfmpegRunner;
class ModelDownloadManager;
class MuffletLibrary;
class NoiseRemovalService;
class OnDeviceTranscriber;
class SpeechServiceClient;
class SystemTranscriber;
class CloudTranscriber;
class TranscriberRegistry;
class TranscriptionService;
class VoiceSettings;
enum class TranscriptEngine;

struct AppVoiceServicesOptions {
  QString supportFolder;
  bool noiseRemoverAvailable = false;
  MuffletLibrary *library = nullptr;  // the shared library when null
  // The attachment transfer of the signed-in account, when there is one.
  std::function<RootAttachmentTransfer *()> transfer;
  // The signed-in session's speech client; nothing when signed out (or when not given).
  std::function<std::shared_ptr<SpeechServiceClient>()> speechClient;
  // The effective transcription engine; the cloud when not given or when it gives nothing.
  std::function<std::optional<TranscriptEngine>()> transcriptEngine;
};

// The voice services the root drives: the noise removal (built only when libmufflet is
// usable), the shared model downloads and the sweep of clean copies. The other voice services join here as they come.
class AppVoiceServices final : public RootVoiceServices, public RootFileSweeper {
public:
  AppVoiceServices(VoiceSettings &settings, AppVoiceServicesOptions options);
  ~AppVoiceServices() override;

  // Null when the noise remover is not available.
  [[nodiscard]] NoiseRemovalService *noiseRemoval() const { return m_noise.get(); }
  [[nodiscard]] CleanCopyFolder &cleanCopies() const { return *m_cleanCopies; }
  // The blobs of every attachment, named by their SHA-256.
  [[nodiscard]] AttachmentStore &blobs() const { return *m_blobs; }
  // The shared manager of on-device models (the speech model's catalogue; the summary
  // model is downloaded through it too).
  [[nodiscard]] ModelDownloadManager &sharedModels() const { return *m_sharedModels; }
  // The transcribers: the registry of on-device engines [system, on-device], the cloud, and
  // the service that picks between them at every call.
  [[nodiscard]] TranscriberRegistry &transcribers() const { return *m_registry; }
  [[nodiscard]] OnDeviceTranscriber &onDeviceTranscriber() const { return *m_onDevice; }
  [[nodiscard]] TranscriptionService &transcription() const { return *m_transcription; }
  // The player's reload, told when a clean copy is finished or turned off.
  void setOnCleaned(std::function<void(const QString &hash)> onCleaned) { m_onCleaned = std::move(onCleaned); }
  // The local file of a recording; its bytes are fetched when missing and kept only when
  // their SHA-256 is the hash.
  QCoro::Task<std::optional<QString>> recordingFile(QString hash);

  void loadAndPumpQueue() override {}
  void sweepStrayRecordings() override {}
  void unloadSummaryModel() override {}
  void resumePendingNoiseRemovals() override;
  void dispose() override;

  QFuture<int> sweepBlobs(const QSet<QString> &keep) override;
  QFuture<int> sweepCleanCopies(const QSet<QString> &keep) override;

private:
  void buildNoiseRemoval(VoiceSettings &settings);
  void buildTranscribers(VoiceSettings &settings);

  AppVoiceServicesOptions m_options;
  std::unique_ptr<FfmpegRunner> m_runner;
  std::unique_ptr<AudioDecoder> m_decoder;
  std::unique_ptr<AacEncoder> m_encoder;
  std::unique_ptr<CleanCopyFolder> m_cleanCopies;
  std::unique_ptr<AttachmentStore> m_blobs;
  std::unique_ptr<ConnectivityMonitor> m_monitor;
  std::unique_ptr<NoiseRemovalService> m_noise;
  std::unique_ptr<ModelDownloadManager> m_sharedModels;
  std::unique_ptr<SystemTranscriber> m_system;
  std::unique_ptr<OnDeviceTranscriber> m_onDevice;
  std::unique_ptr<TranscriberRegistry> m_registry;
  std::unique_ptr<CloudTranscriber> m_cloud;
  std::unique_ptr<TranscriptionService> m_transcription;
  std::function<void(const QString &)> m_onCleaned;
};

}  // namespace tuvo
