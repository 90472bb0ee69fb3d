#pragma once

#include <QMap>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tuvo::markdown {

// The drawn height of each laid-out table row, by the row's start offset, in text order.
// One flat list shared by every copy and never changed once made: the memos that keep a
// copy compare it by identity first, and a keystroke builds one list, not a node per row.
class TableRowHeights {
public:
  using Row = std::pair<qsizetype, double>;

  class const_iterator {
  public:
    const_iterator() = default;
    explicit const_iterator(const Row *row) : m_row(row) {}
    [[nodiscard]] qsizetype key() const { return m_row->first; }
    [[nodiscard]] double value() const { return m_row->second; }
    double operator*() const { return m_row->second; }
    const Row *operator->() const { return m_row; }
    const_iterator &operator++() {
      ++m_row;
      return *this;
    }
    friend bool operator==(const_iterator, const_iterator) = default;

  private:
    const Row *m_row = nullptr;
  };

  TableRowHeights() = default;
  // Rows sorted by start, each start once.
  explicit TableRowHeights(std::vector<Row> rows)
      : m_rows(rows.empty() ? nullptr : std::make_shared<const std::vector<Row>>(std::move(rows))) {}
  TableRowHeights(std::initializer_list<Row> rows) : TableRowHeights(sortedOf(std::vector<Row>(rows))) {}
  // NOLINTNEXTLINE(google-explicit-constructor): tests and callers hand over a map.
  TableRowHeights(const QMap<qsizetype, double> &rows) : TableRowHeights(fromMap(rows)) {}

  [[nodiscard]] bool isEmpty() const { return !m_rows; }
  [[nodiscard]] qsizetype size() const { return m_rows ? qsizetype(m_rows->size()) : 0; }
  [[nodiscard]] const Row *data() const { return m_rows ? m_rows->data() : nullptr; }
  [[nodiscard]] const_iterator constBegin() const { return const_iterator(data()); }
  [[nodiscard]] const_iterator constEnd() const { return const_iterator(data() + size()); }
  [[nodiscard]] const_iterator begin() const { return constBegin(); }
  [[nodiscard]] const_iterator end() const { return constEnd(); }
  // The first row starting at or after `start`.
  [[nodiscard]] const_iterator lowerBound(qsizetype start) const {
    const Row *first = data();
    return const_iterator(std::lower_bound(first, first + size(), start,
                                           [](const Row &r, qsizetype s) { return r.first < s; }));
  }
  [[nodiscard]] bool contains(qsizetype start) const {
    const const_iterator it = lowerBound(start);
    return it != constEnd() && it.key() == start;
  }
  [[nodiscard]] double value(qsizetype start, double fallback = 0) const {
    const const_iterator it = lowerBound(start);
    return it != constEnd() && it.key() == start ? *it : fallback;
  }

  friend bool operator==(const TableRowHeights &a, const TableRowHeights &b) {
    return a.m_rows == b.m_rows || (a.size() == b.size() && std::equal(a.data(), a.data() + a.size(), b.data()));
  }

private:
  static std::vector<Row> sortedOf(std::vector<Row> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row &x, const Row &y) { return x.first < y.first; });
    return rows;
  }
  static std::vector<Row> fromMap(const QMap<qsizetype, double> &map) {
    std::vector<Row> rows;
    rows.reserve(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) rows.emplace_back(it.key(), it.value());
    return rows;
  }

  std::shared_ptr<const std::vector<Row>> m_rows;
};

}  // namespace tuvo::markdown
