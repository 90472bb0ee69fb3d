// The block decorations as the shown editor paints them behind its own text field.
#include "editor/note/views/note_editor.h"

#include "editor/field/views/editor_text_field.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class EditorDecorationsTest : public ::testing::Test {
protected:
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }

  static std::unique_ptr<NoteEditor> show(const QString &text, qsizetype caret) {
    NoteEditorPane pane;
    pane.noteId = u"note-1"_s;
    pane.text = text;
    pane.markdownInNotes = true;
    pane.onChanged = [](const QString &, const QList<FormatSpan> &, const QList<Attachment> &,
                        std::optional<EditRange>) {};
    auto editor = std::make_unique<NoteEditor>(std::move(pane), NoteEditorContext{});
    editor->resize(640, 520);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settleEvents();
    moveCaret(*editor, caret);
    return editor;
  }
  static void moveCaret(NoteEditor &editor, qsizetype caret) {
    editor.textField().setSelection(markdown::EditorSelection::caret(caret), SelectionCause::keyboard);
    settleEvents();
    editor.rebuildNow();
    settleEvents();
  }
  static double lineHeight(const EditorTextField &field, int line) {
    return field.lineTop(line + 1).value_or(0) - field.lineTop(line).value_or(0);
  }
  // The rows of a line, in the editor's picture, that hold a run of one colour at least
  // `length` pixels wide.
  static QList<int> rowsWithARun(NoteEditor &editor, int line, int length) {
    EditorTextField &field = editor.textField();
    const QImage image = editor.grab().toImage();
    const QPoint origin = field.viewport()->mapTo(&editor, QPoint(0, 0));
    const int top = origin.y() + int(std::floor(*field.lineTop(line) - field.scrollOffset()));
    const int bottom = origin.y() + int(std::ceil(*field.lineTop(line + 1) - field.scrollOffset()));
    const QColor background = image.pixelColor(origin.x() + 2, top);
    QList<int> rows;
    for (int y = top; y < bottom; ++y) {
      int run = 0;
      for (int x = 1; x < image.width() && run < length; ++x) {
        const QColor c = image.pixelColor(x, y);
        run = c != background && c == image.pixelColor(x - 1, y) ? run + 1 : 0;
      }
      if (run >= length) rows.append(y - top);
    }
    return rows;
  }
};

TEST_F(EditorDecorationsTest, ARuleIsALineAcrossTheMiddleOfItsOwnLineOnceTheCaretLeavesIt) {
  const QString text = u"Title\n\nwords\n\n---\n\nafter\n\nHeading\n---\nend"_s;
  auto editor = show(text, 0);
  EditorTextField &field = editor->textField();
  ASSERT_TRUE(field.lineTop(11));
  // Drawn rules keep the room of an empty line, both a break of its own and a heading's underline.
  const double empty = lineHeight(field, 3);
  ASSERT_GT(empty, 10);
  EXPECT_NEAR(lineHeight(field, 4), empty, 0.5);
  EXPECT_NEAR(lineHeight(field, 9), empty, 0.5);
  for (const int line : {4, 9}) {
    SCOPED_TRACE(line);
    const QList<int> rows = rowsWithARun(*editor, line, 300);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NEAR(rows[0], lineHeight(field, line) / 2, 1.5);  // snapped to a half pixel
  }
  EXPECT_TRUE(rowsWithARun(*editor, 6, 300).isEmpty());

  // With the caret on it the rule shows its characters instead.
  moveCaret(*editor, text.indexOf(u"---"_s) + 1);
  EXPECT_TRUE(rowsWithARun(*editor, 4, 300).isEmpty());
  moveCaret(*editor, text.size());
  EXPECT_EQ(rowsWithARun(*editor, 4, 300).size(), 1);
}

}  // namespace
}  // namespace tuvo
