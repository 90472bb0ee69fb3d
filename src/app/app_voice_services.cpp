#include "app/app_voice_services.h"

#include "attachments/attachment_store.h"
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

QCoro::Task<void> appSweepBlobs(AttachmentStore *blobs, QSet<QString> keep, std::shared_ptr<QPromise<int>> promise) {
  const qint64 freed = co_await blobs->sweep(std::move(keep));
  promise->addResult(int(std::min<qint64>(freed, std::numeric_limits<int>::max())));
  promise->finish();
}

}  // namespace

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
  buildTranscribers(settings);
}

void AppVoiceServices::buildTranscribers(VoiceSettings &settings) {
  const auto spoken = [&settings] { return settings.language(); };
  m_system = std::make_unique<SystemTranscriber>(spoken);
  m_onDevice = std::make_unique<OnDeviceTranscriber>(
      *m_sharedModels, *m_decoder, QCoreApplication::applicationDirPath(),
      ModelCatalogue::shippedModel(QString::fromLatin1(ModelCatalogue::kSpeechModelId)), spoken);
  m_registry = std::make_unique<TranscriberRegistry>(QList<Transcriber *>{m_system.get(), m_onDevice.get()});
  m_cloud = std::make_unique<CloudTranscriber>(m_options.speechClient);
  m_transcription = std::make_unique<TranscriptionService>(m_options.transcriptEngine, *m_cloud, *m_registry);
}

void AppVoiceServices::buildNoiseRemoval(VoiceSettings &settings) {
  MuffletLibrary &library = m_options.library ? *m_options.library : MuffletLibrary::shared();
  m_encoder = std::make_unique<AacEncoder>(*m_runner);
  const LocalModel noiseModel = ModelCatalogue::shippedModel(QString::fromLatin1(ModelCatalogue::kNoiseModelId));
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
        if (m_onCleaned) m_onCleaned(hash);
      });
}

AppVoiceServices::~AppVoiceServices() {
  dispose();
}

QCoro::Task<std::optional<QString>> AppVoiceServices::recordingFile(QString hash) {
  RootAttachmentTransfer *transfer = m_options.transfer ? m_options.transfer() : nullptr;
  CachedBytesSource fetch;
  // A plain lambda handing over to a coroutine: GCC 12 loses the arguments of coroutine
  // lambdas called through std::function.
  if (transfer) fetch = [transfer](QString h) { return appCachedBytes(transfer, std::move(h)); };
  try {
    co_return co_await recordingFileFor(std::move(hash), *m_blobs, std::move(fetch));
  } catch (const std::exception &e) {
    logFailure(u"could not store a recording: "_qs, e);
    co_return std::nullopt;
  }
}

void AppVoiceServices::resumePendingNoiseRemovals() {
  if (m_noise) m_noise->resumePending();
}

void AppVoiceServices::dispose() {
  if (m_noise) m_noise->dispose();
  m_sharedModels->dispose();
}

QFuture<int> AppVoiceServices::sweepBlobs(const QSet<QString> &keep) {
  auto promise = std::make_shared<QPromise<int>>();
  promise->start();
  QFuture<int> result = promise->future();
  appSweepBlobs(m_blobs.get(), keep, promise);
  return result;
}

QFuture<int> AppVoiceServices::sweepCleanCopies(const QSet<QString> &keep) {
  return m_cleanCopies->sweep(keep).then([](qint64 bytes) {
    return int(std::min<qint64>(bytes, std::numeric_limits<int>::max()));
  });
}

}  // namespace tuvo
