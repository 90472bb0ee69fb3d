// A key combination held by another X client before the application starts: the whole
// application in this process on a private X display, its real grabs, and keys pressed
// anywhere with xdotool. The test runs itself again inside the display it starts.
#include "app/desktop_shell.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/inside_x_session.h"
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

TEST(AppHotkeyRefusalTest, AHeldKeyIsShownAsTakenTheOtherStillWorksAndARebindWorksFromAnywhere) {
  if (!insideXSession()) {
    runInsideXSession({}, {QStringLiteral("alt+shift+n")});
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
  // The taken row gets a free combination through its recorder, typed on the display.
  ASSERT_NO_FATAL_FAILURE(rebindThroughRecorder(*app, window, ShortcutAction::newNoteAnywhere, QStringLiteral("alt+shift+j")));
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
