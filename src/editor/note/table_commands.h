#pragma once

#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/markdown_table_span.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

enum class TableAxis { row, column };

// Every structural change of a table the editor offers, in menu order.
enum class TableCommand {
  cut,
  copy,
  paste,
  rowAbove,
  rowBelow,
  columnLeft,
  columnRight,
  rowUp,
  rowDown,
  columnBack,
  columnForward,
  alignStart,
  alignCenter,
  alignEnd,
  deleteRow,
  deleteColumn,
};

inline constexpr int kTableCommandCount = 16;

struct TableCommandInfo {
  QString name;  // the value's name: "rowAbove"
  QString label;
  char16_t icon = 0;
  QString hint;  // the shortcut shown at the right of its menu row; empty for none
};

[[nodiscard]] const TableCommandInfo &tableCommandInfo(TableCommand command);
[[nodiscard]] bool isTableClipboardCommand(TableCommand command);
[[nodiscard]] bool isTableAlignCommand(TableCommand command);

// The menu's groups for a selected row, a selected column, or both (a cell's menu).
[[nodiscard]] QList<QList<TableCommand>> tableMenuGroups(bool row, bool column);

// A key as the table bindings read it: the key code and the modifiers held.
struct TableKey {
  int key = 0;
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;
  bool repeat = false;
  bool release = false;
};

// The command a key combination stands for; nothing while Meta is held. Column moves are
// bound only when allowed (the cell editor leaves Alt+Shift+Left/Right to its text).
[[nodiscard]] std::optional<TableCommand> tableCommandForKey(const TableKey &key, bool columnMovesAllowed);

// Where each old row or column index goes.
using IndexMap = std::function<int(int)>;

struct TableEditOutcome {
  markdown::EditResult result;
  std::optional<IndexMap> rowMap;
  std::optional<IndexMap> columnMap;
};

// One structural command (not the clipboard ones) on `table` of `value`; none when its
// needs are not met (the text stays as it is).
[[nodiscard]] std::optional<TableEditOutcome> runTableCommand(const markdown::EditorTextValue &value,
                                                              const markdown::TableSpan &table, TableCommand command,
                                                              std::optional<int> row, std::optional<int> column);

// The map of a line taken out at `from` and put back in at `to`.
[[nodiscard]] IndexMap movedLineMap(int from, int to);

// Whether a menu entry is enabled for its row and column, given the table's counts. With
// `offered` (the cell editor's own clipboard actions), cut, copy and paste need their kind.
[[nodiscard]] bool tableCommandEnabled(TableCommand command, std::optional<int> row, std::optional<int> column,
                                       int rows, int columns, const std::optional<QList<TableCommand>> &offered);

// The text of a new table: a header of "Column 1".."Column n", the delimiter row and empty
// body rows; both counts clamped to 1..6.
[[nodiscard]] QString newTableMarkdown(int columns, int rows);

}  // namespace tuvo
