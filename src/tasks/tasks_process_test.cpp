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

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

json::Object settingsFileIn(const QString &folder) {
  QDirIterator it(folder, {u"tuvo-notes.json"_s}, QDir::Files, QDirIterator::Subdirectories);
  if (!it.hasNext()) return {};
  QFile file(it.next());
  if (!file.open(QIODevice::ReadOnly)) return {};
  try {
    return json::parseUtf8(file.readAll()).toObject();
  } catch (...) {
    return {};
  }
}

bool waitForCondition(const std::function<bool()> &done, int ms = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QThread::msleep(50);
  }
  return true;
}

TEST(TasksProcessTest, FirstStartWritesTheLocalKeyAndTheTaskStore) {
  const QString program = QCoreApplication::applicationDirPath() + u"/../../bin/tuvo-notes"_s;
  if (!QFile::exists(program)) GTEST_SKIP() << "the application is not built";
  QTemporaryDir dir;
  for (const char *sub : {"data", "config", "runtime", "home"}) QDir(dir.path()).mkpath(QString::fromLatin1(sub));
  QFile::setPermissions(dir.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
  environment.insert(u"HOME"_s, dir.filePath(u"home"_s));
  environment.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
  environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
  environment.insert(u"XDG_RUNTIME_DIR"_s, dir.filePath(u"runtime"_s));
  for (const char *name : {"TUVO_TEST_MODE", "FLATPAK_ID", "APPIMAGE", "XDG_SESSION_TYPE"})
    environment.remove(QString::fromLatin1(name));

  QProcess app;
  app.setProcessEnvironment(environment);
  app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  app.start(program);
  ASSERT_TRUE(app.waitForStarted(5000));
  const QString data = dir.filePath(u"data"_s);
  // Started: the first settings write has happened.
  ASSERT_TRUE(waitForCondition([&] { return !settingsFileIn(data).isEmpty(); }));
  QThread::msleep(300);
  app.terminate();  // SIGTERM: save, then quit
  ASSERT_TRUE(app.waitForFinished(15000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);

  const json::Object settings = settingsFileIn(data);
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
