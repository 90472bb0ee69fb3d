#include "core/json/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace tuvo;

namespace {

// The application as a person starts it, in fresh folders, twice.
class AppProcessTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

  void SetUp() override {
    for (const char *sub : {"data", "config", "runtime", "home"}) QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    for (const char *name : {"TUVO_TEST_MODE", "FLATPAK_ID", "APPIMAGE", "XDG_SESSION_TYPE"}) {
      environment.remove(QString::fromLatin1(name));
    }
  }
  [[nodiscard]] static QString program() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/tuvo-notes");
  }
  void launch(QProcess &process, const QStringList &arguments = {}) {
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program(), arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
  }
  // The settings file as last written; empty until there is one.
  [[nodiscard]] json::Object settingsFile() const {
    QDirIterator it(dir.filePath(QStringLiteral("data")), {QStringLiteral("tuvo-notes.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (!it.hasNext()) return {};
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly)) return {};
    try {
      return json::parseUtf8(file.readAll()).toObject();
    } catch (...) {
      return {};
    }
  }
  [[nodiscard]] int noteCount() const {
    return int(settingsFile().value(u"notes.v2").toObject().value(u"notes").toArray().size());
  }
  static bool waitLong(const std::function<bool()> &done, int ms = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
      if (timer.elapsed() > ms) return false;
      QThread::msleep(50);
    }
    return true;
  }
};

TEST_F(AppProcessTest, FirstStartSecondStartHandsOverAndTermSaves) {
  if (!QFile::exists(program())) GTEST_SKIP() << "the application is not built";
  QProcess first;
  launch(first);
  ASSERT_TRUE(waitLong([this] { return settingsFile().value(u"loginItemDefaulted.v1").toBool(); }));
  QFile entry(dir.filePath(QStringLiteral("config/autostart/com.corvanta.veverized.desktop")));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_TRUE(entry.readAll().contains("\nX-GNOME-Autostart-enabled=true\n"));
  const int notesBefore = noteCount();

  QProcess second;
  QElapsedTimer handOver;
  handOver.start();
  launch(second, {QStringLiteral("--new-note")});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_LT(handOver.elapsed(), 5000);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(waitLong([&] { return noteCount() == notesBefore + 1; })) << noteCount();

  first.terminate();  // SIGTERM: save, then quit
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(noteCount(), notesBefore + 1);
}

}  // namespace
