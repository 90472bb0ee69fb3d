// Exporting all notes from Settings › Notes and importing the archive into another, empty
// application, with the choosers faked and everything else real.
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/app_importer.h"
#include "app/views/testdata/in_process_app.h"
#include "formats/archive/archive_writer.h"
#include "attachments/attachment_store.h"
#include "core/time/clock.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "testing/account/memory_secure_storage.h"
#include "ui/home/home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/import_dialog.h"
#include "ui/settings/views/notes_options.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sidebar/views/sidebar.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Shared setup for the tests below. Each test creates its data home first and then an app from
// launch(); because locals are destroyed in reverse, the app is gone before its data home is. The
// fixture members outlive both, which the callbacks given to the app depend on.
class AppArchiveTest : public ::testing::Test {
protected:
  // Has to stay above exportPath, whose initializer calls it: members are initialized in
  // declaration order. It lies apart from the per-app data homes, so an archive written by one app
  // is still there when the next one starts.
  QTemporaryDir outside;
  FakePlatformChannels channels;
  // Both choosers in launch() answer with this one path, so whatever was exported last, or written
  // here by a test, is what the next import reads.
  QString exportPath = outside.filePath(u"export.zip"_s);
  QStringList suggested;
  int importChoices = 0;
  // URLs the app asked to open. Nothing is really opened: the callback in launch() records the URL
  // and reports failure.
  QList<QUrl> opened;
  // The system's save dialog could not be shown.
  bool saveDialogFails = false;
  // The app is given a pointer to this, not a copy, so it has to outlive the app. Tests can also
  // read its entries directly to see what was stored.
  MemorySecureStorage keyring;

  // Starts an app whose dialogs, key storage and browser are replaced by the members above. The
  // lambdas capture the fixture, not values, so a change to saveDialogFails or exportPath after
  // launch still takes effect at the next call.
  std::unique_ptr<AppEntry> launch() {
    return launchInProcessApp(channels, [this](AppEntryOptions &options) {
      options.chooseExportLocation = [this](const QString &name) -> std::optional<QString> {
        // Thrown before the name is recorded, so suggested counts only the dialogs that gave an
        // answer.
        if (saveDialogFails) throw std::runtime_error("no portal answered");
        suggested.append(name);
        return exportPath;
      };
      options.keyring = &keyring;
      options.openUrl = [this](const QUrl &url) {
        opened.append(url);
        // False tells the app that no browser took the URL, which leads to the "Could not open"
        // toast checked in NotesSectionRowsDefaultNoteAndTimeZone.
        return false;
      };
      options.chooseImportFile = [this]() -> std::optional<QString> {
        ++importChoices;
        return exportPath;
      };
    });
  }
  // The save has to finish while the app is still alive, so it is awaited before the reset. The
  // pointer is taken by reference, which leaves the caller's variable null and its destructor with
  // nothing to do.
  static void close(std::unique_ptr<AppEntry> &app) {
    waitFor(app->saveBeforeQuit());
    app.reset();
  }
  // Opens the notes section at the given row, lets events run for 100 ms and looks the button up
  // by object name. Returns null when no visible page has it. The page owns the button, so fetch
  // it again after anything that may rebuild the page.
  static QAbstractButton *settingsButton(AppEntry &app, const QString &row, const QString &key) {
    app.openSettings(u"notes"_s, row);
    spinEvents(100);
    for (SettingsPage *page : app.window()->findChildren<SettingsPage *>()) {
      // A page that is hidden but not yet deleted is still found by findChildren, and its button
      // would be the wrong one to click.
      if (!page->isVisible()) continue;
      if (auto *button = page->findChild<QAbstractButton *>(key)) return button;
    }
    return nullptr;
  }
  // The message of the toast now showing, or an empty string when there is no toast centre or no
  // current toast, so it can go straight into comparisons and failure messages.
  static QString toastText(AppEntry &app) {
    const ToastCenter *center = toastCenterFor(app.window());
    return center && center->current() ? center->current()->message : QString();
  }
  // Polls for up to 10 seconds, running events for 20 ms between looks. Matching a prefix lets a
  // test wait for "Exported " and then compare the full text, count included. A toast that is
  // still up from an earlier step matches at once, so a repeated wait for the same prefix proves
  // nothing new.
  static bool waitForToast(AppEntry &app, const QString &prefix) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
      if (toastText(app).startsWith(prefix)) return true;
      spinEvents(20);
    }
    return false;
  }
  // Finds the first note whose body is exactly this text, or nothing. It lets the copies test find
  // its notes without relying on their ids.
  static std::optional<Note> noteWithBody(AppEntry &app, const QString &body) {
    for (const Note &n : app.notes().notes())
      if (n->body == body) return n;
    return std::nullopt;
  }
};

TEST_F(AppArchiveTest, ExportedNotesComeBackAsCopiesInASecondEmptyApp) {
  const QByteArray picture("\x89PNG picture bytes");
  const Drawing sketch = Drawing::create({DrawingElement(u"e1"_s, DrawKind::ellipse, {5, 5, 60, 40}, 1, std::nullopt, 3)});
  int exported = 0;
  {
    // Declared before the app so that it is destroyed after it. The inner scope ends this data
    // home before the second one begins; only the fixture's members and the locals outside the
    // scope carry over.
    ScopedAppDataHome first;
    std::unique_ptr<AppEntry> app = launch();
    AppVoiceServices *voice = app->voiceServices();
    ASSERT_NE(voice, nullptr);
    // The returned hash is the link between note and file: the attachment below stores it, and
    // after the import the second app's store is asked for the file by the attachment's hash.
    const QString hash = QCoro::waitFor(voice->blobs().saveBytes(picture, u".png"_s));
    ImageAttachment image;
    const Note withPicture = app->notes().createNote(u"Trip\n"_s);
    // Offsets count UTF-16 units: "Trip" fills 0 to 3, the newline is 4, and the object
    // replacement character that stands for the picture is 5. Hence bold over 0 to 4 and an
    // attachment at 5.
    app->notes().updateContent(withPicture->id, u"Trip\n\uFFFC"_s, {FormatSpan{0, 4, NoteFormat::bold}},
                               QList<Attachment>{Attachment(5, hash, randomBytes32(), u"image/png"_s,
                                                            picture.size(), std::nullopt, image)},
                               std::nullopt, false);
    const Note drawing = app->notes().createNote(u"Sketch"_s, true);
    app->notes().updateDrawing(drawing->id, sketch);
    spinEvents(50);
    // Counted rather than written as 2, so that notes the app already holds after launch are
    // included. Trashed notes are left out, and the toast and the import button must both agree
    // with this number.
    for (const Note &n : app->notes().notes()) exported += n->trashedAt ? 0 : 1;

    QAbstractButton *button = settingsButton(*app, u"export-notes"_s, u"export-notes-button"_s);
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(waitForToast(*app, u"Exported "_s)) << toastText(*app).toStdString();
    EXPECT_EQ(toastText(*app), u"Exported %1 notes"_s.arg(exported));
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_TRUE(suggested[0].startsWith(u"VeveRized-export-"_s) && suggested[0].endsWith(u".zip"_s));
    EXPECT_TRUE(QFile::exists(exportPath));
    EXPECT_FALSE(QFile::exists(exportPath + u".part"_s));
    close(app);
  }

  ScopedAppDataHome second;
  std::unique_ptr<AppEntry> app = launch();
  // Taken before the import because a freshly launched app need not have zero notes. Copies only
  // add, so the total afterwards must be this plus exported.
  const qsizetype before = app->notes().notes().size();
  QAbstractButton *button = settingsButton(*app, u"import-notes"_s, u"import-notes-button"_s);
  ASSERT_NE(button, nullptr);
  button->click();
  ImportDialog *dialog = nullptr;
  // The dialog appears only some time after the click, so the condition itself looks it up and
  // assigns it. If it never shows, dialog stays null and the assertion below reports it.
  waitUntil([&] { return (dialog = app->window()->findChild<ImportDialog *>()) != nullptr; });
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(importChoices, 1);
  // A missing button is not an error here; the mode check below fails instead, unless copies was
  // already the chosen mode.
  if (auto *copies = dialog->findChild<QAbstractButton *>(u"import-mode-copies"_s)) copies->click();
  spinEvents(50);
  EXPECT_EQ(dialog->mode(), ImportMode::copies);
  auto *confirm = dialog->findChild<QPushButton *>(u"import-confirm"_s);
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->text(), u"Import %1 notes"_s.arg(exported));
  confirm->click();
  ASSERT_TRUE(waitForToast(*app, u"Imported "_s)) << toastText(*app).toStdString();
  EXPECT_EQ(toastText(*app), u"Imported %1 notes"_s.arg(exported));
  EXPECT_EQ(app->notes().notes().size(), before + exported);

  const std::optional<Note> trip = noteWithBody(*app, u"Trip\n\uFFFC"_s);
  ASSERT_TRUE(trip);
  EXPECT_EQ((*trip)->formats, QList<FormatSpan>({FormatSpan{0, 4, NoteFormat::bold}}));
  ASSERT_EQ((*trip)->attachments.size(), 1);
  // This asks the second app's own store, which was never given the picture directly, so a hit
  // means the bytes travelled inside the archive.
  const std::optional<QString> stored = QCoro::waitFor(app->voiceServices()->blobs().fileFor((*trip)->attachments[0].hash()));
  ASSERT_TRUE(stored);
  QFile bytes(*stored);
  ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
  EXPECT_EQ(bytes.readAll(), picture);
  const std::optional<Note> drawn = noteWithBody(*app, u"Sketch"_s);
  ASSERT_TRUE(drawn);
  EXPECT_EQ((*drawn)->drawing, sketch);

  app->home()->setNotesListOpen(true);
  spinEvents(150);
  auto *sidebar = app->window()->findChild<Sidebar *>();
  ASSERT_NE(sidebar, nullptr);
  EXPECT_TRUE(sidebar->model().visibleNoteIds().contains((*trip)->id));
  // A drawing without text is listed among the drawings.
  app->home()->showSpace(LibrarySpace::drawings);
  spinEvents(150);
  EXPECT_TRUE(sidebar->model().visibleNoteIds().contains((*drawn)->id));
  close(app);
}

// The Hidden Notes lock says no: no location is asked and nothing is written.
class RefusingLock final : public HomeLock {
public:
  int asked = 0;
  // Answers before returning, so the caller gets its refusal within its own call to unlock. The
  // count goes up first and is therefore right even if the callback looks at it.
  void unlock(std::function<void(bool)> done) override {
    ++asked;
    done(false);
  }
};

TEST_F(AppArchiveTest, HiddenNotesMakeTheExportAskTheLockFirst) {
  ScopedAppDataHome data;
  std::unique_ptr<AppEntry> app = launch();
  RefusingLock lock;
  int chosen = 0;
  // exportAllNotes is called directly in this test, so it gets this chooser and the refusing lock,
  // not the ones the app was launched with. The fixture's suggested list is not touched.
  const ChooseExportLocation choose = [&](const QString &) -> std::optional<QString> {
    ++chosen;
    return exportPath;
  };
  AttachmentStore *blobs = &app->voiceServices()->blobs();
  exportAllNotes(app->window(), app->notes(), blobs, SystemClock::instance(), choose, &lock);
  spinEvents(100);
  EXPECT_EQ(lock.asked, 0) << "no hidden note: no lock";
  // The first export has to be complete before its file is removed below. Otherwise a late write
  // could bring the file back and spoil the last check.
  ASSERT_TRUE(waitForToast(*app, u"Exported "_s));
  EXPECT_EQ(chosen, 1);
  // Clears the first export's result, so that finding a file at this path later could only mean
  // that the refused export wrote one.
  QFile::remove(exportPath);

  // The third argument makes the note hidden. From here the lock must be asked once, while chosen
  // stays at 1 from the first export.
  app->notes().createNote(u"Private"_s, false, true);
  exportAllNotes(app->window(), app->notes(), blobs, SystemClock::instance(), choose, &lock);
  spinEvents(100);
  EXPECT_EQ(lock.asked, 1);
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(QFile::exists(exportPath));
  close(app);
}

TEST_F(AppArchiveTest, ImportToasts) {
  ScopedAppDataHome data;
  std::unique_ptr<AppEntry> app = launch();
  {
    // A well-formed zip that holds one markdown entry and nothing else, to show that being
    // readable as a zip is not enough. The entry is closed before the archive, because closing the
    // archive writes the directory that makes it readable.
    QuaZip zip(exportPath);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(u"notes/a.md"_s)));
    file.write("just markdown");
    file.close();
    zip.close();
  }
  QAbstractButton *button = settingsButton(*app, u"import-notes"_s, u"import-notes-button"_s);
  ASSERT_NE(button, nullptr);
  button->click();
  ASSERT_TRUE(waitForToast(*app, u"That zip"_s)) << toastText(*app).toStdString();
  EXPECT_EQ(toastText(*app), u"That zip is not a Tuvo Notes export."_s);
  EXPECT_EQ(app->window()->findChild<ImportDialog *>(), nullptr);

  // An archive of one note this device does not have: restored, it writes that note.
  NoteData one;
  one.id = u"archived-elsewhere"_s;
  one.body = u"From another computer"_s;
  one.createdAt = one.updatedAt = Instant::fromMillis(1'700'000'000'000);
  // The writer's result is false on success, hence ASSERT_FALSE. This archive takes the place of
  // the plain markdown zip at the same path.
  ASSERT_FALSE(writeNotesArchiveFile(layoutNotesArchive({}, one.updatedAt, {}, {Note(one)}), exportPath));
  button = settingsButton(*app, u"import-notes"_s, u"import-notes-button"_s);
  ASSERT_NE(button, nullptr);
  button->click();
  ImportDialog *dialog = nullptr;
  waitUntil([&] { return (dialog = app->window()->findChild<ImportDialog *>()) != nullptr; });
  ASSERT_NE(dialog, nullptr);
  // No mode button was clicked, so this is the mode the dialog opened with. In the restore mode
  // the note keeps its archived id, which the findNote check after the import relies on.
  EXPECT_EQ(dialog->mode(), ImportMode::restore);
  auto *confirm = dialog->findChild<QPushButton *>(u"import-confirm"_s);
  ASSERT_NE(confirm, nullptr);
  confirm->click();
  ASSERT_TRUE(waitForToast(*app, u"Imported "_s)) << toastText(*app).toStdString();
  EXPECT_EQ(toastText(*app), u"Imported 1 note"_s);
  EXPECT_TRUE(app->notes().findNote(u"archived-elsewhere"_s));

  // The same archive again: nothing is left to write.
  AppImporter importer(app->notes(), &app->voiceServices()->blobs(), SystemClock::instance(),
                       [this] { return std::optional<QString>(exportPath); });
  // The callback itself may deliver an empty optional, which looks the same here as no callback at
  // all. The assertion after the wait covers both cases.
  std::optional<HomeImportRead> read;
  importer.pickAndRead([&](std::optional<HomeImportRead> r) { read = std::move(r); });
  waitUntil([&] { return read.has_value(); });
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->source);
  const HomeImportPlan again = read->source->build(ImportMode::restore);
  EXPECT_EQ(again.importCount, 0);
  std::optional<int> written;
  // apply reports back even for a plan with nothing to import, so the wait can end, and
  // importedText turns that number into the wording checked below.
  importer.apply(again, [&](int n) { written = n; });
  waitUntil([&] { return written.has_value(); });
  ASSERT_TRUE(written);
  EXPECT_EQ(importedText(*written), u"Everything in that export is already here"_s);
  close(app);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// Looks through the whole window, dialogs in its widget tree included, for the first visible
// widget with this object name. Unlike settingsButton it neither opens a page nor runs events, so
// callers spin first. Null means absent or hidden, which the tests also use to show that something
// has gone.
QWidget *visibleChild(AppEntry &app, const QString &name) {
  for (QWidget *w : app.window()->findChildren<QWidget *>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

TEST_F(AppArchiveTest, NotesSectionRowsDefaultNoteAndTimeZone) {
  ScopedAppDataHome data;
  std::unique_ptr<AppEntry> app = launch();
  const Note plan = app->notes().createNote(u"Plan for today"_s);
  app->settings().setDefaultNote(plan->id);
  app->openSettings(u"notes"_s, u"default-note-setting"_s);
  spinEvents(150);
  for (const QString &key : {u"default-note-button"_s, u"ready-to-type-on-open-toggle"_s, u"markdown-toggle"_s,
                             u"daily-separators-toggle"_s, u"time-zone-button"_s, u"number-system-indian"_s,
                             u"export-notes-button"_s, u"import-notes-button"_s, u"hidden-notes-sidebar-toggle"_s,
                             u"ask-before-deleting-toggle"_s})
    EXPECT_NE(visibleChild(*app, key), nullptr) << key.toStdString();
  auto *defaultButton = qobject_cast<QAbstractButton *>(visibleChild(*app, u"default-note-button"_s));
  ASSERT_NE(defaultButton, nullptr);
  EXPECT_TRUE(defaultButton->text().contains(u"Plan for today"_s) || defaultButton->accessibleName().contains(u"Plan for today"_s));

  // Deleted for good: the row falls back to the last opened note.
  app->notes().deleteForever(plan->id);
  app->settings().setMarkdownInNotes(false);  // any change rebuilds the page
  spinEvents(150);
  // The change of setting rebuilt the page, so the earlier pointer may refer to a deleted button
  // and has to be looked up again.
  defaultButton = qobject_cast<QAbstractButton *>(visibleChild(*app, u"default-note-button"_s));
  ASSERT_NE(defaultButton, nullptr);
  EXPECT_TRUE(defaultButton->text().contains(u"Last opened note"_s) ||
              defaultButton->accessibleName().contains(u"Last opened note"_s));

  // The rates' credit links to their provider; a browser that says no gives a toast.
  auto *credit = qobject_cast<QLabel *>(visibleChild(*app, u"rate-attribution"_s));
  ASSERT_NE(credit, nullptr);
  // The signal is emitted by hand with a dummy link. What reaches the opener is still a web
  // address, so the handler does not open the link text it is given.
  emit credit->linkActivated(u"x"_s);
  spinEvents(50);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].scheme().startsWith(u"http"_s));
  EXPECT_EQ(toastText(*app), u"Could not open "_s + opened[0].toString());

  auto *zoneButton = qobject_cast<QAbstractButton *>(visibleChild(*app, u"time-zone-button"_s));
  ASSERT_NE(zoneButton, nullptr);
  zoneButton->click();
  spinEvents(150);
  auto *search = qobject_cast<QLineEdit *>(visibleChild(*app, u"time-zone-search"_s));
  ASSERT_NE(search, nullptr);
  EXPECT_NE(visibleChild(*app, u"time-zone-option-system"_s), nullptr);
  // Lower case must find "Asia/Kolkata", so the search ignores case. The row for following the
  // device is filtered like the others and disappears.
  search->setText(u"kolkata"_s);
  spinEvents(50);
  EXPECT_NE(visibleChild(*app, u"time-zone-option-Asia/Kolkata"_s), nullptr);
  EXPECT_EQ(visibleChild(*app, u"time-zone-option-system"_s), nullptr);
  search->setText(u"qqqq"_s);
  spinEvents(50);
  auto *none = qobject_cast<QLabel *>(visibleChild(*app, u"time-zone-none"_s));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text(), u"No matching time zones"_s);
  search->setText(u"utc"_s);
  spinEvents(50);
  auto *utc = qobject_cast<QAbstractButton *>(visibleChild(*app, u"time-zone-option-UTC"_s));
  ASSERT_NE(utc, nullptr);
  utc->click();
  spinEvents(200);
  EXPECT_EQ(app->settings().timeZone(), u"UTC"_s);
  zoneButton = qobject_cast<QAbstractButton *>(visibleChild(*app, u"time-zone-button"_s));
  ASSERT_NE(zoneButton, nullptr);
  EXPECT_TRUE(zoneButton->text().contains(u"UTC \u00b7 UTC+00:00"_s) ||
              zoneButton->accessibleName().contains(u"UTC \u00b7 UTC+00:00"_s));
  close(app);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// Only the files of notes that are written go into the blob store, and an extension the store
// does not take is left off.
TEST_F(AppArchiveTest, ImportStoresOnlyTheFilesOfWrittenNotes) {
  ScopedAppDataHome data;
  std::unique_ptr<AppEntry> app = launch();
  // Writes the bytes to a file named after their SHA-256 and returns hash and path, the pair
  // layoutNotesArchive takes. The QFile is closed as the lambda returns, so the content is
  // complete before anyone reads it. EXPECT is used because ASSERT cannot appear in a function
  // that returns a value.
  const auto blob = [this](const QByteArray &bytes) {
    const QString path = outside.filePath(sha256Hex(bytes));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return std::pair<QString, QString>(sha256Hex(bytes), path);
  };
  const auto [fileHash, filePath] = blob("file bytes");
  const auto [imageHash, imagePath] = blob("image bytes");
  const Instant at = Instant::fromMillis(1'700'000'000'000);
  NoteData withFile;
  withFile.id = u"with-file"_s;
  withFile.body = u"Data\n\uFFFC"_s;
  withFile.createdAt = withFile.updatedAt = at;
  // Position 5 follows "Data" and its newline, and 10 is the length of "file bytes". The file
  // name's extension has 20 letters, which makes it the one the store does not take.
  withFile.attachments = {Attachment(5, fileHash, randomBytes32(), u"application/octet-stream"_s, 10, std::nullopt,
                                     FileAttachment{u"dump.abcdefghijklmnopqrst"_s})};
  NoteData withImage;
  withImage.id = u"with-image"_s;
  withImage.body = u"Photo\n\uFFFC"_s;
  withImage.createdAt = withImage.updatedAt = at;
  withImage.attachments = {
      Attachment(6, imageHash, randomBytes32(), u"image/png"_s, 11, std::nullopt, ImageAttachment{})};
  ASSERT_FALSE(writeNotesArchiveFile(
      layoutNotesArchive({}, at, {{fileHash, filePath}, {imageHash, imagePath}}, {Note(withFile), Note(withImage)}),
      exportPath));
  // The picture's note is here already, as it was: nothing of it is written.
  app->notes().applyImport({Note(withImage)});

  AttachmentStore &blobs = app->voiceServices()->blobs();
  AppImporter importer(app->notes(), &blobs, SystemClock::instance(), [this] { return std::optional<QString>(exportPath); });
  std::optional<HomeImportRead> read;
  importer.pickAndRead([&](std::optional<HomeImportRead> r) { read = std::move(r); });
  waitUntil([&] { return read.has_value(); });
  ASSERT_TRUE(read && read->source);
  const HomeImportPlan plan = read->source->build(ImportMode::restore);
  EXPECT_EQ(plan.importCount, 1);
  std::optional<int> written;
  importer.apply(plan, [&](int n) { written = n; });
  waitUntil([&] { return written.has_value(); });
  EXPECT_EQ(written, 1);
  const std::optional<QString> stored = QCoro::waitFor(blobs.fileFor(fileHash));
  ASSERT_TRUE(stored);
  // The stored path ends in the bare hash: with the extension kept, something would follow it and
  // this check would fail.
  EXPECT_TRUE(stored->endsWith(u"/"_s + fileHash)) << stored->toStdString();
  EXPECT_FALSE(QCoro::waitFor(blobs.fileFor(imageHash)));

  // The archive changes on disk between reading and confirming: its file no longer matches
  // what was read, so the plan writes nothing.
  app->notes().deleteForever(u"with-file"_s);
  // Removes the record of the deletion too, so the store knows nothing of the note and the next
  // restore plan counts it as one to write.
  app->notes().removeTombstones(app->notes().tombstones());
  std::optional<HomeImportRead> again;
  importer.pickAndRead([&](std::optional<HomeImportRead> r) { again = std::move(r); });
  waitUntil([&] { return again.has_value(); });
  ASSERT_TRUE(again && again->source);
  const HomeImportPlan stale = again->source->build(ImportMode::restore);
  // Has to hold before the archive is swapped. A plan with nothing to write would leave the note
  // out anyway, and the checks below would prove nothing.
  ASSERT_EQ(stale.importCount, 1);
  const auto [otherHash, otherPath] = blob("other bytes!");
  ASSERT_TRUE(QFile::remove(exportPath));
  // Files the 12 bytes of "other bytes!" under the hash of the 10-byte "file bytes". The note and
  // the hash it names are unchanged; only the content behind the hash differs.
  ASSERT_FALSE(writeNotesArchiveFile(layoutNotesArchive({}, at, {{fileHash, otherPath}}, {Note(withFile)}), exportPath));
  // Without this the value 1 from the first apply would end the next wait at once, before the
  // stale plan had reported.
  written.reset();
  importer.apply(stale, [&](int n) { written = n; });
  waitUntil([&] { return written.has_value(); });
  // A negative number means failure, as distinct from a count of notes written. The note itself
  // must stay out as well, not just its file.
  EXPECT_LT(*written, 0);
  EXPECT_FALSE(app->notes().findNote(u"with-file"_s));
  (void)otherHash;
  close(app);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// The save dialog fails: the toast says so, the failure is logged, and nothing is written.
TEST_F(AppArchiveTest, ASaveDialogThatFailsEndsTheExportInAnError) {
  ScopedAppDataHome data;
  std::unique_ptr<AppEntry> app = launch();
  app->notes().createNote(u"Kept here"_s);
  saveDialogFails = true;
  QAbstractButton *button = settingsButton(*app, u"export-notes"_s, u"export-notes-button"_s);
  ASSERT_NE(button, nullptr);
  button->click();
  ASSERT_TRUE(waitForToast(*app, u"Tuvo Notes could not"_s)) << toastText(*app).toStdString();
  EXPECT_EQ(toastText(*app), u"Tuvo Notes could not open a save dialog."_s);
  // The text alone does not tell an error from ordinary news, so the toast is read from the centre
  // to check its error flag.
  const ToastCenter *center = toastCenterFor(app->window());
  ASSERT_TRUE(center && center->current());
  EXPECT_TRUE(center->current()->error);
  // Gives an export that wrongly carried on time to leave a file, so that the two checks below
  // mean something.
  spinEvents(200);
  EXPECT_FALSE(QFile::exists(exportPath));
  EXPECT_FALSE(QFile::exists(exportPath + u".part"_s));
  close(app);
}

// Waits until a visible field with this name exists and returns it, or null if none turned up. The
// inner loop does not stop at the first match, so with several visible the last one found wins.
QLineEdit *shownField(AppEntry &app, const QString &name) {
  // An earlier dialog's field may linger, closed, until it is deleted.
  QLineEdit *field = nullptr;
  waitUntil([&] {
    for (QLineEdit *f : app.window()->findChildren<QLineEdit *>(name))
      if (f->isVisible()) field = f;
    return field != nullptr;
  });
  return field;
}

// Types the PIN into the shown field and submits it with Return, then runs events so that the next
// step can appear. The assertion leaves only this helper: if the field is missing the test is
// marked failed, but its caller goes on.
void enterPin(AppEntry &app, const QString &field, const QString &pin) {
  QLineEdit *shown = shownField(app, field);
  ASSERT_NE(shown, nullptr) << field.toStdString();
  shown->setFocus();
  QTest::keyClicks(shown, pin);
  QTest::keyClick(shown, Qt::Key_Return);
  spinEvents(100);
}

// Settings › Notes › Change PIN: the current PIN, then the new one twice; the new credential is
// stored and the toast tells.
TEST_F(AppArchiveTest, ChangePinEndsInItsToast) {
  ScopedAppDataHome data;
  std::unique_ptr<AppEntry> app = launch();
  app->window()->resize(600, 720);
  app->window()->show();
  HomeWorkspace *workspace = app->home();
  // With no PIN stored yet, asking for the hidden notes leads to creating one, so the fields are
  // create and then confirm. Later, with a PIN in place, the change begins at the unlock field.
  workspace->showCollection(NotesShow::hidden);
  enterPin(*app, u"hidden-pin-create"_s, u"2468"_s);
  enterPin(*app, u"hidden-pin-confirm"_s, u"2468"_s);
  // The credential has to be in the keyring before it is read into before. An empty string there
  // would let the final comparison pass on the first PIN alone.
  waitUntil([&] { return keyring.entries.contains(u"veverized.hiddenNotesCredential"_s); });
  const QString before = keyring.entries.value(u"veverized.hiddenNotesCredential"_s);
  workspace->showCollection(NotesShow::all);
  spinEvents(100);

  QAbstractButton *change = nullptr;
  app->openSettings(u"notes"_s, u"change-pin"_s);
  // Polls instead of using settingsButton, which looks only once after a fixed 100 ms. The
  // condition assigns change as it tests it.
  waitUntil([&] {
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>())
      if (page->isVisible() && (change = page->findChild<QAbstractButton *>(u"change-pin-button"_s))) return true;
    return false;
  });
  ASSERT_NE(change, nullptr);
  change->click();
  enterPin(*app, u"hidden-pin-unlock"_s, u"2468"_s);
  enterPin(*app, u"hidden-pin-create"_s, u"1357"_s);
  enterPin(*app, u"hidden-pin-confirm"_s, u"1357"_s);
  ASSERT_TRUE(waitForToast(*app, u"PIN changed"_s)) << toastText(*app).toStdString();
  EXPECT_EQ(toastText(*app), u"PIN changed"_s);
  EXPECT_NE(keyring.entries.value(u"veverized.hiddenNotesCredential"_s), before);
  close(app);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// The note opened at launch and the time zone are chosen from lists of two-line rows, each
// ending in a circle ticked for the current choice, at the sizes the window leaves them.
TEST_F(AppArchiveTest, TheNotesOptionDialogsAsDrawn) {
  ScopedAppDataHome data;
  std::unique_ptr<AppEntry> app = launch();
  app->window()->resize(600, 720);
  app->window()->show();
  const Note plan = app->notes().createNote(u"Plan for today"_s);
  app->notes().createNote(u"Groceries"_s);
  app->settings().setDefaultNote(plan->id);
  // Null when the row is absent, hidden or not an OptionRow, so a single check covers both
  // presence and type.
  const auto shownRow = [&](const QString &key) {
    return qobject_cast<OptionRow *>(visibleChild(*app, key));
  };

  QAbstractButton *open = settingsButton(*app, u"default-note-setting"_s, u"default-note-button"_s);
  ASSERT_NE(open, nullptr);
  open->click();
  spinEvents(200);
  OptionRow *last = shownRow(u"default-note-option-last-opened"_s);
  OptionRow *planned = shownRow(u"default-note-option-"_s + plan->id);
  ASSERT_TRUE(last && planned);
  EXPECT_EQ(last->text(), u"Last opened note"_s);
  EXPECT_EQ(last->detail(), u"Continue where you left off"_s);
  EXPECT_FALSE(last->isChecked());
  EXPECT_TRUE(planned->isChecked());
  EXPECT_EQ(planned->circle(), 18);
  EXPECT_EQ(planned->height(), 54);
  QWidget *list = visibleChild(*app, u"choice-dialog-list"_s);
  ASSERT_NE(list, nullptr);
  int live = 0;
  for (const Note &n : app->notes().notes()) live += n.isLive() ? 1 : 0;
  // One row of 54 for each live note plus one for "Last opened note", up to a height of 380. Two
  // live notes give 3 × 54 = 162; seven rows give 378 and still fit, while eight would need 432
  // and are cut to 380.
  EXPECT_EQ(list->size(), QSize(410, std::min((live + 1) * 54, 380)));
  planned->click();
  spinEvents(200);
  EXPECT_EQ(shownRow(u"default-note-option-last-opened"_s), nullptr) << "a choice closes the dialog";

  open = settingsButton(*app, u"time-zone-setting"_s, u"time-zone-button"_s);
  ASSERT_NE(open, nullptr);
  open->click();
  spinEvents(200);
  OptionRow *system = shownRow(u"time-zone-option-system"_s);
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->isChecked());
  EXPECT_EQ(system->circle(), 17);
  // The detail goes on with the device's own zone, so this expects the tests to run with a device
  // zone shown as UTC.
  EXPECT_TRUE(system->detail().startsWith(u"Follow this device \u00b7 UTC"_s)) << system->detail().toStdString();
  QWidget *search = visibleChild(*app, u"time-zone-search"_s);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->parentWidget()->size(), QSize(410, 500));
  auto *cancel = qobject_cast<QAbstractButton *>(visibleChild(*app, u"choice-dialog-cancel"_s));
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  spinEvents(200);
  EXPECT_EQ(shownRow(u"time-zone-option-system"_s), nullptr);
  // An empty setting means following the device, which is why the system row was ticked above.
  // Cancelling has to leave it empty, not store the zone the device happens to have.
  EXPECT_FALSE(app->settings().timeZone());
  close(app);
}

}  // namespace
}  // namespace tuvo
