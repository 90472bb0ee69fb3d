#pragma once

#include <QList>

#include <algorithm>

namespace tuvo::markdown {

// Items sorted by start with the running maximum of their ends, so that the items
// overlapping a range are found with two bisections even when items nest. The maximum is
// kept once per stride of items: a long note's spans are many, and a query reads a few.
template <typename T>
class SpanIndex {
public:
  SpanIndex() = default;
  explicit SpanIndex(QList<T> items) : m_items(std::move(items)) {
    const auto byStart = [](const T &x, const T &y) { return x.start < y.start; };
    if (!std::is_sorted(m_items.cbegin(), m_items.cend(), byStart))
      std::stable_sort(m_items.begin(), m_items.end(), byStart);
    m_maxEnd.reserve(m_items.size() / kStride + 1);
    qsizetype running = 0;
    qsizetype n = 0;
    // as_const: a non-const walk would detach the list shared with the parse and copy it.
    for (const T &x : std::as_const(m_items)) {
      running = std::max<qsizetype>(running, x.end);
      if (++n % kStride == 0) m_maxEnd.append(running);
    }
    if (n % kStride != 0) m_maxEnd.append(running);
  }

  [[nodiscard]] const QList<T> &items() const { return m_items; }

  // The items with start < d and end > a, in list order.
  [[nodiscard]] QList<T> query(qsizetype a, qsizetype d) const {
    // Every item before the first stride whose maximum passes `a` ends at or before it.
    const auto lo = (std::upper_bound(m_maxEnd.begin(), m_maxEnd.end(), a) - m_maxEnd.begin()) * kStride;
    const auto hi =
        std::lower_bound(m_items.begin(), m_items.end(), d, [](const T &x, qsizetype v) { return x.start < v; }) -
        m_items.begin();
    QList<T> out;
    for (qsizetype i = lo; i < hi; ++i)
      if (m_items[i].end > a) out.append(m_items[i]);
    return out;
  }

private:
  static constexpr qsizetype kStride = 32;
  QList<T> m_items;
  // The largest end among the items before the end of each stride.
  QList<qsizetype> m_maxEnd;
};

}  // namespace tuvo::markdown
