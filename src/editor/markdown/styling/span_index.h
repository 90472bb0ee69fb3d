#pragma once

#include "core/text/changed_range.h"
#include "editor/markdown/span_list.h"

#include <QList>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace tuvo::markdown {

// What a list's items are stored in, to tell whether two lists are the very same one.
template <typename T>
[[nodiscard]] const void *storageOf(const QList<T> &list) {
  return list.constData();
}

// Items sorted by start with the running maximum of their ends, so that the items
// overlapping a range are found with two bisections even when items nest. The maximum is
// kept once per bucket of items: a long note's spans are many, and a query reads a few.
//
// An index of a list that an edit changed over a stretch is spliced from the old one: the
// buckets before the stretch are shared, those after it are the old ones read through their
// run's moves (items moved by the edit, maxima moved and raised to what comes before), and
// only the buckets around the stretch are counted again. A maximum kept so may be larger
// than the true one, which only makes a query look at a few more items.
//
// `List` is a QList or a parse's SpanList: what the parse hands on is indexed without a copy.
template <typename T, typename List = QList<T>>
class SpanIndex {
public:
  SpanIndex() = default;
  explicit SpanIndex(List items) : m_items(std::move(items)) {
    const auto byStart = [](const T &x, const T &y) { return x.start < y.start; };
    if (!std::is_sorted(m_items.cbegin(), m_items.cend(), byStart)) {
      QList<T> sorted(m_items.cbegin(), m_items.cend());
      std::stable_sort(sorted.begin(), sorted.end(), byStart);
      m_items = List(std::move(sorted));
      m_sortedCopy = true;
    }
    buildWhole();
  }

  // The index of `items`, which are those of `old` but for what `change` says: the items that
  // start before change.start are old's, those from change.newEnd on are old's from
  // change.oldEnd on moved by its length change. A neighbour of the stretch that differs
  // anyway (joined to an item of it) widens the stretch to itself.
  SpanIndex(const SpanIndex &old, List items, const ChangedRange &change) : m_items(std::move(items)) {
    if (!splice(old, change)) *this = SpanIndex(std::move(m_items));
  }

  [[nodiscard]] const List &items() const { return m_items; }

  // The items with start < d and end > a, in list order.
  [[nodiscard]] QList<T> query(qsizetype a, qsizetype d) const {
    const qsizetype lo = firstReaching(a);
    const auto hi =
        std::lower_bound(m_items.begin(), m_items.end(), d, [](const T &x, qsizetype v) { return x.start < v; }) -
        m_items.begin();
    QList<T> out;
    // Walked, not indexed: a SpanList finds an index by bisection.
    for (auto it = m_items.begin() + lo, stop = m_items.begin() + hi; it != stop; ++it)
      if (const T x = *it; x.end > a) out.append(x);
    return out;
  }

private:
  static constexpr qsizetype kStride = 32;
  // More runs than this, and the index is counted again whole.
  static constexpr qsizetype kMaxRuns = 24;
  // A run cut down to fewer buckets than this is counted again with the stretch rather than kept.
  static constexpr qsizetype kShortRun = 4;
  static constexpr qsizetype kNoFloor = std::numeric_limits<qsizetype>::min();

  // Its first item, and the largest end among the items before the next bucket's first.
  struct Bucket {
    qsizetype first = 0;
    qsizetype maxEnd = 0;
  };
  // Buckets [from, to) of a shared array, read with their items moved by `indexDelta`, their
  // ends by `shift`, and no maximum below `floor`.
  struct Run {
    std::shared_ptr<const std::vector<Bucket>> buckets;
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype indexDelta = 0;
    qsizetype shift = 0;
    qsizetype floor = kNoFloor;
    [[nodiscard]] Bucket at(qsizetype k) const {
      const Bucket &b = (*buckets)[k];
      return {b.first + indexDelta, std::max(floor, b.maxEnd + shift)};
    }
    [[nodiscard]] qsizetype size() const { return to - from; }
  };

  void buildWhole() {
    m_runs.clear();
    appendCounted(0, m_items.size(), kNoFloor);
  }

  // Counts the items [from, to) into new buckets after the runs, starting from `running`.
  void appendCounted(qsizetype from, qsizetype to, qsizetype running) {
    if (from >= to) return;
    auto buckets = std::make_shared<std::vector<Bucket>>();
    buckets->reserve((to - from) / kStride + 1);
    auto it = m_items.begin() + from;
    for (qsizetype i = from; i < to; i += kStride) {
      const qsizetype end = std::min(to, i + kStride);
      for (qsizetype k = i; k < end; ++k, ++it) running = std::max<qsizetype>(running, (*it).end);
      buckets->push_back({i, running});
    }
    const qsizetype n = qsizetype(buckets->size());
    m_runs.push_back({std::move(buckets), 0, n, 0, 0, kNoFloor});
  }

  // The index of the first item whose end may pass `a`: every item before it ends at or before `a`.
  [[nodiscard]] qsizetype firstReaching(qsizetype a) const {
    const auto run = std::upper_bound(m_runs.cbegin(), m_runs.cend(), a,
                                      [](qsizetype v, const Run &r) { return v < r.at(r.to - 1).maxEnd; });
    if (run == m_runs.cend()) return m_items.size();
    qsizetype lo = run->from, hi = run->to;
    while (lo < hi) {
      const qsizetype mid = lo + (hi - lo) / 2;
      if (run->at(mid).maxEnd > a)
        hi = mid;
      else
        lo = mid + 1;
    }
    return run->at(lo).first;
  }

  [[nodiscard]] static T moved(T x, qsizetype shift) {
    using Offset = decltype(T::start);
    x.start = Offset(x.start + shift);
    x.end = Offset(x.end + shift);
    return x;
  }

  // Where the runs of `old` hold item `index`: the run, and the bucket in it.
  [[nodiscard]] static std::pair<qsizetype, qsizetype> bucketOf(const std::vector<Run> &runs, qsizetype index) {
    const auto run = std::upper_bound(runs.cbegin(), runs.cend(), index,
                                      [](qsizetype v, const Run &r) { return v < r.at(r.from).first; }) -
                     1;
    qsizetype lo = run->from, hi = run->to;
    while (hi - lo > 1) {
      const qsizetype mid = lo + (hi - lo) / 2;
      (run->at(mid).first <= index ? lo : hi) = mid;
    }
    return {run - runs.cbegin(), lo};
  }

  bool splice(const SpanIndex &old, const ChangedRange &change) {
    const List &was = old.m_items;
    // Read only: a write would detach the list shared with the parse and copy it.
    const List &items = m_items;
    if (old.m_sortedCopy || old.m_runs.empty() || items.isEmpty() || change.start < 0 || change.oldEnd < change.start ||
        change.newEnd < change.start || qsizetype(old.m_runs.size()) >= kMaxRuns)
      return false;
    const qsizetype shift = change.shift();
    const auto firstFrom = [](const List &list, qsizetype at) {
      return std::partition_point(list.cbegin(), list.cend(), [at](const T &x) { return x.start < at; }) -
             list.cbegin();
    };
    qsizetype head = firstFrom(was, change.start);
    qsizetype tail = firstFrom(was, change.oldEnd);
    const qsizetype delta = items.size() - was.size();
    // A neighbour joined to an item of the stretch is not the old one: take it in.
    for (int k = 0; head > 0 && (head > items.size() || !(items[head - 1] == was[head - 1])); ++k) {
      if (k == 4) return false;
      --head;
    }
    for (int k = 0; tail < was.size() && !(tail + delta >= 0 && items[tail + delta] == moved(was[tail], shift)); ++k) {
      if (k == 4) return false;
      ++tail;
    }
    if (tail + delta < head) return false;

    // Whole buckets of the old runs before the stretch and after it are kept.
    std::vector<Run> runs;
    runs.reserve(old.m_runs.size() + 2);
    qsizetype keptTo = 0;  // items before it are read from kept buckets
    if (head > 0) {
      const auto [r, b] = bucketOf(old.m_runs, head - 1);
      runs.assign(old.m_runs.cbegin(), old.m_runs.cbegin() + r + 1);
      runs.back().to = b;  // the bucket holding the last old item before the stretch is counted again
      if (runs.back().size() < kShortRun) runs.pop_back();
      if (!runs.empty()) {
        // Where the next bucket of the old index starts: in the same run, or the next one.
        const qsizetype at = qsizetype(runs.size()) - 1;
        const Run &last = runs.back();
        keptTo =
            last.to < old.m_runs[at].to ? last.at(last.to).first : old.m_runs[at + 1].at(old.m_runs[at + 1].from).first;
      }
    }
    qsizetype tailRun = qsizetype(old.m_runs.size()), tailBucket = 0;
    qsizetype countedTo = items.size();  // in new indices
    if (tail < was.size()) {
      auto [r, b] = bucketOf(old.m_runs, tail);
      const Run &holding = old.m_runs[r];
      if (holding.at(b).first < tail) ++b;  // the bucket with items of the stretch is counted again
      if (b >= holding.to) {
        ++r;
        b = r < qsizetype(old.m_runs.size()) ? old.m_runs[r].from : 0;
      }
      if (r < qsizetype(old.m_runs.size()) && old.m_runs[r].to - b < kShortRun) {
        ++r;
        b = r < qsizetype(old.m_runs.size()) ? old.m_runs[r].from : 0;
      }
      tailRun = r;
      tailBucket = b;
      if (r < qsizetype(old.m_runs.size())) countedTo = old.m_runs[r].at(b).first + delta;
    }
    const qsizetype running = runs.empty() ? kNoFloor : runs.back().at(runs.back().to - 1).maxEnd;
    const qsizetype checkedFrom = std::max<qsizetype>(keptTo, 1), checkedTo = std::min(countedTo + 1, items.size());
    if (checkedFrom < checkedTo) {
      auto it = items.begin() + (checkedFrom - 1);
      qsizetype last = (*it).start;
      for (qsizetype k = checkedFrom; k < checkedTo; ++k) {
        const qsizetype start = (*++it).start;
        if (start < last) return false;
        last = start;
      }
    }
    m_runs = std::move(runs);
    appendCounted(keptTo, countedTo, running);
    qsizetype floor = m_runs.empty() ? kNoFloor : m_runs.back().at(m_runs.back().to - 1).maxEnd;
    for (qsizetype r = tailRun; r < qsizetype(old.m_runs.size()); ++r) {
      Run run = old.m_runs[r];
      if (r == tailRun) run.from = tailBucket;
      // max(f, max(f0, v + s0) + s) = max(f, f0 + s, v + s0 + s)
      run.floor = std::max(floor, run.floor == kNoFloor ? kNoFloor : run.floor + shift);
      run.shift += shift;
      run.indexDelta += delta;
      m_runs.push_back(std::move(run));
    }
    return true;
  }

  List m_items;
  std::vector<Run> m_runs;  // in item order; their maxima never fall
  // The items were sorted here, not given in order: they are not the caller's list.
  bool m_sortedCopy = false;
};

// The index of one of the parse's lists.
template <typename T>
using ParseIndex = SpanIndex<T, SpanList<T>>;

}  // namespace tuvo::markdown
