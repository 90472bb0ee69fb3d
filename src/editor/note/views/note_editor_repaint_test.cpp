// What one key in a long note paints in the whole editor: the edited row of the text field
// and the decoration items that differ, not the viewport, the tables or the code boxes.
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/views/decoration_layer.h"
#include "editor/note/views/code_block_header_bar.h"
#include "editor/note/views/note_editor.h"
#include "testing/editor/paint_recorder.h"
#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testsupport::PaintRecorder;

// Mixes a quote, a list, a fenced block and a table with plain paragraphs, so a paragraph in the
// middle of the note has separately drawn blocks near it. SetUp needs the word "paragraph" in the
// second half of the result.
QString keyRepaintNote(qsizetype size) {
  static const QStringList kBlocks = {
      u"A paragraph with **bold**, *italic*, `code` and a [link](https://example.org) in it."_s,
      u"- item one\n- item two with ~~struck~~ text\n  - nested [x] item"_s,
      u"> a quote that runs\n> over two lines, see www.example.com"_s,
      u"## A heading"_s,
      u"```js\nconst a = 1;\nconst b = a * 2;\n```"_s,
      u"| a | b |\n| - | :-: |\n| 1 | $x^2$ |"_s,
      u"Coffee: 12.40"_s,
  };
  return markdown::testsupport::noteOfBlocks(kBlocks, size);
}

// Opens one long note with the caret inside a paragraph, then counts paints by event filter on
// three surfaces: the text viewport, the decoration layer and the code header bars.
class NoteEditorRepaintTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    text = keyRepaintNote(20'000);
    NoteEditorPane pane;
    pane.noteId = u"repaint"_s;
    pane.text = text;
    pane.markdownInNotes = true;
    editor = std::make_unique<NoteEditor>(std::move(pane));
    editor->resize(720, 900);
    editor->show();
    // setFocus below takes effect at once only in an active window.
    QApplication::setActiveWindow(editor.get());
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settleEvents();
    EditorTextField &field = editor->textField();
    field.setFocus();
    // The search starts halfway, so there is text above and below the edit. The caret goes 4
    // characters in, between "para" and "graph", which keeps each key inside a word.
    const qsizetype middle = text.indexOf(u"paragraph"_s, text.size() / 2);
    ASSERT_GT(middle, 0);
    field.setSelection(markdown::EditorSelection::caret(middle + 4), SelectionCause::tap);
    settle();
    layer = editor->findChild<markdown::DecorationLayer *>(u"note-decorations"_s);
    ASSERT_TRUE(layer);
    // Filters go on after settling, so the paints of opening the note are not recorded.
    field.viewport()->installEventFilter(&rows);
    layer->installEventFilter(&decorations);
    int shownBars = 0;
    // Hidden bars are watched too, but one must be visible, or a count of zero header paints would
    // prove nothing.
    for (CodeBlockHeaderBar *bar : editor->findChildren<CodeBlockHeaderBar *>()) {
      shownBars += bar->isVisible() ? 1 : 0;
      bar->installEventFilter(&headers);
      // A child widget gets its own paint events, which a filter on the bar does not see.
      if (QWidget *copy = bar->copyControl()) copy->installEventFilter(&headers);
    }
    ASSERT_GT(shownBars, 0);
  }

  // Several rounds, because handling one event can queue another, such as a repaint after a
  // layout.
  static void settle() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }

  // Sends the press straight to the field, then lets the resulting paints arrive before the caller
  // reads the recorders.
  void key(bool type) {
    QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier, type ? u"a"_s : QString());
    QApplication::sendEvent(&editor->textField(), &press);
    settle();
  }

  QString text;
  std::unique_ptr<NoteEditor> editor;
  markdown::DecorationLayer *layer = nullptr;
  PaintRecorder rows;
  PaintRecorder decorations;
  PaintRecorder headers;
};

TEST_F(NoteEditorRepaintTest, AKeyInAParagraphPaintsItsRowAndNoBlockAroundIt) {
  EditorTextField &field = editor->textField();
  const double row = field.lineLayout().singleRowHeight();
  ASSERT_GT(row, 0);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    rows.reset();
    decorations.reset();
    headers.reset();
    // Even rounds type "a", odd rounds delete it, so the text is back to its start after each
    // pair.
    key(i % 2 == 0);
    ASSERT_GT(rows.paints, 0);
    // The edited row and a row's margin around it.
    EXPECT_LE(rows.painted.boundingRect().height(), int(4 * row) + 2);
    // The layer behind it paints at most that band: no code box or table is redrawn.
    if (decorations.paints > 0) {
      // The bounding rectangle also spans the gap between separate paints, so two small ones far
      // apart fail. With a 24 px row the limit is 98 px.
      EXPECT_LE(decorations.painted.boundingRect().height(), int(4 * row) + 2);
    }
    // The code blocks' header bars are not touched.
    EXPECT_EQ(headers.paints, 0);
  }
}

}  // namespace
}  // namespace tuvo
