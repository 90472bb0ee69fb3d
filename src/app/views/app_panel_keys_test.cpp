// The menu-bar panel's key in the whole application on a private X display with a tray
// host: refused while another client holds it (and then not offered on the empty Notes tab),
// rebound in Settings › Shortcuts, and then opening the panel from anywhere with its hint.
#include "app/desktop_shell.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/inside_x_session.h"
#include "kit/views/key_cap_label.h"
#include "model/note_store.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/desktop/system_hotkeys.h"
#include "settings/app_settings.h"
#include "ui/menubar/views/menu_bar_panel.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

MenuBarPanel *shownPanel() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible())
      if (auto *panel = w->findChild<MenuBarPanel *>()) return panel;
  return nullptr;
}

// The empty Notes tab's texts and key caps, in order.
QStringList emptyTabWords(MenuBarPanel *panel) {
  QStringList words;
  QWidget *empty = panel ? panel->findChild<QWidget *>(QStringLiteral("menu-bar-empty")) : nullptr;
  if (!empty) return {QStringLiteral("(no empty tab)")};
  for (QObject *child : empty->children()) {
    if (auto *label = qobject_cast<QLabel *>(child)) words << label->text();
    if (auto *cap = qobject_cast<KeyCapLabel *>(child)) words << QStringLiteral("[") + cap->text() + QStringLiteral("]");
  }
  return words;
}

void saveShot(QWidget *window, const QString &name) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(window->grab().toImage().save(dir + QLatin1Char('/') + name)) << name.toStdString();
}

TEST(AppPanelKeysTest, ARefusedPanelKeyIsNotOfferedAndARebindOpensThePanelFromAnywhere) {
  if (!insideXSession()) {
    runInsideXSession({.tray = true}, {QStringLiteral("alt+shift+space")});
    return;
  }
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  std::unique_ptr<AppEntry> app = launchInProcessApp(channels);
  QWidget *window = app->window();
  DesktopShell *shell = app->shell();
  ASSERT_NE(shell, nullptr);
  ASSERT_TRUE(eventually([&] { return shell->trayVisible(); }, 10000)) << "the tray icon did not show";
  QSet<QString> all;
  for (const Note &n : app->notes().live()) all.insert(n->id);
  (void)app->notes().trashNotes(all);

  // Held by the other client: taken, and the empty tab ends after "Ctrl+2".
  EXPECT_TRUE(shell->isHotkeyTaken(ShortcutAction::openMenuBarPanel));
  EXPECT_EQ(shell->hotkeyError().value_or(QString()), kHotkeyTakenText);
  shell->toggleMenuBarPanel();
  ASSERT_TRUE(eventually([] { return shownPanel() != nullptr; }));
  const QStringList refused = emptyTabWords(shownPanel());
  ASSERT_FALSE(refused.isEmpty());
  EXPECT_EQ(refused.last(), QStringLiteral("[Ctrl+2]")) << refused.join(u'|').toStdString();
  shell->toggleMenuBarPanel();
  ASSERT_TRUE(eventually([] { return shownPanel() == nullptr; }));
  // Shown without a person's key, the panel's focus is the window manager's guess: the
  // window is shown afresh so that the recorder below gets the keys typed on the display.
  window->hide();
  spinEvents(300);
  window->show();
  spinEvents(300);

  app->openSettings(QStringLiteral("shortcuts"));
  spinEvents(300);
  EXPECT_NE(named(window, "shortcut-row-openMenuBarPanel"), nullptr) << "not listed from anywhere";
  EXPECT_NE(named(window, "shortcut-note-openMenuBarPanel"), nullptr) << "the row does not say it is taken";
  auto *error = named<QLabel>(window, "shortcut-error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), kHotkeyTakenText);

  // Rebound through its recorder, typed on the display: held at once.
  ASSERT_NO_FATAL_FAILURE(rebindThroughRecorder(*app, window, ShortcutAction::openMenuBarPanel, QStringLiteral("alt+shift+k")));
  EXPECT_TRUE(shell->isHotkeyHeld(ShortcutAction::openMenuBarPanel));
  EXPECT_FALSE(shell->hotkeyError().has_value());

  // From anywhere, with the window hidden: the panel, offering its new key.
  window->hide();
  spinEvents(300);
  pressAnywhere(QStringLiteral("alt+shift+k"));
  ASSERT_TRUE(eventually([] { return shownPanel() != nullptr; })) << "the rebound key did not open the panel";
  spinEvents(300);
  const QStringList offered = emptyTabWords(shownPanel());
  EXPECT_TRUE(offered.contains(QStringLiteral("Open this from anywhere with"))) << offered.join(u'|').toStdString();
  EXPECT_TRUE(offered.contains(QStringLiteral("[Alt+Shift+K]"))) << offered.join(u'|').toStdString();
  EXPECT_EQ(offered.last(), QStringLiteral("Change it in Settings → Shortcuts."));
  // Under the tray icon, wholly on its screen.
  const std::optional<QRect> icon = shell->trayIconGeometry();
  QWidget *panelWindow = shownPanel()->window();
  if (icon) {
    EXPECT_GT(panelWindow->geometry().top(), icon->bottom());
  }
  EXPECT_TRUE(panelWindow->screen()->geometry().contains(panelWindow->frameGeometry()));
  saveShot(panelWindow, QStringLiteral("menu_bar_panel_hint_light.png"));
  // A new theme while shown: built again in its colours, still shown.
  app->settings().setAppearance(AppearanceMode::dark);
  spinEvents(600);
  ASSERT_NE(shownPanel(), nullptr) << "the new theme hid the panel";
  saveShot(shownPanel()->window(), QStringLiteral("menu_bar_panel_hint_dark.png"));
  pressAnywhere(QStringLiteral("alt+shift+k"));
  EXPECT_TRUE(eventually([] { return shownPanel() == nullptr; })) << "the key did not hide the panel again";
  waitFor(app->saveBeforeQuit());
  app.reset();
}

}  // namespace
}  // namespace tuvo
