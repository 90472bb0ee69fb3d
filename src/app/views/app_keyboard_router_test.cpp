// Keys typed in one burst with the shortcut that opens a field, in the whole application
// offscreen: they land in the field that opened, not in the view that had the focus.
#include "app/views/testdata/in_process_app.h"
#include "core/text/attachment_char.h"
#include "editor/field/views/editor_text_field.h"
#include "platform/desktop/views/keyboard_router.h"
#include "ui/home/home_workspace.h"
#include "settings/app_settings.h"
#include "ui/palette/views/command_palette_panel.h"

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

class AppKeyboardRouterTest : public InProcessAppTest {
protected:
  // The view of the active window that has the keys; null when there is none.
  QWidget *activeFocus() {
    QWidget *window = app->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return nullptr;
    spinEvents(200);
    return QApplication::focusWidget();
  }
};

// X key codes, as the platform gives them with each press.
void postPress(QObject *to, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString &text) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text));
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text));
}

TEST_F(AppKeyboardRouterTest, TheFindShortcutAndAWordInOneBurstFillTheFindField) {
  QWidget *window = app->window();
  QWidget *focus = activeFocus();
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

TEST_F(AppKeyboardRouterTest, TheNewNoteShortcutAndAWordInOneBurstFillTheNewNote) {
  QWidget *window = app->window();
  QWidget *focus = activeFocus();
  ASSERT_NE(focus, nullptr) << "something in the window has the keys";
  const QString before = app->home()->activeNoteId();
  postPress(focus, Qt::Key_N, Qt::ControlModifier, 57, QStringLiteral("\x0e"));
  for (const char c : {'h', 'e', 'y'}) {
    const auto key = static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
    postPress(focus, key, Qt::NoModifier, 0, QString(QLatin1Char(c)));
  }
  spinEvents(100);
  waitUntil([&] { return !KeyboardRouter::isInstalled(); });
  spinEvents(300);
  ASSERT_NE(app->home()->activeNoteId(), before) << "Ctrl+N made no note";
  EditorTextField *field = nullptr;
  for (EditorTextField *f : window->findChildren<EditorTextField *>(QStringLiteral("note-editor-field")))
    if (f->isVisible() && f->hasFocus()) field = f;
  ASSERT_NE(field, nullptr) << "the new note's editor has no focus";
  EXPECT_TRUE(field->text().startsWith(QStringLiteral("hey"))) << field->text().toStdString();
}

// The bounding box of the pixels that differ between two pictures of one size.
QRect changedPixels(const QImage &a, const QImage &b) {
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(AppKeyboardRouterTest, AtZoom125TheInputMethodIsToldTheCaretAsPainted) {
  app->settings().setZoom(1.25);
  QWidget *window = app->window();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  spinEvents(300);
  EditorTextField *field = nullptr;
  for (EditorTextField *f : window->findChildren<EditorTextField *>(QStringLiteral("note-editor-field")))
    if (f->isVisible()) field = f;
  ASSERT_NE(field, nullptr);
  field->setFocus();
  // A caret inside the body's second line, away from the edges.
  const qsizetype at = field->text().indexOf(u'\n') + 4;
  field->setSelection(markdown::EditorSelection::caret(at), SelectionCause::keyboard);
  spinEvents(100);

  // The caret as drawn: what differs between the field with and without the keyboard focus.
  const QImage withCaret = field->viewport()->grab().toImage();
  window->setFocus();
  spinEvents(50);
  const QImage without = field->viewport()->grab().toImage();
  field->setFocus();
  spinEvents(50);
  const QRect painted = changedPixels(withCaret, without);
  ASSERT_FALSE(painted.isEmpty()) << "no caret was drawn";
  const double ratio = withCaret.devicePixelRatio();
  const QRectF drawn(field->viewport()->mapTo(window, QPointF(painted.topLeft()) / ratio),
                     QSizeF(painted.size()) / ratio);

  const QRectF told = field->inputMethodQuery(Qt::ImCursorRectangle).toRectF().translated(field->mapTo(window, QPoint()));
  EXPECT_NEAR(told.left(), drawn.left(), 1.5);
  EXPECT_NEAR(told.top(), drawn.top(), 1.5);
  EXPECT_NEAR(told.bottom(), drawn.bottom(), 1.5);
  // Through the input method's own transform, as the platform reads it.
  const QRectF platform = QGuiApplication::inputMethod()->cursorRectangle();
  EXPECT_NEAR(platform.left(), told.left(), 1.5);
  EXPECT_NEAR(platform.top(), told.top(), 1.5);
}

TEST_F(AppKeyboardRouterTest, AtZoom125AFileDroppedOnTheNoteLandsWhereItWasDropped) {
  app->settings().setZoom(1.25);
  QWidget *window = app->window();
  spinEvents(300);
  EditorTextField *field = nullptr;
  for (EditorTextField *f : window->findChildren<EditorTextField *>(QStringLiteral("note-editor-field")))
    if (f->isVisible()) field = f;
  ASSERT_NE(field, nullptr);
  const QString before = field->text();
  // The caret far from where the file goes: at the end.
  field->setSelection(markdown::EditorSelection::caret(before.size()), SelectionCause::keyboard);
  spinEvents(50);

  // The middle of the third line, in the window.
  const qsizetype lineStart = before.indexOf(u'\n', before.indexOf(u'\n') + 1) + 1;
  ASSERT_GT(lineStart, 0);
  const std::optional<QRectF> caret = field->caretRectFor({lineStart + 2});
  ASSERT_TRUE(caret.has_value());
  const QPoint inWindow = field->viewport()->mapTo(window, field->toViewport(caret->center()).toPoint());

  QTemporaryDir files;
  QFile dropped(files.filePath(QStringLiteral("plan.txt")));
  ASSERT_TRUE(dropped.open(QIODevice::WriteOnly));
  dropped.write("the plan\n");
  dropped.close();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(dropped.fileName())});
  QWidget *target = window->childAt(inWindow);
  while (target && !target->acceptDrops()) target = target->parentWidget();
  ASSERT_NE(target, nullptr) << "nothing takes drops there";
  const QPointF at = target->mapFrom(window, inWindow);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  waitUntil([&] { return field->text().contains(QChar(kAttachmentChar)); });

  const QString after = field->text();
  const qsizetype placed = after.indexOf(QChar(kAttachmentChar));
  // On its own line, at the dropped-on line or just after it, not at the caret.
  const qsizetype line = after.left(placed).count(u'\n');
  EXPECT_TRUE(line == 2 || line == 3) << "the file went to line " << line << " of " << after.count(u'\n');
}

}  // namespace
}  // namespace tuvo
