/*
 * Turns table commands into rewrites of the table's text. A command comes from a key or from the
 * menu groups, is tested for its row and column, and runs through TableEdit. The outcome carries
 * the new text together with maps from old to new row or column indexes, so that a selection or an
 * open cell can follow its line. Row 0 is the header, which is why several row tests start at 1. A
 * command whose needs are not met gives none; cut, copy and paste are left to the caller.
 */
#include "editor/note/table_commands.h"

#include "editor/markdown/editing/table_edit.h"

#include <QtCore/qnamespace.h>

#include <algorithm>
#include <array>

namespace tuvo {
namespace {

using markdown::MarkdownCellAlign;
using markdown::TableEdit;

const std::array<TableCommandInfo, kTableCommandCount> &commandTable() {
  // The entries are found by the number of their command, so they must stand in the order of the
  // enum, and a new command needs its entry at the same place. The array is built once, on the
  // first call.
  static const std::array<TableCommandInfo, kTableCommandCount> table = {{
      {QStringLiteral("cut"), QStringLiteral("Cut"), char16_t(57573), QStringLiteral("Ctrl+X")},
      {QStringLiteral("copy"), QStringLiteral("Copy"), char16_t(57369), QStringLiteral("Ctrl+C")},
      {QStringLiteral("paste"), QStringLiteral("Paste"), char16_t(57574), QStringLiteral("Ctrl+V")},
      {QStringLiteral("rowAbove"), QStringLiteral("Row above"), char16_t(57459), QStringLiteral("Ctrl+Alt+↑")},
      {QStringLiteral("rowBelow"), QStringLiteral("Row below"), char16_t(57460), QStringLiteral("Ctrl+Alt+↓")},
      {QStringLiteral("columnLeft"), QStringLiteral("Column left"), char16_t(57461), QStringLiteral("Ctrl+Alt+←")},
      {QStringLiteral("columnRight"), QStringLiteral("Column right"), char16_t(57462), QStringLiteral("Ctrl+Alt+→")},
      {QStringLiteral("rowUp"), QStringLiteral("Move up"), char16_t(57572), QStringLiteral("Alt+Shift+↑")},
      {QStringLiteral("rowDown"), QStringLiteral("Move down"), char16_t(57450), QStringLiteral("Alt+Shift+↓")},
      {QStringLiteral("columnBack"), QStringLiteral("Move left"), char16_t(57363), QStringLiteral("Alt+Shift+←")},
      {QStringLiteral("columnForward"), QStringLiteral("Move right"), char16_t(57364), QStringLiteral("Alt+Shift+→")},
      {QStringLiteral("alignStart"), QStringLiteral("Align left"), char16_t(57465), QString()},
      {QStringLiteral("alignCenter"), QStringLiteral("Align centre"), char16_t(57466), QString()},
      {QStringLiteral("alignEnd"), QStringLiteral("Align right"), char16_t(57467), QString()},
      {QStringLiteral("deleteRow"), QStringLiteral("Delete row"), char16_t(57463), QStringLiteral("Ctrl+Shift+Backspace")},
      {QStringLiteral("deleteColumn"), QStringLiteral("Delete column"), char16_t(57464),
       QStringLiteral("Ctrl+Alt+Backspace")},
  }};
  return table;
}

IndexMap shiftFrom(int first, int by) {
  return [first, by](int i) { return i >= first ? i + by : i; };
}

IndexMap swapOf(int a, int b) {
  return [a, b](int i) { return i == a ? b : i == b ? a : i; };
}

// Deleting index d of n: later ones move up, the rest stay within the n - 1 left.
IndexMap deletedMap(int d, int n) {
  // With n 3 and d 1, the indexes 0, 1, 2 go to 0, 1, 1: the deleted line hands over to the one
  // that took its place. With d 2 the last index goes to 1. At least two lines are needed, else n
  // - 2 is negative.
  return [d, n](int i) { return i > d ? i - 1 : std::min(i, n - 2); };
}

}  // namespace

const TableCommandInfo &tableCommandInfo(TableCommand command) {
  return commandTable()[size_t(std::clamp(int(command), 0, kTableCommandCount - 1))];
}

bool isTableClipboardCommand(TableCommand command) {
  return command == TableCommand::cut || command == TableCommand::copy || command == TableCommand::paste;
}

bool isTableAlignCommand(TableCommand command) {
  return command == TableCommand::alignStart || command == TableCommand::alignCenter ||
         command == TableCommand::alignEnd;
}

QList<QList<TableCommand>> tableMenuGroups(bool row, bool column) {
  using C = TableCommand;
  QList<QList<C>> groups;
  if (row && column) groups.append({C::cut, C::copy, C::paste});
  QList<C> insert;
  if (row) insert << C::rowAbove << C::rowBelow;
  if (column) insert << C::columnLeft << C::columnRight;
  if (!insert.isEmpty()) groups.append(insert);
  // Moves are offered for a lone row or a lone column; a cell has both set and gets no move group.
  if (row != column) groups.append(row ? QList<C>{C::rowUp, C::rowDown} : QList<C>{C::columnBack, C::columnForward});
  if (column) groups.append({C::alignStart, C::alignCenter, C::alignEnd});
  QList<C> deletions;
  if (row) deletions << C::deleteRow;
  if (column) deletions << C::deleteColumn;
  if (!deletions.isEmpty()) groups.append(deletions);
  return groups;
}

std::optional<TableCommand> tableCommandForKey(const TableKey &key, bool columnMovesAllowed) {
  // The repeat flag of a held key is not looked at, so holding the key gives the command again.
  if (key.release || key.meta) return std::nullopt;
  using C = TableCommand;
  if (key.control && key.alt && !key.shift) {
    switch (key.key) {
      case Qt::Key_Up: return C::rowAbove;
      case Qt::Key_Down: return C::rowBelow;
      case Qt::Key_Left: return C::columnLeft;
      case Qt::Key_Right: return C::columnRight;
      case Qt::Key_Backspace: return C::deleteColumn;
      default: return std::nullopt;
    }
  }
  if (key.control && key.shift && !key.alt) return key.key == Qt::Key_Backspace ? std::optional(C::deleteRow) : std::nullopt;
  if (key.alt && key.shift && !key.control) {
    switch (key.key) {
      case Qt::Key_Up: return C::rowUp;
      case Qt::Key_Down: return C::rowDown;
      case Qt::Key_Left: return columnMovesAllowed ? std::optional(C::columnBack) : std::nullopt;
      case Qt::Key_Right: return columnMovesAllowed ? std::optional(C::columnForward) : std::nullopt;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

IndexMap movedLineMap(int from, int to) {
  // Moving 1 to 3 sends 1 to 3, 2 to 1 and 3 to 2, while 0 and 4 stay. The lines between the two
  // places shift by one towards the gap; when both places are the same, nothing moves.
  return [from, to](int i) {
    if (i == from) return to;
    if (from < to && from < i && i <= to) return i - 1;
    if (to < from && to <= i && i < from) return i + 1;
    return i;
  };
}

std::optional<TableEditOutcome> runTableCommand(const markdown::EditorTextValue &value, const markdown::TableSpan &table,
                                                TableCommand command, std::optional<int> row,
                                                std::optional<int> column) {
  using C = TableCommand;
  const TableEdit edit(value, table);
  const int rows = int(table.rows.size());
  const int columns = table.columnCount();
  // Row commands go through here and column commands through withColumn, so a missing index ends
  // in none before an edit is made.
  const auto withRow = [&](auto make) -> std::optional<TableEditOutcome> {
    if (!row) return std::nullopt;
    return make(*row);
  };
  const auto withColumn = [&](auto make) -> std::optional<TableEditOutcome> {
    if (!column) return std::nullopt;
    return make(*column);
  };
  const auto align = [&](MarkdownCellAlign a) {
    return withColumn([&](int c) { return TableEditOutcome{edit.setAlignment(a, c), std::nullopt, std::nullopt}; });
  };
  switch (command) {
    case C::rowAbove:
      return withRow([&](int r) -> std::optional<TableEditOutcome> {
        if (r < 1) return std::nullopt;
        // The new row takes index r, so the old row r goes to r + 1: for r 1 the map turns 0, 1, 2
        // into 0, 2, 3.
        return TableEditOutcome{edit.insertRowAfter(r - 1), shiftFrom(r, 1), std::nullopt};
      });
    case C::rowBelow:
      // Row 0 is allowed: the new row then goes below the header, as the first body row.
      return withRow([&](int r) { return TableEditOutcome{edit.insertRowAfter(r), shiftFrom(r + 1, 1), std::nullopt}; });
    case C::columnLeft:
      // For column 0 this passes -1, which puts the new column in front of the first.
      return withColumn(
          [&](int c) { return TableEditOutcome{edit.insertColumnAfter(c - 1), std::nullopt, shiftFrom(c, 1)}; });
    case C::columnRight:
      return withColumn(
          [&](int c) { return TableEditOutcome{edit.insertColumnAfter(c), std::nullopt, shiftFrom(c + 1, 1)}; });
    case C::rowUp:
      return withRow([&](int r) { return TableEditOutcome{edit.moveRow(r, r - 1), swapOf(r, r - 1), std::nullopt}; });
    case C::rowDown:
      return withRow([&](int r) { return TableEditOutcome{edit.moveRow(r, r + 1), swapOf(r, r + 1), std::nullopt}; });
    case C::columnBack:
      return withColumn([&](int c) -> std::optional<TableEditOutcome> {
        if (c < 1) return std::nullopt;
        return TableEditOutcome{edit.moveColumn(c, c - 1), std::nullopt, swapOf(c, c - 1)};
      });
    case C::columnForward:
      return withColumn([&](int c) -> std::optional<TableEditOutcome> {
        // The last column has no right neighbour to trade with: of 3 columns, column 2 gives none.
        if (c + 1 >= columns) return std::nullopt;
        return TableEditOutcome{edit.moveColumn(c, c + 1), std::nullopt, swapOf(c, c + 1)};
      });
    case C::alignStart:
      return align(MarkdownCellAlign::Start);
    case C::alignCenter:
      return align(MarkdownCellAlign::Center);
    case C::alignEnd:
      return align(MarkdownCellAlign::End);
    case C::deleteRow:
      return withRow([&](int r) -> std::optional<TableEditOutcome> {
        // The header cannot be deleted. This also gives deletedMap the two lines it needs, as a
        // row of 1 or more has the header above it.
        if (r < 1) return std::nullopt;
        return TableEditOutcome{edit.deleteRow(r), deletedMap(r, rows), std::nullopt};
      });
    case C::deleteColumn:
      return withColumn([&](int c) -> std::optional<TableEditOutcome> {
        if (columns < 2) return std::nullopt;
        return TableEditOutcome{edit.deleteColumn(c), std::nullopt, deletedMap(c, columns)};
      });
    case C::cut:
    case C::copy:
    case C::paste:
      return std::nullopt;
  }
  return std::nullopt;
}

bool tableCommandEnabled(TableCommand command, std::optional<int> row, std::optional<int> column, int rows,
                         int columns, const std::optional<QList<TableCommand>> &offered) {
  using C = TableCommand;
  // A missing index becomes -1, which fails the tests for a smallest index.
  const int r = row.value_or(-1), c = column.value_or(-1);
  switch (command) {
    case C::cut:
    case C::copy:
    case C::paste:
      // Without a list from the cell editor the clipboard commands are enabled; with one, even an
      // empty one, the command must be in it.
      return !offered || offered->contains(command);
    case C::rowAbove:
    case C::deleteRow:
      return r >= 1;
    // Row 1 may not move up, since that would swap it with the header.
    case C::rowUp:
      return r >= 2;
    case C::rowDown:
      // The header stays put and the last row has nowhere to go: of 3 rows, only row 1 can move
      // down.
      return 1 <= r && r <= rows - 2;
    case C::columnBack:
      return c >= 1;
    case C::columnForward:
      return c <= columns - 2;
    case C::deleteColumn:
      return columns >= 2;
    case C::rowBelow:
    case C::columnLeft:
    case C::columnRight:
    case C::alignStart:
    case C::alignCenter:
    case C::alignEnd:
      return true;
  }
  return false;
}

QString newTableMarkdown(int columns, int rows) {
  columns = std::clamp(columns, 1, 6);
  rows = std::clamp(rows, 1, 6);
  QStringList header;
  for (int c = 1; c <= columns; ++c) header.append(QStringLiteral("Column %1").arg(c));
  QStringList lines{markdown::tableRowText(header), markdown::tableRowText(QStringList(columns, QStringLiteral("---")))};
  // The header counts as one of the rows, so rows 3 gives two empty body lines and rows 1 gives
  // none.
  for (int r = 1; r < rows; ++r) lines.append(markdown::tableRowText(QStringList(columns, QString())));
  return lines.join(u'\n');
}

}  // namespace tuvo
