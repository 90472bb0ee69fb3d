// The application on a private desktop: its tray icon under a real tray host and under a
// StatusNotifier watcher, and the window's close with and without a tray.
#include "core/json/json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include "testing/app_process.h"
#include "testing/platform/desktop_session/desktop_session.h"
#include "testing/platform/desktop_session/status_notifier_watcher.h"

using namespace tuvo;

namespace {

class TraySessionTest : public ::testing::Test, protected AppProcessHome {
protected:
  DesktopSession session{environment};

  // Starts the desktop and the application on it; false (the test then fails) when either
  // did not come up.
  bool startApp(QProcess &app, const DesktopSession::Parts &parts) {
    if (!session.start(parts)) {
      ADD_FAILURE() << "the test desktop: " << session.failure().toStdString();
      return false;
    }
    environment = session.environment();
    start(app);
    if (!shownWithin(30000)) {
      ADD_FAILURE() << "the window did not show";
      return false;
    }
    // The first settings file is written once the shell has started.
    if (!waitLong([this] { return settingsFile().value(u"loginItemDefaulted.v1").toBool(); })) {
      ADD_FAILURE() << "the application did not start its shell";
      return false;
    }
    return true;
  }
  void start(QProcess &app) {
    DesktopSession::endWithThisProcess(app);
    launch(app);
  }
  bool shown() const { return !session.visibleWindow(QStringLiteral("Tuvo Notes")).isEmpty(); }
  bool shownWithin(int ms) const { return waitLong([this] { return shown(); }, ms); }
  bool hiddenWithin(int ms) const { return waitLong([this] { return !shown(); }, ms); }
  void closeWithAltF4() {
    const QString window = session.visibleWindow(QStringLiteral("Tuvo Notes"));
    ASSERT_FALSE(window.isEmpty());
    (void)session.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // The window manager closes the window that has the keyboard: the active window it names
    // can be ahead of the focus it gives on a loaded machine, and a key before the focus closes
    // nothing.
    (void)waitLong([&] { return session.xdotool({QStringLiteral("getwindowfocus")}).trimmed() == window; }, 10000);
    (void)session.xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
  }
  // The shown windows of the application: its window, its tray icon, a menu.
  int shownWindows() const {
    return int(session.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                QStringLiteral("tuvo-notes")})
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size());
  }
  // The tray host puts the one icon at its left end, in the screen's top-left corner.
  void clickTrayIcon(const char *button) {
    (void)session.xdotool({QStringLiteral("mousemove"), QStringLiteral("12"), QStringLiteral("12"),
                           QStringLiteral("click"), QString::fromLatin1(button)});
  }
  // Picks an entry of the tray's menu by the keyboard: Down counts from the top.
  void chooseFromTrayMenu(int downs) {
    // A window that is still being shown and activated would close the menu at once.
    QThread::msleep(1000);
    const int before = shownWindows();
    clickTrayIcon("3");
    // Keys before the menu has shown go to the window under it.
    (void)waitLong([&] { return shownWindows() > before; }, 10000);
    QThread::msleep(200);
    // Away from the menu, so that no entry is chosen by the pointer resting on it.
    (void)session.xdotool({QStringLiteral("mousemove"), QStringLiteral("800"), QStringLiteral("900")});
    QThread::msleep(200);
    QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")};
    for (int i = 0; i < downs; ++i) keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    (void)session.xdotool(keys);
  }
  [[nodiscard]] ::testing::AssertionResult holdsNoteWith(const QString &text) const {
    QStringList bodies;
    // Held here: the range of a loop keeps only the last of the chain's temporaries.
    const json::Array notes = settingsFile().value(u"notes.v2").toObject().value(u"notes").toArray();
    for (const json::Value &n : notes) {
      const QString body = n.toObject().value(u"body").toString();
      if (body.contains(text)) return ::testing::AssertionSuccess();
      bodies << body.left(30);
    }
    return ::testing::AssertionFailure() << "notes: " << bodies.join(u" | ").toStdString();
  }
  static void expectCleanEnd(QProcess &app, int ms = 20000) {
    if (app.state() != QProcess::NotRunning) {
      ASSERT_TRUE(app.waitForFinished(ms)) << "the application did not end";
    }
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "it crashed";
    EXPECT_EQ(app.exitCode(), 0);
  }
  bool ready(const DesktopSession::Parts &parts) {
    if (!QFile::exists(program())) {
      GTEST_LOG_(INFO) << "the application is not built";
      return false;
    }
    if (const QString missing = DesktopSession::missingTools(parts); !missing.isEmpty()) {
      GTEST_LOG_(INFO) << "missing (scripts/packages.txt): " << missing.toStdString();
      return false;
    }
    return true;
  }
  // The tray host embeds the icon as a window of the application's, at the tray's icon size.
  [[nodiscard]] bool iconInTray() const {
    const QStringList trays =
        session.xdotool({QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")}).split(u'\n');
    for (const QString &tray : trays) {
      if (tray.isEmpty()) continue;
      const QStringList windows =
          session.run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), tray}).split(u'\n');
      for (const QString &window : windows)
        if (window.contains(QStringLiteral("\"tuvo-notes\"")) && window.contains(QStringLiteral(" 22x22+"))) return true;
    }
    return false;
  }
};

TEST_F(TraySessionTest, UnderATrayHostTheCloseHidesAndTheMenuMakesANoteAndQuits) {
  const DesktopSession::Parts parts{.tray = true};
  if (!ready(parts)) GTEST_SKIP();
  QProcess app;
  ASSERT_TRUE(startApp(app, parts));
  ASSERT_TRUE(waitLong([this] { return iconInTray(); }, 15000)) << "the icon is not in the tray";

  closeWithAltF4();
  EXPECT_TRUE(hiddenWithin(15000)) << "Alt+F4 left the window shown";
  QThread::msleep(1000);
  ASSERT_EQ(app.state(), QProcess::Running) << "closing the window ended the application";

  clickTrayIcon("1");
  EXPECT_TRUE(shownWithin(15000)) << "a left click on the icon did not show the window";

  chooseFromTrayMenu(2);  // Open, New Note
  QThread::msleep(300);
  (void)session.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                         QStringLiteral("tray note")});
  QThread::msleep(500);
  app.terminate();
  expectCleanEnd(app);
  EXPECT_TRUE(holdsNoteWith(QStringLiteral("tray note")));

  // Quit from the menu saves and ends cleanly, also with a note typed just before.
  QProcess again;
  start(again);
  ASSERT_TRUE(shownWithin(30000));
  ASSERT_TRUE(waitLong([this] { return iconInTray(); }, 15000));
  chooseFromTrayMenu(2);
  QThread::msleep(300);
  (void)session.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                         QStringLiteral("quit note")});
  chooseFromTrayMenu(3);  // Open, New Note, Quit: the separator is passed over
  expectCleanEnd(again);
  EXPECT_TRUE(holdsNoteWith(QStringLiteral("quit note")));
}

// The panel's key with the tray shown: from anywhere, typed into, dismissed and toggled;
// with the tray turned off the key is given back to the desktop.
TEST_F(TraySessionTest, ThePanelKeyOpensThePanelWhileTheTrayShowsAndIsGivenBackWithout) {
  const DesktopSession::Parts parts{.tray = true};
  if (!ready(parts)) GTEST_SKIP();
  const QString holder = QDir(QFileInfo(program()).absolutePath()).filePath(QStringLiteral("tuvo-key-holder"));
  if (!QFile::exists(holder)) GTEST_SKIP() << "the key holder is not built";
  QProcess app;
  ASSERT_TRUE(startApp(app, parts));
  ASSERT_TRUE(waitLong([this] { return iconInTray(); }, 15000)) << "the icon is not in the tray";
  const auto panelShown = [this] { return !session.visibleWindow(QStringLiteral("Menu bar panel")).isEmpty(); };
  const auto pressPanelKey = [this] { (void)session.xdotool({QStringLiteral("key"), QStringLiteral("alt+shift+space")}); };
  QThread::msleep(500);

  pressPanelKey();
  ASSERT_TRUE(waitLong(panelShown, 5000)) << "Alt+Shift+Space did not show the panel";
  QThread::msleep(400);
  (void)session.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                         QStringLiteral("panel note")});
  (void)session.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  QThread::msleep(300);
  EXPECT_TRUE(panelShown()) << "the panel went while it was typed into";
  (void)session.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
  EXPECT_TRUE(waitLong([&] { return !panelShown(); }, 5000)) << "Escape did not hide the panel";

  // The key toggles it.
  pressPanelKey();
  EXPECT_TRUE(waitLong(panelShown, 5000)) << "the key did not show the panel again";
  QThread::msleep(400);
  pressPanelKey();
  EXPECT_TRUE(waitLong([&] { return !panelShown(); }, 5000)) << "the key did not hide the panel";

  app.terminate();
  expectCleanEnd(app);
  EXPECT_TRUE(holdsNoteWith(QStringLiteral("panel note")));

  // Without the tray the key does nothing, and another program may take it.
  json::Object settings = settingsFile();
  settings.insert(QStringLiteral("keepRunningInBackground.v1"), false);
  {
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json::encodeUtf8(settings));
  }
  QProcess again;
  start(again);
  ASSERT_TRUE(shownWithin(30000));
  QThread::msleep(1500);  // the shell has started
  // Pressed from anywhere: the window keeps its own binding of the key while it has the focus.
  (void)session.xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                         session.visibleWindow(QStringLiteral("Tuvo Notes"))});
  QThread::msleep(300);
  pressPanelKey();
  QThread::msleep(1500);
  EXPECT_FALSE(panelShown()) << "the key opened the panel without the tray";
  EXPECT_TRUE(session.startHelper(holder, {QStringLiteral("alt+shift+space")}, "held"))
      << "the application still holds the key: " << session.failure().toStdString();
  again.terminate();
  expectCleanEnd(again);
}

TEST_F(TraySessionTest, WithoutATrayHostTheCloseSavesAndEnds) {
  const DesktopSession::Parts parts{.tray = false};
  if (!ready(parts)) GTEST_SKIP();
  QProcess app;
  ASSERT_TRUE(startApp(app, parts));
  // The window's bounds, moved just before the close, are in the file when the process has ended.
  const QString window = session.visibleWindow(QStringLiteral("Tuvo Notes"));
  ASSERT_FALSE(window.isEmpty());
  (void)session.xdotool({QStringLiteral("windowmove"), window, QStringLiteral("137"), QStringLiteral("91")});
  QThread::msleep(300);
  closeWithAltF4();
  expectCleanEnd(app);
  EXPECT_EQ(settingsFile().value(u"windowX.v1").toDouble(-1), 137);
}

TEST_F(TraySessionTest, AStatusNotifierTrayGetsOneItemThatOpensAndQuits) {
  const DesktopSession::Parts parts{.tray = false};
  if (!ready(parts)) GTEST_SKIP();
  ASSERT_TRUE(session.start(parts)) << session.failure().toStdString();
  environment = session.environment();
  StatusNotifierWatcher watcher(session.busAddress());
  ASSERT_TRUE(watcher.isServing());
  QProcess app;
  start(app);
  ASSERT_TRUE(DesktopSession::waitFor([&] { return !watcher.items().isEmpty(); }, 30000, true))
      << "no item registered";
  ASSERT_TRUE(shownWithin(30000));
  DesktopSession::waitFor([] { return false; }, 500, true);  // a second registration would come now
  EXPECT_EQ(watcher.items().size(), 1) << watcher.items().join(u' ').toStdString();
  EXPECT_EQ(watcher.tooltipTitle().value_or(QStringLiteral("(none)")), QStringLiteral("Tuvo Notes"));

  const std::optional<QList<StatusNotifierWatcher::MenuItem>> menu = watcher.menu();
  ASSERT_TRUE(menu.has_value());
  QStringList entries;
  int quitId = 0;
  for (const StatusNotifierWatcher::MenuItem &item : *menu) {
    if (!item.visible) continue;
    entries << (item.type == u"separator" ? QStringLiteral("---") : item.label);
    if (item.label == u"Quit Tuvo Notes") quitId = item.id;
  }
  EXPECT_EQ(entries, QStringList({QStringLiteral("Open Tuvo Notes"), QStringLiteral("New Note"), QStringLiteral("---"),
                                  QStringLiteral("Quit Tuvo Notes")}));

  closeWithAltF4();
  ASSERT_TRUE(hiddenWithin(15000)) << "with the item shown the close should only hide the window";
  EXPECT_TRUE(watcher.activate());
  EXPECT_TRUE(DesktopSession::waitFor([this] { return shown(); }, 5000, true)) << "Activate did not show the window";

  ASSERT_NE(quitId, 0);
  EXPECT_TRUE(watcher.clickMenuItem(quitId));
  EXPECT_TRUE(DesktopSession::waitFor([&] { return app.state() == QProcess::NotRunning; }, 20000, true));
  expectCleanEnd(app, 1000);
}

}  // namespace
