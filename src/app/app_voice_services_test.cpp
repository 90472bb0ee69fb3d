/*
 * Tests AppVoiceServices from its options down to the files it leaves on disk. The fixture loads
 * real settings from a JSON store in a temporary folder and hands in a transfer that answers from
 * memory, so recordings need no network. One test covers which services are built and how clean
 * copies are swept, the other how a recording is fetched, checked against its SHA-256 and kept.
 */
#include "app/app_voice_services.h"

#include "store/json_file_store.h"
#include "voice/models/model_download_manager.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/mufflet_library.h"
#include "voice/noise/noise_removal_service.h"
#include "voice/voice_settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

std::optional<QString> lookedUp(QCoro::Task<std::optional<QString>> task) {
  return QCoro::waitFor(std::move(task));
}

// Plays the remote side: an unset `bytes` means there is nothing to deliver, and `asked` counts
// requests so a test can tell a fetched file from a stored one.
class BytesTransfer final : public RootAttachmentTransfer {
public:
  QFuture<std::optional<QByteArray>> cachedBytes(const QString &) override {
    ++asked;
    return QtFuture::makeReadyFuture(bytes);
  }
  std::optional<QByteArray> bytes;
  int asked = 0;
};

class AppVoiceServicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    waitFor(file->load());
    settings = std::make_unique<VoiceSettings>(*file);
    settings->load();
  }
  AppVoiceServicesOptions options(bool available) {
    AppVoiceServicesOptions o;
    o.supportFolder = dir.path();
    o.noiseRemoverAvailable = available;
    o.library = &library;
    o.transfer = [this] { return &transfer; };
    return o;
  }

  QTemporaryDir dir;
  // Comes before `settings`, which is built on it, and so is destroyed after it.
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<VoiceSettings> settings;
  MuffletLibrary library{{dir.filePath(u"libmufflet.so"_s)}};
  BytesTransfer transfer;
};

TEST_F(AppVoiceServicesTest, BuildsNoiseRemovalOnlyWhenAvailableAndSweepsCleanCopies) {
  AppVoiceServices without(*settings, options(false));
  EXPECT_EQ(without.noiseRemoval(), nullptr);
  without.resumePendingNoiseRemovals();  // nothing to resume, nothing to fail

  AppVoiceServices with(*settings, options(true));
  ASSERT_NE(with.noiseRemoval(), nullptr);
  EXPECT_EQ(with.noiseRemoval()->noiseModel().id, u"dpdfnet2"_s);
  ASSERT_EQ(with.sharedModels().catalogue().size(), 1);
  EXPECT_EQ(with.sharedModels().catalogue().first().id, u"parakeet-tdt-0.6b-v3-int8"_s);

  const QString unused = QString(64, u'd');
  QDir().mkpath(with.cleanCopies().path());
  QFile copy(with.cleanCopies().cleanCopyOf(unused));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write("0123456789");
  // Flushed before the time is set: bytes still buffered would be written at close() and renew the
  // modification time.
  copy.flush();
  ASSERT_TRUE(copy.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  copy.close();
  // The result is 10, the bytes written above, not the one file removed.
  EXPECT_EQ(resultOf(with.sweepCleanCopies({})), 10);
  with.dispose();
}

TEST_F(AppVoiceServicesTest, RecordingFilesAreFetchedOnlyWhenTheyMatchTheirHash) {
  AppVoiceServices services(*settings, options(false));
  const QByteArray bytes = "a recording";
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  EXPECT_EQ(lookedUp(services.recordingFile(hash)), std::nullopt);
  // Bytes that arrive but hash differently give the same empty result as no bytes.
  transfer.bytes = QByteArray("other bytes");
  EXPECT_EQ(lookedUp(services.recordingFile(hash)), std::nullopt);
  transfer.bytes = bytes;
  const std::optional<QString> stored = lookedUp(services.recordingFile(hash));
  ASSERT_TRUE(stored.has_value());
  QFile f(*stored);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
  EXPECT_EQ(lookedUp(services.recordingFile(hash)), stored);
  // No bytes, wrong bytes and right bytes make three requests; the fourth lookup adds none.
  EXPECT_EQ(transfer.asked, 3);  // the stored file answers without asking
  EXPECT_EQ(lookedUp(services.recordingFile(u"../etc/passwd"_s)), std::nullopt);
}

}  // namespace
}  // namespace tuvo
