#include "app/app_voice_services.h"

#include "core/log.h"
#include "core/time/scheduler.h"
#include "store/store_files.h"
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

#include <QCryptographicHash>
#include <QFileInfo>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace tuvo {

namespace {

QCoro::Task<std::optional<QString>> appRecordingFile(AppVoiceServices *services, QString hash) {
  co_return co_await services->recordingFile(std::move(hash));
}

}  // namespace

AppVoiceServices::AppVoiceServices(VoiceSettings &settings, AppVoiceServicesOptions options)
    : m_options(std::move(options)),
      m_cleanCopies(std::make_unique<CleanCopyFolder>(m_options.supportFolder)),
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
      *m_cleanCopies, [decoder = m_decoder.get()](QString recording) { return decoder->decode(std::move(recording)); },
      [encoder = m_encoder.get()](QString pcm, QString target) {
        return encoder->encode(std::move(pcm), std::move(target));
      },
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
  if (!isAttachmentHash(hash)) co_return std::nullopt;
  const QString stored = m_options.supportFolder + u"/attachments/"_qs + hash + u".m4a"_qs;
  if (QFileInfo(stored).isFile()) co_return stored;
  RootAttachmentTransfer *transfer = m_options.transfer ? m_options.transfer() : nullptr;
  if (!transfer) co_return std::nullopt;
  QFuture<std::optional<QByteArray>> fetching = transfer->cachedBytes(hash);
  const std::optional<QByteArray> bytes = co_await fetching;
  if (!bytes) co_return std::nullopt;
  // Bytes from elsewhere are kept only when they are the recording the hash names.
  if (QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex()) != hash)
    co_return std::nullopt;
  try {
    writeFileAtomically(stored, *bytes);
  } catch (const std::exception &e) {
    logFailure(u"could not store a recording: "_qs, e);
    co_return std::nullopt;
  }
  co_return stored;
}

void AppVoiceServices::resumePendingNoiseRemovals() {
  if (m_noise) m_noise->resumePending();
}

void AppVoiceServices::dispose() {
  if (m_noise) m_noise->dispose();
  m_sharedModels->dispose();
}

QFuture<int> AppVoiceServices::sweepBlobs(const QSet<QString> &) {
  return QtFuture::makeReadyFuture(0);
}

QFuture<int> AppVoiceServices::sweepCleanCopies(const QSet<QString> &keep) {
  return m_cleanCopies->sweep(keep).then([](qint64 bytes) {
    return int(std::min<qint64>(bytes, std::numeric_limits<int>::max()));
  });
}

}  // namespace tuvo
