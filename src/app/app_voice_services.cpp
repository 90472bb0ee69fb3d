/*
 * Builds and owns the voice services and carries a finished recording into its note. The
 * recorder's callback leads to attachRecording, which stores the file as a blob, appends it to the
 * note, tells the noise removal and queues the transcription; the queue then reaches the
 * recording, the transcriber, the summariser and the translator through callbacks set up here.
 * Engines, speech client and account transfer are looked up at each use, so a changed setting or
 * session counts without rebuilding anything. The queue exists only with notes and the noise
 * removal only when it is available, so the methods that use them check for null.
 */
#include "app/app_voice_services.h"

#include "attachments/attachment.h"
#include "attachments/attachment_store.h"
#include "core/text/attachment_char.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "voice/recorder/voice_recorder.h"
#include "voice/transcription/engine_policy.h"
#include "voice/transcription/on_device_summariser.h"
#include "voice/transcription/summarisers.h"
#include "voice/transcription/transcription_queue.h"
#include "core/log.h"
#include "core/time/scheduler.h"
#include "voice/aac_encoder.h"
#include "voice/audio_decoder.h"
#include "voice/ffmpeg_process.h"
#include "voice/models/connectivity_monitor.h"
#include "voice/models/local_model.h"
#include "voice/models/model_download_manager.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/clean_job.h"
#include "voice/noise/mufflet_library.h"
#include "voice/noise/noise_cleaner.h"
#include "voice/noise/noise_removal_service.h"
#include "voice/noise/noise_types.h"
#include "voice/speech/cloud_transcriber.h"
#include "voice/speech/on_device_transcriber.h"
#include "voice/speech/system_transcriber.h"
#include "voice/speech/transcriber_registry.h"
#include "voice/voice_folder.h"
#include "voice/voice_settings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <limits>

namespace tuvo {

namespace {

QCoro::Task<std::optional<QString>> appRecordingFile(AppVoiceServices *services, QString hash) {
  co_return co_await services->recordingFile(std::move(hash));
}

QCoro::Task<std::optional<QByteArray>> appCachedBytes(RootAttachmentTransfer *transfer, QString hash) {
  QFuture<std::optional<QByteArray>> fetching = transfer->cachedBytes(hash);
  co_return co_await fetching;
}

// The set is taken by value, because the caller's set may be gone while the sweep is suspended.
QCoro::Task<void> appSweepBlobs(AttachmentStore *blobs, QSet<QString> keep, std::shared_ptr<QPromise<int>> promise) {
  const qint64 freed = co_await blobs->sweep(std::move(keep));
  // The port counts in int, so larger sums are capped: 3221225472 freed bytes are reported as
  // 2147483647.
  promise->addResult(int(std::min<qint64>(freed, std::numeric_limits<int>::max())));
  promise->finish();
}

}  // namespace

// The initialisers read m_options, since options has been moved from by then. In the body the
// order matters: the decoder needs the runner, both kinds of model manager need the monitor, and
// the transcribers and summaries need the shared models and the policy.
AppVoiceServices::AppVoiceServices(VoiceSettings &settings, AppVoiceServicesOptions options)
    : m_options(std::move(options)),
      m_cleanCopies(std::make_unique<CleanCopyFolder>(m_options.supportFolder)),
      m_blobs(std::make_unique<AttachmentStore>(m_options.supportFolder)),
      m_monitor(std::make_unique<NetworkManagerMonitor>()) {
  m_runner = std::make_unique<QProcessFfmpegRunner>();
  m_decoder = std::make_unique<AudioDecoder>(*m_runner, voiceWorkFolder());
  if (m_options.noiseRemoverAvailable) buildNoiseRemoval(settings);
  m_sharedModels = std::make_unique<ModelDownloadManager>(
      QList<LocalModel>{ModelCatalogue::shippedModel(QString::fromLatin1(ModelCatalogue::kSpeechModelId))},
      m_options.supportFolder, m_monitor.get(), QtScheduler::instance());
  m_policy = std::make_unique<TranscriptionEnginePolicy>(settings);
  // Has to be settled before buildTranscribers, which hands this function to the transcription
  // service. The policy is asked at each call, so a changed setting takes effect without a
  // rebuild.
  if (!m_options.transcriptEngine) {
    m_options.transcriptEngine = [policy = m_policy.get()]() -> std::optional<TranscriptEngine> {
      return policy->effectiveTranscriber();
    };
  }
  buildTranscribers(settings);
  m_settings = &settings;
  buildSummaries(settings);
}

void AppVoiceServices::buildSummaries(VoiceSettings &settings) {
  const LocalModel summaryModel = ModelCatalogue::shippedModel(QString::fromLatin1(ModelCatalogue::kSummaryModelId));
  OnDeviceSummariserOptions device;
  // No language-model runtime exists on this platform: the model never loads.
  device.modelReady = [models = m_sharedModels.get(), summaryModel] {
    // The status is refreshed before it is read, each time the summariser asks.
    models->refreshQuietly();
    return models->status(summaryModel).state == LocalModelStatus::ready;
  };
  device.modelFolder = m_sharedModels->folderOf(summaryModel);
  m_systemSummariser = std::make_unique<SystemSummariser>();
  m_onDeviceSummariser = std::make_unique<OnDeviceSummariser>(device);
  // The registry gets plain pointers; the summarisers themselves stay owned by the members.
  m_summaryRegistry = std::make_unique<SummariserRegistry>(
      QList<Summariser *>{m_systemSummariser.get(), m_onDeviceSummariser.get()});
  m_cloudSummariser = std::make_unique<CloudSummariser>(m_options.speechClient);
  m_summaries = std::make_unique<SummaryService>([policy = m_policy.get()] { return policy->effectiveSummariser(); },
                                                 *m_cloudSummariser, *m_summaryRegistry);
  // Without notes m_queue stays null, while the summaries built above remain usable.
  if (!m_options.notes) return;
  JsonFileStoreOptions fileOptions;
  fileOptions.folder = m_options.supportFolder;
  m_queueFile = std::make_unique<JsonFileStore>(QStringLiteral("attachments-queue.json"), fileOptions);
  TranscriptionQueueServices services;
  services.file = m_queueFile.get();
  services.notes = m_options.notes;
  services.settings = &settings;
  services.policy = m_policy.get();
  // This callback and the ones below go through this when they are called, so they depend on the
  // services still being alive.
  services.recordingFile = [this](QString hash) { return appRecordingFile(this, std::move(hash)); };
  services.session = m_options.speechClient;
  services.transcription = [this]() -> Transcriber * { return m_transcription.get(); };
  services.summaries = [this]() -> Summariser * { return m_summaries.get(); };
  services.failures = m_options.failures;
  services.translateNewTranscript = [this](const QString &noteId, const QString &hash, const QString &code) {
    // Looked up at the time of the call, so a translator set or replaced after the queue was built
    // is the one that runs.
    if (m_translate) m_translate(noteId, hash, code);
  };
  m_queue = std::make_unique<TranscriptionQueue>(services);
}

void AppVoiceServices::setRecorder(VoiceRecorder *recorder) {
  m_recorder = recorder;
  if (!recorder) return;
  // The task is returned to the recorder, so it can wait for the delivery and learn of a failure.
  recorder->setOnFinished([this](FinishedRecording recording, QString noteId) {
    return attachRecording(std::move(recording), std::move(noteId));
  });
}

QCoro::Task<void> AppVoiceServices::attachRecording(FinishedRecording recording, QString noteId) {
  NoteStore *notes = m_options.notes;
  if (!notes) throw std::runtime_error("no notes to put the recording into");
  // The note must still be there before the file moves.
  if (!notes->findLiveNote(noteId)) throw std::runtime_error("the note of the recording is gone");
  // Taken before adoptFile, which moves the file away from this path.
  const qint64 size = QFileInfo(recording.file).size();
  QString file = recording.file;
  const QString hash = co_await m_blobs->adoptFile(std::move(file), QStringLiteral(".m4a"));
  // Looked up again, because the note may have been edited or deleted while the file was being
  // stored. Nothing is awaited from here to updateContent, so the body and attachments read below
  // are still current when they are written back.
  std::optional<Note> note = notes->findLiveNote(noteId);
  if (!note) throw std::runtime_error("the note of the recording is gone");
  // A drawing holds no attachments: the recording starts a note of its own.
  if ((*note)->drawing) {
    note = notes->createNote(QStringLiteral("New Note\n"));
    // The new note's id replaces the old one, so the content update and the queued job both go to
    // the new note.
    noteId = (*note)->id;
  }
  VoiceAttachment voice;
  // A recording of 0 ms is entered as 1 ms, so the duration is at least 1.
  voice.durationMs = std::max<qint64>(1, recording.duration.count());
  // Peaks of another length are left out, and the recording is attached without them.
  if (recording.peaks.size() == 100) voice.peaks = recording.peaks;
  const QString body = (*note)->body;
  QList<Attachment> attachments = (*note)->attachments;
  // The position is the length of the body before the character is added. With the body
  // "Standup\n" that is 8, and the new U+FFFC then stands at index 8 of a text of 9 characters.
  attachments.append(Attachment(body.size(), hash, randomBytes32(), QStringLiteral("audio/mp4"), size, std::nullopt, voice));
  notes->updateContent(noteId, body + QString(kAttachmentChar), (*note)->formats, attachments, std::nullopt, true);
  if (m_noise) m_noise->onNewRecording(hash);
  // Without a queue the recording is in its note and the work ends here.
  if (!m_queue) co_return;
  TranscriptionQueue *queue = m_queue.get();
  co_await queue->enqueue(noteId, hash);
  // Not awaited: a quit waits for the delivery, never for the service.
  offerTranscription();
}

void AppVoiceServices::offerTranscription() {
  if (!m_queue || !m_settings) return;
  std::shared_ptr<SpeechServiceClient> client = m_options.speechClient ? m_options.speechClient() : nullptr;
  // The qualified name is needed: inside this method the plain name would find the member function
  // and not the free one. The client may be null here, when signed out or when no source was
  // given.
  tuvo::offerTranscription(*m_queue, *m_settings, m_options.consentScreen, std::move(client), m_options.failures);
}

void AppVoiceServices::sessionChanged() {
  if (!m_queue || !m_options.speechClient) return;
  const std::shared_ptr<SpeechServiceClient> client = m_options.speechClient();
  // True for a client other than the last one seen. The same client reported twice pumps once;
  // after a sign-out the remembered client is empty, so the next sign-in counts as new. The weak
  // pointer does not keep an old session's client alive.
  const bool fresh = client && client != m_lastClient.lock();
  m_lastClient = client;
  if (fresh) m_queue->pump();
}

void AppVoiceServices::loadAndPumpQueue() {
  if (!m_queue) return;
  // A file that cannot be loaded leaves the queue unread and unwritten; the pump logs it.
  // Waits for the file to load; the pump is not awaited by the timer that starts it.
  m_queue->pump();
}

void AppVoiceServices::sweepStrayRecordings() {
  if (m_recorder) m_recorder->sweepStrayRecordings();
}

void AppVoiceServices::unloadSummaryModel() {
  if (m_onDeviceSummariser) m_onDeviceSummariser->unload();
}

void AppVoiceServices::buildTranscribers(VoiceSettings &settings) {
  // Holds the settings by reference and reads the language at each call, so the settings have to
  // outlive the transcribers.
  const auto spoken = [&settings] { return settings.language(); };
  m_system = std::make_unique<SystemTranscriber>(spoken);
  m_onDevice = std::make_unique<OnDeviceTranscriber>(
      *m_sharedModels, *m_decoder, QCoreApplication::applicationDirPath(),
      ModelCatalogue::shippedModel(QString::fromLatin1(ModelCatalogue::kSpeechModelId)), spoken);
  m_registry = std::make_unique<TranscriberRegistry>(QList<Transcriber *>{m_system.get(), m_onDevice.get()});
  m_cloud = std::make_unique<CloudTranscriber>(m_options.speechClient);
  // Built last, because it takes references to the cloud transcriber and the registry.
  m_transcription = std::make_unique<TranscriptionService>(m_options.transcriptEngine, *m_cloud, *m_registry);
}

void AppVoiceServices::buildNoiseRemoval(VoiceSettings &settings) {
  // The reference is captured by the job starter below, so a library given in the options has to
  // outlive the noise removal.
  MuffletLibrary &library = m_options.library ? *m_options.library : MuffletLibrary::shared();
  m_encoder = std::make_unique<AacEncoder>(*m_runner);
  const LocalModel noiseModel = ModelCatalogue::shippedModel(QString::fromLatin1(ModelCatalogue::kNoiseModelId));
  // The noise model has a download manager of its own, which the noise service takes over; it is
  // separate from m_sharedModels.
  auto models = std::make_unique<ModelDownloadManager>(QList<LocalModel>{noiseModel}, m_options.supportFolder,
                                                       m_monitor.get(), QtScheduler::instance());
  // Plain lambdas that hand over to coroutines: GCC 12 loses the arguments of coroutine
  // lambdas called through std::function.
  auto cleaner = std::make_shared<NoiseCleaner>(
      *m_cleanCopies, [decoder = m_decoder.get()](QString recording) { return decoder->startDecoding(recording); },
      [encoder = m_encoder.get()](QString target) { return encoder->startEncoding(target); },
      [&library](const QString &model, const QString &input, const QString &output) {
        return CleanJob::start(library, model, input, output);
      },
      QtScheduler::instance());
  m_noise = std::make_unique<NoiseRemovalService>(
      std::move(models), noiseModel, settings, *m_cleanCopies, std::move(cleaner),
      [this](QString hash) { return appRecordingFile(this, std::move(hash)); },
      [this](const QString &hash) {
        // Read when a copy is finished or turned off, so the player may register after the
        // construction.
        if (m_onCleaned) m_onCleaned(hash);
      });
}

AppVoiceServices::~AppVoiceServices() {
  dispose();
}

QCoro::Task<std::optional<QString>> AppVoiceServices::recordingFile(QString hash) {
  // Asked for at each call, because the account may have changed. Without a transfer the fetch
  // source stays empty and no bytes can be fetched for a missing recording.
  RootAttachmentTransfer *transfer = m_options.transfer ? m_options.transfer() : nullptr;
  CachedBytesSource fetch;
  // A plain lambda handing over to a coroutine: GCC 12 loses the arguments of coroutine
  // lambdas called through std::function.
  if (transfer) fetch = [transfer](QString h) { return appCachedBytes(transfer, std::move(h)); };
  try {
    co_return co_await recordingFileFor(std::move(hash), *m_blobs, std::move(fetch));
  } catch (const std::exception &e) {
    logFailure(u"could not store a recording: "_qs, e);
    // A failure is logged and answered like a recording that is not there, so callers have one
    // case to handle.
    co_return std::nullopt;
  }
}

void AppVoiceServices::resumePendingNoiseRemovals() {
  if (m_noise) m_noise->resumePending();
}

// The destructor calls this again after an explicit dispose, so everything called here has to bear
// a second call. The queue and the noise removal may be null, while the shared models are built in
// every case.
void AppVoiceServices::dispose() {
  if (m_queue) m_queue->dispose();
  if (m_policy) m_policy->dispose();
  if (m_onDeviceSummariser) m_onDeviceSummariser->unload();
  if (m_noise) m_noise->dispose();
  m_sharedModels->dispose();
}

QFuture<int> AppVoiceServices::sweepBlobs(const QSet<QString> &keep) {
  auto promise = std::make_shared<QPromise<int>>();
  promise->start();
  QFuture<int> result = promise->future();
  // Not awaited: the caller gets the future at once, and it is finished when the sweep is done.
  appSweepBlobs(m_blobs.get(), keep, promise);
  return result;
}

QFuture<int> AppVoiceServices::sweepCleanCopies(const QSet<QString> &keep) {
  // Capped to int in the same way as the blob sweep.
  return m_cleanCopies->sweep(keep).then([](qint64 bytes) {
    return int(std::min<qint64>(bytes, std::numeric_limits<int>::max()));
  });
}

}  // namespace tuvo
