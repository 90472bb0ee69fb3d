/*
 * Turns one command on a pipe table into edits of the document text. The free functions split,
 * count, join and escape the text of a single row; the TableEdit methods check their indices,
 * build the replacement text and hand it to applyEdits, or answer unchanged when a check fails.
 * Offsets come from m_table and count in the text m_value holds, so the span must have been parsed
 * from that same text. Column commands meet in rebuildColumns, which rewrites the whole table,
 * while row, width and most cell edits touch only a small stretch.
 */
#include "editor/markdown/editing/table_edit.h"
#include "editor/markdown/parser_support.h"

#include "editor/markdown/table_geometry.h"

#include <algorithm>
#include <utility>

namespace tuvo::markdown {
namespace {

// Cells, alignments and widths all pass through here, so the three lists stay in step. A negative
// index means "not asked for", and the first request found wins: insert, then remove, then move.
template <typename T>
void changeColumns(QList<T> &list, const T &filler, int insertAt, int removeAt, int moveFrom, int moveTo) {
  if (insertAt >= 0) {
    list.insert(std::min<qsizetype>(insertAt, list.size()), filler);
  } else if (removeAt >= 0 && removeAt < list.size()) {
    list.removeAt(removeAt);
  } else if (moveFrom >= 0 && moveFrom < list.size() && moveTo >= 0) {
    // The target index counts in the list after the take: moving 0 to 2 in [a, b, c] leaves [b, c]
    // and then gives [b, c, a].
    const T moved = list.takeAt(moveFrom);
    list.insert(std::min<qsizetype>(moveTo, list.size()), moved);
  }
}

// A run of backslashes of odd length at the end would escape a pipe written right after.
bool endsWithEscape(QStringView s) {
  qsizetype n = 0;
  while (n < s.size() && s[s.size() - 1 - n] == u'\\') ++n;
  // Backslashes pair up from the left, so one or three leave the last one free to escape, while
  // two are just an escaped backslash.
  return n % 2 == 1;
}

}  // namespace

QString tableRowText(const QStringList &cells) {
  return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

namespace {

// The stretch of a row's text between its outer pipes, blanks around them dropped.
std::pair<qsizetype, qsizetype> tableRowInner(QStringView rowText) {
  qsizetype s = 0;
  qsizetype e = rowText.size();
  while (s < e && detail::isSpaceOrTab(rowText[s])) ++s;
  while (e > s && detail::isSpaceOrTab(rowText[e - 1])) --e;
  if (s < e && rowText[s] == u'|') ++s;
  // An escaped pipe at the end belongs to the last cell and stays. For a lone "|" the opening pipe
  // is already taken, so s equals e and the inner stretch is empty.
  if (e > s && rowText[e - 1] == u'|' && !endsWithEscape(rowText.mid(s, e - 1 - s))) --e;
  return {s, e};
}

}  // namespace

qsizetype tableRowCellCount(QStringView rowText) {
  const auto [s, e] = tableRowInner(rowText);
  // There is one cell more than there are separators, so an empty row counts as one cell.
  qsizetype count = 1;
  for (qsizetype i = s; i < e; ++i) {
    // The escape handling must match splitTableRow, or the count and the cells would disagree.
    if (rowText[i] == u'\\')
      ++i;
    else if (rowText[i] == u'|')
      ++count;
  }
  return count;
}

QStringList splitTableRow(QStringView rowText) {
  const auto [s, e] = tableRowInner(rowText);
  QStringList cells;
  qsizetype cellStart = s;
  for (qsizetype i = s; i < e; ++i) {
    if (rowText[i] == u'\\') {
      // Skips whatever the backslash escapes. In "a \\| b" the first backslash skips the second,
      // so the pipe still separates two cells.
      ++i;
    } else if (rowText[i] == u'|') {
      cells << rowText.mid(cellStart, i - cellStart).trimmed().toString();
      cellStart = i + 1;
    }
  }
  // No separator follows the last cell, so it is added after the loop.
  cells << rowText.mid(cellStart, e - cellStart).trimmed().toString();
  return cells;
}

QString escapeTableCell(const QString &text) {
  QString flat = text;
  // Pairs go first, so that "\r\n" becomes one space and leaves no stray carriage return behind.
  flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  flat.replace(u'\n', u' ');
  QString out;
  out.reserve(flat.size());
  for (qsizetype i = 0; i < flat.size(); ++i) {
    // A pipe with a backslash right before it is copied as it is: "a|b" gains a backslash, "a\|b"
    // does not gain a second one.
    if (flat[i] == u'|' && (i == 0 || flat[i - 1] != u'\\')) out += u'\\';
    out += flat[i];
  }
  return out;
}

QStringView TableEdit::rowSource(int row) const {
  const TableRowSpan &r = m_table.rows[row];
  const qsizetype s = std::clamp<qsizetype>(r.start, 0, m_value.text.size());
  // The end is clamped against the already clamped start, so the length is never negative.
  const qsizetype e = std::clamp<qsizetype>(r.end, s, m_value.text.size());
  return QStringView(m_value.text).mid(s, e - s);
}

QStringList TableEdit::rowCells(int row) const {
  const int n = m_table.columnCount();
  QStringList cells = splitTableRow(rowSource(row));
  while (cells.size() > n) cells.removeLast();
  while (cells.size() < n) cells << QString();
  return cells;
}

EditResult TableEdit::insertRowAfter(int row) const {
  const int n = m_table.columnCount();
  if (n <= 0 || m_table.rows.isEmpty()) return EditResult::unchanged(m_value);
  // A row out of range, on either side, means "append after the last row".
  if (row < 0 || row >= m_table.rows.size()) row = static_cast<int>(m_table.rows.size()) - 1;
  const qsizetype at = m_table.rowEnd(row);
  // The line break comes first because the insertion point is the end of a line, which may also be
  // the end of the text. Two columns give "\n|  |  |".
  return m_value.applyEdits({{at, at, u'\n' + tableRowText(QStringList(QList<QString>(n)))}});
}

EditResult TableEdit::deleteRow(int row) const {
  // Row 0 is the header, without which the table would not parse, so it can be neither deleted nor
  // moved.
  if (row <= 0 || row >= m_table.rows.size()) return EditResult::unchanged(m_value);
  const TableRowSpan &r = m_table.rows[row];
  // Starting one character early takes the line break before the row, so deleting the last row
  // leaves no empty line.
  return m_value.applyEdits({{std::max<qsizetype>(r.start - 1, 0), r.end, QString()}});
}

EditResult TableEdit::moveRow(int from, int to) const {
  const int rows = static_cast<int>(m_table.rows.size());
  if (from <= 0 || to <= 0 || from >= rows || to >= rows || from == to) return EditResult::unchanged(m_value);
  const TableRowSpan &source = m_table.rows[from];
  const TableRowSpan &target = m_table.rows[to];
  // The source text is moved as written, so the row keeps its own spacing and any extra cells.
  const QString moved = rowSource(from).toString();
  const TextEdit removal{source.start - 1, source.end, QString()};
  // Upwards the row goes before the target with its break behind it; downwards it goes after the
  // target with the break in front. Both offsets count in the old text, so neither needs
  // correcting for the removal.
  if (to < from) return m_value.applyEdits({{target.start, target.start, moved + u'\n'}, removal});
  return m_value.applyEdits({removal, {target.end, target.end, u'\n' + moved}});
}

// Every row is cut or padded to the column count first, so one index means the same column
// everywhere. Callers have checked the indices.
EditResult TableEdit::rebuildColumns(const ColumnChange &c) const {
  const int n = m_table.columnCount();
  if (n < 1) return EditResult::unchanged(m_value);
  QList<TextEdit> edits;
  for (int r = 0; r < m_table.rows.size(); ++r) {
    QList<QString> cells = rowCells(r);
    changeColumns(cells, QString(), c.insertAt, c.removeAt, c.moveFrom, c.moveTo);
    edits.append({m_table.rows[r].start, m_table.rows[r].end, tableRowText(cells)});
  }
  QList<MarkdownCellAlign> aligns = m_table.alignmentsFor(n);
  QList<int> widths = delimiterWidths(m_value.text, m_table);
  changeColumns(aligns, MarkdownCellAlign::Start, c.insertAt, c.removeAt, c.moveFrom, c.moveTo);
  // A new column gets three dashes, the same count setColumnWidth writes when no width is given.
  changeColumns(widths, 3, c.insertAt, c.removeAt, c.moveFrom, c.moveTo);
  edits.append({m_table.delimiterStart, m_table.delimiterEnd, delimiterRow(aligns, widths)});
  return m_value.applyEdits(edits);
}

EditResult TableEdit::insertColumnAfter(int column) const {
  const int n = m_table.columnCount();
  if (n <= 0) return EditResult::unchanged(m_value);
  // Column -1 gives index 0, which inserts before the first column.
  return rebuildColumns({std::clamp(column + 1, 0, n), -1, -1, -1});
}

EditResult TableEdit::deleteColumn(int column) const {
  const int n = m_table.columnCount();
  if (n <= 1 || column < 0 || column >= n) return EditResult::unchanged(m_value);
  return rebuildColumns({-1, column, -1, -1});
}

EditResult TableEdit::moveColumn(int from, int to) const {
  const int n = m_table.columnCount();
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return EditResult::unchanged(m_value);
  return rebuildColumns({-1, -1, from, to});
}

EditResult TableEdit::setAlignment(MarkdownCellAlign align, int column) const {
  const int n = m_table.columnCount();
  if (column < 0 || column >= n) return EditResult::unchanged(m_value);
  QList<MarkdownCellAlign> aligns = m_table.alignmentsFor(n);
  if (aligns[column] == align) return EditResult::unchanged(m_value);
  aligns[column] = align;
  return m_value.applyEdits(
      {{m_table.delimiterStart, m_table.delimiterEnd, delimiterRow(aligns, delimiterWidths(m_value.text, m_table))}});
}

EditResult TableEdit::setColumnWidth(int column, std::optional<int> width) const {
  const int n = m_table.columnCount();
  if (column < 0 || column >= n) return EditResult::unchanged(m_value);
  // Three dashes stand for "no width", so an explicit width is raised to at least four to stay
  // distinct.
  const int wanted = width ? std::max(*width, 4) : 3;
  const QList<TextRange> runs = dashRuns(m_value.text, m_table);
  // With one dash run per column only the dashes change, and colons and blanks stay untouched.
  if (runs.size() == n) {
    const TextRange run = runs[column];
    const qsizetype c = run.end - run.start;
    if ((!width && c <= 3) || c == wanted) return EditResult::unchanged(m_value);
    // Seven dashes with three wanted lose the last four; below, three with nine wanted gain six.
    if (c > wanted) return m_value.applyEdits({{run.start + wanted, run.end, QString()}});
    return m_value.applyEdits({{run.end, run.end, QString(wanted - c, u'-')}});
  }
  QList<int> widths = delimiterWidths(m_value.text, m_table);
  widths[column] = wanted;
  return m_value.applyEdits(
      {{m_table.delimiterStart, m_table.delimiterEnd, delimiterRow(m_table.alignmentsFor(n), widths)}});
}

EditResult TableEdit::setCell(int column, int row, const QString &text) const {
  const int n = m_table.columnCount();
  if (column < 0 || column >= n || row < 0 || row >= m_table.rows.size()) return EditResult::unchanged(m_value);
  const QString cell = escapeTableCell(text);
  const TableRowSpan &r = m_table.rows[row];
  const QString &t = m_value.text;
  // Editing in place needs a row with exactly the table's cell count; a shorter or longer row is
  // rewritten whole at the end.
  if (splitTableRow(rowSource(row)).size() == n && column < r.cells.size()) {
    const qsizetype s = r.cells[column].start;
    const qsizetype e = r.cells[column].end;
    if (s < r.start || e < s || e > std::min(qsizetype(r.end), t.size())) return EditResult::unchanged(m_value);
    if (QStringView(t).mid(s, e - s) == cell) return EditResult::unchanged(m_value);
    // An empty cell's span may sit on its closing pipe. Walking back over the blanks to the pipe
    // before it lets the whole gap be replaced, so "|  |" becomes "| z |" instead of gathering
    // blanks.
    if (s == e && s < r.end && t[s] == u'|') {
      qsizetype m = s;
      while (m > r.start && detail::isSpaceOrTab(t[m - 1])) --m;
      if (m > r.start && t[m - 1] == u'|')
        return m_value.applyEdits({{m, s, cell.isEmpty() ? QStringLiteral("  ") : u' ' + cell + u' '}});
    }
    qsizetype end = e;
    QString written = cell;
    qsizetype p = e;
    while (p < r.end && detail::isSpaceOrTab(t[p])) ++p;
    // Padding before the pipe shrinks to one blank: "x    |" set to "abc" becomes "abc |".
    if (p > e && p < r.end && t[p] == u'|') {
      end = p;
      written += u' ';
    } else if (e < t.size() && t[e] == u'|' && endsWithEscape(cell)) {
      // A trailing backslash written against the pipe would escape it and break the row.
      written += u' ';
    }
    return m_value.applyEdits({{s, end, written}});
  }
  QList<QString> cells = rowCells(row);
  cells[column] = cell;
  return m_value.applyEdits({{r.start, r.end, tableRowText(cells)}});
}

}  // namespace tuvo::markdown
