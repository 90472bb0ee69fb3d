// Tables in the real note editor: their rows take room and are drawn as a grid, and the
// application keeps a note with a table as it was stored.
#include "core/json/json.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/views/decoration_layer.h"
#include "editor/note/views/note_editor.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/menu_view.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/note_table_editor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "testing/app_process.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QString kTableNote = u"Shopping\n\n| Item | Qty |\n|---|---:|\n| Apples | 3 |\n| Pears | 12 |\n\nAfter"_s;

std::unique_ptr<NoteEditor> showTableNote(const QString &text) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  NoteEditorPane pane;
  pane.noteId = u"tables"_s;
  pane.text = text;
  pane.markdownInNotes = true;
  auto editor = std::make_unique<NoteEditor>(std::move(pane));
  editor->resize(640, 420);
  editor->show();
  (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
  settleEvents();
  editor->rebuildNow();
  settleEvents();
  editor->textField().jumpTo(0);
  settleEvents();
  editor->rebuildNow();
  settleEvents();
  return editor;
}

double lineTopIn(NoteEditor &editor, qsizetype line) {
  EditorTextField &field = editor.textField();
  return *field.lineTop(line) + field.y() + field.viewport()->y() - field.scrollOffset();
}

bool close(QColor a, QColor b, int tolerance = 8) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(NoteEditorTables, RowsTakeRoomAndAreDrawn) {
  auto editor = showTableNote(kTableNote);
  EditorTextField &field = editor->textField();
  ASSERT_TRUE(field.lineTop(7)) << "lines not laid out";
  // Lines: 0 title, 1 blank, 2 header, 3 delimiter, 4 and 5 rows, 6 blank, 7 "After".
  const double header = lineTopIn(*editor, 3) - lineTopIn(*editor, 2);
  const double delimiter = lineTopIn(*editor, 4) - lineTopIn(*editor, 3);
  const double row = lineTopIn(*editor, 5) - lineTopIn(*editor, 4);
  EXPECT_GE(header, 36);
  EXPECT_LT(delimiter, 1);
  EXPECT_GE(row, 36);

  const UiTheme &theme = *ThemePalettes::riverbankLight();
  const double side = editor->bodyState().geometry.sidePadding;
  const double column = editor->bodyState().geometry.columnWidth;
  const QImage shot = editor->grab().toImage();
  // The header band is filled across the column; the body rows are not.
  const double headerMiddle = (lineTopIn(*editor, 2) + lineTopIn(*editor, 3)) / 2;
  EXPECT_TRUE(close(shot.pixelColor(int(side + column / 2), int(headerMiddle)), theme.decorationFillAlt.toQColor()))
      << shot.pixelColor(int(side + column / 2), int(headerMiddle)).name().toStdString();
  const double rowTop = lineTopIn(*editor, 4), rowBottom = lineTopIn(*editor, 5);
  const QColor page = shot.pixelColor(int(side + column / 2), int((rowTop + rowBottom) / 2));
  EXPECT_FALSE(close(page, theme.decorationFillAlt.toQColor(), 2));
  // "Apples" is drawn in its cell: dark pixels in the first cell of row 1.
  int ink = 0;
  for (int y = int(rowTop) + 2; y < int(rowBottom) - 2; ++y)
    for (int x = int(side + 14); x < int(side + 14 + 60); ++x)
      if (shot.pixelColor(x, y).lightness() < 128) ++ink;
  EXPECT_GT(ink, 20);
  // The right-aligned "12" sits towards the table's right edge, not at the column's start.
  const double pearsTop = lineTopIn(*editor, 5), pearsBottom = lineTopIn(*editor, 6);
  int right = 0;
  for (int y = int(pearsTop) + 2; y < int(pearsBottom) - 2; ++y)
    for (int x = int(side + column - 60); x < int(side + column - 10); ++x)
      if (shot.pixelColor(x, y).lightness() < 128) ++right;
  EXPECT_GT(right, 5);
  if (qEnvironmentVariableIsSet("TUVO_SAVE_SHOTS")) shot.save(u"table-note.png"_s);
}

TEST(NoteEditorTables, LongCellsWrapInsideTheirRows) {
  const QString words = u"many words that will not fit on one line of this narrow column at all"_s;
  const QString text = u"Wrap\n\n| A | "_s + words + u" |\n|---|---|\n| "_s + words + u" | b |\n\nEnd"_s;
  auto editor = showTableNote(text);
  EditorTextField &field = editor->textField();
  ASSERT_TRUE(field.lineTop(6));
  const double top = lineTopIn(*editor, 4), bottom = lineTopIn(*editor, 5);
  // Two lines of text, each 20 px, and the row's padding.
  EXPECT_GE(bottom - top, 2 * 20 + 16);
  const QImage shot = editor->grab().toImage();
  const double side = editor->bodyState().geometry.sidePadding;
  // Ink in the row's upper and lower halves: the wrapped lines are drawn where they were measured.
  const auto inkIn = [&](double y0, double y1) {
    int ink = 0;
    for (int y = int(y0); y < int(y1); ++y)
      for (int x = int(side + 14); x < int(side + 200); ++x)
        if (shot.pixelColor(x, y).lightness() < 128) ++ink;
    return ink;
  };
  EXPECT_GT(inkIn(top + 4, (top + bottom) / 2), 20);
  EXPECT_GT(inkIn((top + bottom) / 2, bottom - 4), 20);
  if (qEnvironmentVariableIsSet("TUVO_SAVE_SHOTS")) shot.save(u"table-wrap.png"_s);
}

TEST(NoteEditorTables, TextTheGridCannotShowKeepsTheTableAsText) {
  auto editor = showTableNote(kTableNote);
  const qsizetype apples = kTableNote.indexOf(u"Apples"_s);
  const auto hides = [&](const QString &text, qsizetype offset) {
    for (const markdown::TextRange &r : editor->controller().hiddenRanges(text))
      if (r.start <= offset && offset < r.end) return true;
    return false;
  };
  ASSERT_TRUE(hides(kTableNote, apples));
  // A letter typed after the last pipe of a row is a cell past the header's columns.
  QString typed = kTableNote;
  const qsizetype afterRow = typed.indexOf(u"| 12 |"_s) + 6;
  typed.insert(afterRow, u'x');
  editor->core().setValue(EditorTextValue::withCaret(typed, afterRow + 1));
  settleEvents();
  editor->rebuildNow();
  settleEvents();
  EXPECT_FALSE(hides(typed, afterRow));
  EXPECT_FALSE(hides(typed, apples));
  // A table inside a quote shows as its text too.
  const QString quoted = u"Quote\n\n> | a | b |\n> |---|---|\n> | c | d |\n"_s;
  editor->core().setValue(EditorTextValue::withCaret(quoted, 0));
  settleEvents();
  editor->rebuildNow();
  settleEvents();
  EXPECT_FALSE(hides(quoted, quoted.indexOf(u'c')));
}

TEST(NoteEditorTables, ATableOpenedNarrowStillShowsItsText) {
  // No column width yet: nothing lays the table out, so its rows stay plain text lines.
  NoteEditorPane pane;
  pane.noteId = u"narrow"_s;
  pane.text = kTableNote;
  pane.markdownInNotes = true;
  NoteEditor editor(std::move(pane));
  const markdown::RangeList hidden = editor.controller().hiddenRanges(kTableNote);
  const qsizetype apples = kTableNote.indexOf(u"Apples"_s);
  for (const markdown::TextRange &r : hidden) EXPECT_FALSE(r.start <= apples && apples < r.end);
}

TEST(NoteEditorTables, ASecondaryPressOnACellOpensItsMenu) {
  auto editor = showTableNote(kTableNote);
  EditorTextField &field = editor->textField();
  ASSERT_TRUE(field.lineTop(5));
  const double side = editor->bodyState().geometry.sidePadding;
  const double y = (*field.lineTop(4) + *field.lineTop(5)) / 2 - field.scrollOffset();
  QTest::mousePress(field.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(int(side + 20), int(y)));
  settleEvents();
  MenuView *menu = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (!menu) menu = w->findChild<MenuView *>();
  if (!menu) menu = editor->window()->findChild<MenuView *>();
  ASSERT_TRUE(menu) << "no table menu";
  // The cell's menu: the clipboard group first; "Row below" inserts under "Apples".
  const QList<MenuEntry> &entries = menu->navigator().entries();
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(entries.first().key, u"table-menu-cut"_s);
  int rowBelow = -1;
  for (int i = 0; i < entries.size(); ++i)
    if (entries[i].key == u"table-menu-rowBelow") rowBelow = i;
  ASSERT_GE(rowBelow, 0);
  const QRect r = menu->entryRect(rowBelow);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
  settleEvents();
  EXPECT_EQ(editor->controller().text(),
            u"Shopping\n\n| Item | Qty |\n|---|---:|\n| Apples | 3 |\n|  |  |\n| Pears | 12 |\n\nAfter"_s);
}

// The application itself, on a settings file that opens a note holding a table.
class TableAppProcessTest : public ::testing::Test, protected AppProcessHome {};

TEST_F(TableAppProcessTest, ANoteWithATableOpensAndIsKeptByteForByte) {
  if (!QFile::exists(program())) GTEST_SKIP() << "the application is not built";
  const QString body = u"Prices\n\n| Item | Price |\n|:---|----:|\n| Tea | 3.50 |\n| Cake \\| slice | 12 |\n\nEnd"_s;
  ASSERT_NO_FATAL_FAILURE(prepareSelectedNote(u"table-note"_s, body));
  // It stays up with the note open for a while.
  expectNoteKeptThroughARun(u"table-note"_s, body, 2500);
}

}  // namespace
}  // namespace tuvo
