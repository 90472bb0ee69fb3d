// What may stand in the settings file's place at the start of the whole application: a file
// read in part, a folder, a link. The notes that can be read are there, the person is told
// where the rest was kept, and saving works.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"

#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A file that cannot be opened, such as a folder or a missing one, gives the same empty array as
// an empty file. The test therefore also checks with QFileInfo what kind of thing stands at the
// path.
QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces all that the file held. A failed ASSERT leaves only this helper, so the calling test
// runs on with the failure recorded.
void putBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

bool hasNote(const AppEntry &app, const QString &body) {
  for (const Note &n : app.notes().notes())
    if (n->body == body) return true;
  return false;
}

TEST(AppSettingsFileEdges, WhatStandsInTheFilesPlaceIsToldAndSavingWorks) {
  const QString kept = u"a note written before the file was damaged"_s;
  struct Case {
    const char *label;
    // Turns the file a clean run left into what the next start finds.
    std::function<void(const QString &path, const QByteArray &clean, const QString &outside)> damage;
    QString told;      // how the toast begins
    bool notesLoaded;  // the note written before is there
  };
  const Case cases[] = {
      {"notes twice, the second empty",
       [](const QString &path, const QByteArray &clean, const QString &) {
         // Drops the closing brace and writes it again after a second key: {"a":1} becomes
         // {"a":1,"notes.v2":{}}. This holds only while a clean file ends in the brace itself,
         // without a line break.
         putBytes(path, clean.chopped(1) + R"(,"notes.v2":{}})");
       },
       u"Part of your notes file had to be repaired"_s, true},
      {"a value a million levels deep",
       [](const QString &path, const QByteArray &clean, const QString &) {
         // Here the opening brace is dropped instead, so the deep value comes first and the notes
         // are reached only by getting past it.
         putBytes(path, "{\"deep\":" + QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']') + "," + clean.mid(1));
       },
       u"Part of your notes file had to be repaired"_s, true},
      {"a folder",
       [](const QString &path, const QByteArray &, const QString &) {
         // The file has to go first, as no folder can be made at a path a file holds.
         QFile::remove(path);
         ASSERT_TRUE(QDir().mkpath(path));
       },
       u"Your notes file could not be read"_s, false},
      {"a link to a file elsewhere",
       [](const QString &path, const QByteArray &, const QString &outside) {
         QFile::remove(path);
         putBytes(outside, "not notes\n");
         ASSERT_TRUE(QFile::link(outside, path));
       },
       u"Your notes file was a link to another file"_s, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedAppDataHome home;
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(u"other.txt"_s);
    FakePlatformChannels channels;
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/tuvo-notes.json"_s;
    {
      // The inner block ends the first run before its file is damaged, so that run cannot write
      // over the damage.
      auto app = launchInProcessApp(channels);
      app->notes().createNote(kept);
      EXPECT_TRUE(resultOf(app->saveBeforeQuit()));
    }
    c.damage(path, fileBytes(path), outside);

    auto app = launchInProcessApp(channels);
    EXPECT_EQ(hasNote(*app, kept), c.notesLoaded);
    ToastCenter *toasts = toastCenterFor(app->window());
    ASSERT_NE(toasts, nullptr);
    ASSERT_TRUE(toasts->current().has_value());
    EXPECT_TRUE(toasts->current()->message.startsWith(c.told)) << toasts->current()->message.toStdString();
    // Read while the application still lives; the path is needed again after it is gone.
    const QString aside = app->settingsFile().keptAsidePath();
    EXPECT_TRUE(toasts->current()->message.contains(aside));
    const QString typed = u"typed after the start"_s;
    app->notes().createNote(typed);
    EXPECT_TRUE(resultOf(app->saveBeforeQuit()));
    // From here on the disk is judged as a finished run leaves it.
    app.reset();
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(fileBytes(path).contains(typed.toUtf8()));
    EXPECT_EQ(fileBytes(path).contains(kept.toUtf8()), c.notesLoaded);
    // QFileInfo::exists follows a link and is false when its target is missing, so a link set
    // aside is asked for separately.
    EXPECT_TRUE(QFileInfo::exists(aside) || QFileInfo(aside).isSymLink());
    // Present in the link case only: saving must replace the link and not write through it.
    if (QFileInfo::exists(outside)) {
      EXPECT_EQ(fileBytes(outside), "not notes\n");
    }
  }
}

}  // namespace
}  // namespace tuvo
