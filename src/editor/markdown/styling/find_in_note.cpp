/*
 * Finds a query in a note as the reader sees it and returns the hits as ranges of the source text.
 * Both searches build a visible string, match it without regard to case and map each hit back:
 * plain text through a list of copied stretches, table cells through one source offset per visible
 * unit. FindState::update runs both, drops cell hits that overlap plain ones, and picks the
 * current match from the sorted result.
 */
#include "editor/markdown/styling/find_in_note.h"

#include "core/text/lowered_text.h"
#include "editor/markdown/parsed_note_queries.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

// Hits of `query` in `visible`, ignoring case, as ranges of `visible`. Lower-casing may
// lengthen a text ("İ" becomes two units), so hits are mapped back to the unlowered text.
QList<TextRange> lowerCaseHits(const QString &visible, const QString &query) {
  QList<TextRange> out;
  const QString needle = text::LoweredText(query).text();
  // An empty needle would be found at every position and the loop below would never advance.
  if (needle.isEmpty()) return out;
  const text::LoweredText hay(visible);
  // Stepping by the whole needle keeps hits apart: "aa" in "aaa" gives only {0, 2}.
  for (qsizetype v = hay.text().indexOf(needle); v >= 0; v = hay.text().indexOf(needle, v + needle.size()))
    out.append({hay.sourceStart(v), hay.sourceEnd(v + needle.size())});
  return out;
}

}  // namespace

QList<TextRange> findMatches(const QString &text, const QString &query, QList<TextRange> hidden) {
  if (query.isEmpty()) return {};
  std::stable_sort(hidden.begin(), hidden.end(),
                   [](const TextRange &x, const TextRange &y) { return x.start < y.start; });
  struct Piece {
    qsizetype visible;
    qsizetype source;
  };
  QList<Piece> pieces;
  QString visible;
  qsizetype cursor = 0;
  const auto copyTo = [&](qsizetype end) {
    if (end <= cursor) return;
    pieces.append({visible.size(), cursor});
    visible += QStringView(text).mid(cursor, end - cursor);
  };
  for (const TextRange &r : hidden) {
    const qsizetype s = std::clamp<qsizetype>(r.start, 0, text.size());
    const qsizetype e = std::clamp<qsizetype>(r.end, 0, text.size());
    copyTo(s);
    // A range nested in an earlier one must not pull the cursor back, or hidden text would be
    // copied.
    cursor = std::max(cursor, e);
  }
  copyTo(text.size());
  // Takes the last piece starting at or before v. Hiding {2, 4} in "wo**rd" gives pieces {0, 0}
  // and {2, 4}, so visible 3 maps to 4 + (3 - 2) = 5.
  const auto sourceOf = [&](qsizetype v) {
    const auto it =
        std::upper_bound(pieces.begin(), pieces.end(), v, [](qsizetype x, const Piece &p) { return x < p.visible; });
    const Piece &p = *std::prev(it);
    return p.source + (v - p.visible);
  };
  QList<TextRange> out;
  for (const TextRange &hit : lowerCaseHits(visible, query)) {
    if (hit.end <= hit.start) continue;
    // The end comes from the last matched unit, because the unit after it may lie beyond a hidden
    // range. In "**word** x" the hit ends at 6, before the closing stars, not at 8.
    out.append({sourceOf(hit.start), std::min(text.size(), sourceOf(hit.end - 1) + 1)});
  }
  return out;
}

// Walks the cell's source alongside the visible text with a cursor that never moves back, adding
// exactly one offset per visible unit.
QList<qsizetype> cellSourceOffsets(const ParsedNote &parsed, const TableCellSpan &cell, const QString &visible) {
  const QString &text = parsed.text();
  const MarkdownSpans &s = parsed.spans();
  QList<TextRange> conceals, breaks;
  for (const MarkdownConceal &c : s.conceals)
    if (c.start < cell.end && cell.start < c.end) conceals.append({c.start, c.end});
  for (const SpanRange &b : s.tableBreaks)
    if (b.start >= cell.start && b.end <= cell.end) breaks.append(b);
  QList<qsizetype> out;
  out.reserve(visible.size());
  qsizetype cursor = cell.start;
  const qsizetype end = std::min<qsizetype>(cell.end, text.size());
  for (const QChar ch : visible) {
    for (;;) {
      if (cursor >= end) {
        // The source ran out first. With the cell's own end as the limit, a hit ending on such a
        // unit reaches one past the cell and is dropped by tableCellMatches.
        out.append(end - cell.start);
        break;
      }
      const auto br = std::find_if(breaks.begin(), breaks.end(), [&](const TextRange &b) { return b.start == cursor; });
      if (br != breaks.end()) {
        cursor = br->end;
        // A break yields its start only for a shown newline; otherwise it is skipped and the same
        // unit is tried further on.
        if (ch == u'\n') {
          out.append(br->start - cell.start);
          break;
        }
        continue;
      }
      const auto c = std::find_if(conceals.begin(), conceals.end(),
                                  [&](const TextRange &r) { return r.start <= cursor && cursor < r.end; });
      if (c != conceals.end()) {
        cursor = c->end;
        continue;
      }
      const QChar passed = text[cursor++];
      if (passed == ch) {
        out.append(cursor - 1 - cell.start);
        break;
      }
    }
  }
  return out;
}

QList<TextRange> tableCellMatches(const ParsedNote &parsed, const QString &query) {
  if (query.isEmpty()) return {};
  QList<TextRange> out;
  for (const TableSpan &table : parsed.spans().tables)
    for (const TableRowSpan &row : table.rows)
      for (const TableCellSpan &cell : row.cells) {
        QString visible;
        for (const StyledRun &run : spansInRange(parsed, cell.start, cell.end)) visible += run.text;
        const QList<TextRange> hits = lowerCaseHits(visible, query);
        if (hits.isEmpty()) continue;
        const QList<qsizetype> offsets = cellSourceOffsets(parsed, cell, visible);
        for (const TextRange &hit : hits) {
          if (hit.end <= hit.start || hit.end > offsets.size()) continue;
          const TextRange source{cell.start + offsets[hit.start], cell.start + offsets[hit.end - 1] + 1};
          if (source.end <= cell.end) out.append(source);
        }
      }
  return out;
}

bool FindState::update(const ParsedNote &parsed, const QList<TextRange> &hidden, qsizetype anchor) {
  const QString &text = parsed.text();
  if (lastText == text && lastQuery == query && lastHidden == hidden) return false;
  // Must run before the matches are replaced. With the current match at 10 and "one " typed before
  // it, the first new match from 10 on is the one now at 14.
  if (current >= 0 && current < matches.size()) anchor = matches[current].start;
  lastText = text;
  lastQuery = query;
  lastHidden = hidden;
  matches = findMatches(text, query, hidden);
  // Cells are searched on their shown text; a table shown as its text was found above.
  const QList<TextRange> plain = matches;
  // Plain matches are sorted and apart, so only the last one starting before the hit's end can
  // overlap it.
  const auto foundAlready = [&plain](const TextRange &hit) {
    const auto after = std::lower_bound(plain.cbegin(), plain.cend(), hit.end,
                                        [](const TextRange &r, qsizetype end) { return r.start < end; });
    return after != plain.cbegin() && std::prev(after)->end > hit.start;
  };
  for (const TextRange &hit : tableCellMatches(parsed, query))
    if (!foundAlready(hit)) matches.append(hit);
  // Cell hits were appended at the end, and the search for the current match needs source order.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const TextRange &x, const TextRange &y) { return x.start < y.start; });
  current = -1;
  for (qsizetype i = 0; i < matches.size(); ++i)
    if (matches[i].start >= anchor) {
      current = static_cast<int>(i);
      break;
    }
  // Wraps to the first match when all lie before the anchor, so -1 remains only for an empty list.
  if (current < 0 && !matches.isEmpty()) current = 0;
  return true;
}

}  // namespace tuvo::markdown
