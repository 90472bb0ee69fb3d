// The cell editor over a drawn table in the real note editor: opening by a tap, typing
// straight into the note, moving between cells by real key events and leaving the table.
#include "editor/field/line_index.h"
#include "editor/field/slash_command_menu.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/find_in_note_bar.h"
#include <QLineEdit>
#include "editor/markdown/editing/table_edit.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "testing/editor/note_editor_test_support.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QString kCellNote = u"Shopping\n\n| Item | Qty |\n|---|---:|\n| Apples | 3 |\n| Pears | 12 |\n\nAfter"_s;

struct CellFixture {
  testing::FakeNoteStore store;
  std::unique_ptr<NoteEditor> editor;

  explicit CellFixture(const QString &text = kCellNote) {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    NoteEditorPane pane;
    pane.noteId = u"cells"_s;
    pane.text = text;
    pane.markdownInNotes = true;
    store.content.text = text;
    store.wire(pane);
    editor = std::make_unique<NoteEditor>(std::move(pane));
    editor->resize(640, 480);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settle();
  }
  void settle() {
    settleEvents();
    editor->rebuildNow();
    settleEvents();
  }
  [[nodiscard]] QString text() { return editor->core().value().text; }
  [[nodiscard]] markdown::TableSpan table() { return editor->controller().parsedNote(text())->spans().tables.value(0); }
  [[nodiscard]] EditorTextField *cell() { return editor->findChild<EditorTextField *>(u"table-cell-editor"_s); }
  [[nodiscard]] bool open() { return cell() && cell()->isVisible(); }
  [[nodiscard]] std::optional<std::pair<int, int>> at() {
    const auto c = editor->core().editingCell();
    if (!c || !open()) return std::nullopt;
    return std::pair(c->row, c->column);
  }
  void tap(int row, int column) {
    const std::optional<QRectF> rect = editor->cellRect(table(), row, column);
    ASSERT_TRUE(rect) << row << "," << column;
    QTest::mouseClick(editor->textField().viewport(), Qt::LeftButton, {}, rect->center().toPoint());
    settle();
  }
  void key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(cell(), Qt::Key(key), mods);
    settle();
  }
  [[nodiscard]] qsizetype caret() { return cell()->selection().extent; }
  [[nodiscard]] qsizetype noteCaret() { return editor->core().value().selection.extent; }
};

TEST(CellEditor, TapOpensTheCellAndEveryKeystrokeReachesTheStore) {
  CellFixture f;
  f.tap(1, 0);
  ASSERT_EQ(f.at(), std::pair(1, 0));
  EXPECT_EQ(f.cell()->text(), u"Apples"_s);
  const QRectF rect = *f.editor->cellRect(f.table(), 1, 0);
  EXPECT_EQ(f.cell()->geometry().topLeft(), rect.toAlignedRect().topLeft());
  const qsizetype before = f.store.ranges.size();
  const QString previous = f.text();
  QTest::keyClicks(f.cell(), u"!"_s);
  settleEvents();
  EXPECT_TRUE(f.text().contains(u"| Apples! | 3 |"_s)) << f.text().toStdString();
  ASSERT_EQ(f.store.ranges.size(), before + 1) << "the keystroke reached the store at once";
  EXPECT_EQ(f.store.reported.back(), f.text());
  // The note's caret waits at the row start, yet the range is the change inside the cell
  // and rebuilds the new text from the old.
  const qsizetype rowStart = f.table().rows[1].start;
  EXPECT_EQ(f.noteCaret(), rowStart);
  ASSERT_TRUE(f.store.ranges.back());
  const EditRange r = *f.store.ranges.back();
  const qsizetype cellStart = kCellNote.indexOf(u"Apples"_s);
  EXPECT_GE(r.start, cellStart);
  EXPECT_LE(r.oldEnd, cellStart + 7);
  EXPECT_EQ(previous.left(r.start) + f.text().mid(r.start, r.newEnd - r.start) + previous.mid(r.oldEnd), f.text());
  // A pipe typed into a cell stays in the cell.
  QTest::keyClicks(f.cell(), u"|"_s);
  settleEvents();
  EXPECT_TRUE(f.text().contains(u"| Apples!\\| | 3 |"_s)) << f.text().toStdString();
  EXPECT_EQ(f.table().columnCount(), 2);
}

// Keys go where the focus is, as the keyboard's do: after each change written back into the
// note the focus is still the cell's.
TEST(CellEditor, TheFocusStaysInTheCellWhileItsTextIsWrittenBack) {
  CellFixture f;
  QApplication::setActiveWindow(f.editor.get());
  f.tap(1, 1);
  ASSERT_EQ(f.at(), std::pair(1, 1));
  for (const QString &key : {u"x"_s, u"y"_s, u"z"_s}) {
    QWidget *focused = QApplication::focusWidget();
    ASSERT_EQ(focused, f.cell()) << "before " << key.toStdString();
    QTest::keyClicks(focused, key);
    f.settle();
  }
  EXPECT_TRUE(f.text().contains(u"| Apples | 3xyz |"_s)) << f.text().toStdString();
  EXPECT_EQ(f.at(), std::pair(1, 1));
}

TEST(CellEditor, KeysMoveThroughOneTable) {
  CellFixture f;
  const qsizetype tableStart = f.table().start;
  f.tap(1, 1);
  ASSERT_EQ(f.at(), std::pair(1, 1));
  // Right at the end opens the next cell at its start, Left at 0 the previous one at its end.
  f.key(Qt::Key_Right);
  ASSERT_EQ(f.at(), std::pair(2, 0));
  EXPECT_EQ(f.caret(), 0);
  f.key(Qt::Key_Left);
  ASSERT_EQ(f.at(), std::pair(1, 1));
  EXPECT_EQ(f.caret(), 1);
  // Shift+Left selects inside the cell and never leaves.
  f.key(Qt::Key_Left, Qt::ShiftModifier);
  f.key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(f.at(), std::pair(1, 1));
  f.key(Qt::Key_End);
  // Alt+Enter and Alt+Tab are not the cell's: nothing moves, nothing is typed.
  const QString text = f.text();
  f.key(Qt::Key_Return, Qt::AltModifier);
  f.key(Qt::Key_Tab, Qt::AltModifier);
  EXPECT_EQ(f.at(), std::pair(1, 1));
  EXPECT_EQ(f.text(), text);
  // Tab in the last cell appends a row and opens its first cell.
  f.key(Qt::Key_Tab);
  f.key(Qt::Key_Tab);
  ASSERT_EQ(f.at(), std::pair(2, 1));
  f.key(Qt::Key_Tab);
  EXPECT_EQ(f.table().rows.size(), 4);
  ASSERT_EQ(f.at(), std::pair(3, 0));
  EXPECT_EQ(f.cell()->text(), QString());
  // Enter in the last row appends a row and keeps the column.
  f.key(Qt::Key_Tab);
  ASSERT_EQ(f.at(), std::pair(3, 1));
  f.key(Qt::Key_Return);
  EXPECT_EQ(f.table().rows.size(), 5);
  ASSERT_EQ(f.at(), std::pair(4, 1));
  // Enter above the last row moves down in the same column.
  f.tap(0, 1);
  f.key(Qt::Key_Return);
  EXPECT_EQ(f.at(), std::pair(1, 1));
  // Down from the last row leaves the table with the caret after it.
  f.tap(4, 0);
  f.key(Qt::Key_Down);
  EXPECT_FALSE(f.open());
  EXPECT_FALSE(f.editor->core().editingCell());
  EXPECT_EQ(f.noteCaret(), f.table().end + 1);
  // Up from the header row leaves it with the caret before it.
  f.tap(0, 1);
  f.key(Qt::Key_Up);
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.noteCaret(), tableStart - 1);
  // Shift+Tab in the first header cell leaves before the table.
  f.tap(0, 0);
  f.key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.noteCaret(), tableStart - 1);
  // Escape leaves after it.
  f.tap(1, 0);
  f.key(Qt::Key_Escape);
  EXPECT_FALSE(f.open());
  EXPECT_EQ(f.noteCaret(), f.table().end + 1);
}

TEST(CellEditor, AWrappedCellLeavesUpwardsOnlyFromItsFirstLine) {
  CellFixture f(u"Shopping\n\n| Item | Qty |\n|---|---|\n| x | "_s + QString(60, u'w').replace(u"wwwww"_s, u"wwww "_s) +
                u" |\n\nAfter"_s);
  f.tap(1, 1);
  ASSERT_EQ(f.at(), std::pair(1, 1));
  ASSERT_GT(f.cell()->height(), f.editor->cellRect(f.table(), 1, 1)->height() - 1);
  // The caret at the end is on the last line: Up moves inside the cell first.
  f.key(Qt::Key_Up);
  EXPECT_EQ(f.at(), std::pair(1, 1));
  EXPECT_LT(f.caret(), f.cell()->text().size());
  f.key(Qt::Key_Home, Qt::ControlModifier);
  f.key(Qt::Key_Up);
  EXPECT_EQ(f.at(), std::pair(0, 1));
}

TEST(CellEditor, UndoRestoresTheCellAndRedoKeys) {
  CellFixture f;
  f.tap(2, 0);
  QTest::keyClicks(f.cell(), u"xy"_s);
  f.settle();
  ASSERT_TRUE(f.text().contains(u"| Pearsxy |"_s));
  f.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(f.text().contains(u"Pearsxy"_s));
  ASSERT_EQ(f.at(), std::pair(2, 0));
  EXPECT_EQ(f.cell()->text(), f.editor->controller().parsedNote(f.text())->spans().tables.value(0).rows.size() == 3
                                  ? markdown::TableEdit(f.editor->core().value(), f.table()).rowCells(2).value(0)
                                  : QString());
  const QString undone = f.text();
  f.key(Qt::Key_Y, Qt::MetaModifier);
  EXPECT_EQ(f.text(), undone) << "Meta+Y is not redo";
  f.key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_NE(f.text(), undone);
  EXPECT_EQ(f.cell()->text(), markdown::TableEdit(f.editor->core().value(), f.table()).rowCells(2).value(0));
  f.key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.text(), undone);
  f.key(Qt::Key_Z, Qt::MetaModifier | Qt::ShiftModifier);
  EXPECT_NE(f.text(), undone);
  EXPECT_EQ(f.at(), std::pair(2, 0));
}

TEST(CellEditor, PressesOutsideCloseAndATableDeletedMeanwhileChangesNothing) {
  CellFixture f;
  f.tap(1, 0);
  ASSERT_TRUE(f.open());
  // A press on another cell of the table keeps an editor open (on that cell).
  f.tap(2, 1);
  EXPECT_EQ(f.at(), std::pair(2, 1));
  // A press below the table closes it.
  const QRectF last = *f.editor->cellRect(f.table(), 2, 1);
  QTest::mouseClick(f.editor->textField().viewport(), Qt::LeftButton, {}, QPoint(20, int(last.bottom()) + 60));
  f.settle();
  EXPECT_FALSE(f.open());
  EXPECT_FALSE(f.editor->core().editingCell());

  // The table goes away under an open cell: typing closes the editor and changes nothing.
  f.tap(1, 0);
  ASSERT_TRUE(f.open());
  const QString plain = u"Shopping\n\nno table any more"_s;
  EditorTextValue value = EditorTextValue::withCaret(plain, 0);
  f.editor->core().setValue(value);
  QTest::keyClicks(f.cell(), u"z"_s);
  settleEvents();
  EXPECT_EQ(f.text(), plain);
  EXPECT_FALSE(f.open());
}

TEST(CellEditor, HeaderCellsKeepTheHeaderStyleAndCellsTheirColumnsAlignment) {
  CellFixture f;
  f.tap(0, 0);
  ASSERT_EQ(f.at(), std::pair(0, 0));
  const QFont header = f.cell()->fieldStyle().font;
  EXPECT_EQ(f.cell()->fieldStyle().alignment, Qt::AlignLeft);
  f.tap(1, 1);
  ASSERT_EQ(f.at(), std::pair(1, 1));
  const QFont body = f.cell()->fieldStyle().font;
  EXPECT_GT(header.weight(), body.weight());
  EXPECT_EQ(header.pixelSize(), body.pixelSize());
  // "---:" sets the column to the end: the text and its caret sit at the cell's right.
  EXPECT_EQ(f.cell()->fieldStyle().alignment, Qt::AlignRight);
  const std::optional<QRectF> caret = f.cell()->caretRectFor({f.cell()->text().size()});
  ASSERT_TRUE(caret);
  EXPECT_GT(caret->right(), f.cell()->width() - 20);
  const std::optional<QRectF> start = f.cell()->caretRectFor({0});
  ASSERT_TRUE(start);
  EXPECT_GT(start->left(), f.cell()->width() / 2.0);
}

TEST(CellEditor, ANewTableOpensItsFirstHeaderCellWithItsTextSelected) {
  CellFixture f(u"Intro\n"_s);
  f.editor->textField().setFocus();
  f.editor->textField().setSelection(markdown::EditorSelection::caret(f.text().size()), SelectionCause::keyboard);
  QTest::keyClicks(&f.editor->textField(), u"/"_s);
  f.settle();
  f.editor->core().handleSlashChoice({SlashCommandType::table, 3, 2});
  f.settle();
  f.settle();
  ASSERT_EQ(f.table().rows.size(), 3) << f.text().toStdString();
  ASSERT_EQ(f.at(), std::pair(0, 0));
  EXPECT_EQ(f.cell()->text(), u"Column 1"_s);
  EXPECT_EQ(f.cell()->selection().start(), 0);
  EXPECT_EQ(f.cell()->selection().end(), 8);
  EXPECT_TRUE(f.cell()->hasFocus());
  // Typing replaces the selected header text.
  QTest::keyClicks(f.cell(), u"Name"_s);
  f.settle();
  EXPECT_TRUE(f.text().contains(u"| Name | Column 2 |"_s)) << f.text().toStdString();
}

TEST(CellEditor, TabTypedBeforeTheNoteIsLaidOutAgainStillMovesOn) {
  CellFixture f(u"Intro\n"_s);
  f.editor->textField().setFocus();
  f.editor->textField().setSelection(markdown::EditorSelection::caret(f.text().size()), SelectionCause::keyboard);
  QTest::keyClicks(&f.editor->textField(), u"/"_s);
  f.settle();
  f.editor->core().handleSlashChoice({SlashCommandType::table, 2, 2});
  f.settle();
  f.settle();
  ASSERT_EQ(f.at(), std::pair(0, 0));
  // One burst, as a fast typist or a loaded machine delivers it: no layout runs in between.
  QTest::keyClicks(f.cell(), u"Name"_s);
  QTest::keyClick(f.cell(), Qt::Key_Tab);
  QTest::keyClicks(f.cell(), u"Age"_s);
  f.settle();
  EXPECT_EQ(f.at(), std::pair(0, 1));
  EXPECT_TRUE(f.text().contains(u"| Name | Column 2Age |"_s)) << f.text().toStdString();
}

TEST(CellEditor, ACellOpenedOutOfViewIsScrolledIn) {
  QString note = u"Long list\n\n| Item | Qty |\n|---|---|\n"_s;
  for (int i = 1; i <= 40; ++i) note += u"| item %1 | %1 |\n"_s.arg(i);
  note += u"\nAfter"_s;
  CellFixture f(note);
  f.tap(1, 0);
  ASSERT_EQ(f.at(), std::pair(1, 0));
  const double first = f.editor->textField().scrollOffset();
  for (int i = 0; i < 30; ++i) f.key(Qt::Key_Return);
  ASSERT_EQ(f.at(), std::pair(31, 0));
  const EditorTextField &field = f.editor->textField();
  EXPECT_GT(field.scrollOffset(), first);
  const std::optional<QRectF> rect = f.editor->cellRect(f.table(), 31, 0);
  ASSERT_TRUE(rect);
  EXPECT_GE(rect->top(), 0);
  EXPECT_LE(rect->bottom() + 12, field.viewportHeight() + 0.5);
  EXPECT_EQ(f.cell()->geometry().topLeft(), rect->toAlignedRect().topLeft());
  // Back up past the top of the view: the cell comes in from above with its margin.
  for (int i = 0; i < 29; ++i) f.key(Qt::Key_Up);
  ASSERT_EQ(f.at(), std::pair(2, 0));
  const std::optional<QRectF> up = f.editor->cellRect(f.table(), 2, 0);
  ASSERT_TRUE(up);
  EXPECT_GE(up->top(), 12 - 0.5);
  EXPECT_LE(up->bottom(), field.viewportHeight());
}

TEST(CellEditor, TheNotesSelectionAndCaretShowWhereTheGridDrawsTheText) {
  CellFixture f;
  const markdown::TableSpan table = f.table();
  const EditorTextField &field = f.editor->textField();
  const qsizetype rowLine = field.lineIndex().lineOf(table.rows[1].start);
  const qsizetype rowLength = table.rows[1].end - table.rows[1].start;
  const QRectF apples = *f.editor->cellRect(table, 1, 0);
  const QRectF qty = *f.editor->cellRect(table, 1, 1);
  // From inside "Apples" to the row end: text boxes inside the first cell, then the whole
  // second column.
  const qsizetype inside = f.text().indexOf(u"ples"_s) - table.rows[1].start;
  const std::optional<QList<QRectF>> part = f.editor->tableSelectionRects(rowLine, inside, rowLength);
  ASSERT_TRUE(part);
  ASSERT_EQ(part->size(), 2);
  EXPECT_GT(part->at(0).left(), apples.left() + 14);
  EXPECT_LT(part->at(0).right(), apples.right());
  EXPECT_LT(part->at(0).height(), apples.height());
  EXPECT_GT(part->at(0).top(), apples.top());
  EXPECT_EQ(part->at(1), qty);
  // The whole row: one box as wide as the table.
  const std::optional<QList<QRectF>> whole = f.editor->tableSelectionRects(rowLine, 0, rowLength);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->size(), 1);
  EXPECT_EQ(whole->at(0), QRectF(apples.topLeft(), qty.bottomRight()));
  // The alignment row paints nothing of its own; text outside tables keeps its own boxes.
  const qsizetype alignLine = field.lineIndex().lineOf(table.delimiterStart);
  ASSERT_TRUE(f.editor->tableSelectionRects(alignLine, 0, 3));
  EXPECT_TRUE(f.editor->tableSelectionRects(alignLine, 0, 3)->isEmpty());
  EXPECT_FALSE(f.editor->tableSelectionRects(0, 0, 3));
  // The caret inside "Apples" sits in the first cell, past the text's inset, centred.
  const std::optional<QRectF> caret = f.editor->tableCaretRect(table.rows[1].start + inside);
  ASSERT_TRUE(caret);
  EXPECT_TRUE(apples.contains(caret->center()));
  EXPECT_GT(caret->left(), apples.left() + 14);
  EXPECT_FALSE(f.editor->tableCaretRect(2));

  // Painted: the field shows the selection over the second column where it has no text.
  f.editor->textField().setFocus();
  f.settle();
  const QPoint probe(int(qty.left()) + 4, int(qty.center().y()));
  EditorTextField &live = f.editor->textField();
  const QColor before = live.viewport()->grab().toImage().pixelColor(probe);
  live.setSelection(markdown::EditorSelection::range(table.rows[1].start + inside, table.rows[1].end),
                    SelectionCause::keyboard);
  f.settle();
  ASSERT_TRUE(live.hasFocus());
  const QColor after = live.viewport()->grab().toImage().pixelColor(probe);
  EXPECT_NE(before, after);
}

TEST(CellEditor, ReadOnlyNotesNeverOpenACell) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  NoteEditorPane pane;
  pane.noteId = u"cells"_s;
  pane.text = kCellNote;
  pane.markdownInNotes = true;
  pane.readOnly = true;
  NoteEditor editor(std::move(pane));
  editor.resize(640, 480);
  editor.show();
  (void)QTest::qWaitForWindowExposed(&editor, 1000);
  settleEvents();
  editor.rebuildNow();
  settleEvents();
  const auto table = editor.controller().parsedNote(kCellNote)->spans().tables.value(0);
  const std::optional<QRectF> rect = editor.cellRect(table, 1, 0);
  ASSERT_TRUE(rect);
  QTest::mouseClick(editor.textField().viewport(), Qt::LeftButton, {}, rect->center().toPoint());
  settleEvents();
  auto *cell = editor.findChild<EditorTextField *>(u"table-cell-editor"_s);
  EXPECT_TRUE(!cell || !cell->isVisible());
}

// Find in note marks a match inside a drawn cell where the cell shows it.
TEST(CellEditor, FindMarksAMatchInsideACell) {
  CellFixture f;
  f.editor->openFind();
  f.settle();
  ASSERT_NE(f.editor->findBar(), nullptr);
  QTest::keyClicks(&f.editor->findBar()->field(), u"Pears"_s);
  f.settle();
  const std::optional<FindHighlights> &marks = f.editor->textField().findHighlights();
  ASSERT_TRUE(marks);
  ASSERT_EQ(marks->ranges.size(), 1);
  QWidget *surface = f.editor->textField().viewport();
  const QImage found = surface->grab().toImage();
  const std::optional<FindHighlights> kept = marks;
  f.editor->textField().setFindHighlights(std::nullopt);
  const QImage before = surface->grab().toImage();
  f.editor->textField().setFindHighlights(kept);
  ASSERT_EQ(found.size(), before.size());
  const QRect cell = f.editor->cellRect(f.table(), 2, 0)->toAlignedRect().intersected(found.rect());
  int marked = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) marked += found.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
  }
  EXPECT_GT(marked, cell.width() * cell.height() / 4) << "the match in the cell is not marked";
}

}  // namespace
}  // namespace tuvo
