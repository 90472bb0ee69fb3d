#include "editor/markdown/styling/kept_conceal_mask.h"

#include <QSet>

namespace tuvo::markdown {
namespace {

bool reveals(const MarkdownConceal &x) {
  return x.reveal == MarkdownReveal::Block || x.reveal == MarkdownReveal::Edges;
}

qsizetype reachOf(const MarkdownConceal &x) {
  if (!reveals(x)) return 0;
  const qsizetype s = x.start;
  return std::max({s - qsizetype(x.ownerStart), qsizetype(x.ownerEnd) - s, std::abs(s - qsizetype(x.contentStart)),
                   std::abs(s - qsizetype(x.contentEnd)), qsizetype(0)});
}

// The first item of a list sorted by start that starts at or after `at`.
template <typename List, typename T = typename List::value_type>
qsizetype firstFrom(const List &list, qsizetype at) {
  return std::partition_point(list.cbegin(), list.cend(), [at](const T &x) { return qsizetype(x.start) < at; }) -
         list.cbegin();
}

// Appends a range to a merged list, joining it to the last one it touches.
void appendMerged(RangeList::Builder &out, TextRange r) {
  if (!out.isEmpty()) {
    const TextRange last = out.last();
    if (r.start <= last.end) {
      if (r.end > last.end) out.replaceLast({last.start, r.end});
      return;
    }
  }
  out.append(r);
}

// Appends the ranges [from, to) of a merged list moved by `shift`: the first may join the
// last range of `out`, the rest are apart from it and share the list's blocks.
void appendKept(RangeList::Builder &out, const RangeList &list, qsizetype from, qsizetype to, qsizetype shift) {
  if (from == to) return;
  appendMerged(out, list.at(from).shiftedBy(shift));
  out.append(list, from + 1, to - from - 1, shift);
}

// The first range of a list sorted by start, from `at` on, that starts at or after `before`.
qsizetype firstStartingFrom(const RangeList &list, qsizetype at, qsizetype before) {
  return std::partition_point(list.cbegin() + at, list.cend(),
                              [before](const TextRange &r) { return r.start < before; }) -
         list.cbegin();
}

// Stretches of the old text, sorted and apart, whose items are worked out again; `stretch`
// marks the one holding what the parse made anew.
struct Dirty {
  qsizetype start = 0;
  qsizetype end = 0;
  bool stretch = false;
};

void joinTouching(QList<Dirty> &list) {
  std::sort(list.begin(), list.end(), [](const Dirty &x, const Dirty &y) { return x.start < y.start; });
  qsizetype w = 0;
  for (qsizetype i = 1; i < list.size(); ++i) {
    if (list[i].start <= list[w].end) {
      list[w].end = std::max(list[w].end, list[i].end);
      list[w].stretch = list[w].stretch || list[i].stretch;
    } else {
      list[++w] = list[i];
    }
  }
  if (!list.isEmpty()) list.resize(w + 1);
}

// Widens each stretch to the merged ranges of `merged` (old offsets) it overlaps.
void widenTo(QList<Dirty> &list, const RangeList &merged) {
  for (Dirty &d : list) {
    auto it =
        std::partition_point(merged.cbegin(), merged.cend(), [&d](const TextRange &r) { return r.end <= d.start; });
    for (; it != merged.cend() && it->start < d.end; ++it) {
      d.start = std::min(d.start, it->start);
      d.end = std::max(d.end, it->end);
    }
  }
  joinTouching(list);
}

}  // namespace

// The inputs of one mask, with the decisions `concealMask` makes per item.
struct KeptConcealMask::Work {
  const MarkdownSpans &s;
  TextSelection sel;
  bool editing;
  bool revealAtCaret;
  const FormulaPredicate &canRender;
  const TableDrawn &tableDrawn;
  QSet<std::pair<qsizetype, qsizetype>> owners;
  // The conceals from `windowStart` to `windowEnd` (by start) hold every one a selection shows.
  qsizetype windowStart = 0;
  qsizetype windowEnd = -1;

  [[nodiscard]] bool hidden(const MarkdownConceal &x) const {
    if (x.reveal == MarkdownReveal::Block)
      return !(editing && sel.isValid() && x.ownerStart <= sel.end() && sel.start() <= x.ownerEnd);
    if (x.reveal == MarkdownReveal::Edges) return owners.isEmpty() || !owners.contains({x.ownerStart, x.ownerEnd});
    return true;
  }
  [[nodiscard]] bool drawn(const TableSpan &t) const { return !tableDrawn || tableDrawn(t); }

  // The owners whose edges show at the caret, nested ones back to back included, found among
  // the conceals near the caret and near those owners.
  void findOwners(qsizetype reach) {
    if (!sel.isValid()) return;
    windowStart = sel.start() - reach;
    windowEnd = sel.end() + reach;
    if (!(revealAtCaret && sel.isCollapsed())) return;
    const qsizetype c = sel.base;
    for (;;) {
      owners.clear();
      QSet<qsizetype> ownerStarts, ownerEnds;
      const qsizetype from = firstFrom(s.conceals, windowStart), to = firstFrom(s.conceals, windowEnd + 1);
      const auto add = [&](const MarkdownConceal &x) {
        owners.insert({x.ownerStart, x.ownerEnd});
        ownerStarts.insert(x.ownerStart);
        ownerEnds.insert(x.ownerEnd);
      };
      for (qsizetype i = from; i < to; ++i) {
        const MarkdownConceal &x = s.conceals[i];
        if (x.reveal == MarkdownReveal::Edges &&
            ((x.ownerStart <= c && c <= x.contentStart) || (x.contentEnd <= c && c <= x.ownerEnd)))
          add(x);
      }
      for (bool grew = !owners.isEmpty(); grew;) {
        grew = false;
        for (qsizetype i = from; i < to; ++i) {
          const MarkdownConceal &x = s.conceals[i];
          if (x.reveal != MarkdownReveal::Edges || owners.contains({x.ownerStart, x.ownerEnd})) continue;
          if (ownerStarts.contains(x.contentStart) || ownerEnds.contains(x.contentEnd)) {
            add(x);
            grew = true;
          }
        }
      }
      qsizetype lo = windowStart, hi = windowEnd;
      for (const auto &[a, b] : std::as_const(owners)) {
        lo = std::min(lo, a - reach);
        hi = std::max(hi, b + reach);
      }
      if (lo >= windowStart && hi <= windowEnd) return;
      windowStart = lo;
      windowEnd = hi;
    }
  }
};

void KeptConcealMask::rebuild(const ParsedNote &parsed, TextSelection selection, const FormulaPredicate &canRender,
                              bool editing, bool revealAtCaret, const TableDrawn &tableDrawn) {
  *this = KeptConcealMask();
  update(parsed, {0, 0, parsed.text().size()}, selection, canRender, editing, revealAtCaret, tableDrawn,
         std::numeric_limits<qsizetype>::max());
}

void KeptConcealMask::update(const ParsedNote &parsed, const ChangedRange &stretch, TextSelection selection,
                             const FormulaPredicate &canRender, bool editing, bool revealAtCaret,
                             const TableDrawn &tableDrawn, qsizetype tablesChangedFrom) {
  // Reveal flags act as a selection does: what the old ones showed is known, what the new
  // ones show is found near the selection.
  m_editing = editing;
  m_revealAtCaret = revealAtCaret;
  const MarkdownSpans &s = parsed.spans();
  const qsizetype shift = stretch.shift();
  const qsizetype concealDelta = s.conceals.size() - m_conceals;
  const qsizetype mathDelta = s.maths.size() - m_maths;
  for (qsizetype i = firstFrom(s.conceals, stretch.start), n = firstFrom(s.conceals, stretch.newEnd); i < n; ++i)
    m_reach = std::max(m_reach, reachOf(s.conceals[i]));
  for (qsizetype i = firstFrom(s.maths, stretch.start), n = firstFrom(s.maths, stretch.newEnd); i < n; ++i)
    m_reach = std::max(m_reach, qsizetype(s.maths[i].end) - qsizetype(s.maths[i].start));

  Work w{s, selection, m_editing, m_revealAtCaret, canRender, tableDrawn, {}};
  w.findOwners(m_reach);

  // What is worked out again, in old offsets: the stretch, what the old selection showed,
  // what the new one shows, the tables drawn otherwise now.
  const auto toOld = [&](qsizetype a, qsizetype b) -> Dirty {
    b = std::max(b, a + 1);
    if (b < stretch.start) return {a, b, false};
    if (a > stretch.newEnd) return {a - shift, b - shift, false};
    return {std::min(a, stretch.start), std::max(b >= stretch.newEnd ? b - shift : stretch.oldEnd, stretch.oldEnd),
            true};
  };
  QList<Dirty> dirty{{stretch.start, stretch.oldEnd, true}};
  for (const Shown &x : std::as_const(m_shownConceals)) dirty.append({x.start, std::max(x.end, x.start + 1), false});
  for (const Shown &m : std::as_const(m_shownMaths))
    if (m.bySelection) dirty.append({m.start, std::max(m.end, m.start + 1), false});
  if (selection.isValid() && (m_editing || (m_revealAtCaret && selection.isCollapsed()))) {
    for (qsizetype i = firstFrom(s.conceals, w.windowStart), n = firstFrom(s.conceals, w.windowEnd + 1); i < n; ++i)
      if (!w.hidden(s.conceals[i])) dirty.append(toOld(s.conceals[i].start, s.conceals[i].end));
    for (qsizetype i = firstFrom(s.maths, selection.start() - m_reach), n = firstFrom(s.maths, selection.end() + 1);
         i < n; ++i) {
      const MarkdownMath &m = s.maths[i];
      if (isEditing(m, selection, m_editing, m_revealAtCaret) && canRender && canRender(m))
        dirty.append(toOld(m.start, m.end));
    }
  }
  if (tablesChangedFrom <= parsed.text().size()) {
    const auto wasAt = [&](qsizetype p) { return p < stretch.start ? p : p - shift; };
    const qsizetype from = firstFrom(s.tables, tablesChangedFrom);
    qsizetype u = from < s.tables.size() ? firstFrom(m_undrawnTables, wasAt(s.tables[from].start)) : 0;
    for (qsizetype i = from; i < s.tables.size(); ++i) {
      const TableSpan &t = s.tables[i];
      if (t.start >= stretch.start && t.start < stretch.newEnd) continue;
      const qsizetype was = wasAt(t.start);
      while (u < m_undrawnTables.size() && m_undrawnTables[u].start < was) ++u;
      const bool undrawn = u < m_undrawnTables.size() && m_undrawnTables[u].start == was;
      if (undrawn == w.drawn(t)) dirty.append(toOld(t.start, t.end));
    }
  }
  // A caret moving through text that shows nothing, from text that showed nothing, keeps the mask.
  if (dirty.size() == 1 && stretch.start == stretch.oldEnd && stretch.oldEnd == stretch.newEnd) return;
  joinTouching(dirty);
  QList<Dirty> ornamentDirty{{stretch.start, stretch.oldEnd, true}};
  widenTo(dirty, m_mask.hidden);
  widenTo(ornamentDirty, m_mask.ornaments);

  // Old items outside the stretches are kept, those after the edit moved by it.
  const auto moved = [&](qsizetype start) { return start < stretch.start ? 0 : shift; };
  constexpr qsizetype kToTheEnd = std::numeric_limits<qsizetype>::max();
  // A stretch reaching the end of the old text takes everything after it.
  for (QList<Dirty> *list : {&dirty, &ornamentDirty})
    if (!list->isEmpty() && list->last().end >= m_textSize) list->last().end = kToTheEnd;
  const auto newFrom = [&](const Dirty &d) {
    return !d.stretch && d.start >= stretch.oldEnd ? d.start + shift : d.start;
  };
  const auto newEnd = [&](const Dirty &d) {
    if (d.end == kToTheEnd) return kToTheEnd;
    return d.stretch || d.start >= stretch.oldEnd ? d.end + shift : d.end;
  };

  ConcealMask out;
  RangeList::Builder hidden, ornaments;
  QList<Shown> shownConceals, shownMaths;
  QList<TextRange> undrawnTables;
  qsizetype hiddenAt = 0, mathAt = 0, concealAt = 0, shownMathAt = 0, tableAt = 0;
  // Kept ranges lie wholly before or wholly after the stretch.
  const auto keepRanges = [&](RangeList::Builder &into, const RangeList &from, qsizetype &at, qsizetype before) {
    const qsizetype to = firstStartingFrom(from, at, before);
    const qsizetype split = std::max(at, std::min(to, firstStartingFrom(from, at, stretch.start)));
    appendKept(into, from, at, split, 0);
    appendKept(into, from, split, to, shift);
    at = to;
  };
  const auto keepHiddenUntil = [&](qsizetype before) { keepRanges(hidden, m_mask.hidden, hiddenAt, before); };
  const auto keepShownUntil = [&](QList<Shown> &into, const QList<Shown> &from, qsizetype &at, qsizetype before,
                                  qsizetype delta) {
    for (; at < from.size() && from[at].start < before; ++at) {
      Shown x = from[at];
      if (x.start >= stretch.start) {
        x.start += shift;
        x.end += shift;
        x.index += delta;
      }
      into.append(x);
    }
  };
  const auto keepUntil = [&](qsizetype before) {
    keepHiddenUntil(before);
    for (; mathAt < m_mask.renderedMaths.size() && m_mask.renderedMaths[mathAt].start < before; ++mathAt) {
      const MarkdownMath &m = m_mask.renderedMaths[mathAt];
      out.renderedMaths.append(moved(m.start) == 0 ? m : m.shiftedBy(shift));
    }
    keepShownUntil(shownConceals, m_shownConceals, concealAt, before, concealDelta);
    keepShownUntil(shownMaths, m_shownMaths, shownMathAt, before, mathDelta);
    for (; tableAt < m_undrawnTables.size() && m_undrawnTables[tableAt].start < before; ++tableAt)
      undrawnTables.append(m_undrawnTables[tableAt].shiftedBy(moved(m_undrawnTables[tableAt].start)));
  };
  const auto skipUntil = [&](qsizetype before) {
    hiddenAt = firstStartingFrom(m_mask.hidden, hiddenAt, before);
    while (mathAt < m_mask.renderedMaths.size() && m_mask.renderedMaths[mathAt].start < before) ++mathAt;
    while (concealAt < m_shownConceals.size() && m_shownConceals[concealAt].start < before) ++concealAt;
    while (shownMathAt < m_shownMaths.size() && m_shownMaths[shownMathAt].start < before) ++shownMathAt;
    while (tableAt < m_undrawnTables.size() && m_undrawnTables[tableAt].start < before) ++tableAt;
  };
  // The items that start in [a, b) of the new text, decided as `concealMask` decides them.
  std::vector<TextRange> raw;
  const auto appendRaw = [&](RangeList::Builder &into) {
    const auto byStart = [](const TextRange &x, const TextRange &y) { return x.start < y.start; };
    if (!std::is_sorted(raw.cbegin(), raw.cend(), byStart)) std::stable_sort(raw.begin(), raw.end(), byStart);
    for (const TextRange &r : raw) appendMerged(into, r);
    raw.clear();
  };
  const auto fresh = [&](qsizetype a, qsizetype b) {
    for (qsizetype i = firstFrom(s.conceals, a), n = firstFrom(s.conceals, b); i < n; ++i) {
      const MarkdownConceal &x = s.conceals[i];
      if (w.hidden(x))
        raw.push_back({x.start, x.end});
      else
        shownConceals.append({x.start, x.end, i, true});
    }
    for (qsizetype i = firstFrom(s.maths, a), n = firstFrom(s.maths, b); i < n; ++i) {
      const MarkdownMath &m = s.maths[i];
      const bool renders = canRender && canRender(m);
      if (renders && !isEditing(m, selection, m_editing, m_revealAtCaret)) {
        out.renderedMaths.append(m);
        raw.push_back({m.start, m.end});
      } else {
        shownMaths.append({m.start, m.end, i, renders});
      }
    }
    auto t = std::partition_point(s.tables.cbegin(), s.tables.cend(), [a](const TableSpan &x) { return x.end <= a; });
    for (; t != s.tables.cend() && t->start < b; ++t) {
      const TableSpan table = *t;  // read by value: its rows must outlive the loop
      const bool drawn = w.drawn(table);
      if (table.start >= a && !drawn) undrawnTables.append({table.start, table.end});
      if (!drawn) continue;
      // The delimiter row in its place among the rows, keeping the list sorted.
      const auto take = [&](qsizetype start, qsizetype end) {
        if (start >= a && start < b) raw.push_back({start, end});
      };
      bool delimiterTaken = false;
      for (const TableRowSpan &r : table.rows) {
        if (!delimiterTaken && r.start >= table.delimiterStart) {
          take(table.delimiterStart, table.delimiterEnd);
          delimiterTaken = true;
        }
        take(r.start, r.end);
      }
      if (!delimiterTaken) take(table.delimiterStart, table.delimiterEnd);
    }
    appendRaw(hidden);
  };
  for (const Dirty &d : std::as_const(dirty)) {
    keepUntil(d.start);
    skipUntil(d.end);
    fresh(newFrom(d), newEnd(d));
  }
  keepUntil(kToTheEnd);
  out.hidden = hidden.take();

  qsizetype ornamentAt = 0;
  const auto keepOrnamentsUntil = [&](qsizetype before) {
    keepRanges(ornaments, m_mask.ornaments, ornamentAt, before);
  };
  for (const Dirty &d : std::as_const(ornamentDirty)) {
    keepOrnamentsUntil(d.start);
    ornamentAt = firstStartingFrom(m_mask.ornaments, ornamentAt, d.end);
    for (qsizetype i = firstFrom(s.ornaments, newFrom(d)), n = firstFrom(s.ornaments, newEnd(d)); i < n; ++i)
      if (s.ornaments[i].kind != MarkdownOrnamentKind::CodeSpan)
        raw.push_back({s.ornaments[i].start, s.ornaments[i].end});
    appendRaw(ornaments);
  }
  keepOrnamentsUntil(kToTheEnd);
  out.ornaments = ornaments.take();

  for (const Shown &x : std::as_const(shownConceals))
    out.signature = combineSignature(out.signature, static_cast<size_t>(x.index));
  for (const Shown &m : std::as_const(shownMaths))
    out.signature = combineSignature(out.signature, static_cast<size_t>(m.index + s.conceals.size()));
  for (const TextRange &t : std::as_const(undrawnTables))
    out.signature = combineSignature(out.signature, static_cast<size_t>(t.start) + 1);

  // Each list changed over the stretches it worked out again, from the first to the last.
  const auto changeOf = [&](const QList<Dirty> &list, const RangeList &was) {
    const qsizetype end = list.last().end;
    const ChangedRange change = end == kToTheEnd ? ChangedRange{list.first().start, m_textSize, parsed.text().size()}
                                                 : ChangedRange{list.first().start, end, end + shift};
    return ListChange{storageOf(was), change};
  };
  m_hiddenChange = changeOf(dirty, m_mask.hidden);
  m_ornamentsChange = changeOf(ornamentDirty, m_mask.ornaments);
  m_mask = std::move(out);
  m_shownConceals = std::move(shownConceals);
  m_shownMaths = std::move(shownMaths);
  m_undrawnTables = std::move(undrawnTables);
  m_conceals = s.conceals.size();
  m_maths = s.maths.size();
  m_textSize = parsed.text().size();
}

}  // namespace tuvo::markdown
