/*
 * Turns a Bold or Italic command into text edits plus the resulting selection. toggleEmphasis()
 * rejects a parse of other text, picks the parsed runs of the wanted style and then goes one of
 * two ways. A collapsed selection steps over a marker, unwraps the run around it, wraps the word
 * around it or answers fallback. A range is cut into one piece per line, and the markers are
 * removed if runs cover every piece, else the pieces are merged with the runs they overlap. Run
 * offsets include the markers, and the early loop exits need runs ordered by start.
 */
#include "editor/markdown/editing/emphasis_toggle.h"

#include "core/text/text.h"
#include "editor/markdown/editing/line_ranges.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/lines/line_prefix.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

QList<MarkdownSpan> runsOf(const ParsedNote &parsed, bool strong) {
  const MarkdownStyle style = strong ? MarkdownStyle::Strong : MarkdownStyle::Emphasis;
  QList<MarkdownSpan> runs;
  for (const MarkdownSpan &s : parsed.spans().spans) {
    if (s.style == style) runs.append(s);
  }
  return runs;
}

EditResult toggleAtCaret(const EditorTextValue &value, const QList<MarkdownSpan> &runs, const QString &marker) {
  const qsizetype p = value.selection.extent;
  const qsizetype m = marker.size();
  // Both ends are exclusive, so a caret at the outer edge of a run is not inside it. Among nested
  // runs the last one found wins.
  const MarkdownSpan *containing = nullptr;
  for (const MarkdownSpan &r : runs) {
    if (r.start >= p) break;
    if (p < r.end) containing = &r;
  }
  if (!containing) {
    for (const MarkdownSpan &r : runs) {
      if (r.start > p) break;
      // Behind the closing marker the caret only steps inside: in "*word*" it goes from 6 to 5,
      // and typing then continues the italic text.
      if (r.end == p) return EditResult::caretAt(value, p - m);
    }
    for (const MarkdownSpan &r : runs) {
      if (r.start > p) break;
      if (r.start == p) return EditResult::caretAt(value, p + m);
    }
    // Word characters are required on both sides, so a caret at the start or end of a word does
    // not wrap it.
    if (isWordCharAt(value.text, p - 1) && isWordCharAt(value.text, p)) {
      const TextRange word = expandToWords(value.text, {p, p});
      OffsetMap map = OffsetMap::apply(value.text, {{word.start, word.start, marker}, {word.end, word.end, marker}});
      EditorTextValue out = EditorTextValue::withCaret(map.text(), map.map(p));
      return {std::move(out), std::move(map), false};
    }
    return {value, std::nullopt, true};
  }
  const MarkdownSpan &r = *containing;
  // Inside the run but at or within its closing marker, the caret leaves the run: in "**word**" 6
  // becomes 8. The next line does the same at the opening marker, 2 becoming 0. Only a caret
  // further in removes the markers.
  if (p >= r.end - m) return EditResult::caretAt(value, r.end);
  if (p <= r.start + m) return EditResult::caretAt(value, r.start);
  return value.applyEdits({{r.start, r.start + m, QString()}, {r.end - m, r.end, QString()}});
}

// One candidate range per touched line: after the line's list, quote and heading marks,
// trimmed and widened to whole words.
QList<TextRange> candidateRanges(const QString &text, qsizetype s, qsizetype e) {
  QList<TextRange> out;
  for (qsizetype lineStart : lineStartsOfRange(text, s, e)) {
    const LinePrefix line = LinePrefix::analyse(text, lineStart);
    // A line holding an attachment placeholder gets no markers at all.
    if (QStringView(text).mid(line.lineStart, line.lineEnd - line.lineStart).contains(QChar(kAttachmentChar))) continue;
    // Clamping to the text can leave a behind b: a selection from 0 to 1 in "- item" gives a = 2,
    // b = 1. The a >= b test drops such lines together with blank ones.
    qsizetype a = std::max(line.textStart, s);
    qsizetype b = std::min(line.lineEnd, e);
    while (a < b && text::isWhiteSpace(text[a].unicode())) ++a;
    while (b > a && text::isWhiteSpace(text[b - 1].unicode())) --b;
    if (a >= b) continue;
    out.append(expandToWords(text, {a, b}));
  }
  return out;
}

// A stretch that ends up under a single pair of markers, with the existing runs that lie in it.
struct Merged {
  TextRange range;
  QList<MarkdownSpan> runs;
};

EditResult toggleOverRange(const EditorTextValue &value, const QList<MarkdownSpan> &runs, const QString &marker) {
  const qsizetype m = marker.size();
  const QList<TextRange> ranges = candidateRanges(value.text, value.selection.start(), value.selection.end());
  if (ranges.isEmpty()) return EditResult::unchanged(value);

  QList<MarkdownSpan> covering;
  bool allCovered = true;
  // A single piece without a run around it turns the whole command into adding. In "**a**\n**b**"
  // with 2 to 9 selected, the pieces 2 to 5 and 6 to 9 lie in the runs 0 to 5 and 6 to 11, so all
  // four markers go.
  for (const TextRange &r : ranges) {
    const MarkdownSpan *cover = nullptr;
    for (const MarkdownSpan &run : runs) {
      if (run.start > r.start) break;
      if (run.end >= r.end) cover = &run;
    }
    if (!cover) {
      allCovered = false;
      break;
    }
    // Several pieces may lie in the same run, whose markers must be deleted only once.
    if (!covering.contains(*cover)) covering.append(*cover);
  }
  if (allCovered) {
    QList<TextEdit> edits;
    for (const MarkdownSpan &run : covering) {
      edits.append({run.start, run.start + m, QString()});
      edits.append({run.end - m, run.end, QString()});
    }
    return value.applyEdits(edits);
  }

  QList<Merged> merged;
  for (const TextRange &candidate : ranges) {
    Merged next{candidate, {}};
    for (const MarkdownSpan &run : runs) {
      // An overlapping run widens the piece to its own outer edges, so its markers fall within the
      // range and can be reused or removed.
      if (run.start < candidate.end && candidate.start < run.end) {
        next.runs.append(run);
        next.range.start = std::min<qsizetype>(next.range.start, run.start);
        next.range.end = std::max<qsizetype>(next.range.end, run.end);
      }
    }
    // Pieces that touch or overlap become one, otherwise markers would be written back to back or
    // inside each other. The runs are joined without duplicates for the same reason as above: each
    // marker is edited once.
    if (!merged.isEmpty() && merged.back().range.end >= next.range.start) {
      Merged &prev = merged.back();
      prev.range.start = std::min(prev.range.start, next.range.start);
      prev.range.end = std::max(prev.range.end, next.range.end);
      for (const MarkdownSpan &run : next.runs) {
        if (!prev.runs.contains(run)) prev.runs.append(run);
      }
    } else {
      merged.append(next);
    }
  }

  QList<TextEdit> edits;
  bool firstOpens = false;
  bool lastCloses = false;
  for (const Merged &g : merged) {
    bool opens = false;
    bool closes = false;
    // A marker already at the outer edge is kept, and the inner ones are deleted. In "**x** **y**"
    // the first run opens and the second closes, so only 3 to 5 and 6 to 8 go, leaving "**x y**".
    for (const MarkdownSpan &run : g.runs) {
      if (run.start == g.range.start)
        opens = true;
      else
        edits.append({run.start, run.start + m, QString()});
      if (run.end == g.range.end)
        closes = true;
      else
        edits.append({run.end - m, run.end, QString()});
    }
    if (!opens) edits.append({g.range.start, g.range.start, marker});
    if (!closes) edits.append({g.range.end, g.range.end, marker});
    if (&g == &merged.front()) firstOpens = opens;
    if (&g == &merged.back()) lastCloses = closes;
  }
  OffsetMap map = OffsetMap::apply(value.text, edits);
  // The selection ends up inside the markers. map() already lands on the inner side of a marker
  // inserted here, while a kept one has to be stepped over by its length m.
  const qsizetype base = map.map(merged.front().range.start) + (firstOpens ? m : 0);
  const qsizetype extent = map.map(merged.back().range.end, true) - (lastCloses ? m : 0);
  EditorTextValue out{map.text(), EditorSelection::range(base, extent), {-1, -1}};
  return {std::move(out), std::move(map), false};
}

}  // namespace

bool isWordCharAt(QStringView text, qsizetype offset) {
  // Offsets outside the text answer false, which lets callers probe -1 and the text size and stops
  // expandToWords() at both ends.
  if (offset < 0 || offset >= text.size()) return false;
  const QChar c = text[offset];
  if (c.isSurrogate()) return false;
  return c == u'_' || c == u'\'' || c == u'’' || c.isLetterOrNumber();
}

// An edge moves only while it has word characters on both sides, so 0 to 3 in "word" grows to 0 to
// 4, but an edge already at a word boundary stays.
TextRange expandToWords(QStringView text, TextRange range) {
  while (isWordCharAt(text, range.start - 1) && isWordCharAt(text, range.start)) --range.start;
  while (isWordCharAt(text, range.end) && isWordCharAt(text, range.end - 1)) ++range.end;
  return range;
}

EditResult toggleEmphasis(const EditorTextValue &value, const ParsedNote &parsed, bool strong) {
  // The run offsets refer to parsed.text(); applied to any other text they would cut the wrong
  // characters.
  if (parsed.text() != value.text || !value.selection.isValid() || value.selection.end() > value.text.size())
    return EditResult::unchanged(value);
  const QString marker = strong ? QStringLiteral("**") : QStringLiteral("*");
  const QList<MarkdownSpan> runs = runsOf(parsed, strong);
  if (value.selection.isCollapsed()) return toggleAtCaret(value, runs, marker);
  return toggleOverRange(value, runs, marker);
}

}  // namespace tuvo::markdown
