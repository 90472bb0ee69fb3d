/*
 * Drives a shown and focused EditorTextField with synthetic keys, mouse events, clipboard contents
 * and accessibility calls, then checks the text and selection that come out. The tests share one
 * fixture: it puts the field on screen, sets a selection directly where a test needs a known
 * start, and turns text offsets into viewport points so that clicks land on chosen characters.
 * Mouse events carry timestamps from a counter that the helpers advance by hand, so the time
 * between clicks is set by the test and not by the speed of the machine.
 */
#include "editor/field/views/editor_text_field.h"

#include "testing/test_environment.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using markdown::EditorSelection;

// The field driven the way a person drives it: keys, mouse and the clipboard.
class FieldInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));  // the toolbar paints with it
    EditorTextFieldStyle style;
    style.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    style.font.setPixelSize(14);
    field.setFieldStyle(style);
    field.resize(400, 300);
    field.show();
    // Qt gives keyboard focus only inside the active window, so the window is activated before
    // setFocus().
    QApplication::setActiveWindow(&field);
    field.setFocus();
  }

  void type(const QString &text) { QTest::keyClicks(&field, text); }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&field, k, mods); }
  void caret(qsizetype at) { field.setSelection(EditorSelection::caret(at), SelectionCause::keyboard); }

  // The viewport point in the middle of the caret before `offset`.
  QPointF pointAt(qsizetype offset) {
    // The lines must be laid out before a caret rectangle is asked for. The rectangle is in
    // content coordinates, and toViewport() turns its centre into the point a mouse event needs.
    field.layoutViewport();
    const std::optional<QRectF> rect = field.caretRectFor({offset, TextAffinity::Downstream});
    EXPECT_TRUE(rect.has_value());
    // A missing rectangle has already failed the expectation above; the fallback point only avoids
    // reading an empty optional.
    return field.toViewport(rect ? rect->center() : QPointF());
  }

  void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Follows Qt's convention: a release no longer lists its button among the held ones, while a
    // move names no button of its own but still reports the held one. A plain MouseMove from this
    // helper is therefore a drag with the left button down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, field.viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, mods);
    event.setTimestamp(m_clock);
    QApplication::sendEvent(field.viewport(), &event);
  }
  void click(QPointF at, int times = 1, Qt::MouseButton button = Qt::LeftButton) {
    for (int i = 0; i < times; ++i) {
      // Qt reports every second press of a quick series as a double click, so three clicks arrive
      // as press, double click, press, each with its release.
      mouse(i % 2 == 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at, button);
      mouse(QEvent::MouseButtonRelease, at, button);
      m_clock += 50;
    }
    // Clicks of one call are 50 apart; this larger gap keeps the next call from continuing the
    // same series.
    m_clock += 2000;
  }

  EditorTextField field;
  qint64 m_clock = 10000;
};

TEST_F(FieldInputTest, TypesAndDeletesByGraphemeWordAndLine) {
  type("hello world");
  EXPECT_EQ(field.text(), "hello world");
  key(Qt::Key_Backspace);
  EXPECT_EQ(field.text(), "hello worl");
  // Word deletion takes "worl" and leaves the space before it.
  key(Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(field.text(), "hello ");
  key(Qt::Key_Return);
  type("next");
  EXPECT_EQ(field.text(), "hello \nnext");
  // With Shift added the deletion runs back to the start of the line, so "next" goes and the line
  // break stays.
  key(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(field.text(), "hello \n");

  // Three emoji of two code units each, held together by two joiners: 8 code units that must be
  // deleted as one character.
  const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  field.setText(QStringLiteral("a") + family + QStringLiteral("cafe\u0301"));
  // The "e" and its combining accent are two code units but one grapheme, so one key removes both.
  key(Qt::Key_Backspace);
  EXPECT_EQ(field.text(), QStringLiteral("a") + family + QStringLiteral("caf"));
  caret(1 + family.size());
  key(Qt::Key_Backspace);
  EXPECT_EQ(field.text(), QStringLiteral("acaf"));
  EXPECT_EQ(field.selection(), EditorSelection::caret(1));
  key(Qt::Key_Delete);
  EXPECT_EQ(field.text(), QStringLiteral("aaf"));
}

TEST_F(FieldInputTest, ShiftSelectsAndReadOnlyRefusesEdits) {
  field.setText("hello world");
  for (int i = 0; i < 5; ++i) key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(field.selection(), EditorSelection::range(11, 6));
  // Without Shift the arrow collapses the selection to its left edge, 6, and does not step on to
  // 5.
  key(Qt::Key_Left);
  EXPECT_EQ(field.selection(), EditorSelection::caret(6));
  key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(field.selection().start(), 6);
  EXPECT_EQ(field.selection().end(), 11);
  // The selection still covers "world", so a Backspace that got through would visibly change the
  // text.
  field.setReadOnly(true);
  key(Qt::Key_Backspace);
  type("x");
  EXPECT_EQ(field.text(), "hello world");
}

TEST_F(FieldInputTest, MouseDragAndMultiClicks) {
  field.setText("alpha beta gamma\nsecond line");
  mouse(QEvent::MouseButtonPress, pointAt(2));
  mouse(QEvent::MouseMove, pointAt(8));
  mouse(QEvent::MouseMove, pointAt(14));
  mouse(QEvent::MouseButtonRelease, pointAt(14));
  EXPECT_EQ(field.selection(), EditorSelection::range(2, 14));
  // mouse() leaves the clock alone, so the drag needs its own gap before the next press.
  m_clock += 2000;

  // Offset 8 lies in "beta", which spans 6 to 10. Two clicks take that word; three take the whole
  // first line, 0 to 16, without its line break.
  click(pointAt(8), 2);
  EXPECT_EQ(field.selection(), EditorSelection::range(6, 10));
  click(pointAt(8), 3);
  EXPECT_EQ(field.selection(), EditorSelection::range(0, 16));
  click(pointAt(8), 1);
  EXPECT_EQ(field.selection(), EditorSelection::caret(8));
}

TEST_F(FieldInputTest, CopyCutPastePlainText) {
  // Leftover clipboard text must not be able to satisfy the copy check.
  QGuiApplication::clipboard()->clear();
  field.setText("hello world");
  field.setSelection(EditorSelection::range(6, 11), SelectionCause::keyboard);
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "world");
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(field.text(), "hello ");
  caret(0);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field.text(), "worldhello ");
  EXPECT_EQ(field.selection(), EditorSelection::caret(5));
  // The pasted CR LF pair becomes a single line feed, inserted at caret 5 where the last paste
  // ended.
  QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb"));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field.text(), "worlda\nbhello ");
  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(field.selection(), EditorSelection::range(0, field.text().size()));
}

TEST_F(FieldInputTest, RightClickTogglesTheContextToolbar) {
  field.setText("hello world");
  field.setSelection(EditorSelection::range(0, 5), SelectionCause::keyboard);
  QGuiApplication::clipboard()->setText("x");
  // The click falls inside the selection 0 to 5, which has to survive it.
  click(pointAt(3), 1, Qt::RightButton);
  EXPECT_TRUE(field.toolbarShown());
  EXPECT_EQ(field.selection(), EditorSelection::range(0, 5));
  key(Qt::Key_Escape);
  EXPECT_FALSE(field.toolbarShown());
}

TEST_F(FieldInputTest, AccessibilityReportsTextCaretAndSelection) {
  field.setText("hello world");
  field.setSelection(EditorSelection::range(2, 7), SelectionCause::keyboard);
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&field);
  ASSERT_NE(iface, nullptr);
  QAccessibleTextInterface *text = iface->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(iface->text(QAccessible::Value), "hello world");
  EXPECT_EQ(text->characterCount(), 11);
  // The reported cursor is the moving end of the selection, 7, not its start.
  EXPECT_EQ(text->cursorPosition(), 7);
  int start = -1;
  int end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 7);
  EXPECT_TRUE(iface->state().multiLine);
  text->setSelection(0, 0, 100);
  EXPECT_EQ(field.selection(), EditorSelection::range(0, 11)) << "clamped to the text";
  QAccessibleEditableTextInterface *editable = iface->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  // The selection covered the whole text, yet the insertion replaces nothing: it goes in at 5 and
  // leaves the caret after the comma, at 6.
  editable->insertText(5, ",");
  EXPECT_EQ(field.text(), "hello, world");
  EXPECT_EQ(text->cursorPosition(), 6);
  field.setReadOnly(true);
  editable->deleteText(0, 5);
  EXPECT_EQ(field.text(), "hello, world");
  EXPECT_TRUE(iface->state().readOnly);
}

TEST_F(FieldInputTest, AccessibilitySeesAWindowOfALongNote) {
  QString text;
  for (int i = 0; i < 2000; ++i) text += QString(49, u'a') + u'\n';  // 100 000 code units
  field.setText(text);
  caret(50000);
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&field);
  ASSERT_NE(iface, nullptr);
  const int count = iface->textInterface()->characterCount();
  // At most 8292 and at least 4096 of the 100 000 code units are exposed.
  EXPECT_LE(count, 4 * 2048 + 100);
  EXPECT_GE(count, 2 * 2048);
  // The cursor counts from the start of the exposed window, not of the note, so it indexes the
  // value text directly.
  const int cursor = iface->textInterface()->cursorPosition();
  EXPECT_EQ(iface->text(QAccessible::Value).mid(cursor - 1, 2), "\na") << "the caret sits at a line start";
}

}  // namespace
}  // namespace tuvo
