// Keys typed in one burst with the shortcut that opens a field, in the whole application
// offscreen: they land in the field that opened, not in the view that had the focus.
#include "app/views/testdata/in_process_app.h"
#include "platform/desktop/views/keyboard_router.h"
#include "ui/palette/views/command_palette_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

class AppKeyboardRouterTest : public InProcessAppTest {};

// X key codes, as the platform gives them with each press.
void postPress(QObject *to, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString &text) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text));
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text));
}

TEST_F(AppKeyboardRouterTest, TheFindShortcutAndAWordInOneBurstFillTheFindField) {
  QWidget *window = app->window();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  spinEvents(200);
  QWidget *focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "something in the window has the keys";

  // All of it is queued for the view that has the focus before any of it is handled.
  postPress(focus, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, 41, QStringLiteral("\x06"));
  postPress(focus, Qt::Key_M, Qt::NoModifier, 58, QStringLiteral("m"));
  postPress(focus, Qt::Key_I, Qt::NoModifier, 31, QStringLiteral("i"));
  postPress(focus, Qt::Key_L, Qt::NoModifier, 46, QStringLiteral("l"));
  postPress(focus, Qt::Key_K, Qt::NoModifier, 45, QStringLiteral("k"));
  spinEvents(100);
  waitUntil([&] { return !KeyboardRouter::isInstalled(); });
  spinEvents(200);

  CommandPalettePanel *palette = nullptr;
  for (CommandPalettePanel *open : window->findChildren<CommandPalettePanel *>())
    if (open->isVisible()) palette = open;
  ASSERT_NE(palette, nullptr) << "Ctrl+Shift+F opened no palette";
  EXPECT_EQ(palette->field()->text(), QStringLiteral("milk"));
  QTest::keyClick(palette->field(), Qt::Key_Escape);
  spinEvents(300);
}

}  // namespace
}  // namespace tuvo
