#pragma once

#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/markdown_table_span.h"

#include <optional>

namespace tuvo::markdown {

// "| a | b |"; n empty cells give "|" followed by n times "  |".
[[nodiscard]] QString tableRowText(const QStringList &cells);
// The cells of one row's text: outer pipes dropped, cut at unescaped pipes, each trimmed.
// Escapes stay written as they are.
[[nodiscard]] QStringList splitTableRow(QStringView rowText);
// How many cells splitTableRow finds, without making them.
[[nodiscard]] qsizetype tableRowCellCount(QStringView rowText);
// Line breaks become spaces and bare pipes are escaped, so the text stays one cell.
[[nodiscard]] QString escapeTableCell(const QString &text);

// The edits of one pipe table under the caret. Every command rewrites only the rows it needs
// and answers an EditResult whose offset map carries the caret and spans along; a failed
// guard answers no change.
class TableEdit {
public:
  TableEdit(EditorTextValue value, TableSpan table) : m_value(std::move(value)), m_table(std::move(table)) {}

  [[nodiscard]] EditResult insertRowAfter(int row) const;
  [[nodiscard]] EditResult atLastRow() const { return insertRowAfter(static_cast<int>(m_table.rows.size()) - 1); }
  [[nodiscard]] EditResult deleteRow(int row) const;
  [[nodiscard]] EditResult moveRow(int from, int to) const;
  [[nodiscard]] EditResult insertColumnAfter(int column) const;
  [[nodiscard]] EditResult deleteColumn(int column) const;
  [[nodiscard]] EditResult moveColumn(int from, int to) const;
  [[nodiscard]] EditResult setAlignment(MarkdownCellAlign align, int column) const;
  [[nodiscard]] EditResult setColumnWidth(int column, std::optional<int> width) const;
  [[nodiscard]] EditResult setCell(int column, int row, const QString &text) const;

  // The row's split cells cut or padded to the table's column count.
  [[nodiscard]] QStringList rowCells(int row) const;

private:
  struct ColumnChange {
    int insertAt = -1;
    int removeAt = -1;
    int moveFrom = -1;
    int moveTo = -1;
  };
  [[nodiscard]] EditResult rebuildColumns(const ColumnChange &change) const;
  [[nodiscard]] QStringView rowSource(int row) const;

  EditorTextValue m_value;
  TableSpan m_table;
};

}  // namespace tuvo::markdown
