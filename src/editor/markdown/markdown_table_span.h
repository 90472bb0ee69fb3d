#pragma once

#include "editor/markdown/span_list.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <algorithm>
#include <compare>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <type_traits>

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

// A short list of ranges that moves in one step: the items are kept as they were and the
// distance they moved is applied as they are read, so moving a table or a code block with
// the text shares its lists instead of copying them. Read by value, like a QList of T.
template <typename T>
class ShiftableList {
public:
  using value_type = T;
  using size_type = qsizetype;

  class const_iterator : public ByValueIteratorTypes<T> {
  public:
    using typename ByValueIteratorTypes<T>::pointer;
    const_iterator() = default;
    const_iterator(const T *at, SpanOffset shift) : m_at(at), m_shift(shift) {}
    T operator*() const { return m_shift == 0 ? *m_at : m_at->shiftedBy(m_shift); }
    pointer operator->() const { return {**this}; }
    T operator[](qsizetype n) const { return *(*this + n); }
    const_iterator &operator++() { return ++m_at, *this; }
    const_iterator operator++(int) { return {m_at++, m_shift}; }
    const_iterator &operator--() { return --m_at, *this; }
    const_iterator operator--(int) { return {m_at--, m_shift}; }
    const_iterator &operator+=(qsizetype n) { return m_at += n, *this; }
    const_iterator &operator-=(qsizetype n) { return m_at -= n, *this; }
    friend const_iterator operator+(const_iterator i, qsizetype n) { return i += n; }
    friend const_iterator operator+(qsizetype n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, qsizetype n) { return i -= n; }
    friend qsizetype operator-(const const_iterator &a, const const_iterator &b) { return a.m_at - b.m_at; }
    friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }
    friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_at <=> b.m_at; }

  private:
    const T *m_at = nullptr;
    SpanOffset m_shift = 0;
  };
  using iterator = const_iterator;

  ShiftableList() = default;
  ShiftableList(std::initializer_list<T> items) : ShiftableList(items.begin(), qsizetype(items.size())) {}
  ShiftableList(const QList<T> &items)  // NOLINT(google-explicit-constructor)
      : ShiftableList(items.constData(), items.size()) {}

  [[nodiscard]] qsizetype size() const { return m_items.size; }
  [[nodiscard]] qsizetype count() const { return size(); }
  [[nodiscard]] bool isEmpty() const { return size() == 0; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] T operator[](qsizetype i) const { return moved(m_items.data()[i]); }
  [[nodiscard]] T at(qsizetype i) const { return (*this)[i]; }
  [[nodiscard]] T first() const { return (*this)[0]; }
  [[nodiscard]] T last() const { return (*this)[size() - 1]; }
  [[nodiscard]] T constFirst() const { return first(); }
  [[nodiscard]] T constLast() const { return last(); }
  // Where item i starts, read without copying the item (a row without its cells).
  [[nodiscard]] qsizetype startAt(qsizetype i) const { return qsizetype(m_items.data()[i].start) + m_shift; }
  [[nodiscard]] const_iterator begin() const { return {m_items.data(), m_shift}; }
  [[nodiscard]] const_iterator end() const { return {m_items.data() + size(), m_shift}; }
  [[nodiscard]] const_iterator cbegin() const { return begin(); }
  [[nodiscard]] const_iterator cend() const { return end(); }
  [[nodiscard]] QList<T> toList() const { return QList<T>(begin(), end()); }

  // Items [from, from + count), sharing them: the rows of a table share one list of cells,
  // so copying the rows counts references on one list, not on one per row. A slice never
  // destroys the items around it, so only plain records are sliced.
  [[nodiscard]] ShiftableList mid(qsizetype from, qsizetype count) const requires std::is_trivially_copyable_v<T> {
    if (count <= 0) return ShiftableList();
    ShiftableList out = *this;
    out.m_items.ptr += from;
    out.m_items.size = count;
    return out;
  }

  // A shared list is copied (its slice only) before it changes, as a QList is.
  void append(const T &item) { m_items->emplace(m_items.size, m_shift == 0 ? item : item.shiftedBy(-m_shift)); }
  void push_back(const T &item) { append(item); }
  void reserve(qsizetype n) {
    if (m_items.needsDetach() || m_items.freeSpaceAtEnd() < n - size())
      m_items.detachAndGrow(QArrayData::GrowsAtEnd, std::max<qsizetype>(0, n - size()), nullptr, nullptr);
  }
  void clear() { *this = ShiftableList(); }
  void removeLast() {
    m_items.detach();
    m_items->eraseLast();
  }

  // The same items moved by d; shares the stored items.
  [[nodiscard]] ShiftableList shiftedBy(qsizetype d) const {
    ShiftableList out = *this;
    out.m_shift = SpanOffset(out.m_shift + d);
    return out;
  }

  friend bool operator==(const ShiftableList &a, const ShiftableList &b) {
    if (a.size() != b.size()) return false;
    if (a.m_shift == b.m_shift && a.begin() == b.begin()) return true;
    return std::equal(a.begin(), a.end(), b.begin());
  }

private:
  ShiftableList(const T *items, qsizetype n) {
    if (n <= 0) return;
    m_items = QArrayDataPointer<T>(QTypedArrayData<T>::allocate(n));
    m_items->copyAppend(items, items + n);
  }
  [[nodiscard]] T moved(const T &item) const { return m_shift == 0 ? item : item.shiftedBy(m_shift); }

  // Held without a QList so that a slice can point into a list it shares.
  QArrayDataPointer<T> m_items;
  SpanOffset m_shift = 0;  // offsets are 32-bit, so is any distance between two of them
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
  SpanOffset start = 0;
  SpanOffset end = 0;
  [[no_unique_address]] ShiftableList<TableCellSpan> cells;  // isHeader fits in its padding
  bool isHeader = false;
  [[nodiscard]] TableRowSpan shiftedBy(qsizetype d) const;
  // Compared by value so that table layouts survive a re-parse that left the row alone.
  friend bool operator==(const TableRowSpan &, const TableRowSpan &) = default;
};
static_assert(sizeof(TableRowSpan) <= 40, "a table row is one of many in a long note");

// The address of a cell: row 0 is the head row; the delimiter row has no index.
struct CellRef {
  int column = 0;
  int row = 0;
  friend bool operator==(const CellRef &, const CellRef &) = default;
};

struct TableSpan {
  SpanOffset start = 0;
  SpanOffset end = 0;
  ShiftableList<TableRowSpan> rows;  // moving the table shares them
  QList<MarkdownCellAlign> alignments;
  SpanOffset delimiterStart = 0;
  SpanOffset delimiterEnd = 0;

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
static_assert(sizeof(TableSpan) <= 72, "a long note holds thousands of tables");

[[nodiscard]] size_t qHash(const TableCellSpan &cell, size_t seed = 0);
[[nodiscard]] size_t qHash(const TableRowSpan &row, size_t seed = 0);
[[nodiscard]] size_t qHash(const TableSpan &table, size_t seed = 0);

[[nodiscard]] QString toString(MarkdownCellAlign align);

}  // namespace tuvo::markdown
