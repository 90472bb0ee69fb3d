/*
 * Computes new format span lists after a text change, a paragraph style change or an inline
 * toggle. For a paragraph style the selection is resolved to line starts, then to the content of
 * each line behind its indent and glyph, and paragraph spans are cut and added there. The three
 * span functions collect raw pieces that may touch or overlap and leave the tidying to
 * normalizeFormatSpans. Nothing is kept between calls, and ranges exclude their end.
 */
#include "formats/blocks/format_span_edits.h"

namespace tuvo {
namespace {

// The note editor's rule for whether a format already applies to a selection.
bool formatAppliesToSelection(const QList<FormatSpan> &spans, qsizetype start, qsizetype end, NoteFormat format) {
  if (start < 0 || end < 0) return false;
  if (start == end) {
    return std::any_of(spans.begin(), spans.end(),
                       [&](const FormatSpan &s) { return s.format == format && s.start < start && start <= s.end; });
  }
  // Extends the covered end span by span, so 0-3 followed by 3-6 covers 0-6. This needs spans
  // ordered by start: with 3-6 listed first, the sweep would stop at 3.
  qsizetype covered = start;
  for (const FormatSpan &s : spans) {
    if (s.format != format) continue;
    if (s.start <= covered && s.end > covered) covered = s.end;
    if (covered >= end) return true;
  }
  return false;
}

std::optional<NoteFormat> formatOfStyle(LineStyle style) {
  switch (style) {
    case LineStyle::heading: return NoteFormat::heading;
    case LineStyle::subtitle: return NoteFormat::subtitle;
    case LineStyle::text: break;
  }
  return std::nullopt;
}

}  // namespace

QList<qsizetype> lineRangesOf(const QString &text, qsizetype start, qsizetype end) {
  start = std::clamp<qsizetype>(start, 0, text.size());
  end = std::clamp<qsizetype>(end, 0, text.size());
  qsizetype last = end;
  if (start < end && text[end - 1] == u'\n') last = end - 1;
  QList<qsizetype> starts;
  // Start 0 is handled apart because lastIndexOf takes -1 as the last character and would search
  // the whole text.
  qsizetype lineStart = start == 0 ? 0 : text.lastIndexOf(u'\n', start - 1) + 1;
  starts.append(lineStart);
  while (true) {
    const qsizetype nl = text.indexOf(u'\n', lineStart);
    if (nl < 0 || nl + 1 > last) break;
    lineStart = nl + 1;
    starts.append(lineStart);
  }
  return starts;
}

// The returned offset lies behind the indent even when no glyph is found. A glyph counts only with
// its following space, which belongs to the marker.
GlyphAt bulletGlyphForIndent(const QString &text, qsizetype offset) {
  qsizetype p = std::clamp<qsizetype>(offset, 0, text.size());
  while (p < text.size() && (text[p] == u' ' || text[p] == u'\t')) ++p;
  for (const char16_t *g : {u"• ", u"◦ ", u"▪ ", u"☐ ", u"☑ "}) {
    if (QStringView(text).sliced(p).startsWith(QStringView(g))) return {p, QString::fromUtf16(g)};
  }
  return {p, {}};
}

QList<ContentRange> lineContentRangesOf(const QString &text, qsizetype start, qsizetype end) {
  QList<ContentRange> ranges;
  for (qsizetype lineStart : lineRangesOf(text, start, end)) {
    const GlyphAt g = bulletGlyphForIndent(text, lineStart);
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    // For "  • item" the range is 4 to 8. A line holding only a marker gives an empty range, which
    // gets no span later.
    ranges.append({std::min(g.offset + g.marker.size(), lineEnd), lineEnd});
  }
  return ranges;
}

QList<FormatSpan> formatSpansForLines(const QList<FormatSpan> &spans, const QList<NoteFormat> &typing,
                                      const QString &newText, const QString &oldText) {
  if (newText == oldText) return spans;
  const qsizetype minLength = std::min(newText.size(), oldText.size());
  qsizetype p = 0;
  while (p < minLength && newText[p] == oldText[p]) ++p;
  // The suffix may not reach into the prefix. For "aa" becoming "aaa" the prefix takes 2 and the
  // suffix 0, so the insertion is 2 to 3.
  qsizetype s = 0;
  while (s < minLength - p && newText[newText.size() - 1 - s] == oldText[oldText.size() - 1 - s]) ++s;
  const qsizetype oldEnd = oldText.size() - s;
  const qsizetype newEnd = newText.size() - s;
  const qsizetype delta = newText.size() - oldText.size();
  QList<FormatSpan> out;
  for (const FormatSpan &span : spans) {
    // A span keeps its parts before and after the replaced stretch; only the later part moves by
    // the length difference. From "abcd" to "d", a span 0-4 keeps old 3-4, shifted by -3 to 0-1.
    if (std::min(span.end, p) > span.start) out.append({span.start, std::min(span.end, p), span.format});
    const qsizetype afterStart = std::max(span.start, oldEnd);
    if (span.end > afterStart) out.append({afterStart + delta, span.end + delta, span.format});
  }
  if (newEnd > p) {
    for (NoteFormat f : {NoteFormat::bold, NoteFormat::italic, NoteFormat::heading, NoteFormat::subtitle}) {
      if (typing.contains(f)) out.append({p, newEnd, f});
    }
  }
  return normalizeFormatSpans(out, newText.size());
}

QList<FormatSpan> shiftFormatSpansForEdit(const QList<FormatSpan> &spans, const QString &text, qsizetype start,
                                          qsizetype end, LineStyle style) {
  if (start < 0 || end < 0) return spans;
  const QList<ContentRange> ranges = lineContentRangesOf(text, start, end);
  QList<FormatSpan> out;
  for (const FormatSpan &span : spans) {
    // Inline formats such as bold are independent of the line style and pass through.
    if (!isParagraphFormat(span.format)) {
      out.append(span);
      continue;
    }
    // Each range cuts what the previous ones left. A heading 0-20 against 2-6 and 7-13 ends as
    // 0-2, 6-7 and 13-20.
    QList<FormatSpan> pieces{span};
    for (const ContentRange &r : ranges) {
      QList<FormatSpan> next;
      for (const FormatSpan &piece : pieces) {
        if (piece.end <= r.start || piece.start >= r.end) {
          next.append(piece);
          continue;
        }
        if (piece.start < r.start) next.append({piece.start, r.start, piece.format});
        if (piece.end > r.end) next.append({r.end, piece.end, piece.format});
      }
      pieces = next;
    }
    for (const FormatSpan &piece : pieces) {
      if (piece.end > piece.start) out.append(piece);
    }
  }
  // The plain text style has no format, so its lines only lose their paragraph spans.
  if (const auto format = formatOfStyle(style)) {
    for (const ContentRange &r : ranges) {
      if (r.end > r.start) out.append({r.start, r.end, *format});
    }
  }
  return normalizeFormatSpans(out, text.size());
}

QList<FormatSpan> toggleInlineFormat(const QList<FormatSpan> &spans, qsizetype start, qsizetype end,
                                     NoteFormat format, qsizetype textLength) {
  if (start < 0 || end < 0 || start == end) return spans;
  QList<FormatSpan> out;
  // Removal needs the format over the whole selection; a partly bold selection becomes fully bold.
  // Removing 2-6 from 0-10 leaves 0-2 and 6-10.
  if (formatAppliesToSelection(spans, start, end, format)) {
    for (const FormatSpan &s : spans) {
      if (s.format != format || s.end <= start || s.start >= end) {
        out.append(s);
        continue;
      }
      if (s.start < start) out.append({s.start, start, format});
      if (s.end > end) out.append({end, s.end, format});
    }
  } else {
    out = spans;
    out.append({start, end, format});
  }
  return normalizeFormatSpans(out, textLength);
}

}  // namespace tuvo
