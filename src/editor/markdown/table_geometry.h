#pragma once

#include "editor/markdown/markdown_table_span.h"

#include <QHash>

namespace tuvo::markdown {

// The delimiter row for these alignments and dash counts: each count raised to at least
// 3, colons added on top ("| --- | :---: | ---: |").
[[nodiscard]] QString delimiterRow(const QList<MarkdownCellAlign> &alignments, const QList<int> &counts);
// The runs of "-" in the table's delimiter row, as ranges of the note text.
[[nodiscard]] QList<TextRange> dashRuns(QStringView text, const TableSpan &table);
// One stored width (dash count) per column; 3 where the delimiter row has no run.
[[nodiscard]] QList<int> delimiterWidths(QStringView text, const TableSpan &table);

// The sizes a table view has laid out: column widths with the cell padding included, the
// default row height and the measured heights of rows (matched by value).
struct TableLayoutSizes {
  static constexpr double kCellPadding = 14;
  TableSpan table;
  QList<double> columnWidths;
  double defaultRowHeight = 0;
  QHash<TableRowSpan, double> rowHeights;

  [[nodiscard]] double contentWidth(int column) const;
  [[nodiscard]] double rowHeight(const TableRowSpan &row) const;
};

struct CellTextOffset {
  double x = 0;
  double y = 0;
};

// Where a cell's laid-out text (of the given size) sits inside its cell box.
[[nodiscard]] CellTextOffset tableCellOffset(const TableLayoutSizes &layout, const TableRowSpan &row, int column,
                                             double textWidth, double textHeight);

}  // namespace tuvo::markdown
