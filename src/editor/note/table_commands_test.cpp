// Table commands: the text each one writes and where rows and columns go, the key
// bindings, grip-selection keys, the cell clipboard and the menu's groups and enabling.
#include "editor/note/table_commands.h"

#include "editor/markdown/markdown_parse_cache.h"
#include "editor/note/note_table_editor.h"
#include "testing/editor/note_editor_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Three columns, a header and two body rows. The delimiter cells have no blanks around their
// dashes, which tells a command that rebuilds the whole table from one that leaves the other lines
// as typed.
const QString kTable = u"| a | b | c |\n|---|---|---|\n| d | e | f |\n| g | h | i |"_s;

markdown::TableSpan firstTable(const QString &text) {
  markdown::MarkdownParseCache cache;
  // value(0) gives a default-made span when no table is found, where an index would be out of
  // range.
  return cache.parse(text)->spans().tables.value(0);
}

QList<int> mapped(const std::optional<IndexMap> &map) {
  // An empty list means no map, which differs from {0, 1, 2}, a map that moves nothing.
  if (!map) return {};
  return {(*map)(0), (*map)(1), (*map)(2)};
}

TEST(TableCommands, EachCommandRewritesTheTableAndMapsItsLines) {
  using C = TableCommand;
  struct Case {
    C command;
    std::optional<int> row, column;
    QString text;  // empty: the command changes nothing
    QList<int> rows, columns;
  };
  // Row commands keep these two lines as typed, so the expected texts can share them.
  const QString head = u"| a | b | c |\n|---|---|---|\n"_s;
  const QString blank = u"|  |  |  |"_s;
  const QList<Case> cases = {
      {C::rowAbove, 1, {}, head + blank + u"\n| d | e | f |\n| g | h | i |"_s, {0, 2, 3}, {}},
      {C::rowAbove, 0, {}, {}, {}, {}},
      {C::rowBelow, 0, {}, head + blank + u"\n| d | e | f |\n| g | h | i |"_s, {0, 2, 3}, {}},
      {C::rowBelow, 2, {}, kTable + u'\n' + blank, {0, 1, 2}, {}},
      {C::columnLeft, {}, 0, u"|  | a | b | c |\n| --- | --- | --- | --- |\n|  | d | e | f |\n|  | g | h | i |"_s, {}, {1, 2, 3}},
      {C::columnRight, {}, 2, u"| a | b | c |  |\n| --- | --- | --- | --- |\n| d | e | f |  |\n| g | h | i |  |"_s, {}, {0, 1, 2}},
      {C::rowUp, 2, {}, head + u"| g | h | i |\n| d | e | f |"_s, {0, 2, 1}, {}},
      {C::rowUp, 1, {}, {}, {}, {}},
      {C::rowDown, 1, {}, head + u"| g | h | i |\n| d | e | f |"_s, {0, 2, 1}, {}},
      {C::rowDown, 2, {}, {}, {}, {}},
      {C::columnBack, {}, 1, u"| b | a | c |\n| --- | --- | --- |\n| e | d | f |\n| h | g | i |"_s, {}, {1, 0, 2}},
      {C::columnBack, {}, 0, {}, {}, {}},
      {C::columnForward, {}, 1, u"| a | c | b |\n| --- | --- | --- |\n| d | f | e |\n| g | i | h |"_s, {}, {0, 2, 1}},
      {C::columnForward, {}, 2, {}, {}, {}},
      {C::alignStart, {}, 0, {}, {}, {}},
      {C::alignCenter, {}, 1, u"| a | b | c |\n| --- | :---: | --- |\n| d | e | f |\n| g | h | i |"_s, {}, {}},
      {C::alignEnd, {}, 2, u"| a | b | c |\n| --- | --- | ---: |\n| d | e | f |\n| g | h | i |"_s, {}, {}},
      {C::deleteRow, 1, {}, head + u"| g | h | i |"_s, {0, 1, 1}, {}},
      {C::deleteRow, 0, {}, {}, {}, {}},
      {C::deleteColumn, {}, 0, u"| b | c |\n| --- | --- |\n| e | f |\n| h | i |"_s, {}, {0, 0, 1}},
      // Missing indexes: nothing.
      {C::rowBelow, {}, 1, {}, {}, {}},
      {C::alignEnd, 1, {}, {}, {}, {}},
  };
  // One span and one value serve all the cases, since runTableCommand takes them as const and puts
  // the new text in its outcome.
  const markdown::TableSpan table = firstTable(kTable);
  const EditorTextValue value = EditorTextValue::withCaret(kTable, 0);
  for (const Case &c : cases) {
    const QString name = tableCommandInfo(c.command).name;
    SCOPED_TRACE(name.toStdString() + " row " + std::to_string(c.row.value_or(-1)) + " column " +
                 std::to_string(c.column.value_or(-1)));
    const std::optional<TableEditOutcome> out = runTableCommand(value, table, c.command, c.row, c.column);
    // A command can do nothing by giving no outcome or by giving one whose text is unchanged. Both
    // become an empty string here, and the next line treats a rewrite equal to kTable the same
    // way.
    const QString written = out && out->result.changedText() ? out->result.value.text : QString();
    EXPECT_EQ(written == kTable ? QString() : written, c.text);
    // The maps of a command that changes nothing are not compared: a row move at the edge still
    // brings one.
    if (c.text.isEmpty()) continue;
    EXPECT_EQ(mapped(out->rowMap), c.rows);
    EXPECT_EQ(mapped(out->columnMap), c.columns);
  }
  // A one-column table keeps its column.
  const QString single = u"| a |\n|---|\n| b |"_s;
  // deleteColumn needs two columns, so there is no outcome at all, not merely an unchanged text.
  EXPECT_FALSE(runTableCommand(EditorTextValue::withCaret(single, 0), firstTable(single), C::deleteColumn, {}, 0));
}

TEST(TableCommands, RebuildingCommandsWriteUnevenRowsCanonically) {
  const QString uneven = u"| a | b\n|---|---|\n| c |"_s;
  const std::optional<TableEditOutcome> out = runTableCommand(EditorTextValue::withCaret(uneven, 0),
                                                              firstTable(uneven), TableCommand::columnRight, {}, 1);
  ASSERT_TRUE(out);
  // Adding a column writes every line anew: the missing closing pipe appears, and the short row
  // gets an empty cell for its gap besides the one for the new column.
  EXPECT_EQ(out->result.value.text, u"| a | b |  |\n| --- | --- | --- |\n| c |  |  |"_s);
}

TEST(TableCommands, NewTableText) {
  // Two rows mean the header and one body row; the delimiter line is not counted.
  EXPECT_EQ(newTableMarkdown(2, 2), u"| Column 1 | Column 2 |\n| --- | --- |\n|  |  |"_s);
  // 0 columns become 1 and 9 rows become 6: header, delimiter and five body lines make seven lines
  // with six breaks.
  EXPECT_EQ(newTableMarkdown(0, 9).count(u'\n'), 6);
  EXPECT_EQ(newTableMarkdown(9, 1), newTableMarkdown(6, 1));
}

TEST(TableCommands, KeyBindingsAreExact) {
  using C = TableCommand;
  struct Case {
    int key;
    bool control, alt, shift, meta;
    // False withholds the sideways moves but not the vertical ones, as the second Alt+Shift+Up
    // case shows.
    bool columnMoves;
    std::optional<C> expected;
  };
  const QList<Case> cases = {
      {Qt::Key_Up, true, true, false, false, true, C::rowAbove},
      {Qt::Key_Down, true, true, false, false, true, C::rowBelow},
      {Qt::Key_Left, true, true, false, false, true, C::columnLeft},
      {Qt::Key_Right, true, true, false, false, true, C::columnRight},
      {Qt::Key_Backspace, true, true, false, false, true, C::deleteColumn},
      {Qt::Key_Backspace, true, false, true, false, true, C::deleteRow},
      {Qt::Key_Up, false, true, true, false, true, C::rowUp},
      {Qt::Key_Down, false, true, true, false, true, C::rowDown},
      {Qt::Key_Left, false, true, true, false, true, C::columnBack},
      {Qt::Key_Right, false, true, true, false, true, C::columnForward},
      {Qt::Key_Left, false, true, true, false, false, std::nullopt},
      {Qt::Key_Up, false, true, true, false, false, C::rowUp},
      // Each combination needs the third modifier up; Meta blocks them all.
      {Qt::Key_Up, true, true, true, false, true, std::nullopt},
      {Qt::Key_Backspace, true, true, true, false, true, std::nullopt},
      {Qt::Key_Up, true, true, false, true, true, std::nullopt},
      {Qt::Key_Up, false, true, true, true, true, std::nullopt},
      {Qt::Key_Up, true, false, false, false, true, std::nullopt},
      {Qt::Key_Up, true, false, true, false, true, std::nullopt},
      {Qt::Key_A, true, true, false, false, true, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.control ? " ctrl" : "") + (c.alt ? " alt" : "") + (c.shift ? " shift" : "") +
                 (c.meta ? " meta" : ""));
    TableKey key{c.key, c.control, c.alt, c.shift, c.meta};
    EXPECT_EQ(tableCommandForKey(key, c.columnMoves), c.expected);
    // The same key is asked three times: a repeat still gives the command, but a release gives
    // none, even with the right modifiers held.
    key.repeat = true;
    EXPECT_EQ(tableCommandForKey(key, c.columnMoves), c.expected);
    key.release = true;
    EXPECT_EQ(tableCommandForKey(key, c.columnMoves), std::nullopt);
  }
}

TEST(TableCommands, MenuGroupsAndEnabling) {
  using C = TableCommand;
  EXPECT_EQ(tableMenuGroups(true, false),
            (QList<QList<C>>{{C::rowAbove, C::rowBelow}, {C::rowUp, C::rowDown}, {C::deleteRow}}));
  EXPECT_EQ(tableMenuGroups(false, true), (QList<QList<C>>{{C::columnLeft, C::columnRight},
                                                           {C::columnBack, C::columnForward},
                                                           {C::alignStart, C::alignCenter, C::alignEnd},
                                                           {C::deleteColumn}}));
  // A cell's menu joins row and column insertions in one group and the deletions in another, gains
  // the clipboard and has no moves.
  EXPECT_EQ(tableMenuGroups(true, true),
            (QList<QList<C>>{{C::cut, C::copy, C::paste},
                             {C::rowAbove, C::rowBelow, C::columnLeft, C::columnRight},
                             {C::alignStart, C::alignCenter, C::alignEnd},
                             {C::deleteRow, C::deleteColumn}}));

  // (command, row, column, rows, columns) → enabled
  struct Case {
    C command;
    int row, column, rows, columns;
    bool enabled;
  };
  // In a table of 3 rows, row 1 can move down but not up, and row 2 up but not down. The column
  // moves are tried at both ends in the same way, and deleting a column is tried with one column
  // and with two.
  const QList<Case> cases = {
      {C::rowAbove, 0, 0, 3, 3, false}, {C::rowAbove, 1, 0, 3, 3, true},  {C::deleteRow, 0, 0, 3, 3, false},
      {C::rowUp, 1, 0, 3, 3, false},    {C::rowUp, 2, 0, 3, 3, true},     {C::rowDown, 0, 0, 3, 3, false},
      {C::rowDown, 1, 0, 3, 3, true},   {C::rowDown, 2, 0, 3, 3, false},  {C::columnBack, 0, 0, 3, 3, false},
      {C::columnBack, 0, 1, 3, 3, true}, {C::columnForward, 0, 2, 3, 3, false}, {C::columnForward, 0, 1, 3, 3, true},
      {C::deleteColumn, 0, 0, 3, 1, false}, {C::deleteColumn, 0, 0, 3, 2, true}, {C::rowBelow, 0, 0, 3, 3, true},
      {C::alignEnd, 0, 0, 3, 3, true},  {C::columnLeft, 0, 0, 3, 3, true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tableCommandEnabled(c.command, c.row, c.column, c.rows, c.columns, std::nullopt), c.enabled)
        << tableCommandInfo(c.command).name.toStdString() << " row " << c.row << " column " << c.column;
  // From the cell editor: only the clipboard actions its field offers.
  const QList<C> offered{C::paste};
  // Row and column are in range, but with a list given a clipboard command must be in that list.
  EXPECT_FALSE(tableCommandEnabled(C::copy, 1, 1, 3, 3, offered));
  EXPECT_TRUE(tableCommandEnabled(C::paste, 1, 1, 3, 3, offered));
  EXPECT_TRUE(tableCommandEnabled(C::cut, 1, 1, 3, 3, std::nullopt));

  // Labels and hints: every bound command shows its keys; destructive last.
  EXPECT_EQ(tableCommandInfo(C::alignStart).label, u"Align left"_s);
  EXPECT_EQ(tableCommandInfo(C::alignCenter).label, u"Align centre"_s);
  EXPECT_EQ(tableCommandInfo(C::deleteRow).hint, u"Ctrl+Shift+Backspace"_s);
  EXPECT_EQ(tableCommandInfo(C::rowAbove).hint, u"Ctrl+Alt+↑"_s);
  EXPECT_TRUE(tableCommandInfo(C::alignEnd).hint.isEmpty());
}

// The table editor on a headless core, with a clipboard and a menu that record.
struct TableEditorFixture : testing::EditorFixture {
  // Declared before the table editor, whose parse callback uses it, so it is destroyed after it.
  markdown::MarkdownParseCache cache;
  QString clipboard;
  int clipboardWrites = 0;
  std::optional<TableMenuRequest> menu;
  // Holds the answer of the menu last opened until a test calls it, so a test can pick or dismiss
  // after looking at the request.
  std::function<void(std::optional<TableCommand>)> choose;
  std::unique_ptr<NoteTableEditor> tables;

  void openTable(const QString &text, bool readOnly = false) {
    NoteEditorPane pane;
    pane.noteId = u"t"_s;
    pane.text = text;
    pane.markdownInNotes = true;
    pane.readOnly = readOnly;
    open(std::move(pane));
    // The ports averageCharWidth, reopenCellEditor and shown stay empty here; the resize test
    // builds its own editor for the first of them.
    TableEditorPorts ports;
    ports.writeClipboard = [this](const QString &t) {
      clipboard = t;
      ++clipboardWrites;
    };
    // Answers within the call, so a paste is finished when tableAction returns and the tests need
    // no waiting.
    ports.readClipboard = [this](std::function<void(std::optional<QString>)> answer) { answer(clipboard); };
    ports.openMenu = [this](const TableMenuRequest &request, std::function<void(std::optional<TableCommand>)> chosen) {
      menu = request;
      choose = std::move(chosen);
    };
    tables = std::make_unique<NoteTableEditor>(
        *editor, [this](const QString &t) { return cache.parse(t); }, std::move(ports));
  }
  [[nodiscard]] const QString &text() const { return editor->value().text; }
  void select(TableAxis axis, int index) { tables->hover().setHighlight(TableHighlight{axis, index, 0}); }
  // The flags come in the order control, alt, shift, repeat; Meta and release stay false. The
  // result tells whether the key was handled or goes on to the text.
  bool key(int code, bool control = false, bool alt = false, bool shift = false, bool repeat = false) {
    return tables->handleGripSelectionKey(TableKey{code, control, alt, shift, false, repeat, false});
  }
};

TEST(NoteTableEditor, GripSelectionKeys) {
  TableEditorFixture f;
  f.openTable(kTable);
  // Escape clears and is handled.
  f.select(TableAxis::row, 1);
  EXPECT_TRUE(f.key(Qt::Key_Escape));
  EXPECT_FALSE(f.tables->hover().highlight());
  // A move carries the selection along.
  f.select(TableAxis::row, 1);
  // Alt+Shift+Down swaps rows 1 and 2, and the row map takes the selected index from 1 to 2.
  EXPECT_TRUE(f.key(Qt::Key_Down, false, true, true));
  EXPECT_EQ(f.text(), u"| a | b | c |\n|---|---|---|\n| g | h | i |\n| d | e | f |"_s);
  ASSERT_TRUE(f.tables->hover().highlight());
  EXPECT_EQ(f.tables->hover().highlight()->index, 2);
  // A column command on a row selection goes on to the text; the held modifier keeps it.
  EXPECT_FALSE(f.key(Qt::Key_Left, true, true));
  EXPECT_TRUE(f.tables->hover().highlight());
  // A repeat keeps it too; a bare key clears it.
  EXPECT_FALSE(f.key(Qt::Key_A, false, false, false, true));
  EXPECT_TRUE(f.tables->hover().highlight());
  EXPECT_FALSE(f.key(Qt::Key_A));
  EXPECT_FALSE(f.tables->hover().highlight());
  // Bare Backspace deletes the selected row; on the header row it does nothing.
  f.select(TableAxis::row, 2);
  // After the move above, row 2 is d, e, f, so g, h, i is what remains.
  EXPECT_TRUE(f.key(Qt::Key_Backspace));
  EXPECT_EQ(f.text(), u"| a | b | c |\n|---|---|---|\n| g | h | i |"_s);
  EXPECT_FALSE(f.tables->hover().highlight());
  f.select(TableAxis::row, 0);
  const QString before = f.text();
  // The key counts as handled although nothing changes, so it does not go on to delete something
  // in the text.
  EXPECT_TRUE(f.key(Qt::Key_Delete));
  EXPECT_EQ(f.text(), before);
  // Alt+Shift+Right moves a selected column.
  f.select(TableAxis::column, 0);
  // The swap of columns 0 and 1 takes the selected index from 0 to 1.
  EXPECT_TRUE(f.key(Qt::Key_Right, false, true, true));
  EXPECT_TRUE(f.text().startsWith(u"| b | a | c |"_s));
  EXPECT_EQ(f.tables->hover().highlight()->index, 1);
  // A selection past the table's end is dropped.
  f.select(TableAxis::column, 7);
  // The table has three columns, so with column 7 there is nothing to delete, and the key is left
  // to the text.
  EXPECT_FALSE(f.key(Qt::Key_Backspace));
  EXPECT_FALSE(f.tables->hover().highlight());
}

TEST(NoteTableEditor, OneColumnAndReadOnlyTablesRefuse) {
  TableEditorFixture single;
  single.openTable(u"| a |\n|---|\n| b |"_s);
  single.select(TableAxis::column, 0);
  // Handled, even though the only column cannot be deleted.
  EXPECT_TRUE(single.key(Qt::Key_Backspace));
  EXPECT_EQ(single.text(), u"| a |\n|---|\n| b |"_s);

  TableEditorFixture locked;
  locked.openTable(kTable, true);
  // Row 1 of this table would take a new row below it; the read-only pane is what stops the
  // command.
  locked.tables->tableAction(0, TableCommand::rowBelow, 1, std::nullopt);
  // For a read-only note the menu port is not called, so the recorded request stays empty.
  locked.tables->showTableMenu(0, {}, 0, std::nullopt);
  EXPECT_EQ(locked.text(), kTable);
  EXPECT_FALSE(locked.menu);
}

TEST(NoteTableEditor, CellClipboard) {
  TableEditorFixture f;
  f.openTable(u"| **x** | b |\n|---|---|\n|  | d |"_s);
  // Copy gives the raw cell text, markers included.
  f.tables->tableAction(0, TableCommand::copy, 0, 0);
  EXPECT_EQ(f.clipboard, u"**x**"_s);
  // Paste writes one cell: the pipe escaped, the line break a blank.
  f.clipboard = u"a|b\nc"_s;
  f.tables->tableAction(0, TableCommand::paste, 1, 1);
  // The "\\|" of the C++ literal is one backslash and a pipe in the note. The old text d is
  // replaced as a whole, and the other lines stay as typed.
  EXPECT_EQ(f.text(), u"| **x** | b |\n|---|---|\n|  | a\\|b c |"_s);
  // Cutting an empty cell writes nothing to the note.
  const QString before = f.text();
  f.tables->tableAction(0, TableCommand::cut, 1, 0);
  EXPECT_EQ(f.text(), before);
  // The clipboard still held the pasted text before this cut, so cutting an empty cell does
  // overwrite it, with an empty string.
  EXPECT_EQ(f.clipboard, QString());
  // Cutting a full one empties it.
  f.tables->tableAction(0, TableCommand::cut, 0, 1);
  EXPECT_EQ(f.clipboard, u"b"_s);
  EXPECT_TRUE(f.text().startsWith(u"| **x** |  |\n"_s)) << f.text().toStdString();
  // From the cell editor's menu the field's own actions run instead.
  int fieldCopies = 0;
  // The action is picked by its kind: the paste entry fails the test if it is run in place of
  // copy.
  f.tables->tableAction(0, TableCommand::copy, 0, 0,
                        QList<TableCellAction>{{TableCommand::copy, [&] { ++fieldCopies; }},
                                               {TableCommand::paste, [] { FAIL(); }}});
  EXPECT_EQ(fieldCopies, 1);
}

TEST(NoteTableEditor, MenuPicksRunOnTheTable) {
  TableEditorFixture f;
  f.openTable(kTable);
  f.tables->showTableMenu(0, QPointF(10, 20), 1, std::nullopt);
  ASSERT_TRUE(f.menu);
  EXPECT_EQ(f.menu->groups, tableMenuGroups(false, true));
  // A delimiter without colons is reported as Start.
  EXPECT_EQ(f.menu->alignment, markdown::MarkdownCellAlign::Start);
  EXPECT_TRUE(f.menu->enabled(TableCommand::columnBack));
  // Asked of the editor itself, which keeps the row, column and counts of the menu last opened:
  // column 1 of 3 can still move right.
  EXPECT_TRUE(f.tables->tableCommandEnabled(TableCommand::columnForward));
  // The pick names no position; the command runs on column 1, for which the menu was opened.
  f.choose(TableCommand::alignEnd);
  EXPECT_EQ(f.text(), u"| a | b | c |\n| --- | ---: | --- |\n| d | e | f |\n| g | h | i |"_s);
  // Dismissed: nothing.
  f.tables->showTableMenu(0, QPointF(), std::nullopt, 0);
  // Row 0 is the header, and no row can go above it.
  EXPECT_FALSE(f.menu->enabled(TableCommand::rowAbove));
  f.choose(std::nullopt);
  // Four lines have three breaks, so no row was added or removed.
  EXPECT_EQ(f.text().count(u'\n'), 3);
}

TEST(NoteTableEditor, TheOpenCellFollowsItsRowAndColumn) {
  TableEditorFixture f;
  f.openTable(kTable);
  f.editor->setEditingCell(EditingCell{1, 1, 0});
  // rowBelow from the cell moves it into the new row; rowAbove keeps it on its cell.
  f.tables->tableAction(0, TableCommand::rowBelow, 1, 1);
  // The row map alone would leave the cell at row 1, since it shifts rows from 2 on; the step into
  // the new row comes on top of it.
  EXPECT_EQ(f.editor->editingCell()->row, 2);
  f.tables->tableAction(0, TableCommand::rowAbove, 2, 1);
  // The new row takes index 2 and pushes the cell's row to 3.
  EXPECT_EQ(f.editor->editingCell()->row, 3);
  EXPECT_EQ(f.editor->editingCell()->column, 1);
  // The note's caret waits at the start of the open cell's row.
  const markdown::TableSpan table = firstTable(f.text());
  EXPECT_EQ(f.editor->value().selection.base, table.rows[3].start);
  // Dragging row 3 to 1 takes the open cell along.
  f.tables->moveTableLine(0, TableAxis::row, 3, 1);
  // The map of this move sends 3 to 1, while the rows that were at 1 and 2 go down by one.
  EXPECT_EQ(f.editor->editingCell()->row, 1);
  // A column menu closes the cell editor.
  f.tables->showTableMenu(0, {}, 0, std::nullopt);
  EXPECT_FALSE(f.editor->editingCell());
}

TEST(NoteTableEditor, ResizeStoresDashesFromTheAverageLetter) {
  TableEditorFixture f;
  f.openTable(u"| a | b |\n|---|---|\n| c | d |"_s);
  TableEditorPorts ports;
  ports.averageCharWidth = [](qsizetype) { return std::optional<double>(8); };
  // Replaces the editor made by openTable with one that has the letter width as its single port.
  f.tables = std::make_unique<NoteTableEditor>(
      *f.editor, [&f](const QString &t) { return f.cache.parse(t); }, std::move(ports));
  f.tables->resizeTableColumn(0, 1, 60.0);
  // Only the delimiter of column 1 changes; column 0 keeps its three dashes.
  EXPECT_TRUE(f.text().contains(u"|---|----|"_s)) << f.text().toStdString();
  f.tables->resizeTableColumn(0, 1, 100.0);
  // At 8 per letter, 40 more width is five more letters, so the four dashes for 60 become nine for
  // 100.
  EXPECT_TRUE(f.text().contains(u"|---|---------|"_s)) << f.text().toStdString();
  // Without a width the column goes back to three dashes.
  f.tables->resizeTableColumn(0, 1, std::nullopt);
  EXPECT_TRUE(f.text().contains(u"|---|---|"_s)) << f.text().toStdString();
}

}  // namespace
}  // namespace tuvo
