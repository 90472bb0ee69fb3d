#pragma once

#include <QList>

#include <algorithm>

namespace tuvo::markdown {

// Items sorted by start with the running maximum of their ends, so that the items
// overlapping a range are found with two bisections even when items nest.
template <typename T>
class SpanIndex {
public:
  SpanIndex() = default;
  explicit SpanIndex(QList<T> items) : m_items(std::move(items)) {
    const auto byStart = [](const T &x, const T &y) { return x.start < y.start; };
    if (!std::is_sorted(m_items.cbegin(), m_items.cend(), byStart))
      std::stable_sort(m_items.begin(), m_items.end(), byStart);
    m_maxEnd.reserve(m_items.size());
    qsizetype running = 0;
    // as_const: a non-const walk would detach the list shared with the parse and copy it.
    for (const T &x : std::as_const(m_items)) m_maxEnd.append(running = std::max<qsizetype>(running, x.end));
  }

  [[nodiscard]] const QList<T> &items() const { return m_items; }

  // The items with start < d and end > a, in list order.
  [[nodiscard]] QList<T> query(qsizetype a, qsizetype d) const {
    const auto lo = std::upper_bound(m_maxEnd.begin(), m_maxEnd.end(), a) - m_maxEnd.begin();
    const auto hi =
        std::lower_bound(m_items.begin(), m_items.end(), d, [](const T &x, qsizetype v) { return x.start < v; }) -
        m_items.begin();
    QList<T> out;
    for (qsizetype i = lo; i < hi; ++i)
      if (m_items[i].end > a) out.append(m_items[i]);
    return out;
  }

private:
  QList<T> m_items;
  QList<qsizetype> m_maxEnd;
};

}  // namespace tuvo::markdown
