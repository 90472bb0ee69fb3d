// Attachments in the running application: downloads through the root's transfer.
#include "app/app_attachment_transfer.h"
#include "app/views/app_entry.h"
#include "attachments/attachment_store.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/store/sync_state.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/account/memory_secure_storage.h"
#include "testing/app_data_home.h"
#include "testing/fake_clock.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QByteArray kFileKey(32, 'f');

void spin(int ms = 100) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

Attachment reportPdf(const QByteArray &bytes, std::optional<QString> id) {
  return Attachment(0, sha256Hex(bytes), kFileKey, u"application/pdf"_s, bytes.size(), std::move(id),
                    FileAttachment{u"report.pdf"_s});
}

// A signed-in account on the stand-in, and the application started with its keyring.
class AppAttachmentsTest : public sync::testing::SyncClientTest {
protected:
  void startApp(bool signedIn) {
    if (signedIn) keyring.entries.insert(u"veverized.sessionToken"_s, scripted->token);
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    options.keyring = &keyring;
    ServiceEndpoints endpoints;
    endpoints.serviceHost = server.baseUrl();
    endpoints.downloadHost = endpoints.frankfurter = endpoints.exchangeRateApi = server.baseUrl();
    options.endpoints = endpoints;
    app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    ASSERT_NE(app->transferParts(), nullptr);
    // A sign-in on this device left its account in the sync state.
    if (signedIn) app->syncState().switchAccount(userId);
  }

  // Another device of the account uploads the bytes; gives the blob's id.
  QString uploadFromAnotherDevice(const QByteArray &bytes) {
    QTemporaryDir dir;
    tuvo::testing::FakeClock clock{Instant::fromDateTime(QDateTime::currentDateTimeUtc())};
    AttachmentStore blobs{dir.path(), clock};
    JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    NoteStore notes(file, clock);
    waitFor(notes.load());
    sync::AttachmentTransfer::Options options;
    options.api = api.get();
    options.store = &blobs;
    options.notes = &notes;
    options.clock = &clock;
    sync::AttachmentTransfer other(options);
    tuvo::testing::awaitTask(blobs.saveBytes(bytes, u".pdf"_s));
    const Note note = notes.createNote(QString(QChar(0xFFFC)));
    const std::optional<QString> id =
        tuvo::testing::awaitTask(other.upload(note, sha256Hex(bytes), kFileKey, [](double) {}));
    return id.value_or(QString());
  }

  void TearDown() override {
    if (app) waitFor(app->saveBeforeQuit());
    app.reset();
  }

  ScopedAppDataHome home;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  std::unique_ptr<AppEntry> app;
};

TEST_F(AppAttachmentsTest, TheRootDownloadsABlobOfAnotherDeviceWithTheStoredSession) {
  const QByteArray bytes = QByteArray("%PDF-1.7 a report of the other device ").repeated(400);
  const QString id = uploadFromAnotherDevice(bytes);
  ASSERT_FALSE(id.isEmpty());
  startApp(true);
  const Note note = app->notes().createNote();
  app->notes().updateContent(note->id, QString(QChar(0xFFFC)), {}, QList<Attachment>{reportPdf(bytes, id)},
                             std::nullopt, false);
  waitUntil([&] { return app->attachmentTransfer() != nullptr; });
  RootAttachmentTransfer *transfer = app->attachmentTransfer();
  ASSERT_NE(transfer, nullptr);
  const std::optional<QByteArray> got = resultOf(transfer->cachedBytes(sha256Hex(bytes)));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, bytes);
}

TEST_F(AppAttachmentsTest, WithoutAnAccountOnThisDeviceThereIsNoTransferAndNoKeyringRead) {
  keyring.entries.insert(u"veverized.sessionToken"_s, scripted->token);
  startApp(false);
  spin();
  EXPECT_EQ(app->attachmentTransfer(), nullptr);
  spin();
  EXPECT_EQ(app->attachmentTransfer(), nullptr);
  EXPECT_EQ(keyring.reads, 0) << "a device nobody signed in on leaves the keyring alone";
}

}  // namespace
}  // namespace tuvo
