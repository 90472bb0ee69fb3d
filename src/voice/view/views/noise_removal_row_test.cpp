/*
 * Tests the toggle on its own, then the whole row through mouse clicks. The fixture joins a real
 * service, cleaner, decoder and encoder, and replaces only the surroundings: a local mirror serves
 * the model and a fake monitor stands for connectivity. Each test gets a freshly encoded
 * recording, known by the hash of its file, and a shown window that holds the row and its toasts.
 * Work finishes asynchronously, so the tests wait for a stage or a toast and then let pending
 * events settle before checking what is displayed.
 */
#include "voice/view/views/noise_removal_row.h"

#include "core/time/scheduler.h"
#include "store/json_file_store.h"
#include "kit/toast_center.h"
#include "kit/views/small_icon_button.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/aac_encoder.h"
#include "voice/audio_decoder.h"
#include "voice/ffmpeg_process.h"
#include "voice/models/model_download_manager.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/clean_job.h"
#include "voice/noise/mufflet_library.h"
#include "voice/noise/noise_cleaner.h"
#include "voice/noise/noise_removal_service.h"
#include "voice/voice_settings.h"

#include "testing/noise/fake_connectivity_monitor.h"
#include "testing/noise/noise_paths.h"
#include "testing/stand_in/model_mirror_stand_in.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace tuvo {
namespace {

QByteArray rowFileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString rowSha256(const QByteArray &bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Answers with the file path for a hash, or with nothing for an unknown one. The table is passed
// by pointer and must outlive the task; the hash is copied into it.
QCoro::Task<std::optional<QString>> rowRecordingLookup(const QHash<QString, QString> *recordings, QString hash) {
  const auto it = recordings->constFind(hash);
  if (it == recordings->constEnd()) co_return std::nullopt;
  co_return QString(*it);
}

TEST(NoiseToggleLook, RingNeverFullAndPercentAnnounced) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  NoiseToggle toggle;
  toggle.setStatus({NoiseStage::removing, 1.0}, true);
  // The ring stops at 0.99 even when progress is 1.0, while the spoken name below still says 100%.
  EXPECT_EQ(toggle.ringValue(), 0.99);
  EXPECT_EQ(toggle.accessibleName(), u"Removing noise, 100%"_qs);
  EXPECT_FALSE(toggle.isEnabled());
  // Leaving a running stage must make the button checkable again before it can appear checked.
  toggle.setStatus({NoiseStage::on, 0}, false);
  EXPECT_TRUE(toggle.isCheckable());
  EXPECT_TRUE(toggle.isChecked());
  EXPECT_EQ(toggle.accessibleName(), u"Remove noise"_qs);
}

// The row over the real noise service, its real cleaner and the model mirror stand-in.
class NoiseRowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip here leaves out the test body, but TearDown still runs with the members only partly
    // set up.
    if (!testing::hasProgram(u"ffmpeg"_qs)) GTEST_SKIP() << "needs ffmpeg";
    model = rowFileBytes(testing::muffletFixture(u"delay4.onnx"_qs));
    if (model.isEmpty()) GTEST_SKIP() << "fixture models are made by ctest";
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    ASSERT_TRUE(mirror.listen());
    mirror.serve(u"m1/dpdfnet2.onnx"_qs, model);
    noiseModel.id = u"dpdfnet2"_qs;
    noiseModel.label = u"Noise removal"_qs;
    // Size and hash are computed from the very bytes the mirror serves, so the description of the
    // model matches the download.
    noiseModel.files = {{u"dpdfnet2.onnx"_qs, {mirror.urlOf(u"m1/dpdfnet2.onnx"_qs)}, model.size(), rowSha256(model)}};
    QDir().mkpath(dir.path() + u"/tmp"_qs);
    settingsFile = std::make_unique<JsonFileStore>(
        u"tuvo-notes.json"_qs, JsonFileStoreOptions{dir.path(), &QtScheduler::instance(), nullptr, {}});
    // The file must be loaded before the settings read from it.
    waitFor(settingsFile->load());
    settings = std::make_unique<VoiceSettings>(*settingsFile);
    settings->load();
    auto models = std::make_unique<ModelDownloadManager>(QList<LocalModel>{noiseModel}, dir.path(), &monitor,
                                                         QtScheduler::instance());
    // These callbacks capture the fixture and use its decoder, encoder and library, so those
    // members have to outlive the cleaner's work.
    auto cleaner = std::make_shared<NoiseCleaner>(
        folder, [this](QString recording) { return decoder.startDecoding(recording); },
        [this](QString target) { return encoder.startEncoding(target); },
        [this](const QString &m, const QString &input, const QString &output) {
          return CleanJob::start(library, m, input, output);
        },
        QtScheduler::instance(), NoiseCleaner::kPieceSamples);
    service = std::make_unique<NoiseRemovalService>(
        std::move(models), noiseModel, *settings, folder, cleaner,
        [this](QString hash) { return rowRecordingLookup(&recordings, std::move(hash)); }, [](const QString &) {});
    // 16000 * 4 samples make four seconds at 16000 samples a second.
    hash = addRecording(16000 * 4);
    // The window is the row's parent and deletes it, so the fixture keeps only a plain pointer.
    row = new NoiseRemovalRow(hash, *service, &window);
    window.resize(400, 200);
    // The window has to be shown, because isVisible is false for any child of a hidden window and
    // the stop button checks rely on it.
    window.show();
  }
  void TearDown() override {
    // The service is null when SetUp skipped before creating it.
    if (service) service->dispose();
  }

  // Encodes a 220 Hz tone and registers the result. The returned key is the hash of the encoded
  // file, not of the raw samples.
  QString addRecording(qint64 samples) {
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < samples; ++i) {
      // The peak of 8000 fits well within 16 bits. Each sample is stored low byte first: sample 18
      // is 7999, or 0x1f3f, and becomes the bytes 3f and 1f.
      const auto s = qint16(std::lround(8000 * std::sin(2 * M_PI * 220 * double(i) / 16000)));
      pcm[2 * i] = char(s & 0xff);
      pcm[2 * i + 1] = char((s >> 8) & 0xff);
    }
    const QString raw = dir.filePath(u"source.pcm"_qs);
    EXPECT_TRUE(testing::writeBytes(raw, pcm));
    const QString m4a = dir.filePath(u"recording.m4a"_qs);
    testing::awaitTask(encoder.encode(raw, m4a));
    const QString h = rowSha256(rowFileBytes(m4a));
    recordings.insert(h, m4a);
    return h;
  }
  [[nodiscard]] std::optional<ToastState> toast() const {
    // toastCenterFor takes a mutable widget, while this getter is const; hence the cast.
    ToastCenter *center = toastCenterFor(const_cast<QWidget *>(static_cast<const QWidget *>(&window)));
    return center ? center->current() : std::nullopt;
  }

  // Members are destroyed in reverse order. The directory comes first because the paths of later
  // members lie in it, and the window comes after the service so that the row goes before the
  // service it listens to.
  QTemporaryDir dir;
  QByteArray model;
  standin::ModelMirrorStandIn mirror;
  testing::FakeConnectivityMonitor monitor;
  std::unique_ptr<JsonFileStore> settingsFile;
  std::unique_ptr<VoiceSettings> settings;
  QProcessFfmpegRunner runner;
  AudioDecoder decoder{runner, dir.path() + u"/tmp"_qs};
  AacEncoder encoder{runner};
  MuffletLibrary library{{testing::realMuffletLibrary()}};
  CleanCopyFolder folder{dir.path()};
  LocalModel noiseModel;
  QHash<QString, QString> recordings;
  std::unique_ptr<NoiseRemovalService> service;
  QString hash;
  QWidget window;
  NoiseRemovalRow *row = nullptr;
};

TEST_F(NoiseRowTest, FirstUseDownloadsRemovesAndTellsOnce) {
  EXPECT_EQ(row->toggle()->toolTip(), u"Clears background noise. Your original is kept."_qs);
  EXPECT_FALSE(row->stopButton()->isVisible());
  // Slows the mirror down so that the downloading stage lasts long enough to be seen.
  mirror.setPacing(20, 30);
  QList<QString> labels;
  // The row connected to this signal in its constructor, and slots run in the order of connection,
  // so the label read here is already refreshed.
  QObject::connect(service.get(), &NoiseRemovalService::changed, row, [&] {
    if (labels.isEmpty() || labels.last() != row->toggle()->text()) labels.append(row->toggle()->text());
  });
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  waitUntil([&] { return service->status(hash).stage == NoiseStage::on; });
  EXPECT_TRUE(labels.contains(u"Downloading"_qs)) << labels.join(u", "_qs).toStdString();
  EXPECT_TRUE(labels.contains(u"Removing noise"_qs)) << labels.join(u", "_qs).toStdString();
  // The stage can turn on before the coroutine has resumed and shown its toast, so pending events
  // are run first.
  settleEvents();
  EXPECT_TRUE(row->toggle()->isChecked());
  EXPECT_EQ(row->toggle()->toolTip(), u"Play the original"_qs);
  ASSERT_TRUE(toast());
  EXPECT_EQ(toast()->message, u"Noise removed. Your original is kept."_qs);

  // Play the original, then turn it on again: the copy is found, no toast.
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  EXPECT_EQ(service->status(hash).stage, NoiseStage::off);
  EXPECT_EQ(row->toggle()->toolTip(), u"Remove noise"_qs);
  // Clears the first toast, which would otherwise still be current and make the last check fail.
  toastCenterFor(&window)->hideToast();
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  waitUntil([&] { return service->status(hash).stage == NoiseStage::on; });
  settleEvents();
  EXPECT_FALSE(toast() && toast()->message == u"Noise removed. Your original is kept."_qs);
}

TEST_F(NoiseRowTest, StopWhileDownloadingIsSilent) {
  // The download must still be running when the stop button is clicked.
  mirror.setPacing(60, 40);
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  waitUntil([&] { return service->status(hash).stage == NoiseStage::downloading; });
  EXPECT_TRUE(row->stopButton()->isVisible());
  EXPECT_TRUE(row->toggle()->accessibleName().startsWith(u"Downloading, "_qs));
  QTest::mouseClick(row->stopButton(), Qt::LeftButton);
  // Checked without waiting: stop has to take the recording back to off within the click itself.
  EXPECT_EQ(service->status(hash).stage, NoiseStage::off);
  settleEvents();
  EXPECT_FALSE(row->stopButton()->isVisible());
  // Events have settled by now, so a toast from the ended run would have appeared.
  EXPECT_FALSE(toast());
}

TEST_F(NoiseRowTest, OfflineOffersTryAgain) {
  // From here on the mirror no longer provides the model, so the download fails.
  mirror.reset();
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  waitUntil([&] { return toast().has_value(); });
  EXPECT_EQ(toast()->message, u"Couldn't download noise removal. Check your connection."_qs);
  EXPECT_EQ(toast()->actionLabel, u"Try again"_qs);
  // A failed run falls back to off, which leaves the toggle ready for another click.
  EXPECT_EQ(service->status(hash).stage, NoiseStage::off);
}

}  // namespace
}  // namespace tuvo
