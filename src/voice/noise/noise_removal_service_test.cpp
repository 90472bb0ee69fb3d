/*
 * Drives NoiseRemovalService with a real decoder, encoder, cleaner and model library, while the
 * model comes from a local mirror and connectivity is faked. The fixture encodes tones to M4A,
 * registers them by hash and builds services whose cleaning jobs and finished-copy callbacks it
 * records. The tests then compare those records with the ticket stages, the settings and the files
 * on disk. The model has to be set through serveModel() before makeService(), which copies its
 * description.
 */
#include "voice/noise/noise_removal_service.h"

#include "core/time/scheduler.h"
#include "store/json_file_store.h"
#include "voice/aac_encoder.h"
#include "voice/audio_decoder.h"
#include "voice/ffmpeg_process.h"
#include "voice/models/model_download_manager.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/clean_job.h"
#include "voice/noise/mufflet_library.h"
#include "voice/noise/noise_cleaner.h"
#include "voice/voice_settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

#include "testing/noise/fake_connectivity_monitor.h"
#include "testing/noise/noise_paths.h"
#include "testing/stand_in/model_mirror_stand_in.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QByteArray serviceFileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sha256Hex(const QByteArray &bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Speech-like enough for AAC: three tones whose loudness drifts.
QByteArray tonePcm(qint64 samples) {
  QByteArray out(samples * 2, Qt::Uninitialized);
  for (qint64 i = 0; i < samples; ++i) {
    const double t = double(i) / 16000;
    // The envelope stays between 0.20 and 0.90 and the tone weights add up to 1.0, so a sample is
    // at most 0.90 * 12000 = 10800 and cannot overflow 16 bits.
    const double envelope = 0.55 + 0.35 * std::sin(2 * M_PI * 0.7 * t);
    const double v = envelope * (0.5 * std::sin(2 * M_PI * 220 * t) + 0.3 * std::sin(2 * M_PI * 330 * t) +
                                 0.2 * std::sin(2 * M_PI * 810 * t));
    const auto s = qint16(std::lround(v * 12000));
    out[2 * i] = char(s & 0xff);
    out[2 * i + 1] = char((s >> 8) & 0xff);
  }
  return out;
}

// Reads the bytes back in the order tonePcm wrote them. The quint8 casts keep a low byte such as
// 0x80 from being widened as a negative number and spoiling the high byte. An odd byte at the end
// is dropped.
std::vector<qint16> samplesOf(const QByteArray &pcm) {
  std::vector<qint16> out(size_t(pcm.size() / 2));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = qint16(quint8(pcm[qsizetype(2 * i)]) | (quint8(pcm[qsizetype(2 * i + 1)]) << 8));
  return out;
}

// Compares the shape of the signals and not their loudness: a copy at half the volume still gives
// 1. Silence on either side gives 0 instead of a division by zero. count must not exceed the
// length of either vector.
double correlation(const std::vector<qint16> &a, const std::vector<qint16> &b, size_t count) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < count; ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The hash is taken by value so that it lives in the coroutine. The table is only pointed to and
// has to outlive the task.
QCoro::Task<std::optional<QString>> lookUpTestRecording(const QHash<QString, QString> *recordings, QString hash) {
  const auto it = recordings->constFind(hash);
  if (it == recordings->constEnd()) co_return std::nullopt;
  co_return *it;
}

// A service refers to settings, folder and other members here, so it has to be destroyed before
// the fixture; as a local of the test body it is.
class NoiseServiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testing::hasProgram(u"ffmpeg"_s)) GTEST_SKIP() << "needs ffmpeg";
    const QByteArray model = serviceFileBytes(testing::muffletFixture(u"delay4.onnx"_s));
    if (model.isEmpty()) GTEST_SKIP() << "fixture models are made by ctest";
    ASSERT_TRUE(mirror.listen());
    serveModel(model);
    QDir().mkpath(tempFolder());
    settingsFile = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                                   JsonFileStoreOptions{dir.path(), &QtScheduler::instance(), nullptr, {}});
    waitFor(settingsFile->load());
    settings = std::make_unique<VoiceSettings>(*settingsFile);
    settings->load();
  }

  // Size and checksum are taken from the bytes given, so even a useless model matches its own
  // description and is refused only when it is put to use.
  void serveModel(const QByteArray &bytes) {
    mirror.serve(u"m1/dpdfnet2.onnx"_s, bytes);
    mirror.serve(u"m2/dpdfnet2.onnx"_s, bytes);
    noiseModel.id = u"dpdfnet2"_s;
    noiseModel.label = u"Noise removal"_s;
    noiseModel.files = {{u"dpdfnet2.onnx"_s,
                         {mirror.urlOf(u"m1/dpdfnet2.onnx"_s), mirror.urlOf(u"m2/dpdfnet2.onnx"_s)},
                         bytes.size(),
                         sha256Hex(bytes)}};
  }

  QString tempFolder() const { return dir.path() + u"/tmp"_s; }

  std::unique_ptr<NoiseRemovalService> makeService(qint64 pieceSamples = NoiseCleaner::kPieceSamples) {
    auto models = std::make_unique<ModelDownloadManager>(QList<LocalModel>{noiseModel}, dir.path(), &monitor,
                                                         QtScheduler::instance());
    auto cleaner = std::make_shared<NoiseCleaner>(
        folder, [this](QString recording) { return decoder.startDecoding(recording); },
        [this](QString target) { return encoder.startEncoding(target); },
        [this](const QString &model, const QString &input, const QString &output) {
          // The count and the hook come before the job starts, so in hook n the n-th piece has not
          // been cleaned yet.
          ++jobs;
          if (onJob) onJob(jobs);
          return CleanJob::start(library, model, input, output);
        },
        QtScheduler::instance(), pieceSamples);
    return std::make_unique<NoiseRemovalService>(
        std::move(models), noiseModel, *settings, folder, cleaner,
        [this](QString hash) { return lookUpTestRecording(&recordings, std::move(hash)); },
        [this](const QString &hash) { cleaned.append(hash); });
  }

  // An M4A recording of that length, registered under its hash.
  QString addRecording(qint64 samples) {
    const QString pcm = dir.filePath(u"source.pcm"_s);
    EXPECT_TRUE(testing::writeBytes(pcm, tonePcm(samples)));
    // The number of recordings so far goes into the name, so earlier files are not overwritten.
    const QString m4a = dir.filePath(u"recording-%1.m4a"_s.arg(recordings.size()));
    testing::awaitTask(encoder.encode(pcm, m4a));
    QFile::remove(pcm);
    const QString hash = sha256Hex(serviceFileBytes(m4a));
    recordings.insert(hash, m4a);
    return hash;
  }

  std::vector<qint16> decoded(const QString &file) {
    const DecodedPcm pcm = testing::awaitTask(decoder.decode(file));
    const std::vector<qint16> samples = samplesOf(serviceFileBytes(pcm.file));
    // The decoded file is deleted here because tests expect the temporary folder to be empty
    // afterwards.
    pcm.deleteFile();
    return samples;
  }

  std::optional<NoiseProblem> cleanNow(NoiseRemovalService &service, const QString &hash) {
    return testing::awaitTask(service.clean(hash));
  }

  QTemporaryDir dir;
  standin::ModelMirrorStandIn mirror;
  testing::FakeConnectivityMonitor monitor;
  std::unique_ptr<JsonFileStore> settingsFile;
  std::unique_ptr<VoiceSettings> settings;
  QProcessFfmpegRunner runner;
  AudioDecoder decoder{runner, tempFolder()};
  AacEncoder encoder{runner};
  MuffletLibrary library{{testing::realMuffletLibrary()}};
  CleanCopyFolder folder{dir.path()};
  LocalModel noiseModel;
  QHash<QString, QString> recordings;
  int jobs = 0;
  std::function<void(int)> onJob;
  QStringList cleaned;
};

TEST_F(NoiseServiceTest, CleansARecordingEndToEnd) {
  // 2400000 samples at 960000 a piece are 2.5 pieces, hence the three jobs expected below.
  const QString hash = addRecording(16000 * 150);
  mirror.setPacing(8, 25);
  auto service = makeService();
  QList<NoiseStage> stages;
  QObject::connect(service.get(), &NoiseRemovalService::changed, service.get(), [&] {
    const NoiseStage stage = service->status(hash).stage;
    // Repeated notifications within one stage are folded together, so the list shows only the
    // changes.
    if (stages.isEmpty() || stages.last() != stage) stages.append(stage);
  });
  EXPECT_TRUE(service->hasNoKnownCleanCopy(hash));
  auto first = service->clean(hash);
  // Finds the ticket of the first request and waits on it, so both get an answer from one cleaning
  // and the callback comes once.
  auto second = service->clean(hash);
  EXPECT_EQ(testing::awaitTask(std::move(first)), std::nullopt);
  EXPECT_EQ(testing::awaitTask(std::move(second)), std::nullopt);
  EXPECT_EQ(jobs, 3);  // one cleaning of three pieces
  // The new ticket starts off.
  EXPECT_EQ(stages,
            (QList<NoiseStage>{NoiseStage::off, NoiseStage::downloading, NoiseStage::removing, NoiseStage::on}));
  EXPECT_EQ(cleaned, QStringList{hash});
  EXPECT_TRUE(settings->noisePending().isEmpty());
  EXPECT_EQ(service->status(hash), (NoiseStatus{NoiseStage::on, 0.0}));
  EXPECT_FALSE(service->hasNoKnownCleanCopy(hash));
  ASSERT_EQ(service->cleanCopyFor(hash), folder.cleanCopyOf(hash));

  const std::vector<qint16> original = decoded(recordings.value(hash));
  const std::vector<qint16> clean = decoded(folder.cleanCopyOf(hash));
  EXPECT_EQ(clean.size(), original.size());
  // The last 2000 samples are left out because the delay4 model ends its output in silence.
  const double r = correlation(original, clean, std::min(original.size(), clean.size()) - 2000);
  RecordProperty("correlation_millionths", int(std::lround(r * 1e6)));
  EXPECT_GT(r, 0.999) << r;  // measured 0.99996
  EXPECT_TRUE(QDir(tempFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder.piecesFolderOf(hash)));

  // A copy that exists answers at once (and the player is told again).
  EXPECT_EQ(cleanNow(*service, hash), std::nullopt);
  EXPECT_EQ(jobs, 3);
  EXPECT_EQ(cleaned, (QStringList{hash, hash}));
  // Playing the original turns the copy off for this recording.
  service->playOriginal(hash);
  EXPECT_EQ(service->status(hash).stage, NoiseStage::off);
  EXPECT_EQ(service->cleanCopyFor(hash), std::nullopt);
  // The third entry comes from playOriginal(), which uses the same callback to make the player
  // reopen its file.
  EXPECT_EQ(cleaned, (QStringList{hash, hash, hash}));
}

// Both requests wait on one model download. Stopping the first must leave it running for the
// second, and stopping the second must end it.
TEST_F(NoiseServiceTest, StopWhileDownloadingCancelsOnlyTheLastWaiter) {
  mirror.setPacing(60, 40);
  // Neither hash has a recording, which does not matter yet because the model is fetched before
  // the recording is looked up.
  const QString one = QString(64, u'1');
  const QString two = QString(64, u'2');
  auto service = makeService();
  auto first = service->clean(one);
  auto second = service->clean(two);
  waitUntil([&] { return service->status(one).stage == NoiseStage::downloading; });
  EXPECT_EQ(service->status(two).stage, NoiseStage::downloading);
  service->stop(one);
  EXPECT_EQ(service->status(one).stage, NoiseStage::off);
  settleEvents();
  EXPECT_EQ(service->models().status(noiseModel).state, LocalModelStatus::downloading);
  service->stop(two);
  // The first request also answers only now: its coroutine was still waiting for the shared
  // download after its own stop.
  EXPECT_EQ(testing::awaitTask(std::move(first)), std::nullopt);
  EXPECT_EQ(testing::awaitTask(std::move(second)), std::nullopt);
  EXPECT_EQ(service->models().status(noiseModel).state, LocalModelStatus::absent);
  EXPECT_EQ(jobs, 0);
  // A stop clears the pending mark, so nothing would be resumed. The off mark is written only when
  // a copy exists, and there is none.
  EXPECT_TRUE(settings->noisePending().isEmpty());
  EXPECT_TRUE(settings->noiseOff().isEmpty());

  // A recording that is not on this device, once the model is there.
  mirror.setPacing(0, 0);
  EXPECT_EQ(cleanNow(*service, one), NoiseProblem::notDownloaded);
  // A model that cannot be fetched.
  mirror.reset();
  service->models().remove(noiseModel);
  // The removal may finish later than the call, and a model still installed would be used without
  // a download.
  waitUntil([&] { return !service->models().isInstalled(noiseModel); });
  EXPECT_EQ(cleanNow(*service, two), NoiseProblem::couldNotDownload);
}

// The 10 s are cut into pieces of 32000 samples, 2 s each. The service is disposed as job 3
// begins, so pieces 0 and 1 must survive and the next service must go on from piece 2.
TEST_F(NoiseServiceTest, DisposeMidRunResumesAtTheNextStart) {
  const QString hash = addRecording(16000 * 10);
  {
    auto service = makeService(32000);
    onJob = [&](int n) {
      if (n == 3) service->dispose();  // as the application quits, with piece 2 under way
    };
    EXPECT_EQ(cleanNow(*service, hash), std::nullopt);
    // A ticket leaves the table when its coroutine ends, so this makes sure that the work has
    // wound up before the service is destroyed.
    waitUntil([&] { return !service->isCleaning(hash); });
  }
  EXPECT_EQ(jobs, 3);
  // The mark that tells the next service to take the recording up again; a stop would have cleared
  // it.
  EXPECT_TRUE(settings->noisePending().contains(hash));
  EXPECT_EQ(QDir(folder.piecesFolderOf(hash)).entryList(QDir::Files), (QStringList{u"0.pcm"_s, u"1.pcm"_s}));
  EXPECT_TRUE(cleaned.isEmpty());
  EXPECT_TRUE(QDir(tempFolder()).entryList(QDir::Files).isEmpty());

  // The hook refers to the service of the block above, which no longer exists.
  onJob = nullptr;
  jobs = 0;
  auto next = makeService(32000);
  next->resumePending();
  waitUntil([&] { return cleaned.contains(hash); });
  // The length is read back from the encoded recording, as AAC may pad it beyond the 160000
  // samples put in.
  const qint64 samples = qint64(decoded(recordings.value(hash)).size());
  // Rounds up to whole pieces and takes off the two on disk. 160000 samples would be 5 pieces and
  // 3 jobs; 161792 would be 6 and 4.
  EXPECT_EQ(jobs, (samples + 31999) / 32000 - 2);  // pieces 2 onward
  EXPECT_TRUE(settings->noisePending().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(folder.cleanCopyOf(hash)));
  EXPECT_FALSE(QFileInfo::exists(folder.piecesFolderOf(hash)));
  EXPECT_TRUE(QDir(tempFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(NoiseServiceTest, ABadModelIsRemoved) {
  // Replaces the good model set in SetUp, before the service copies the description.
  serveModel("not a noise model at all");
  const QString hash = addRecording(16000 * 3);
  auto service = makeService();
  EXPECT_EQ(cleanNow(*service, hash), NoiseProblem::failed);
  // The service does not wait for the removal before it answers, so the folder may vanish a little
  // later.
  waitUntil([&] { return !QFileInfo::exists(dir.path() + u"/speech-models/dpdfnet2"_s); });
  EXPECT_EQ(service->status(hash).stage, NoiseStage::off);
  // A failure clears the pending mark too, so resumePending() would not try this recording again.
  EXPECT_TRUE(settings->noisePending().isEmpty());
  EXPECT_TRUE(cleaned.isEmpty());
  EXPECT_TRUE(QDir(tempFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder.cleanCopyOf(hash)));
}

TEST_F(NoiseServiceTest, StatusLooksForACopyOnce) {
  auto service = makeService();
  const QString hash = QString(64, u'e');
  int notified = 0;
  QObject::connect(service.get(), &NoiseRemovalService::changed, service.get(), [&] { ++notified; });
  EXPECT_EQ(service->status(hash), (NoiseStatus{NoiseStage::off, 0.0}));
  EXPECT_EQ(service->status(hash), (NoiseStatus{NoiseStage::off, 0.0}));
  // Lets the queued lookup run. The two calls before it queued one between them, hence the single
  // notification.
  settleEvents();
  EXPECT_EQ(notified, 1);
  QDir().mkpath(folder.path());
  ASSERT_TRUE(testing::writeBytes(folder.cleanCopyOf(hash), "m4a"));
  // The earlier lookup is remembered as no copy, so status() would stay off. Calling
  // findCleanCopy() looks at the disk again and corrects what is remembered.
  EXPECT_EQ(service->findCleanCopy(hash), folder.cleanCopyOf(hash));
  EXPECT_EQ(service->status(hash).stage, NoiseStage::on);
  // An upper-case hash is answered with no copy here, whereas CleanCopyFolder throws for it.
  EXPECT_EQ(service->findCleanCopy(hash.toUpper()), std::nullopt);
  EXPECT_TRUE(service->hasNoKnownCleanCopy(hash.toUpper()));
}

}  // namespace
}  // namespace tuvo
