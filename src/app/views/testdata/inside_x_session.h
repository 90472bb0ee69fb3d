#pragma once

// A test that runs the whole application in its own process on a private X display: the
// test starts the display (with a tray host when asked), lets a second client hold keys
// there, and runs itself again inside it.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "platform/desktop/shortcut_settings.h"
#include "testing/platform/desktop_session/desktop_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tuvo {

inline const char *const kInsideXSession = "TUVO_TEST_INSIDE_X_SESSION";

// True in the run inside the display.
inline bool insideXSession() { return qEnvironmentVariable(kInsideXSession) == u"1"; }

// The program that holds a key combination from a second X client, or empty when not built.
inline QString keyHolderProgram() {
  const QString candidate = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../bin/tuvo-key-holder"));
  return QFile::exists(candidate) ? QDir::cleanPath(candidate) : QString();
}

// The name of the running test, as --gtest_filter takes it.
inline std::string currentTestName() {
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// Starts the display, holds each of `heldKeys` there from a second client, and runs the
// current test again on that display.
inline void runInsideXSession(const DesktopSession::Parts &parts, const QStringList &heldKeys) {
  if (const QString missing = DesktopSession::missingTools(parts); !missing.isEmpty())
    GTEST_SKIP() << "missing (scripts/packages.txt): " << missing.toStdString();
  if (keyHolderProgram().isEmpty()) GTEST_SKIP() << "the key holder is not built";
  DesktopSession session(QProcessEnvironment::systemEnvironment());
  ASSERT_TRUE(session.start(parts)) << session.failure().toStdString();
  for (const QString &keys : heldKeys)
    ASSERT_TRUE(session.startHelper(keyHolderProgram(), {keys}, "held")) << session.failure().toStdString();
  QProcessEnvironment inside = session.environment();
  inside.insert(QString::fromLatin1(kInsideXSession), QStringLiteral("1"));
  QProcess self;
  DesktopSession::endWithThisProcess(self);
  self.setProcessEnvironment(inside);
  self.setProcessChannelMode(QProcess::MergedChannels);
  self.start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=") + QString::fromStdString(currentTestName())});
  ASSERT_TRUE(self.waitForFinished(180000)) << "the run inside the display did not end";
  const QByteArray said = self.readAll();
  EXPECT_EQ(self.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(self.exitCode(), 0) << said.toStdString();
  EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
}

// Real key presses on the display, delivered wherever the X server sends them.
inline void pressAnywhere(const QString &keys) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
  ASSERT_TRUE(xdotool.waitForFinished(10000));
}

// Waits with this process's events running.
inline bool eventually(const std::function<bool()> &done, int ms = 5000) {
  return DesktopSession::waitFor(done, ms, true);
}

// The shown child of `window` with this object name.
template <typename W = QWidget>
W *named(QWidget *window, const char *name) {
  for (W *w : window->findChildren<W *>(QString::fromLatin1(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

// Gives `action` the combination `keys` through its recorder in the shown Settings ›
// Shortcuts, typed on the display as a person would, with the window holding the X focus.
inline void rebindThroughRecorder(AppEntry &app, QWidget *window, ShortcutAction action, const QString &keys) {
  QProcess::execute(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
  ASSERT_TRUE(eventually([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
  QWidget *recorder = named(window, (QStringLiteral("shortcut-") + shortcutActionName(action)).toLatin1().constData());
  ASSERT_NE(recorder, nullptr);
  QTest::mouseClick(recorder, Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return named(window, "shortcut-recording-note") != nullptr; }));
  spinEvents(200);
  pressAnywhere(keys);
  ASSERT_TRUE(eventually([&] {
    const std::optional<KeyCombo> now = app.shortcuts().bindingFor(action);
    return now && now->compactLabel() != ShortcutSettings::defaultFor(action).compactLabel();
  })) << "the recorder stored nothing";
}

}  // namespace tuvo
