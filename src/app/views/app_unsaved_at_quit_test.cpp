// The end of a session while the disk is full: SIGTERM through the real signal handler, the
// unsaved notes kept elsewhere, and the next start puts them back and says so.
#include "app/views/app_entry.h"
#include "app/views/testdata/full_disk_files.h"
#include "app/views/testdata/in_process_app.h"

#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "platform/system_shutdown.h"
#include "store/json_file_store.h"
#include "store/store_files.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

#include <sys/stat.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class ScopedEnv {
public:
  ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_previous(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() { qputenv(m_name, m_previous); }

private:
  const char *m_name;
  QByteArray m_previous;
};

QStringList filesUnder(const QString &folder, const QString &pattern) {
  QStringList found;
  QDirIterator it(folder, {pattern}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) found.append(it.next());
  return found;
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AppUnsavedAtQuit, SigtermOnAFullDiskKeepsTheNotesAndTheNextStartPutsThemBack) {
  struct Case {
    const char *label;
    bool cacheBlocked;  // the cache folder cannot be made: the runtime folder takes the copy
  };
  const Case cases[] = {{"cache folder", false}, {"runtime folder", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedAppDataHome home;
    QTemporaryDir elsewhere;
    const QString blocker = elsewhere.filePath(u"not-a-folder"_s);
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString cache = c.cacheBlocked ? blocker + u"/cache"_s : elsewhere.filePath(u"cache"_s);
    const QString runtime = elsewhere.filePath(u"runtime"_s);
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    ScopedEnv cacheHome("XDG_CACHE_HOME", cache.toUtf8());
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.toUtf8());
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/tuvo-notes.json"_s;
    FakePlatformChannels channels;
    const QString typed = u"typed while the disk was full"_s;

    {
      auto files = std::make_shared<FullOnDemandFiles>();
      std::optional<int> ended;
      LinuxSystemShutdown shutdown([&](int status) { ended = status; });
      auto app = launchInProcessApp(channels, [&](AppEntryOptions &options) {
        options.files = files;
        options.shutdown = &shutdown;
      });
      waitFor(app->saveBeforeQuit());  // the file exists, without the note
      files->full = true;
      app->notes().createNote(typed);
      ::raise(SIGTERM);
      waitUntil([&] { return ended.has_value(); });
      EXPECT_EQ(ended, std::optional<int>(1));  // not saved where it belongs
      app.reset();
    }
    EXPECT_FALSE(readAll(settings).contains(typed.toUtf8()));
    const QStringList copies = filesUnder(elsewhere.path(), u"*.unsaved"_s);
    ASSERT_EQ(copies.size(), 1) << filesUnder(elsewhere.path(), u"*"_s).join(u' ').toStdString();
    EXPECT_EQ(copies.first().startsWith(runtime), c.cacheBlocked) << copies.first().toStdString();
    EXPECT_TRUE(readAll(copies.first()).contains(typed.toUtf8()));
    EXPECT_EQ(QFileInfo(copies.first()).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                          QFile::WriteUser),
              QFile::Permissions());
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(copies.first()).absolutePath()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // The next start: the note is back, the person is told where it was kept, and once the
    // file holds it the copy goes.
    auto app = launchInProcessApp(channels);
    bool found = false;
    for (const Note &n : app->notes().notes()) found |= n->body == typed;
    EXPECT_TRUE(found);
    ToastCenter *toasts = toastCenterFor(app->window());
    ASSERT_NE(toasts, nullptr);
    ASSERT_TRUE(toasts->current().has_value());
    EXPECT_TRUE(toasts->current()->message.startsWith(u"Tuvo Notes could not save your last changes"_s))
        << toasts->current()->message.toStdString();
    EXPECT_TRUE(toasts->current()->message.contains(copies.first()));
    const QFuture<bool> saved = app->saveBeforeQuit();
    EXPECT_TRUE(resultOf(saved));
    app.reset();
    EXPECT_TRUE(readAll(settings).contains(typed.toUtf8()));
    EXPECT_FALSE(QFile::exists(copies.first()));
    // The file as it was before the changes came back is kept too.
    EXPECT_EQ(filesUnder(QFileInfo(settings).absolutePath(), u"tuvo-notes.json.original-*"_s).size(), 1);
  }
}

}  // namespace
}  // namespace tuvo
