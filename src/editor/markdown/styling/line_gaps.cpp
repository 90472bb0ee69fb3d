/*
 * Works out the extra letter spacing that lines up list markers, quote markers, checkboxes, bare
 * links and code spans, and the line metrics of code blocks and table rows. Text widths come from
 * the measurer through a small cache in `m_widths`, and the gap methods turn them into `Gap`
 * entries: a range and the spacing added after each character in it. `joinGaps` then sorts such a
 * list and drops an entry that starts before its predecessor ends. The metrics depend on the
 * conceal mask instead, since a hidden fence or delimiter line is sized differently from a shown
 * one. Most methods take a window, `within`, and answer only for what falls in or reaches into it.
 */
#include "editor/markdown/styling/line_gaps.h"
#include "editor/markdown/parser_support.h"

#include "editor/markdown/styling/styling_basis.h"
#include "editor/markdown/styling/text_measurer.h"

#include <cmath>

namespace tuvo::markdown {
namespace {

// Counts both width maps of a table together. It is checked before an insertion, so a table holds
// at most 257 entries before both maps are emptied.
constexpr qsizetype kTextWidthBound = 256;
// Three UTF-16 units and the length, at 16 bits each, just fill the 64-bit key in `widthIn`; a
// fourth unit would push the length out.
constexpr qsizetype kShortText = 3;

// An offset equal to the text's size is fine, as only the character before it is read.
bool atLineStart(const QString &text, qsizetype offset) {
  return offset == 0 || (offset <= text.size() && text[offset - 1] == u'\n');
}

bool startsWithin(qsizetype p, TextRange within) {
  return within.start <= p && p < within.end;
}

// Whether [a, b] touches the window: a block that ends where the window starts still counts.
bool reachesInto(qsizetype a, qsizetype b, TextRange within) {
  return b >= within.start && a < within.end;
}

// The index of the first item of a list in text order whose `key` is at least `v`: a window
// of lines walks its own stretch of a long note's lists, not the lists whole.
template <typename List, typename Key, typename T = typename List::value_type>
qsizetype firstAtOrAfter(const List &items, Key key, qsizetype v) {
  if (v <= 0) return 0;
  return std::lower_bound(items.cbegin(), items.cend(), v, [&key](const T &x, qsizetype at) { return key(x) < at; }) -
         items.cbegin();
}

// `rangeListCovers` for offsets that rise from one question to the next: each range is found
// from the last one by strides that double, mostly within the block the last one lies in,
// rather than by a bisection of the whole list.
class RisingCover {
public:
  // Keeps a reference and iterators into `ranges`, so the list must outlive this object and stay
  // unchanged.
  explicit RisingCover(const SpanList<TextRange> &ranges)
      : m_ranges(ranges), m_at(ranges.begin()), m_end(ranges.end()) {}
  // Gives the same answer as `rangeListCovers`. With ranges ending at 5, 10, 15, 20, 25 and 30 and
  // `a` = 27, it probes index 1, then index 4, and stops at index 5. An offset below the last one
  // is answered by bisection and leaves the kept position alone.
  bool covers(qsizetype a, qsizetype d) {
    if (a < m_last) return rangeListCovers(m_ranges, a, d);
    m_last = a;
    const auto endsAfter = [a](const TextRange &r) { return r.end > a; };
    qsizetype step = 1;
    auto lo = m_at;
    while (lo != m_end && !endsAfter(*lo)) {
      const qsizetype left = m_end - lo;
      // Held to the last range, so the probe can be read; if that one ends too early as well, `lo`
      // becomes `m_end` and the loop stops.
      auto probe = lo + std::min(step, left - 1);
      if (endsAfter(*probe)) {
        // `lo` is known to end too early and `probe` to end late enough, so only the ranges
        // between them are searched; if none fits, the result is `probe`.
        lo = std::partition_point(lo + 1, probe, [&](const TextRange &r) { return !endsAfter(r); });
        break;
      }
      lo = probe + 1;
      step *= 2;
    }
    // Kept even when the answer is no: the ranges passed over end at or before `a`, so they cannot
    // cover a later offset either.
    m_at = lo;
    return lo != m_end && (*lo).start <= a && (*lo).end >= d;
  }

private:
  const SpanList<TextRange> &m_ranges;
  // The lowest value, so the first question is not taken for a step back.
  qsizetype m_last = std::numeric_limits<qsizetype>::min();
  SpanList<TextRange>::const_iterator m_at;
  SpanList<TextRange>::const_iterator m_end;
};

}  // namespace

// Needs sorted ranges that do not overlap: only the first one ending after `a` can hold it. With
// 2-5 and 8-12, asking for 8-12 is true, 5-9 is false as 2-5 stops at 5, and 4-9 is false as a
// single range must cover it all.
bool rangeListCovers(const SpanList<TextRange> &ranges, qsizetype a, qsizetype d) {
  const auto it =
      std::upper_bound(ranges.begin(), ranges.end(), a, [](qsizetype v, const TextRange &r) { return v < r.end; });
  return it != ranges.end() && it->start <= a && it->end >= d;
}

QList<Gap> joinGaps(QList<Gap> gaps) {
  // Stable, so of several gaps with the same start only the one appended first can stay.
  std::stable_sort(gaps.begin(), gaps.end(), [](const Gap &x, const Gap &y) { return x.start < y.start; });
  // One pass, not a removal per dropped entry: a long note has many.
  QList<Gap> out;
  out.reserve(gaps.size());
  for (qsizetype i = 0; i < gaps.size(); ++i)
    if (i == 0 || gaps[i].start >= gaps[i - 1].end) out.append(gaps[i]);
  return out;
}

// The cache holds the widths of one style and scale at a time: the styling measures in the
// base style only, and comparing the style once per list beats keying every text by it.
NoteTextController::WidthTable &NoteTextController::widthTableFor(const RunStyle &style, double textScale) {
  // Another style or scale replaces the table, so a reference from an earlier call may no longer
  // be valid. Fetch it after any measuring in a different style.
  if (!m_widths || m_widths->textScale != textScale || !(m_widths->style == style))
    m_widths = std::make_shared<WidthTable>(WidthTable{style, textScale, {}, {}});
  return *m_widths;
}

double NoteTextController::widthIn(WidthTable &table, const QString &text) {
  // The two overloads split on the same length, so they cannot call each other endlessly and a
  // text is cached in one map only.
  if (text.size() <= kShortText) return widthIn(table, QStringView(text));
  // value() rather than an iterator: GCC's null-dereference check trips on QHash iterators.
  if (table.widths.contains(text)) return table.widths.value(text);
  if (table.widths.size() + table.shortWidths.size() > kTextWidthBound) {
    table.widths.clear();
    table.shortWidths.clear();
  }
  const double width = m_services.measurer->advance({MeasureRun{text, table.style}}, table.textScale);
  table.widths.insert(text, width);
  return width;
}

double NoteTextController::widthIn(WidthTable &table, QStringView text) {
  if (text.isEmpty()) return 0;
  if (text.size() > kShortText) return widthIn(table, text.toString());
  // The length leads the key, so a text beginning with a null character differs from the shorter
  // text without it. "8. " becomes 0x00030038002E0020.
  quint64 key = static_cast<quint64>(text.size());
  for (const QChar c : text) key = key << 16 | c.unicode();
  if (table.shortWidths.contains(key)) return table.shortWidths.value(key);
  if (table.widths.size() + table.shortWidths.size() > kTextWidthBound) {
    table.widths.clear();
    table.shortWidths.clear();
  }
  const double width = m_services.measurer->advance({MeasureRun{text.toString(), table.style}}, table.textScale);
  table.shortWidths.insert(key, width);
  return width;
}

double NoteTextController::measureTextWidth(const QString &text, const RunStyle &style, double textScale) {
  // Returns before `widthTableFor`, so an empty text cannot throw away the cached table of another
  // style.
  if (text.isEmpty()) return 0;
  return widthIn(widthTableFor(style, textScale), text);
}

double NoteTextController::listIndentWidth(const RunStyle &style, double textScale) {
  // The width of one list level: at scale 1, a "8. " of 24 gives 27 and one of 30 gives 30.
  return std::max(27 * textScale, measureTextWidth(QStringLiteral("8. "), style, textScale));
}

QList<Gap> NoteTextController::listGaps(const ParsedNotePtr &parsed, const RunStyle &style, double textScale,
                                        TextRange within) {
  // Only the answer for the whole text is remembered; a windowed call neither reads nor replaces
  // it.
  const bool whole = within == kWholeText;
  if (whole && m_listGapMemo && m_listGapMemo->parsed == parsed && m_listGapMemo->style == style &&
      m_listGapMemo->textScale == textScale)
    return m_listGapMemo->gaps;
  const QString &text = parsed->text();
  const MarkdownSpans &s = parsed->spans();
  const double g = listIndentWidth(style, textScale);
  WidthTable &table = widthTableFor(style, textScale);
  const auto width = [&](qsizetype a, qsizetype b) {
    return a < b ? widthIn(table, QStringView(text).mid(a, b - a)) : 0.0;
  };
  QList<Gap> gaps;
  // Letter spacing here is added after each character, never half before it: a centred run
  // takes the whole of the missing width too, or bullets would sit short of numbers and boxes.
  const auto place = [&](qsizetype a, qsizetype b, double target, bool) {
    if (a >= b) return;
    // Spreads the missing width evenly over the characters. A bullet 8 wide before a space 8 wide,
    // with a level of 27, has the target 19 and gets 11, so the words start at 8 + 11 + 8 = 27.
    // The spacing is negative where the text is wider than its target.
    const double spacing = (target - width(a, b)) / static_cast<double>(b - a);
    if (spacing == 0 || std::isnan(spacing) || std::abs(spacing) < 0.01 || !startsWithin(a, within)) return;
    gaps.append({a, b, spacing});
  };

  qsizetype lastQuoteLine = -1;
  // Markers and items come in text order, and each one's gaps start on its own line.
  const auto markerStart = [](const SpanRange &m) { return qsizetype(m.start); };
  for (qsizetype i = firstAtOrAfter(s.blockMarkers, markerStart, within.start); i < s.blockMarkers.size(); ++i) {
    const SpanRange &m = s.blockMarkers[i];
    if (m.start >= within.end) break;
    if (!startsWithin(m.start, within)) continue;
    if (m.start < 0 || m.start >= text.size() || m.end > text.size() || text[m.start] != u'>') continue;
    // The start of the text is handled apart because `lastIndexOf` reads a position of -1 as the
    // last character. Only the first quote marker of a line gets a gap.
    const qsizetype line = m.start == 0 ? 0 : text.lastIndexOf(u'\n', m.start - 1) + 1;
    if (line == lastQuoteLine) continue;
    lastQuoteLine = line;
    const qsizetype b = m.end < text.size() && detail::isSpaceOrTab(text[m.end]) ? 1 : 0;
    const double n = static_cast<double>(m.end + b - m.start);
    if (n <= 0) continue;
    // "> " at the line start gets 17 / 2.5 = 6.8 after each of its two characters; after an indent
    // it gets 17 / 2 = 8.5.
    gaps.append({m.start, m.end + b, 17 / (line == m.start ? n + 0.5 : n)});
  }

  // Items are searched by the start of their line, so a window that opens mid-line goes back to
  // it. With a line at 40 and a window from 46, the item would otherwise be missed although its
  // marker may lie inside.
  const qsizetype firstLine =
      within.start <= 0 ? 0 : text.lastIndexOf(u'\n', std::min(within.start, text.size()) - 1) + 1;
  const auto itemLine = [](const MarkdownListItem &item) { return qsizetype(item.lineStart); };
  for (qsizetype i = firstAtOrAfter(s.listItems, itemLine, firstLine); i < s.listItems.size(); ++i) {
    const MarkdownListItem &item = s.listItems[i];
    if (item.lineStart >= within.end) break;
    if (!reachesInto(item.lineStart, item.words, within)) continue;
    // Stretches or squeezes the typed indent to its depth: two spaces 16 wide at depth 1 with a
    // level of 27 get 5.5 each.
    if (!item.quoted && item.lineStart < item.markerStart)
      place(item.lineStart, item.markerStart, item.depth * g, true);
    // The box decides before the kind of list does, so an ordered item with a box is spaced by its
    // box.
    if (item.box) {
      const qsizetype box = *item.box;
      place(box, box + 3, g - width(box + 3, item.words), false);
    } else if (!item.ordered) {
      place(item.markerStart, item.markerEnd, g - width(item.markerEnd, item.words),
            atLineStart(text, item.markerStart));
    } else {
      const double mw = width(item.markerStart, item.markerEnd);
      const double sw = width(item.markerEnd, item.words);
      // Numbers are only widened: "1." of 16 and a space of 8 leave 3 to add after the space,
      // while a marker already past the level keeps its width and its words start further right.
      if (mw + sw < g) place(item.markerEnd, item.words, g - mw, false);
    }
  }
  if (whole) m_listGapMemo = std::make_shared<ListGapMemo>(ListGapMemo{parsed, style, textScale, gaps});
  return gaps;
}

QList<Gap> NoteTextController::checkboxAndLinkGaps(const QString &text, const QList<InlineGlyphSpan> &checkboxes,
                                                   const LinkPlaceList &links, const RunStyle &style, double textScale,
                                                   TextRange within) {
  return linkGapsOf(text, checkboxes, links, style, textScale, within);
}

// Checkbox gaps come first and link gaps after them, so the result as a whole need not be in text
// order.
QList<Gap> NoteTextController::linkGapsOf(const QString &text, const QList<InlineGlyphSpan> &checkboxes,
                                          const LinkPlaceList &links, const RunStyle &style, double textScale,
                                          TextRange within) {
  QList<Gap> gaps;
  const double g = listIndentWidth(style, textScale);
  const auto boxStart = [](const InlineGlyphSpan &b) { return qsizetype(b.start); };
  for (qsizetype i = firstAtOrAfter(checkboxes, boxStart, within.start); i < checkboxes.size(); ++i) {
    const qsizetype e = checkboxes[i].start;
    if (e >= within.end) break;
    if (!startsWithin(e, within)) continue;
    const double w = measureTextWidth(text.mid(e, 2), style, textScale);
    const double d = e > 0 && text[e - 1] != u'\n' ? 2 : 1.5;
    // The spacing goes on one character, though two are measured. With a level of 27 and a width
    // of 16 it is 11 / 1.5, about 7.3, at a line start and 5.5 after other text.
    gaps.append({e, e + 1, (g - w) / d});
  }
  const double r = 28 * textScale;
  const auto linkStart = [](const LinkPlace &l) { return l.start; };
  // A link's gap lies on the character before it, hence the search from one further on: a link at
  // 50 has the gap 49-50 and belongs to a window starting at 49.
  for (auto it = links.cbegin() + firstAtOrAfter(links, linkStart, within.start + 1); it != links.cend(); ++it) {
    const LinkPlace l = *it;
    if (l.start - 1 >= within.end) break;
    if (l.start < 1 || l.start > text.size() || !startsWithin(l.start - 1, within) || !l.bare) continue;
    if (detail::isSpaceOrTab(text[l.start - 1])) gaps.append({l.start - 1, l.start, r});
  }
  return gaps;
}

QList<Gap> NoteTextController::codeSpanGaps(const QString &text, const ParsedNote &parsed, double textScale,
                                            TextRange within) const {
  return codeSpanGapsOf(text, parsed.spans().ornaments.toList(), textScale, within);
}

QList<Gap> NoteTextController::codeSpanGapsOf(const QString &text, const QList<InlineGlyphSpan> &ornaments,
                                              double textScale, TextRange within) {
  QList<Gap> gaps;
  const double r = 6 * textScale;
  for (const InlineGlyphSpan &o : ornaments) {
    if (o.kind != MarkdownOrnamentKind::CodeSpan || o.start >= o.end) continue;
    // A start of 7 gives the gap 5-6. There is none where that character is a newline, and the
    // test for more than 1 keeps the index from going negative.
    if (o.start > 1 && o.start - 2 < text.size() && text[o.start - 2] != u'\n' && startsWithin(o.start - 2, within))
      gaps.append({o.start - 2, o.start - 1, r});
    // Tested against the window apart from the gap before, so a span across the window's edge may
    // give just one of the two.
    if (startsWithin(o.end - 1, within)) gaps.append({o.end - 1, o.end, r});
  }
  return gaps;
}

QList<LineMetrics> NoteTextController::lineMetrics(const ParsedNote &parsed, const ConcealMask &mask,
                                                   TextRange within) const {
  return lineMetricsOf(parsed, mask, m_tableRowHeights, within, parsed.spans().blocks.toList());
}

QList<LineMetrics> NoteTextController::lineMetricsOf(const ParsedNote &parsed, const ConcealMask &mask,
                                                     const TableRowHeights &rowHeights, TextRange within,
                                                     const QList<BlockDecorationSpan> &blocks) {
  QList<LineMetrics> out;
  RisingCover fenceHidden(mask.hidden);
  for (const BlockDecorationSpan &block : blocks) {
    if (block.kind != MarkdownBlockKind::Code || !reachesInto(block.start, block.end, within)) continue;
    const std::optional<CodeFences> fences = codeFences(parsed, block);
    if (!fences) continue;
    const bool openHidden = fenceHidden.covers(fences->opening.start, fences->opening.end);
    const bool closeHidden = fences->closing && fenceHidden.covers(fences->closing->start, fences->closing->end);
    if (openHidden) out.append({fences->opening.start, fences->opening.end, 0.0, 44.0});
    // A hidden opening fence has its own entry, so the body starts past its newline: a fence at
    // 10-15 gives a body from 16. A shown fence is part of the body. With both fences hidden and
    // nothing between them, the body is empty and gets no entry.
    const qsizetype bodyStart = openHidden ? fences->opening.end + 1 : block.start;
    const qsizetype bodyEnd = closeHidden ? fences->closing->start : block.end;
    if (bodyStart < bodyEnd) out.append({bodyStart, bodyEnd, 15.0, 24.0});
    if (closeHidden) out.append({fences->closing->start, fences->closing->end, 0.0, 18.0});
  }
  // Tables and their rows come in text order, as the heights do: one walk finds them all.
  auto h = rowHeights.constBegin();
  const auto heightsEnd = rowHeights.constEnd();
  // Tables lie apart in text order: the first reaching into the window is found by bisection.
  const auto &tables = parsed.spans().tables;
  // A cover of its own, as the delimiters are asked for from the top again and the fences' one may
  // already stand further down.
  RisingCover delimiterHidden(mask.hidden);
  for (auto t = std::partition_point(tables.cbegin(), tables.cend(),
                                     [&within](const TableSpan &x) { return x.end < within.start; });
       t != tables.cend() && t->start < within.end; ++t) {
    const TableSpan table = *t;  // read by value: its rows must outlive the loop
    for (const TableRowSpan &row : table.rows) {
      // Searches only when the walk is out of step. A row without a height gets no entry, and the
      // iterator then waits at the next height there is.
      if (h == heightsEnd || h.key() != row.start) h = rowHeights.lowerBound(row.start);
      if (h == heightsEnd || h.key() != row.start) continue;
      out.append({row.start, row.end, 0.0, *h});
      ++h;
    }
    // A hidden delimiter line is given a height of 0.01, so it takes up next to no room.
    if (delimiterHidden.covers(t->delimiterStart, t->delimiterEnd))
      out.append({t->delimiterStart, t->delimiterEnd, 0.0, 0.01});
  }
  // Code blocks and tables were appended in two separate runs; this merges them into text order.
  std::stable_sort(out.begin(), out.end(),
                   [](const LineMetrics &x, const LineMetrics &y) { return x.start < y.start; });
  return out;
}

}  // namespace tuvo::markdown
