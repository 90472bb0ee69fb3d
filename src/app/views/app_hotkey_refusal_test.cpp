// A key combination held by another X client before the application starts: the whole
// application in this process on a private X display, its real grabs, and keys pressed
// anywhere with xdotool. The test runs itself again inside the display it starts.
#include "app/desktop_shell.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/desktop/system_hotkeys.h"
#include "testing/platform/desktop_session/desktop_session.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace tuvo {
namespace {

const char *const kInsideSession = "TUVO_TEST_INSIDE_X_SESSION";

QString keyHolder() {
  const QString candidate = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../bin/tuvo-key-holder"));
  return QFile::exists(candidate) ? QDir::cleanPath(candidate) : QString();
}

// Real key presses on the display, delivered wherever the X server sends them.
void pressAnywhere(const QString &keys) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
  ASSERT_TRUE(xdotool.waitForFinished(10000));
}

bool eventually(const std::function<bool()> &done, int ms = 5000) {
  return DesktopSession::waitFor(done, ms, true);
}

template <typename W = QWidget>
W *named(QWidget *window, const char *name) {
  for (W *w : window->findChildren<W *>(QString::fromLatin1(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

// Starts the display, holds Alt+Shift+N there from a second client, and runs this test again
// on that display.
void runInsideASession(const std::string &testName) {
  const DesktopSession::Parts parts;
  if (const QString missing = DesktopSession::missingTools(parts); !missing.isEmpty())
    GTEST_SKIP() << "missing (scripts/packages.txt): " << missing.toStdString();
  if (keyHolder().isEmpty()) GTEST_SKIP() << "the key holder is not built";
  DesktopSession session(QProcessEnvironment::systemEnvironment());
  ASSERT_TRUE(session.start(parts)) << session.failure().toStdString();
  ASSERT_TRUE(session.startHelper(keyHolder(), {QStringLiteral("alt+shift+n")}, "held")) << session.failure().toStdString();
  QProcessEnvironment inside = session.environment();
  inside.insert(QString::fromLatin1(kInsideSession), QStringLiteral("1"));
  QProcess self;
  DesktopSession::endWithThisProcess(self);
  self.setProcessEnvironment(inside);
  self.setProcessChannelMode(QProcess::MergedChannels);
  self.start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=") + QString::fromStdString(testName)});
  ASSERT_TRUE(self.waitForFinished(180000)) << "the run inside the display did not end";
  const QByteArray said = self.readAll();
  EXPECT_EQ(self.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(self.exitCode(), 0) << said.toStdString();
  EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
}

TEST(AppHotkeyRefusalTest, AHeldKeyIsShownAsTakenTheOtherStillWorksAndARebindWorksFromAnywhere) {
  const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (qEnvironmentVariable(kInsideSession) != u"1") {
    runInsideASession(std::string(info->test_suite_name()) + "." + info->name());
    return;
  }
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  std::unique_ptr<AppEntry> app = launchInProcessApp(channels);
  QWidget *window = app->window();
  DesktopShell *shell = app->shell();
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->isHotkeyTaken(ShortcutAction::newNoteAnywhere));
  EXPECT_FALSE(shell->isHotkeyTaken(ShortcutAction::openApp));
  EXPECT_EQ(shell->hotkeyError().value_or(QString()), kHotkeyTakenText);

  app->openSettings(QStringLiteral("shortcuts"));
  spinEvents(300);
  auto *error = named<QLabel>(window, "shortcut-error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), kHotkeyTakenText);
  QWidget *taken = named(window, "shortcut-note-newNoteAnywhere");
  ASSERT_NE(taken, nullptr) << "the new-note-from-anywhere row does not say it is taken";
  QStringList said;
  for (const QLabel *label : taken->findChildren<QLabel *>()) said << label->text();
  if (auto *self = qobject_cast<QLabel *>(taken)) said << self->text();
  EXPECT_TRUE(said.contains(QStringLiteral("Taken by your desktop or another app."))) << said.join(u'|').toStdString();
  EXPECT_EQ(named(window, "shortcut-note-openApp"), nullptr);

  // The key that was free still toggles the window from anywhere.
  window->activateWindow();
  ASSERT_TRUE(eventually([&] { return window->isActiveWindow(); }));
  pressAnywhere(QStringLiteral("alt+shift+l"));
  EXPECT_TRUE(eventually([&] { return !window->isVisible(); })) << "Alt+Shift+L did not hide the window";
  pressAnywhere(QStringLiteral("alt+shift+l"));
  EXPECT_TRUE(eventually([&] { return window->isVisible(); })) << "Alt+Shift+L did not bring the window back";
  spinEvents(300);
  // The recorder is typed into as a person would: the window has the X focus.
  QProcess::execute(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId())});
  ASSERT_TRUE(eventually([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));

  // The taken row gets a free combination through its recorder, typed on the display.
  QWidget *recorder = named(window, "shortcut-newNoteAnywhere");
  ASSERT_NE(recorder, nullptr);
  QTest::mouseClick(recorder, Qt::LeftButton);
  ASSERT_TRUE(eventually([&] { return named(window, "shortcut-recording-note") != nullptr; }));
  spinEvents(200);
  pressAnywhere(QStringLiteral("alt+shift+j"));
  ASSERT_TRUE(eventually([&] {
    const std::optional<KeyCombo> now = app->shortcuts().bindingFor(ShortcutAction::newNoteAnywhere);
    return now && now->compactLabel() != ShortcutSettings::defaultFor(ShortcutAction::newNoteAnywhere).compactLabel();
  })) << "the recorder stored nothing";
  const std::optional<KeyCombo> stored = app->shortcuts().bindingFor(ShortcutAction::newNoteAnywhere);
  EXPECT_TRUE(stored->alt && stored->shift && !stored->control && !stored->meta);
  EXPECT_FALSE(shell->isHotkeyTaken(ShortcutAction::newNoteAnywhere));
  EXPECT_FALSE(shell->hotkeyError().has_value());

  // From anywhere: with the window hidden the new combination makes a note and shows it.
  window->hide();
  spinEvents(300);
  const qsizetype notesBefore = app->notes().live().size();
  pressAnywhere(QStringLiteral("alt+shift+j"));
  EXPECT_TRUE(eventually([&] { return app->notes().live().size() == notesBefore + 1; }))
      << "the rebound key made no note";
  EXPECT_TRUE(window->isVisible());
  waitFor(app->saveBeforeQuit());
  app.reset();
}

}  // namespace
}  // namespace tuvo
