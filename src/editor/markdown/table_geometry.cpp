/*
 * Answers where things lie in a table, both in the note's text and in the drawn cell. Spans hold
 * offsets into the note, so a moved table is a copy with its offsets shifted by one distance.
 * Lookups turn an offset into a cell and step between cells in reading order, while the delimiter
 * row is read as runs of dashes and written from alignments and dash counts. Drawn positions
 * combine column widths, row heights and alignment.
 */
#include "editor/markdown/table_geometry.h"

#include <algorithm>

namespace tuvo::markdown {

TableRowSpan TableRowSpan::shiftedBy(qsizetype d) const {
  return {SpanOffset(start + d), SpanOffset(end + d), cells.shiftedBy(d), isHeader};
}

// Offsets of the table, its rows and its delimiter row move together; alignments hold no offsets
// and are copied as they are.
TableSpan TableSpan::shiftedBy(qsizetype d) const {
  const auto at = [d](SpanOffset v) { return SpanOffset(v + d); };
  return {at(start), at(end), rows.shiftedBy(d), alignments, at(delimiterStart), at(delimiterEnd)};
}

// The widest of the alignments and the rows counts: two alignments and a row of three cells make
// three columns.
int TableSpan::columnCount() const {
  qsizetype n = alignments.size();
  for (const TableRowSpan &r : rows) n = std::max(n, r.cells.size());
  return static_cast<int>(n);
}

MarkdownCellAlign TableSpan::alignmentOf(int column) const {
  return column >= 0 && column < alignments.size() ? alignments[column] : MarkdownCellAlign::Start;
}

// Cut or filled to `count`: one End alignment asked for three columns gives End, Start, Start.
QList<MarkdownCellAlign> TableSpan::alignmentsFor(int count) const {
  QList<MarkdownCellAlign> out;
  for (int i = 0; i < count; ++i) out.append(alignmentOf(i));
  return out;
}

std::optional<CellRef> TableSpan::cellAt(qsizetype offset) const {
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const TableRowSpan &row = rows[r];
    if (offset < row.start || offset > row.end) continue;
    int column = 0;
    for (qsizetype c = 0; c < row.cells.size(); ++c) {
      // Both ends of a cell count, so a caret just after its last letter is still in it. With
      // cells 2 to 5 and 8 to 10, offset 5 is in column 0 and offset 8 in column 1.
      if (row.cells[c].start <= offset && offset <= row.cells[c].end)
        return CellRef{static_cast<int>(c), static_cast<int>(r)};
      // Between cells the last one that starts before the offset is taken, so offset 6 in the same
      // row gives column 0. Before the first cell the column stays 0.
      if (row.cells[c].start <= offset) column = static_cast<int>(c);
    }
    return CellRef{column, static_cast<int>(r)};
  }
  return std::nullopt;
}

// With three columns, going on from column 2 of row 0 gives column 0 of row 1, and going back
// returns there. Columns are counted over the whole table, so the result may name a cell that a
// shorter row does not have.
std::optional<CellRef> TableSpan::neighbourCell(bool backwards, int column, int row) const {
  const int columns = columnCount();
  if (columns == 0) return std::nullopt;
  column += backwards ? -1 : 1;
  if (column < 0) {
    column = columns - 1;
    --row;
  } else if (column >= columns) {
    column = 0;
    ++row;
  }
  if (row < 0 || row >= rows.size()) return std::nullopt;
  return CellRef{column, row};
}

qsizetype TableSpan::rowEnd(int row) const {
  // A row number outside the table gives the table's own end.
  if (row < 0 || row >= rows.size()) return end;
  // A row added after the head goes below the delimiter row.
  return rows[row].isHeader ? delimiterEnd : rows[row].end;
}

size_t qHash(const TableCellSpan &cell, size_t seed) {
  return qHashMulti(seed, cell.start, cell.end);
}

size_t qHash(const TableRowSpan &row, size_t seed) {
  return qHashMulti(seed, row.start, row.end, qHashRange(row.cells.begin(), row.cells.end()), row.isHeader);
}

// Alignments are left out, so tables that differ only in them share a hash value; equal tables
// still hash alike.
size_t qHash(const TableSpan &table, size_t seed) {
  return qHashMulti(seed, table.start, table.end, table.delimiterStart, table.delimiterEnd,
                    qHashRange(table.rows.begin(), table.rows.end()));
}

QString toString(MarkdownCellAlign align) {
  // Indexed by the enum's value, so the names must keep the enum's order, and a new value needs a
  // name here.
  static const char *const kNames[] = {"start", "center", "end"};
  return QStringLiteral("MarkdownCellAlign.") + QLatin1String(kNames[static_cast<int>(align)]);
}

QString delimiterRow(const QList<MarkdownCellAlign> &alignments, const QList<int> &counts) {
  QStringList cells;
  for (qsizetype i = 0; i < alignments.size(); ++i) {
    // Counts are dashes without the colons, at least 3, and a missing count is taken as 0. Start,
    // Center and End with the single count 5 give "| ----- | :---: | ---: |".
    QString cell(std::max(i < counts.size() ? counts[i] : 0, 3), u'-');
    if (alignments[i] == MarkdownCellAlign::Center)
      cell = u':' + cell + u':';
    else if (alignments[i] == MarkdownCellAlign::End)
      cell += u':';
    cells << cell;
  }
  return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QList<TextRange> dashRuns(QStringView text, const TableSpan &table) {
  // Both ends are clamped to the text, and the end to no less than the start, so offsets beyond a
  // shorter text read nothing outside it.
  const qsizetype s = std::clamp<qsizetype>(table.delimiterStart, 0, text.size());
  const qsizetype e = std::clamp<qsizetype>(table.delimiterEnd, s, text.size());
  QList<TextRange> out;
  for (qsizetype i = s; i < e;) {
    if (text[i] != u'-') {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < e && text[j] == u'-') ++j;
    // For "| --- | :-: |" starting at 0 the runs are {2, 5} and {9, 10}; colons are not part of
    // them.
    out.append({i, j});
    i = j;
  }
  return out;
}

// Runs are matched to columns by order, so that row gives 3 and 1. Columns without a run get 3.
QList<int> delimiterWidths(QStringView text, const TableSpan &table) {
  const QList<TextRange> runs = dashRuns(text, table);
  QList<int> out;
  for (int c = 0; c < table.columnCount(); ++c)
    out.append(c < runs.size() ? static_cast<int>(runs[c].end - runs[c].start) : 3);
  return out;
}

double TableLayoutSizes::contentWidth(int column) const {
  return column >= 0 && column < columnWidths.size() ? columnWidths[column] - 2 * kCellPadding : 0;
}

double TableLayoutSizes::rowHeight(const TableRowSpan &row) const {
  return rowHeights.value(row, defaultRowHeight);
}

// With 100 of content width and text 40 wide, Center adds 30 and End 60 to the left padding. Text
// wider than the cell starts at the padding, as a negative remainder is raised to 0. Vertically
// the text is centred in the row with no such limit.
CellTextOffset tableCellOffset(const TableLayoutSizes &layout, const TableRowSpan &row, int column, double textWidth,
                               double textHeight) {
  const double w = layout.contentWidth(column);
  double free = 0;
  switch (layout.table.alignmentOf(column)) {
    case MarkdownCellAlign::Center:
      free = (w - textWidth) / 2;
      break;
    case MarkdownCellAlign::End:
      free = w - textWidth;
      break;
    case MarkdownCellAlign::Start:
      break;
  }
  return {TableLayoutSizes::kCellPadding + std::max(0.0, free), (layout.rowHeight(row) - textHeight) / 2};
}

}  // namespace tuvo::markdown
