#pragma once

#include "app/root_ports.h"
#include "voice/transcription/speech_consent.h"
#include "voice/transcription/speech_failure.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AacEncoder;
class AttachmentStore;
class CloudSummariser;
class JsonFileStore;
class NoteStore;
class OnDeviceSummariser;
class SummariserRegistry;
class SummaryService;
class SystemSummariser;
class TranscriptionEnginePolicy;
class TranscriptionQueue;
class VoiceRecorder;
struct FinishedRecording;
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
  // The notes the transcription queue writes into; no queue without them.
  NoteStore *notes = nullptr;
  // Names the service client's failures for the queue and the consent texts.
  SpeechFailureReader failures;
  // Where the consent question after a recording is asked; without it nobody is asked.
  SpeechConsentScreen consentScreen;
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

  // The summarisers, the engine policy and the transcription queue (null without notes).
  [[nodiscard]] TranscriptionEnginePolicy &policy() const { return *m_policy; }
  [[nodiscard]] SummaryService &summaries() const { return *m_summaries; }
  [[nodiscard]] const SpeechFailureReader &failures() const { return m_options.failures; }
  [[nodiscard]] OnDeviceSummariser &onDeviceSummariser() const { return *m_onDeviceSummariser; }
  [[nodiscard]] TranscriptionQueue *queue() const { return m_queue.get(); }
  [[nodiscard]] FfmpegRunner &runner() const { return *m_runner; }
  [[nodiscard]] AudioDecoder &decoder() const { return *m_decoder; }
  // Finished recordings go into their notes and are queued; the sweep runs through it.
  void setRecorder(VoiceRecorder *recorder);
  // Stores the recording under its SHA-256, adds it to the end of its note and queues its
  // transcription. Throws when the file cannot be stored or the note is gone.
  QCoro::Task<void> attachRecording(FinishedRecording recording, QString noteId);
  // Pumps the queue and asks for consent when the service wants it; not awaited.
  void offerTranscription();
  // The assistant's translation of a new transcript (note id, hash, language code), run when
  // live translation is on; none while there is no assistant.
  using TranscriptTranslator = std::function<void(const QString &, const QString &, const QString &)>;
  void setTranscriptTranslator(TranscriptTranslator translate) { m_translate = std::move(translate); }
  // A new signed-in client starts the cloud work that waited for one; not awaited.
  void sessionChanged();

  void loadAndPumpQueue() override;
  void sweepStrayRecordings() override;
  void unloadSummaryModel() override;
  void resumePendingNoiseRemovals() override;
  void dispose() override;

  QFuture<int> sweepBlobs(const QSet<QString> &keep) override;
  QFuture<int> sweepCleanCopies(const QSet<QString> &keep) override;

private:
  void buildNoiseRemoval(VoiceSettings &settings);
  void buildTranscribers(VoiceSettings &settings);
  void buildSummaries(VoiceSettings &settings);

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
  std::unique_ptr<TranscriptionEnginePolicy> m_policy;
  std::unique_ptr<SystemSummariser> m_systemSummariser;
  std::unique_ptr<OnDeviceSummariser> m_onDeviceSummariser;
  std::unique_ptr<SummariserRegistry> m_summaryRegistry;
  std::unique_ptr<CloudSummariser> m_cloudSummariser;
  std::unique_ptr<SummaryService> m_summaries;
  std::unique_ptr<JsonFileStore> m_queueFile;
  std::unique_ptr<TranscriptionQueue> m_queue;
  VoiceRecorder *m_recorder = nullptr;
  VoiceSettings *m_settings = nullptr;
  std::weak_ptr<SpeechServiceClient> m_lastClient;
  TranscriptTranslator m_translate;
};

}  // namespace tuvo
