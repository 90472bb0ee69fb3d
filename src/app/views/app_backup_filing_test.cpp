// "Export all notes" as a whole backup: exported from Settings › Notes in one application and
// imported into another, with the choosers faked and every store real.
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "attachments/attachment_store.h"
#include "formats/archive/archive_reader.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "testing/account/memory_secure_storage.h"
#include "ui/home/views/import_dialog.h"
#include "ui/settings/views/settings_page.h"

#include <QAbstractButton>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// What a folder is, by names: "Home projects/Garden".
QString folderPath(const FolderTree &tree, const std::optional<QString> &id) {
  // No id gives a null string, which joins nothing and so stands for "in no folder".
  if (!id) return {};
  QStringList names;
  // The names are joined in the order `ancestors` gives them, which has to be outermost first and
  // end with the folder itself: for Garden that is "Home projects", "Garden", giving "Home
  // projects/Garden". A slash inside a name is not escaped.
  for (const FolderNode &n : tree.ancestors(*id)) names.append(n.name);
  return names.join(u'/');
}

// Full paths rather than bare names, so a comparison also shows a folder that landed under the
// wrong parent. Sorting makes the result independent of the tree's own order.
QStringList folderPaths(const FolderStore &store) {
  QStringList out;
  for (const FolderNode &n : store.tree().allNodes()) out.append(folderPath(store.tree(), n.id));
  out.sort();
  return out;
}

// "name:colour" of every live tag, sorted.
QStringList tagList(const TagStore &tags) {
  QStringList out;
  for (const Tag &t : tags.tags()) out.append(t.name.v + u':' + t.colour.v);
  out.sort();
  return out;
}

// Left unsorted, unlike `tagList`, so tests that compare this list also pin the order in which the
// store returns a note's tags.
QStringList tagNamesOf(const TagStore &tags, const QString &noteId) {
  QStringList out;
  for (const Tag &t : tags.tagsOf(noteId)) out.append(t.name.v);
  return out;
}

// Each test launches two applications in turn. What passes between them lives in the fixture,
// which outlasts both: the archive on disk and the keyring.
class AppBackupFilingTest : public ::testing::Test {
protected:
  // Must stay declared before `exportPath`, whose initialiser calls it; members are initialised in
  // declaration order. The directory is separate from the scoped data homes, so the archive is
  // still there when the first home's scope ends.
  QTemporaryDir outside;
  FakePlatformChannels channels;
  QString exportPath = outside.filePath(u"export.zip"_s);
  MemorySecureStorage keyring;

  // Both choosers answer with the same path, so an import reads exactly what the last export
  // wrote. The callbacks capture `this` and the options keep a pointer to `keyring`, so the
  // application must not outlive the fixture.
  std::unique_ptr<AppEntry> launch() {
    return launchInProcessApp(channels, [this](AppEntryOptions &options) {
      options.chooseExportLocation = [this](const QString &) { return std::optional<QString>(exportPath); };
      options.chooseImportFile = [this] { return std::optional<QString>(exportPath); };
      options.keyring = &keyring;
    });
  }
  // Waits for the pending save before destroying the application, and leaves the caller's pointer
  // null. Tests call it while the scoped data home still exists.
  static void close(std::unique_ptr<AppEntry> &app) {
    waitFor(app->saveBeforeQuit());
    app.reset();
  }
  // Empty when there is no toast centre or no current toast, so callers can test for a prefix
  // while polling without a null check.
  static QString toastText(AppEntry &app) {
    const ToastCenter *center = toastCenterFor(app.window());
    return center && center->current() ? center->current()->message : QString();
  }
  static void clickNotesRow(AppEntry &app, const QString &row, const QString &key) {
    app.openSettings(u"notes"_s, row);
    QAbstractButton *button = nullptr;
    waitUntil([&] {
      // The assignment inside the condition is deliberate: the search stops at the first visible
      // page that has the button, and hidden pages are passed over. If none turns up, `button`
      // stays null for the check after the wait.
      for (SettingsPage *page : app.window()->findChildren<SettingsPage *>())
        if (page->isVisible() && (button = page->findChild<QAbstractButton *>(key))) return true;
      return false;
    });
    ASSERT_NE(button, nullptr) << key.toStdString();
    button->click();
  }
  // Returns only once the toast reports the export, so the caller may close the application or
  // read the archive afterwards. On a timeout the failure prints whatever toast is showing
  // instead.
  void exportFrom(AppEntry &app) {
    clickNotesRow(app, u"export-notes"_s, u"export-notes-button"_s);
    ASSERT_TRUE(runEventsUntil([&] { return toastText(app).startsWith(u"Exported "_s); }, 15000))
        << toastText(app).toStdString();
  }
  // Imports the archive with the dialog's mode `mode`; the toast's text.
  QString importInto(AppEntry &app, ImportMode mode) {
    clickNotesRow(app, u"import-notes"_s, u"import-notes-button"_s);
    ImportDialog *dialog = nullptr;
    runEventsUntil([&] { return (dialog = app.window()->findChild<ImportDialog *>()) != nullptr; }, 15000);
    // This function returns a string, so it cannot use the ASSERT macros, which need a void
    // function. It returns a text without the "Imported " prefix instead, and the caller's
    // expectation fails on that.
    if (!dialog) return u"no dialog"_s;
    if (mode == ImportMode::copies)
      if (auto *copies = dialog->findChild<QAbstractButton *>(u"import-mode-copies"_s)) copies->click();
    // Confirming has to wait until the dialog reports the wanted mode. For `restore` nothing is
    // clicked, so this relies on the dialog arriving at that mode by itself.
    waitUntil([&] { return dialog->mode() == mode; });
    auto *confirm = dialog->findChild<QPushButton *>(u"import-confirm"_s);
    if (!confirm) return u"no confirm"_s;
    confirm->click();
    runEventsUntil([&] { return toastText(app).startsWith(u"Imported "_s); }, 15000);
    return toastText(app);
  }

  // A profile's filing: "Home projects" with "Garden" inside and an empty "Later", the tags
  // errands (rust) and garden (teal), and one note filed in "Home projects" with both.
  struct Filed {
    QString note;
    QString folder;
  };
  // `picture` is the hash stored in the attachment; the function saves no bytes itself. The
  // returned ids let a test look up the same note and folder after a restore.
  static Filed fileSomeNotes(AppEntry &app, const QString &picture) {
    FolderStore &folders = *app.folders();
    const std::optional<FolderNode> home = folders.createFolder(u"Home projects"_s, std::nullopt);
    EXPECT_TRUE(home);
    EXPECT_TRUE(folders.createFolder(u"Garden"_s, home->id));
    EXPECT_TRUE(folders.createFolder(u"Later"_s, std::nullopt));
    const std::optional<Tag> errands = app.tags().createTag(u"errands");
    const std::optional<Tag> garden = app.tags().createTag(u"garden");
    EXPECT_TRUE(errands && garden);
    app.tags().setTagColour(errands->id, u"rust"_s);
    app.tags().setTagColour(garden->id, u"teal"_s);
    const Note shed = app.notes().createNote(u"Shed roof\n"_s);
    ImageAttachment image;
    image.width = 40;
    image.height = 30;
    // "Shed roof\n" is 10 UTF-16 units long, so the object replacement character sits at index 10,
    // the offset given to the attachment. The bold span starting at 0 covers "Shed".
    app.notes().updateContent(shed->id, u"Shed roof\n\uFFFC"_s, {FormatSpan{0, 4, NoteFormat::bold}},
                              QList<Attachment>{Attachment(10, picture, randomBytes32(), u"image/png"_s, 17,
                                                           std::nullopt, image)},
                              std::nullopt, false);
    EXPECT_FALSE(folders.fileNotes({shed->id}, home->id));
    EXPECT_TRUE(app.tags().setNoteTags(shed->id, {errands->id, garden->id}));
    return {shed->id, home->id};
  }
};

TEST_F(AppBackupFilingTest, RestoreBringsBackEveryFieldWithFoldersAndTags) {
  const QByteArray picture("\x89PNG picture bytes");
  Filed filed;
  QList<Note> before;
  {
    ScopedAppDataHome first;
    std::unique_ptr<AppEntry> app = launch();
    const QString hash = QCoro::waitFor(app->voiceServices()->blobs().saveBytes(picture, u".png"_s));
    // The picture is saved to the blob store first, because the note refers to it by the hash that
    // call returns.
    filed = fileSomeNotes(*app, hash);
    // The expected values are copied out before the export, as this application is gone by the
    // time they are compared. Trashed notes are left out.
    for (const Note &n : app->notes().notes())
      if (!n->trashedAt) before.append(n);
    exportFrom(*app);
    close(app);
  }
  // The archive names the version the app shows.
  QFile zip(exportPath);
  ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
  const ImportArchive archive = readImportArchive(zip, SystemClock::instance().now());
  ASSERT_TRUE(archive.manifest);
  EXPECT_EQ(archive.manifest->appVersion, u"0.1.0"_s);

  ScopedAppDataHome second;
  std::unique_ptr<AppEntry> app = launch();
  EXPECT_TRUE(importInto(*app, ImportMode::restore).startsWith(u"Imported "_s)) << toastText(*app).toStdString();
  for (const Note &was : before) {
    SCOPED_TRACE(was->id.toStdString());
    // Looking up by the old id is itself part of the check: a restore must keep note ids, where a
    // copy is later found by its text.
    const std::optional<Note> now = app->notes().findNote(was->id);
    ASSERT_TRUE(now);
    EXPECT_EQ((*now)->body, was->body);
    EXPECT_EQ((*now)->formats, was->formats);
    EXPECT_EQ((*now)->createdAt.toMillis(), was->createdAt.toMillis());
    EXPECT_EQ((*now)->updatedAt.toMillis(), was->updatedAt.toMillis());
    EXPECT_EQ((*now)->archivedAt, was->archivedAt);
    EXPECT_EQ((*now)->hiddenAt, was->hiddenAt);
    EXPECT_EQ((*now)->drawing, was->drawing);
    // Fatal on purpose, since the loop below indexes both lists by the same `i`.
    ASSERT_EQ((*now)->attachments.size(), was->attachments.size());
    for (qsizetype i = 0; i < was->attachments.size(); ++i) {
      const Attachment &a = (*now)->attachments[i];
      const Attachment &b = was->attachments[i];
      EXPECT_EQ(a.offset(), b.offset());
      EXPECT_EQ(a.hash(), b.hash());
      EXPECT_EQ(a.mime(), b.mime());
      ASSERT_TRUE(a.image() && b.image());
      EXPECT_EQ(a.image()->width, b.image()->width);
      EXPECT_EQ(a.image()->height, b.image()->height);
    }
  }
  FolderStore &folders = *app->folders();
  // "Later" holds no notes, so its presence shows that empty folders travel in the archive too.
  EXPECT_EQ(folderPaths(folders),
            QStringList({u"Home projects"_s, u"Home projects/Garden"_s, u"Later"_s}));
  // Restored under its own id, so that a synced copy of the folder is the same folder.
  EXPECT_EQ(folders.tree().shownFolderOfNote(filed.note), filed.folder);
  EXPECT_EQ(tagList(app->tags()), QStringList({u"errands:rust"_s, u"garden:teal"_s}));
  EXPECT_EQ(tagNamesOf(app->tags(), filed.note), QStringList({u"errands"_s, u"garden"_s}));
  close(app);
}

// The second profile's names differ from the archive's only in case, so the test shows that
// matching ignores case and that the existing spelling, colour and ids win.
TEST_F(AppBackupFilingTest, CopiesMergeIntoTheFoldersAndTagsOfTheSameName) {
  {
    ScopedAppDataHome first;
    std::unique_ptr<AppEntry> app = launch();
    fileSomeNotes(*app, {});
    exportFrom(*app);
    close(app);
  }
  ScopedAppDataHome second;
  std::unique_ptr<AppEntry> app = launch();
  // This profile has a "home projects" folder and a "Garden" tag of its own already.
  const std::optional<FolderNode> own = app->folders()->createFolder(u"home projects"_s, std::nullopt);
  ASSERT_TRUE(own);
  const std::optional<Tag> ownGarden = app->tags().createTag(u"Garden");
  ASSERT_TRUE(ownGarden);
  app->tags().setTagColour(ownGarden->id, u"olive"_s);
  EXPECT_TRUE(importInto(*app, ImportMode::copies).startsWith(u"Imported "_s)) << toastText(*app).toStdString();

  // Garden is created beneath the existing "home projects" rather than under a second "Home
  // projects". The default sort is case-sensitive, so "Later" comes before the lower-case names.
  EXPECT_EQ(folderPaths(*app->folders()),
            QStringList({u"Later"_s, u"home projects"_s, u"home projects/Garden"_s}));
  // The archive's garden is teal, yet the profile's own "Garden" stays olive; errands had no match
  // and arrives with its rust colour.
  EXPECT_EQ(tagList(app->tags()), QStringList({u"Garden:olive"_s, u"errands:rust"_s}));
  std::optional<Note> copy;
  for (const Note &n : app->notes().notes())
    if (n->body == u"Shed roof\n\uFFFC"_s || n->body.startsWith(u"Shed roof"_s)) copy = n;
  ASSERT_TRUE(copy);
  // Comparing with `own->id` proves the note went into the folder that was already here, which a
  // matching name alone would not.
  EXPECT_EQ(app->folders()->tree().shownFolderOfNote((*copy)->id), own->id);
  EXPECT_EQ(tagNamesOf(app->tags(), (*copy)->id), QStringList({u"errands"_s, u"Garden"_s}));
  close(app);
}

}  // namespace
}  // namespace tuvo
