#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <limits>
#include <optional>

namespace tuvo::markdown {

// A half-open range [start, end) of UTF-16 units of a note's text.
struct TextRange {
  qsizetype start = 0;
  qsizetype end = 0;
  [[nodiscard]] TextRange shiftedBy(qsizetype d) const { return {start + d, end + d}; }
  friend bool operator==(const TextRange &, const TextRange &) = default;
};

// The numerous records hold 32-bit offsets: a long note has a hundred thousand of them. A
// text longer than the offsets reach is not read as markdown at all.
using SpanOffset = qint32;
inline constexpr qsizetype kMaxMarkdownText = std::numeric_limits<SpanOffset>::max();

// A TextRange as the parse's long lists keep it.
struct SpanRange {
  SpanOffset start = 0;
  SpanOffset end = 0;
  [[nodiscard]] SpanRange shiftedBy(qsizetype d) const { return {SpanOffset(start + d), SpanOffset(end + d)}; }
  operator TextRange() const { return {start, end}; }  // NOLINT(google-explicit-constructor)
  friend bool operator==(const SpanRange &, const SpanRange &) = default;
};

enum class MarkdownCellAlign : quint8 { Start, Center, End };

// A cell's source range; what it shows is read from the text through the parse.
struct TableCellSpan {
  SpanOffset start = 0;
  SpanOffset end = 0;
  [[nodiscard]] TableCellSpan shiftedBy(qsizetype d) const { return {SpanOffset(start + d), SpanOffset(end + d)}; }
  friend bool operator==(const TableCellSpan &, const TableCellSpan &) = default;
};

struct TableRowSpan {
  qsizetype start = 0;
  qsizetype end = 0;
  QList<TableCellSpan> cells;
  bool isHeader = false;
  [[nodiscard]] TableRowSpan shiftedBy(qsizetype d) const;
  // Compared by value so that table layouts survive a re-parse that left the row alone.
  friend bool operator==(const TableRowSpan &, const TableRowSpan &) = default;
};

// The address of a cell: row 0 is the head row; the delimiter row has no index.
struct CellRef {
  int column = 0;
  int row = 0;
  friend bool operator==(const CellRef &, const CellRef &) = default;
};

struct TableSpan {
  qsizetype start = 0;
  qsizetype end = 0;
  QList<TableRowSpan> rows;
  QList<MarkdownCellAlign> alignments;
  qsizetype delimiterStart = 0;
  qsizetype delimiterEnd = 0;

  [[nodiscard]] TableSpan shiftedBy(qsizetype d) const;
  [[nodiscard]] int columnCount() const;
  friend bool operator==(const TableSpan &, const TableSpan &) = default;

  // Geometry (table_geometry.cpp).
  [[nodiscard]] MarkdownCellAlign alignmentOf(int column) const;
  [[nodiscard]] QList<MarkdownCellAlign> alignmentsFor(int count) const;
  [[nodiscard]] std::optional<CellRef> cellAt(qsizetype offset) const;
  [[nodiscard]] std::optional<CellRef> neighbourCell(bool backwards, int column, int row) const;
  [[nodiscard]] qsizetype rowEnd(int row) const;
};

[[nodiscard]] size_t qHash(const TableCellSpan &cell, size_t seed = 0);
[[nodiscard]] size_t qHash(const TableRowSpan &row, size_t seed = 0);
[[nodiscard]] size_t qHash(const TableSpan &table, size_t seed = 0);

[[nodiscard]] QString toString(MarkdownCellAlign align);

}  // namespace tuvo::markdown
