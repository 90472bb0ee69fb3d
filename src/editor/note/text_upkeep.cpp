/*
 * Keeps format spans and attachments in step with a note's text, and reads or sets the paragraph
 * style of selected lines. For an edit, the changed range decides which parts of a span stay, move
 * or go, while attachments follow the removed range, which can take the previous selection into
 * account. For styles, the selection is first widened to whole lines, and the spans are then
 * tested or cut line by line. The functions keep no state and return new lists; those that rebuild
 * spans pass them through normalizeFormatSpans at the end.
 */
#include "editor/note/text_upkeep.h"

#include "attachments/attachment_offsets.h"
#include "core/text/changed_range.h"

#include <QMultiHash>

#include <algorithm>

namespace tuvo::upkeep {
namespace {

struct LineRange {
  qsizetype start = 0;
  qsizetype end = 0;
};

// The lines [start, end) (without their "\n") that a valid selection touches.
QList<LineRange> touchedLines(const QString &text, EditorSelection selection) {
  QList<LineRange> lines;
  const qsizetype from = std::clamp<qsizetype>(selection.start(), 0, text.size());
  const qsizetype to = std::clamp<qsizetype>(selection.end(), 0, text.size());
  qsizetype s = lineStartBefore(text, from);
  for (;;) {
    const qsizetype e = lineEndAfter(text, s);
    lines.append({s, e});
    // A selection that ends right after a line break touches the next line too: in "ab\ncd", the
    // selection from 0 to 3 gives the lines [0, 2) and [3, 5).
    if (e >= to || e >= text.size()) break;
    s = e + 1;
  }
  return lines;
}

// A single span must hold the whole line; two spans that meet inside it do not count.
bool covers(const QList<FormatSpan> &spans, NoteFormat format, LineRange line) {
  return std::any_of(spans.begin(), spans.end(), [&](const FormatSpan &s) {
    return s.format == format && s.start <= line.start && s.end >= line.end;
  });
}

}  // namespace

qsizetype lineStartBefore(const QString &text, qsizetype offset) {
  // Not just a shortcut: at offset 0 the search below would start at -1, which lastIndexOf takes
  // as the last character.
  if (offset <= 0) return 0;
  // Searching from one before the offset keeps a break at the offset itself out: in "ab\ncd",
  // offset 2 gives 0 and offset 3 gives 3.
  return text.lastIndexOf(u'\n', std::min(offset, text.size()) - 1) + 1;
}

qsizetype lineEndAfter(const QString &text, qsizetype offset) {
  const qsizetype at = text.indexOf(u'\n', std::max<qsizetype>(offset, 0));
  return at < 0 ? text.size() : at;
}

QList<FormatSpan> shiftSpans(const QList<FormatSpan> &spans, const QList<NoteFormat> &formats, const QString &newText,
                             const QString &previousText) {
  if (newText == previousText) return spans;
  return shiftSpans(spans, formats, changedRange(previousText, newText), newText.size());
}

QList<FormatSpan> shiftSpans(const QList<FormatSpan> &spans, const QList<NoteFormat> &formats, const ChangedRange &c,
                             qsizetype newSize) {
  const qsizetype delta = c.newEnd - c.oldEnd;
  QList<FormatSpan> out;
  out.reserve(spans.size() * 2 + formats.size());
  for (const FormatSpan &s : spans) {
    // A span around the change yields two pieces. With [4, 6) replaced by five characters, delta
    // is 3 and the span [2, 8) becomes [2, 4) and [9, 11). The new text [4, 9) between them gets a
    // format only if `formats` names it, even when the text was typed inside the span.
    if (std::min(s.end, c.start) > s.start) out.append({s.start, std::min(s.end, c.start), s.format});
    const qsizetype after = std::max(s.start, c.oldEnd);
    if (s.end > after) out.append({after + delta, s.end + delta, s.format});
  }
  if (c.newEnd > c.start) {
    for (NoteFormat f : formats) out.append({c.start, c.newEnd, f});
  }
  return normalizeFormatSpans(out, newSize);
}

RemovedRange removedRange(const QString &previousText, const QString &newText, EditorSelection previous) {
  // The attachments' own rule, so that text and attachments agree on what an edit replaced.
  std::optional<qsizetype> start, end;
  // An invalid selection passes no hint, which leaves the range to the comparison of the two
  // texts.
  if (previous.isValid()) {
    start = previous.start();
    end = previous.end();
  }
  const ReplacedRange r = replacedRange(previousText, newText, start, end);
  return {r.start, r.end};
}

QList<Attachment> carryAttachments(const QList<Attachment> &attachments, const QString &previousText,
                                   const QString &newText, const RemovedRange &removed) {
  if (attachments.isEmpty() || previousText == newText) return attachments;
  return shiftAttachmentsOver(attachments, newText, previousText.size(), ReplacedRange{removed.start, removed.end});
}

QList<Attachment> matchToPlaceholders(const QList<Attachment> &attachments, const QString &text) {
  return attachmentOffsets(attachments, text);
}

bool sameAttachments(const QList<Attachment> &a, const QList<Attachment> &b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].offset() != b[i].offset() || a[i].key() != b[i].key()) return false;
  }
  return true;
}

std::optional<NoteParagraphStyle> lineStyleOfRange(const QString &text, const QList<FormatSpan> &spans,
                                                   EditorSelection selection) {
  if (!selection.isValid()) return NoteParagraphStyle::text;
  std::optional<NoteParagraphStyle> shared;
  for (const LineRange &line : touchedLines(text, selection)) {
    NoteParagraphStyle style = NoteParagraphStyle::text;
    // An empty line counts as plain text even inside a heading span, so a selection of heading
    // lines with an empty one among them has no shared style.
    if (line.end > line.start) {
      if (covers(spans, NoteFormat::heading, line)) {
        style = NoteParagraphStyle::heading;
      } else if (covers(spans, NoteFormat::subtitle, line)) {
        style = NoteParagraphStyle::subtitle;
      }
    }
    if (shared && *shared != style) return std::nullopt;
    shared = style;
  }
  return shared;
}

QList<FormatSpan> formatSpansForLines(const QList<FormatSpan> &spans, const QString &text, EditorSelection selection,
                                      NoteParagraphStyle style) {
  if (!selection.isValid()) return spans;
  const QList<LineRange> lines = touchedLines(text, selection);
  QList<FormatSpan> out;
  for (const FormatSpan &s : spans) {
    if (!isParagraphFormat(s.format)) {
      out.append(s);
      continue;
    }
    // Cut every touched line out of the span; the pieces between lines stay.
    qsizetype from = s.start;
    for (const LineRange &line : lines) {
      // Relies on the lines being in ascending order, as `from` only moves forward. For the text
      // "ab\ncd\nef" with a heading over [0, 8) and the caret in the middle line [3, 5), the
      // pieces [0, 3) and [5, 8) remain.
      if (line.end < from || line.start >= s.end) continue;
      if (line.start > from) out.append({from, line.start, s.format});
      from = std::max(from, line.end);
    }
    if (s.end > from) out.append({from, s.end, s.format});
  }
  // Plain text has no format of its own: a line is plain once the cut above has removed its
  // heading and subtitle.
  if (style != NoteParagraphStyle::text) {
    const NoteFormat f = style == NoteParagraphStyle::heading ? NoteFormat::heading : NoteFormat::subtitle;
    for (const LineRange &line : lines) out.append({line.start, line.end, f});
  }
  return normalizeFormatSpans(out, text.size());
}

bool formatApplies(const QList<FormatSpan> &spans, NoteFormat format, EditorSelection selection) {
  if (!selection.isValid()) return false;
  if (selection.isCollapsed()) {
    const qsizetype c = selection.base;
    // Typing right after a span continues it, typing right before it does not: the span [2, 5)
    // applies at carets 3, 4 and 5 but not at 2.
    return std::any_of(spans.begin(), spans.end(),
                       [&](const FormatSpan &s) { return s.format == format && s.start < c && c <= s.end; });
  }
  QList<FormatSpan> own;
  for (const FormatSpan &s : spans) {
    if (s.format == format) own.append(s);
  }
  // The walk below needs ascending starts; out of order, a later span would look like a gap.
  std::sort(own.begin(), own.end(), [](const FormatSpan &a, const FormatSpan &b) { return a.start < b.start; });
  qsizetype reached = selection.start();
  for (const FormatSpan &s : own) {
    // `reached` is the end of the unbroken cover so far. For the selection [2, 9), the spans [0,
    // 5) and [5, 9) take it to 5 and then 9; with [6, 9) as the second, the walk stops at 5.
    if (s.start > reached) break;
    reached = std::max(reached, s.end);
    if (reached >= selection.end()) return true;
  }
  return false;
}

}  // namespace tuvo::upkeep
