#include "core/json/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>


#include "testing/app_process.h"
#include "testing/platform/desktop_session/desktop_session.h"
#include "testing/wait_for.h"

using namespace tuvo;

namespace {

// The application as a person starts it, in fresh folders, twice.
class AppProcessTest : public ::testing::Test, protected AppProcessHome {
protected:
  [[nodiscard]] int noteCount() const {
    return int(settingsFile().value(u"notes.v2").toObject().value(u"notes").toArray().size());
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
  EXPECT_LT(handOver.elapsed(), 9000);  // loose: a second start on a loaded machine is slow
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(waitLong([&] { return noteCount() == notesBefore + 1; })) << noteCount();

  first.terminate();  // SIGTERM: save, then quit
  ASSERT_TRUE(first.waitForFinished(20000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(noteCount(), notesBefore + 1);
}

// The application on an X display with a real window manager (Xvfb, openbox, xdotool and
// xprop): the window's state as the manager sees it, and keys pressed anywhere.
class X11SessionTest : public AppProcessTest {
protected:
  DesktopSession session{environment};

  static bool haveTools() { return DesktopSession::missingTools({}).isEmpty(); }
  void TearDown() override { session.stop(); }
  // Runs a tool on the test's display and answers what it printed.
  QString run(const QString &tool, const QStringList &arguments, int ms = 15000) {
    return session.run(tool, arguments, ms);
  }
  bool startDisplay() {
    if (!session.start({})) {
      ADD_FAILURE() << "the test display: " << session.failure().toStdString();
      return false;
    }
    environment = session.environment();
    return true;
  }
  // The window state of the application's window, read by the window manager's atoms.
  QString windowState() {
    QString window;
    waitLong([&] {
      window = visibleWindow();
      return !window.isEmpty();
    });
    if (window.isEmpty()) return QStringLiteral("no window");
    QThread::msleep(500);  // the window manager sets the state once it manages the window
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
  }
  void endApp(QProcess &app) {
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitCode(), 0);
  }
  // Why the test cannot run here; null when it can.
  [[nodiscard]] static const char *missingParts() {
    if (!QFile::exists(program())) return "the application is not built";
    if (!haveTools()) return "Xvfb, openbox, xdotool, xprop or dbus-daemon missing (scripts/packages.txt)";
    return nullptr;
  }
  // The application started on the test's display, once it has written its settings.
  [[nodiscard]] bool launchOnDisplay(QProcess &app) {
    if (!startDisplay()) return false;
    launch(app);
    return waitLong([this] { return settingsFile().value(u"loginItemDefaulted.v1").toBool(); });
  }
  // The id of the application's visible window; empty while there is none.
  QString visibleWindow() {
    return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), QStringLiteral("Tuvo Notes")})
        .section(QLatin1Char('\n'), 0, 0);
  }
};

TEST_F(X11SessionTest, TheSettingPutsTheWindowAboveOthers) {
  if (const char *why = missingParts()) GTEST_SKIP() << why;
  QProcess first;
  ASSERT_TRUE(launchOnDisplay(first));
  const QString before = windowState();
  EXPECT_FALSE(before.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << before.toStdString();
  endApp(first);

  QDirIterator it(dir.filePath(QStringLiteral("data")), {QStringLiteral("tuvo-notes.json")}, QDir::Files,
                  QDirIterator::Subdirectories);
  ASSERT_TRUE(it.hasNext());
  const QString path = it.next();
  json::Object stored = settingsFile();
  const json::Value x = stored.value(u"windowX.v1");
  const json::Value y = stored.value(u"windowY.v1");
  ASSERT_TRUE(y.isNumber());
  stored.insert(QStringLiteral("alwaysOnTop.v1"), true);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(json::encodeUtf8(stored));
  file.close();

  QProcess second;
  launch(second);
  // On a loaded machine the window manager can take longer than one look to raise the window.
  QString after = windowState();
  waitLong([&] {
    if (after.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) return true;
    after = windowState();
    return false;
  });
  EXPECT_TRUE(after.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << after.toStdString();
  endApp(second);
  // A restart puts the window where it was, not a title bar higher each time.
  EXPECT_EQ(settingsFile().value(u"windowX.v1").toDouble(), x.toDouble());
  EXPECT_EQ(settingsFile().value(u"windowY.v1").toDouble(), y.toDouble());
}

TEST_F(X11SessionTest, TheOpenHotkeyTogglesTheWindowFromAnywhere) {
  if (const char *why = missingParts()) GTEST_SKIP() << why;
  QProcess app;
  ASSERT_TRUE(launchOnDisplay(app));
  const auto shown = [this] { return !visibleWindow().isEmpty(); };
  ASSERT_TRUE(waitLong(shown, 15000));
  const QString window = visibleWindow();
  (void)run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  QThread::msleep(300);
  (void)run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+shift+l")});
  EXPECT_TRUE(waitLong([&] { return !shown(); }, 5000)) << "Alt+Shift+L did not hide the focused window";
  // With Num Lock on the key still reaches the application.
  (void)run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")});
  (void)run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+shift+l")});
  EXPECT_TRUE(waitLong(shown, 5000)) << "Alt+Shift+L did not bring the window back";
  endApp(app);
}

// A later plain start while the window is minimised brings it back in front.
TEST_F(X11SessionTest, ASecondStartShowsTheMinimisedWindow) {
  if (const char *why = missingParts()) GTEST_SKIP() << why;
  QProcess first;
  ASSERT_TRUE(launchOnDisplay(first));
  QString window;
  ASSERT_TRUE(waitLong([&] { return !(window = visibleWindow()).isEmpty(); }, 15000));
  const auto state = [&] { return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")}); };
  (void)run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"), window});
  ASSERT_TRUE(waitLong([&] { return state().contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }, 10000)) << state().toStdString();

  QProcess second;
  launch(second);
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(waitLong([&] { return !state().contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }, 10000))
      << state().toStdString();
  // The window manager activates the window after it maps it again: on a loaded machine that
  // comes a moment after the state changes.
  QString active;
  waitLong([&] { return (active = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})) == window; }, 10000);
  EXPECT_EQ(active, window);
  endApp(first);
}

}  // namespace
