// The application as a person starts it: a fresh folder, then SIGTERM.
#include "core/json/json.h"
#include "core/regex/regex.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "testing/app_process.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Starts the built program on a fresh folder, stops it, and checks that the saved settings hold a
// local key and a scanned task store.
TEST(TasksProcessTest, FirstStartWritesTheLocalKeyAndTheTaskStore) {
  AppProcessHome home;
  if (home.program().isEmpty()) GTEST_SKIP() << "the application is not built";
  QProcess app;
  home.launch(app);
  // Started: the first settings write has happened.
  ASSERT_TRUE(AppProcessHome::waitLong([&] { return !home.settingsFile().isEmpty(); }));
  // A settings file with content does not mean that the start is over, so the program gets a
  // little longer before it is stopped.
  QThread::msleep(300);
  app.terminate();  // SIGTERM: save, then quit
  ASSERT_TRUE(app.waitForFinished(15000));
  // QProcess reports a process killed by a signal as CrashExit, so NormalExit shows that the
  // program handled SIGTERM itself.
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);

  // Read after the exit, so it includes what was saved on quitting.
  const json::Object settings = home.settingsFile();
  const json::Object local = settings.value(u"tasks.local.v1").toObject();
  static const Regex kHex64(u"^[0-9a-f]{64}$");
  static const Regex kHex12(u"^[0-9a-f]{12}$");
  EXPECT_TRUE(kHex64.test(local.value(u"key").toString())) << json::encode(local).toStdString();
  EXPECT_TRUE(kHex12.test(local.value(u"replica").toString()));
  const json::Object tasks = settings.value(u"tasks.v1").toObject();
  EXPECT_TRUE(tasks.value(u"scanned").toBool()) << json::encode(tasks).toStdString();
  EXPECT_TRUE(tasks.value(u"entries").isArray());
  EXPECT_TRUE(tasks.value(u"stones").isObject());
}

}  // namespace
}  // namespace tuvo
