// Attachments in the running application: downloads through the root's transfer.
#include "app/app_attachment_transfer.h"
#include "app/app_upload_progress.h"
#include "app/app_voice_services.h"
#include "account/session/key_vault.h"
#include "editor/note/views/image_block.h"
#include "editor/note/views/media_adding_view.h"
#include "app/views/app_voice_notes.h"
#include "voice/views/voice_note_tile.h"
#include "voice/view/views/voice_note_view.h"
#include "editor/note/views/media_tiles_layer.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/signed_in_home.h"
#include "platform/rich_clipboard_channel.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "kit/toast_center.h"
#include "kit/views/menu_view.h"
#include "kit/views/toast_view.h"
#include "attachments/attachment_store.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/store/sync_state.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QContextMenuEvent>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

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

// Bytes, a note and a key are set up separately and have to meet: a blob is stored on this device
// or uploaded by a second one, a note gets an attachment naming its hash, and the editor's tile or
// menu then has to find the bytes. Sign-in state is made by preparing the keyring and account data
// before launch, or changed later through the session. Waits end on a visible state, while plain
// spinning is kept for showing that nothing happened. The key here is shared by the uploading
// device and the attachments built for the notes, so both sides agree on it.
const QByteArray kFileKey(32, 'f');

// Runs the event loop for at least the given time. It suits checks that something did not happen,
// where there is no condition to wait for.
void spin(int ms = 100) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The offset is 0 until a caller moves it with withOffset to the place of the placeholder in its
// text. Without an id the attachment counts as not uploaded, so its bytes can only come from this
// device.
Attachment reportPdf(const QByteArray &bytes, std::optional<QString> id) {
  return Attachment(0, sha256Hex(bytes), kFileKey, u"application/pdf"_s, bytes.size(), std::move(id),
                    FileAttachment{u"report.pdf"_s});
}

// A signed-in account on the stand-in, and the application started with its keyring.
class AppAttachmentsTest : public sync::testing::SyncClientTest {
protected:
  // The session is left in the keyring before the launch, because the application picks it up
  // while starting.
  void startApp(bool signedIn) {
    if (signedIn) {
      ASSERT_NO_FATAL_FAILURE(tuvo::testing::leaveSignedInSession(keyring, userId, scripted->token));
    }
    launch();
  }
  // The account a sign-in left, its session ended since (the token gone): nobody is signed in.
  void startAppAfterSessionEnded() {
    ASSERT_NO_FATAL_FAILURE(tuvo::testing::leaveAccount(userId));
    launch();
  }
  void launch() {
    AppEntryOptions options = standInAppOptions(channels, keyring, server.baseUrl());
    // Opening a file and choosing where to save are answered here, so no other program or dialog
    // appears, and the tests can read afterwards what was asked for.
    options.openUrl = [this](const QUrl &url) {
      opened.append(url);
      return true;
    };
    options.chooseSaveLocation = [this](const QString &name) -> std::optional<QString> {
      suggested.append(name);
      return saveTo;
    };
    app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    // The transfer's parts exist even with nobody signed in; setSignedIn relies on that to reach
    // the vault and the session.
    ASSERT_NE(app->transferParts(), nullptr);
    // Restoring goes on after start() has finished, and a test that opened a note before its end
    // would race with it.
    tuvo::testing::waitForRestore(*app);
  }

  // Another device of the account uploads the bytes; gives the blob's id.
  QString uploadFromAnotherDevice(const QByteArray &bytes, const QString &ending = u".pdf"_s) {
    // The other device has its own folder, store and notes, so the bytes reach the application
    // under test only by way of the server.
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
    tuvo::testing::awaitTask(blobs.saveBytes(bytes, ending));
    // U+FFFC is the character that stands for an attachment in a note's text, so this note's text
    // is one attachment and nothing else.
    const Note note = notes.createNote(QString(QChar(0xFFFC)));
    const std::optional<QString> id =
        tuvo::testing::awaitTask(other.upload(note, sha256Hex(bytes), kFileKey, [](double) {}));
    // A failed upload gives an empty id, which callers assert against before they start the
    // application.
    return id.value_or(QString());
  }

  void TearDown() override {
    // Pending changes are saved and the application destroyed here, while the keyring, the
    // channels and the server it uses are still alive. A test that failed before launching has no
    // application to save.
    if (app) waitFor(app->saveBeforeQuit());
    app.reset();
  }

  // A note holding one file, open in the window; gives its editor.
  NoteEditor *openNoteWithFile(const Attachment &file) {
    const Note note = app->notes().createNote();
    // "Report " fills places 0 to 6, so the placeholder and its attachment are at 7.
    app->notes().updateContent(note->id, u"Report \uFFFC"_s, {}, QList<Attachment>{file.withOffset(7)},
                               std::nullopt, false);
    app->home()->openNoteById(note->id);
    NoteEditor *editor = nullptr;
    // Waiting for a caret rectangle at 7 means the text has been laid out, which rightClickFile
    // needs to find the file.
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
      return editor && editor->isVisible() && editor->textField().caretRectFor({7}).has_value();
    });
    return editor;
  }
  // A right click on the file's place in the text; gives the menu it opened.
  MenuView *rightClickFile(NoteEditor &editor) {
    // Needs a laid-out editor from openNoteWithFile, as the rectangle at 7 is used without a
    // check.
    EditorTextField &field = editor.textField();
    const QRectF box = *field.caretRectFor({7});
    // The caret rectangle is the thin line before the character, so the point is moved 2 pixels to
    // the right to land on the file.
    const QPoint at = field.toViewport(box.center() + QPointF(2, 0)).toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field.viewport()->mapToGlobal(at));
    QApplication::sendEvent(field.viewport(), &event);
    spin();
    // Only a visible menu counts, so one closed earlier in the test but not yet deleted is not
    // returned.
    for (MenuView *menu : app->window()->findChildren<MenuView *>()) {
      if (menu->isVisible()) return menu;
    }
    return nullptr;
  }
  // A note holding one picture on its second line, open in the window; gives the picture's block.
  ImageBlock *openNoteWithImage(const Attachment &image) {
    const Note note = app->notes().createNote();
    // "Photo" and the line break fill places 0 to 5, so the picture is at 6, and the tile's name
    // below ends in that same offset.
    app->notes().updateContent(note->id, u"Photo\n\uFFFC"_s, {}, QList<Attachment>{image.withOffset(6)},
                               std::nullopt, false);
    app->home()->openNoteById(note->id);
    ImageBlock *block = nullptr;
    // The block is looked up afresh in each round, so a tile replaced during the first layouts
    // leaves no old pointer behind.
    waitUntil([&] {
      auto *editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
      QWidget *frame = editor ? editor->mediaTiles().tile(u"note-image-"_s + image.hash() + u"-6"_s) : nullptr;
      block = frame ? frame->findChild<ImageBlock *>() : nullptr;
      return block && block->isVisible();
    });
    return block;
  }
  // Signs the stored session out or in again, as the account session does with the keyring.
  void setSignedIn(bool on) {
    AppTransferParts &parts = *app->transferParts();
    if (on) waitFor(parts.vault->writeSessionToken(scripted->token));
    else waitFor(parts.vault->deleteSessionToken());
    tuvo::testing::awaitTask(parts.session->refresh());
    ASSERT_EQ(app->attachmentTransfer() != nullptr, on);
  }
  // Keys come in the menu's order, so comparing the lists checks the order of the entries as well
  // as their presence.
  static QStringList keysOf(const MenuView &menu) {
    QStringList keys;
    for (const MenuEntry &entry : menu.navigator().entries()) keys.append(entry.key);
    return keys;
  }
  // Empty when no toast is showing, which lets a wait use it directly.
  QString toastText() {
    const ToastCenter *center = toastCenterFor(app->window());
    return center && center->current() ? center->current()->message : QString();
  }

  ScopedAppDataHome home;
  QTemporaryDir saves;
  // Built from saves, so it must stay declared after it.
  QString saveTo = saves.filePath(u"saved report.pdf"_s);
  QList<QUrl> opened;
  QStringList suggested;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  // Declared last and so destroyed first, before the keyring and channels it was given.
  std::unique_ptr<AppEntry> app;
};

TEST_F(AppAttachmentsTest, TheRootDownloadsABlobOfAnotherDeviceWithTheStoredSession) {
  const QByteArray bytes = QByteArray("%PDF-1.7 a report of the other device ").repeated(400);
  const QString id = uploadFromAnotherDevice(bytes);
  ASSERT_FALSE(id.isEmpty());
  ASSERT_NO_FATAL_FAILURE(startApp(true));
  const Note note = app->notes().createNote();
  // The transfer is asked by hash alone; the note is what ties that hash to the server's id and
  // the key.
  app->notes().updateContent(note->id, QString(QChar(0xFFFC)), {}, QList<Attachment>{reportPdf(bytes, id)},
                             std::nullopt, false);
  waitUntil([&] { return app->attachmentTransfer() != nullptr; });
  RootAttachmentTransfer *transfer = app->attachmentTransfer();
  ASSERT_NE(transfer, nullptr);
  const std::optional<QByteArray> got = resultOf(transfer->cachedBytes(sha256Hex(bytes)));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, bytes);
}

// PNG keeps colours exactly, so a test can compare a pixel of the shown picture with the colour
// filled in here.
QByteArray pngBytes(QColor colour) {
  QImage image(640, 480, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The size repeats that of pngBytes; the two have to be changed together.
Attachment pictureOf(const QByteArray &png, std::optional<QString> id) {
  ImageAttachment picture;
  picture.width = 640;
  picture.height = 480;
  return Attachment(0, sha256Hex(png), kFileKey, u"image/png"_s, png.size(), std::move(id), picture);
}

// A picture uploaded from another device shows in its tile once downloaded, and is kept here;
// with nobody signed in the same tile says the picture is not on this device yet.
TEST_F(AppAttachmentsTest, APictureOnlyOnTheServerIsDownloadedIntoItsTileWhileSignedIn) {
  const QByteArray png = pngBytes(Qt::darkCyan);
  const QString id = uploadFromAnotherDevice(png, u".png"_s);
  ASSERT_FALSE(id.isEmpty());
  ASSERT_NO_FATAL_FAILURE(startApp(true));
  waitUntil([&] { return app->attachmentTransfer() != nullptr; });
  ImageBlock *block = openNoteWithImage(pictureOf(png, id));
  ASSERT_NE(block, nullptr);
  // Waiting only for loading to end lets the next check tell a shown picture from a missing one,
  // where a wait for "shown" would merely run out.
  waitUntil([&] { return block->loadState() != ImageBlock::Load::loading; });
  ASSERT_EQ(block->loadState(), ImageBlock::Load::shown);
  EXPECT_FALSE(block->picture().isNull());
  // The middle pixel is used, away from the edges, and its place is worked out from the picture's
  // own size, as that need not be 640 by 480.
  EXPECT_EQ(block->picture().pixelColor(block->picture().width() / 2, block->picture().height() / 2),
            QColor(Qt::darkCyan));
  EXPECT_EQ(block->findChild<MissingFileNotice *>(), nullptr);
  EXPECT_TRUE(tuvo::testing::awaitTask(app->voiceServices()->blobs().fileFor(sha256Hex(png))).has_value())
      << "the downloaded bytes are kept on this device";
}

TEST_F(AppAttachmentsTest, APictureOnlyOnTheServerIsNotOnThisDeviceWhileNobodyIsSignedIn) {
  const QByteArray png = pngBytes(Qt::darkMagenta);
  const QString id = uploadFromAnotherDevice(png, u".png"_s);
  ASSERT_FALSE(id.isEmpty());
  // The attachment below still has its server id, so the note knows of an upload that this device
  // cannot fetch.
  startApp(false);
  ImageBlock *block = openNoteWithImage(pictureOf(png, id));
  ASSERT_NE(block, nullptr);
  waitUntil([&] { return block->loadState() != ImageBlock::Load::loading; });
  EXPECT_EQ(block->loadState(), ImageBlock::Load::missing);
  // The window's first layouts may size the tile small, where the notice shows its glyph only.
  MissingFileNotice *notice = nullptr;
  waitUntil([&] {
    notice = block->findChild<MissingFileNotice *>();
    return notice && !notice->compact();
  });
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text(), u"Not on this device yet"_s);
  // Nothing may have been stored under the hash, so the notice is not hiding bytes that had in
  // fact arrived.
  EXPECT_FALSE(tuvo::testing::awaitTask(app->voiceServices()->blobs().fileFor(sha256Hex(png))).has_value());
}

// A picture added while nobody is signed in waits; at sign-in it goes up through the
// application's own transfer, its badge showing that upload's progress until the service's id
// is in the note, and no badge after that.
TEST_F(AppAttachmentsTest, APictureAddedToANoteUploadsAtSignInAndItsBadgeFollowsTheUpload) {
  ASSERT_NO_FATAL_FAILURE(startAppAfterSessionEnded());
  // An account without a token gives no transfer, which is the starting point for the sign-in
  // further down.
  ASSERT_EQ(app->attachmentTransfer(), nullptr);
  const Note note = app->notes().createNote();
  app->notes().updateContent(note->id, u"Photo\n"_s, {}, {}, std::nullopt, false);
  app->home()->openNoteById(note->id);
  NoteEditor *editor = nullptr;
  waitUntil([&] {
    editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
    return editor && editor->isVisible();
  });
  const QByteArray png = pngBytes(Qt::darkYellow);
  // The picture is added from a real file on disk, by the same call that inserts a user's files.
  QFile file(saves.filePath(u"photo.png"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(png);
  file.close();
  editor->mediaAdding().insertFiles({file.fileName()});

  // Stored, and waiting: nothing goes up while nobody is signed in.
  const auto stored = [&]() -> std::optional<Attachment> {
    const std::optional<Note> now = app->notes().findNote(note->id);
    if (!now || (*now)->attachments.size() != 1) return std::nullopt;
    const Attachment &a = (*now)->attachments.first();
    return a.image() && !a.image()->preparing && !a.image()->pendingBytes ? std::optional<Attachment>(a) : std::nullopt;
  };
  waitUntil([&] { return stored().has_value(); });
  ImageBlock *block = nullptr;
  // The tile may still show the state from before the picture was stored, so the wait also looks
  // at the attachment the block was built with.
  waitUntil([&] {
    for (QWidget *tile : editor->mediaTiles().tiles()) block = tile->findChild<ImageBlock *>();
    const ImageAttachment *shown = block ? block->config().attachment.image() : nullptr;
    return block && block->loadState() == ImageBlock::Load::shown && shown && !shown->preparing;
  });
  // No account is ready: there is no upload to wait for, and the picture shows sharp.
  EXPECT_EQ(block->config().uploadProgress, nullptr);
  EXPECT_FALSE(block->uploadBadgeShown());
  EXPECT_EQ(block->blurSigma(), std::nullopt);
  // An upload started by mistake gets time to finish here, so that the missing id means something.
  spin();
  EXPECT_FALSE(stored()->attachmentId()) << "no upload while nobody is signed in";

  // Once the session is there the tile is built again with the upload's progress.
  setSignedIn(true);
  ASSERT_NE(block->config().uploadProgress, nullptr);
  std::vector<double> shown;
  // The value already on show is recorded before listening, because the listener hears changes
  // only and the opening 0.0 could be missed.
  if (const std::optional<double> p = block->shownProgress()) shown.push_back(*p);
  block->config().uploadProgress->listen([&](const std::optional<double> &) {
    if (const std::optional<double> p = block->shownProgress()) shown.push_back(*p);
  });
  waitUntil([&] { return stored() && stored()->isUploaded(); });
  ASSERT_FALSE(shown.empty()) << "the badge heard the upload";
  EXPECT_EQ(shown.front(), 0.0);
  EXPECT_EQ(shown.back(), 1.0);
  // Together with the first and last value this means the badge ran from 0 to 1 without ever
  // stepping back.
  EXPECT_TRUE(std::is_sorted(shown.cbegin(), shown.cend()));
  // The badge may stay a moment after the id is in the note, so its going is waited for.
  waitUntil([&] { return !block->uploadBadgeShown(); });
  EXPECT_EQ(block->blurSigma(), std::nullopt) << "an uploaded picture is shown sharp";
  EXPECT_EQ(app->transferParts()->transfer->transfer().progressOf(stored()->hash()).value(), std::optional<double>(1.0))
      << "the application's own transfer carried it";
}

// A picture shown as not on this device loads by itself once someone signs in.
TEST_F(AppAttachmentsTest, APictureNotOnThisDeviceLoadsWhenSomeoneSignsIn) {
  const QByteArray png = pngBytes(Qt::darkGreen);
  const QString id = uploadFromAnotherDevice(png, u".png"_s);
  ASSERT_FALSE(id.isEmpty());
  ASSERT_NO_FATAL_FAILURE(startApp(true));
  waitUntil([&] { return app->attachmentTransfer() != nullptr; });
  // Signing out after a signed-in start leaves the account on this device, unlike a start with
  // nobody signed in, and takes the transfer away before the note is opened.
  setSignedIn(false);
  ImageBlock *block = openNoteWithImage(pictureOf(png, id));
  ASSERT_NE(block, nullptr);
  waitUntil([&] { return block->loadState() == ImageBlock::Load::missing; });
  waitUntil([&] { return block->findChild<MissingFileNotice *>() != nullptr; });

  setSignedIn(true);
  // The same block is watched throughout: nothing reopens the note, so the sign-in alone has to
  // start the load.
  waitUntil([&] { return block->loadState() == ImageBlock::Load::shown; });
  EXPECT_EQ(block->picture().pixelColor(block->picture().width() / 2, block->picture().height() / 2),
            QColor(Qt::darkGreen));
  EXPECT_EQ(block->findChild<MissingFileNotice *>(), nullptr);
}

// A session's transfer with the progress of one blob.
class ProgressOnlyTransfer final : public RootAttachmentTransfer {
public:
  // Answers at once with no bytes, as the progress test never reads any.
  QFuture<std::optional<QByteArray>> cachedBytes(const QString &) override {
    return QtFuture::makeReadyFuture(std::optional<QByteArray>());
  }
  // Knows only the hash "a" and gives null for others. The pointer is to a member, so it is valid
  // just as long as this transfer.
  sync::TransferProgress *uploadProgress(const QString &hash) override {
    return hash == u"a"_s ? &progress : nullptr;
  }
  sync::TransferProgress progress;
};

// The bridge keeps one value per hash across sessions and reads only the transfer of the
// moment: one that is replaced or destroyed is no longer heard.
TEST(AppUploadProgressTest, ValuesFollowTheCurrentTransferAndForgetOneThatWent) {
  auto first = std::make_unique<ProgressOnlyTransfer>();
  RootAttachmentTransfer *current = nullptr;
  // The bridge asks this function for the transfer when follow() is called, so a change to current
  // has no effect until then.
  AppUploadProgress bridge([&] { return current; });
  AppUploadProgress::Value *a = bridge.progressOf(u"a"_s);
  EXPECT_EQ(bridge.progressOf(u"a"_s), a) << "one value per hash";
  std::vector<std::optional<double>> heard;
  a->listen([&](const std::optional<double> &v) { heard.push_back(v); });

  // Set while current is still null, so the value stays empty; the 0.3 is picked up by the first
  // follow().
  first->progress.set(0.3);
  EXPECT_EQ(a->value(), std::nullopt) << "nobody signed in";
  current = first.get();
  bridge.follow();
  EXPECT_EQ(a->value(), std::optional<double>(0.3)) << "the share so far on sign-in";
  first->progress.set(0.6);
  EXPECT_EQ(a->value(), std::optional<double>(0.6));
  EXPECT_EQ(bridge.progressOf(u"b"_s)->value(), std::nullopt) << "a hash the transfer has no progress for";

  ProgressOnlyTransfer second;
  current = &second;
  // The second transfer has no share yet, so the value falls back to empty and does not keep the
  // 0.6 of the first.
  bridge.follow();
  EXPECT_EQ(a->value(), std::nullopt);
  // Not heard now, but kept by the first transfer, and found again when the bridge returns to it
  // below.
  first->progress.set(0.9);
  EXPECT_EQ(a->value(), std::nullopt) << "the replaced transfer is not heard";
  second.progress.set(0.2);
  EXPECT_EQ(a->value(), std::optional<double>(0.2));

  current = first.get();
  bridge.follow();
  EXPECT_EQ(a->value(), std::optional<double>(0.9));
  // The value empties as the transfer is destroyed, without a call to follow().
  first.reset();  // the session ended and took its transfer
  EXPECT_EQ(a->value(), std::nullopt);
  // current still points to the destroyed transfer, so it has to be cleared before follow() asks
  // for it.
  current = nullptr;
  bridge.follow();
  EXPECT_EQ(a->value(), std::nullopt);
  // Listeners hear changes only. The 0.3 set before sign-in and the last follow() on an empty
  // value add nothing, and going from 0.2 to 0.9 puts no empty value in between.
  EXPECT_EQ(heard, (std::vector<std::optional<double>>{0.3, 0.6, std::nullopt, 0.2, 0.9, std::nullopt}));
}

TEST_F(AppAttachmentsTest, WithoutAnAccountOnThisDeviceThereIsNoTransferAndNoKeyringRead) {
  // A token lies in the keyring but no account is on the device, so an application that did look
  // would find something, and the read count would show it.
  keyring.entries.insert(u"veverized.sessionToken"_s, scripted->token);
  startApp(false);
  spin();
  EXPECT_EQ(app->attachmentTransfer(), nullptr);
  spin();
  EXPECT_EQ(app->attachmentTransfer(), nullptr);
  EXPECT_EQ(keyring.reads, 0) << "a device nobody signed in on leaves the keyring alone";
}

TEST_F(AppAttachmentsTest, TheFileMenuOfANoteOpensAndSavesTheStoredFile) {
  startApp(false);
  const QByteArray bytes = QByteArray("%PDF-1.7 quarterly figures ").repeated(50);
  // The bytes are stored on this device and the attachment gets no server id, so both menu actions
  // have to work from the local store.
  const QString hash = tuvo::testing::awaitTask(app->voiceServices()->blobs().saveBytes(bytes, u".pdf"_s));
  NoteEditor *editor = openNoteWithFile(reportPdf(bytes, std::nullopt));
  ASSERT_NE(editor, nullptr);

  MenuView *menu = rightClickFile(*editor);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(keysOf(*menu), (QStringList{u"open"_s, u"save"_s, u"remove"_s}));
  // The menu's signal is sent with the entry's key, the same as choosing that entry, without
  // depending on where it is drawn.
  emit menu->finished(u"save"_s);
  waitUntil([&] { return QFile::exists(saveTo); });
  EXPECT_EQ(suggested, QStringList{u"report.pdf"_s});
  QFile saved(saveTo);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), bytes);
  // The ".part" file next to the target is gone once the save is complete, so no half-written file
  // stays in the user's folder.
  EXPECT_FALSE(QFile::exists(saveTo + u".part"_s));

  menu = rightClickFile(*editor);
  ASSERT_NE(menu, nullptr);
  emit menu->finished(u"open"_s);
  waitUntil([&] { return !opened.isEmpty(); });
  // The opened file has the attachment's own name, while its path differs from the blob's, so
  // another program that edits it cannot change the stored bytes.
  const QString copy = opened.first().toLocalFile();
  EXPECT_TRUE(copy.endsWith(u"/report.pdf"_s)) << copy.toStdString();
  QFile openedCopy(copy);
  ASSERT_TRUE(openedCopy.open(QIODevice::ReadOnly));
  EXPECT_EQ(openedCopy.readAll(), bytes);
  EXPECT_NE(copy, *tuvo::testing::awaitTask(app->voiceServices()->blobs().fileFor(hash))) << "never the blob itself";

  menu = rightClickFile(*editor);
  ASSERT_NE(menu, nullptr);
  emit menu->finished(u"remove"_s);
  spin();
  // Removing takes away both halves, the attachment and its placeholder; either one left alone
  // would put the text and the list out of step.
  EXPECT_TRUE(editor->core().attachments().isEmpty());
  EXPECT_FALSE(editor->controller().text().contains(QChar(0xFFFC)));
}

TEST_F(AppAttachmentsTest, AProgramGetsNoOpenEntryAndAFileOnlyElsewhereAsksToSignIn) {
  startApp(false);
  const QByteArray program = QByteArray("MZ not really a program");
  // The bytes are never stored here and the id names a server copy, so the file is elsewhere. The
  // ending is in capitals, so the check for programs must not depend on case.
  NoteEditor *editor = openNoteWithFile(Attachment(0, sha256Hex(program), kFileKey, u"application/octet-stream"_s,
                                                   program.size(), u"srv-9"_s, FileAttachment{u"Setup.EXE"_s}));
  ASSERT_NE(editor, nullptr);
  MenuView *menu = rightClickFile(*editor);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(keysOf(*menu), (QStringList{u"save"_s, u"remove"_s}));
  emit menu->finished(u"save"_s);
  waitUntil([&] { return !toastText().isEmpty(); });
  EXPECT_EQ(toastText(), u"This file is on another device. Sign in to get it here"_s);
  // The bytes are looked for before a place to save is asked, so the user does not pick a name for
  // a file that cannot be written.
  EXPECT_TRUE(suggested.isEmpty()) << "no save dialog without the bytes";
  EXPECT_FALSE(QFile::exists(saveTo));
}

TEST_F(AppAttachmentsTest, ACopyOfAFileAndAnImagePastesIntoAnotherNoteWithTheSameBytesAndNewKeys) {
  startApp(false);
  AttachmentStore &blobs = app->voiceServices()->blobs();
  const QByteArray pdf = QByteArray("%PDF-1.7 minutes ").repeated(64);
  // The length of 20 is the literal's 19 characters plus its closing zero. The bytes begin like a
  // PNG but hold no picture; only their hash and their copying matter here.
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n a picture ", 20).repeated(16);
  tuvo::testing::awaitTask(blobs.saveBytes(pdf, u".pdf"_s));
  tuvo::testing::awaitTask(blobs.saveBytes(png, u".png"_s));
  ImageAttachment picture;
  picture.width = 640;
  picture.height = 480;
  picture.widthFactor = 0.5;
  // The image has a random key and the PDF the fixed one, so the checks for new keys below cover
  // two different originals.
  const Attachment image(0, sha256Hex(png), randomBytes32(), u"image/png"_s, png.size(), u"srv-1"_s, picture);
  const Note source = app->notes().createNote();
  const QString text = u"Minutes \uFFFC and \uFFFC"_s;
  // "Minutes " fills places 0 to 7, so the file is at 8; " and " takes 9 to 13, so the image is at
  // 14.
  app->notes().updateContent(source->id, text, {}, QList<Attachment>{reportPdf(pdf, u"srv-2"_s).withOffset(8), image.withOffset(14)},
                             std::nullopt, false);
  app->home()->openNoteById(source->id);
  NoteEditor *from = nullptr;
  waitUntil([&] {
    from = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(source->id));
    return from && from->isVisible() && from->core().attachments().size() == 2;
  });
  ASSERT_NE(from, nullptr);
  from->textField().setFocus();
  QTest::keyClick(&from->textField(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&from->textField(), Qt::Key_C, Qt::ControlModifier);
  // Copying finishes after the key press, as the attachments have to be gathered, and the toast
  // marks its end. Pasting sooner could find the old clipboard.
  waitUntil([&] { return toastText() == u"Copied with attachments"_s; });
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kRichClipboardMime)));
  // Markdown is on by default: the image's placeholder is written as markdown.
  const QString plain = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(plain.startsWith(u"Minutes [Attachment] and ![image]"_s)) << plain.toStdString();

  const QString targetId = app->home()->createNote();
  NoteEditor *to = nullptr;
  waitUntil([&] {
    to = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(targetId));
    return to && to->isVisible();
  });
  ASSERT_NE(to, nullptr);
  to->textField().setFocus();
  QTest::keyClick(&to->textField(), Qt::Key_V, Qt::ControlModifier);
  // Pasting too is finished later, once both attachments have been taken over.
  waitUntil([&] { return to->core().attachments().size() == 2; });
  EXPECT_TRUE(to->controller().text().contains(text)) << to->controller().text().toStdString();
  // Sorted by hash, so the checks do not depend on the order of the attachments; the same hash
  // also shows that the content is the same.
  QHash<QString, Attachment> pasted;
  for (const Attachment &a : to->core().attachments()) pasted.insert(a.hash(), a);
  ASSERT_TRUE(pasted.contains(sha256Hex(pdf)));
  ASSERT_TRUE(pasted.contains(sha256Hex(png)));
  // The second argument is only a fallback that value() is given; both hashes were asserted just
  // above, so it is not used.
  const Attachment file = pasted.value(sha256Hex(pdf), image);
  ASSERT_NE(file.file(), nullptr);
  EXPECT_EQ(file.file()->name, u"report.pdf"_s);
  EXPECT_NE(file.key(), kFileKey) << "a pasted attachment gets a key of its own";
  EXPECT_FALSE(file.attachmentId()) << "no server identity is carried over";
  const Attachment copiedImage = pasted.value(sha256Hex(png), image);
  EXPECT_NE(copiedImage.key(), image.key());
  ASSERT_NE(copiedImage.image(), nullptr);
  EXPECT_EQ(copiedImage.image()->width, 640);
  // The chosen width travels with the image: half width in the source stays half width in the
  // copy.
  EXPECT_DOUBLE_EQ(copiedImage.image()->widthFactor, 0.5);
  EXPECT_EQ(toastText(), u"Pasted with attachments"_s);
}


// A voice note in the running window: its tile plays through the application's one player,
// a click on it opens its page, and the page's "insert" puts the text under the recording.
TEST_F(AppAttachmentsTest, AVoiceNoteTileOpensItsPageWhichPutsTextIntoTheNote) {
  startApp(false);
  // The tile and the page are tested without playing, so the bytes need not be sound.
  const QByteArray bytes("not really audio");
  const QString hash = tuvo::testing::awaitTask(app->voiceServices()->blobs().saveBytes(bytes, u".m4a"_s));
  VoiceAttachment voice;
  voice.durationMs = 4000;
  Transcript transcript;
  transcript.lang = u"en"_s;
  transcript.engine = u"cloud"_s;
  transcript.segments = {TranscriptSegment{0, 4000, u"Buy milk and eggs"_s, std::nullopt}};
  voice.transcript = transcript;
  // "Title" and the line break fill places 0 to 5, which puts the recording at 6, as in the tile's
  // name below.
  const Attachment recording(6, hash, kFileKey, u"audio/mp4"_s, bytes.size(), std::nullopt, voice);
  const Note note = app->notes().createNote();
  app->notes().updateContent(note->id, u"Title\n\uFFFC"_s, {}, QList<Attachment>{recording}, std::nullopt, false);
  app->home()->openNoteById(note->id);
  NoteEditor *editor = nullptr;
  VoiceNoteTile *tile = nullptr;
  waitUntil([&] {
    editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(note->id));
    QWidget *frame = editor ? editor->mediaTiles().tile(u"note-voice-"_s + hash + u"-6"_s) : nullptr;
    tile = frame ? frame->findChild<VoiceNoteTile *>() : nullptr;
    return tile && tile->isVisible();
  });
  ASSERT_TRUE(tile);
  // Addresses are compared, so a second player of the same type would fail here.
  EXPECT_EQ(editor->mediaTiles().services().voicePlayer, &app->voiceNotes()->player());
  EXPECT_TRUE(tile->config().data.hasTranscript);

  // A click on the tile's text, where no control is.
  const QPoint inTile(tile->width() * 2 / 3, tile->height() / 2);
  // childAt gives null when the point is on no child widget, and the tile itself is then the
  // target. The event goes to the innermost widget, as a real click does, with the point converted
  // to that widget's coordinates.
  QWidget *under = tile->childAt(inTile);
  QWidget *target = under ? under : tile;
  const QPoint at = target->mapFrom(tile, inTile);
  QTest::mousePress(target, Qt::LeftButton, {}, at);
  QTest::mouseRelease(target, Qt::LeftButton, {}, at, 20);
  spin();
  ASSERT_TRUE(app->voiceNotes()->shownPage());
  VoiceNoteView *page = app->window()->findChild<VoiceNoteView *>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isVisible());
  // The text is handed to the page's controller directly, so what is tested is how it reaches the
  // note, not the button.
  page->controller().insertText(u"Buy milk and eggs"_s);
  spin();
  const QString body = app->notes().findNote(note->id).value()->body;
  // The text comes on a line of its own after the placeholder, with a line break on both sides,
  // and the recording stays in place.
  EXPECT_TRUE(body.startsWith(u"Title\n\uFFFC\nBuy milk and eggs\n"_s)) << body.toStdString();
}

}  // namespace
}  // namespace tuvo
