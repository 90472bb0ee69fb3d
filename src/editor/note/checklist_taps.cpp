/*
 * Tells taps from drags, finds the box a tap means, counts done and open boxes, and prepares note
 * text for previews and markdown. PointerTracker keeps a record of each press until it is taken or
 * the pointer goes up, and countsAsTap compares such a record with the release. Boxes come in two
 * forms, glyphs found by scanning the text and markdown boxes read from a parsed note, and
 * progress adds up both. ChecklistTally remembers the last text, parse and counts, so an update
 * can recount just the changed ranges.
 */
#include "editor/note/checklist_taps.h"

#include "core/text/attachment_char.h"
#include "editor/markdown/editing/glyph_lists.h"
#include "editor/markdown/parsed_note_queries.h"

#include <QLineF>

#include <algorithm>

namespace tuvo {
namespace {

constexpr int kPreviewLength = 42;
constexpr QChar kOpenBox = u'☐';
constexpr QChar kDoneBox = u'☑';

// A glyph is a box only with a blank right after it, so one at the very end of the text is not.
bool startsWithBox(QStringView text, qsizetype at) {
  return at + 1 < text.size() && (text[at] == kOpenBox || text[at] == kDoneBox) && text[at + 1] == u' ';
}

}  // namespace

double pointerSlop(PointerKind kind) { return kind == PointerKind::mouse ? 1 : 18; }

void PointerTracker::down(int pointer, PointerDownRecord record) {
  m_downs.insert(pointer, std::move(record));
  // The newest press takes over as the active pointer; records of earlier presses stay in m_downs.
  m_active = pointer;
}

void PointerTracker::move(int pointer, QPointF position, PointerKind kind) {
  if (m_active != pointer) return;
  const auto it = m_downs.constFind(pointer);
  if (it == m_downs.cend()) return;
  // Moving past the slop ends only the active state. The record stays, so take can still return
  // it.
  if (QLineF(it->position, position).length() > pointerSlop(kind)) m_active.reset();
}

void PointerTracker::upOrCancel(int pointer) {
  // Drops the record as well, so take has to come before this for the same pointer.
  m_downs.remove(pointer);
  if (m_active == pointer) m_active.reset();
}

std::optional<PointerDownRecord> PointerTracker::take(int pointer) {
  const auto it = m_downs.find(pointer);
  if (it == m_downs.end()) return std::nullopt;
  PointerDownRecord record = std::move(*it);
  m_downs.erase(it);
  return record;
}

// Unlike upOrCancel, this leaves the down record in place.
void PointerTracker::forget(int pointer) {
  if (m_active == pointer) m_active.reset();
}

bool countsAsTap(const PointerDownRecord &record, qint64 releaseMs, QPointF releasePosition) {
  return record.primary && releaseMs - record.timeMs < kTapMaxMs &&
         QLineF(record.position, releasePosition).length() <= kTapMaxDistance;
}

qsizetype glyphBoxOnLine(QStringView text, qsizetype offset) {
  if (text.isEmpty()) return -1;
  const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
  // Offset 0 is handled apart because lastIndexOf reads a start of -1 as the end of the text. With
  // no line break found, -1 + 1 gives 0.
  const qsizetype lineStart = at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
  qsizetype f = lineStart;
  while (f < text.size() && (text[f] == u' ' || text[f] == u'\t')) ++f;
  if (!startsWithBox(text, f)) return -1;
  // An offset before or just after the glyph hits the box. For "☐ milk" at the start of the text,
  // offsets 0 and 1 give 0, while 2, where the words begin, gives -1.
  return at > f + 1 ? -1 : f;
}

qsizetype emptyTaskTextStart(QStringView text, qsizetype offset) {
  const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
  const qsizetype lineStart = at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
  qsizetype lineEnd = text.indexOf(u'\n', at);
  if (lineEnd < 0) lineEnd = text.size();
  const QStringView line = text.mid(lineStart, lineEnd - lineStart);
  qsizetype p = 0;
  while (p < line.size() && (line[p] == u' ' || line[p] == u'\t')) ++p;
  qsizetype boxEnd = -1;
  if (p < line.size() && (line[p] == kOpenBox || line[p] == kDoneBox)) {
    boxEnd = p + 1;
  } else if (p + 4 < line.size() && (line[p] == u'-' || line[p] == u'*' || line[p] == u'+') && line[p + 1] == u' ' &&
             line[p + 2] == u'[' && line[p + 4] == u']' &&
             (line[p + 3] == u' ' || line[p + 3] == u'x' || line[p + 3] == u'X')) {
    boxEnd = p + 5;
  }
  // The box needs a blank after it, and the loop below turns away a task with anything but blanks
  // and tabs behind its box.
  if (boxEnd < 0 || boxEnd >= line.size() || line[boxEnd] != u' ') return -1;
  for (qsizetype i = boxEnd; i < line.size(); ++i)
    if (line[i] != u' ' && line[i] != u'\t') return -1;
  // For a first line "- [ ] " boxEnd is 5, so the result is 6, just after the blank.
  return lineStart + boxEnd + 1;
}

QList<markdown::TaskBoxSpan> taskBoxesNear(const markdown::ParsedNote &parsed, qsizetype offset) {
  QList<markdown::TaskBoxSpan> out;
  const auto &boxes = parsed.spans().taskBoxes;
  // The binary search needs the boxes in offset order. For offset 10 the window runs from 6 to 11,
  // both included, and the sort then puts the nearest box first.
  auto it = std::lower_bound(boxes.cbegin(), boxes.cend(), offset - 4,
                             [](const markdown::TaskBoxSpan &b, qsizetype o) { return b.offset < o; });
  for (; it != boxes.cend() && it->offset <= offset + 1; ++it) out.append(*it);
  std::sort(out.begin(), out.end(), [offset](const markdown::TaskBoxSpan &a, const markdown::TaskBoxSpan &b) {
    return std::abs(a.offset - offset) < std::abs(b.offset - offset);
  });
  return out;
}

namespace {

using BoxCounts = ChecklistTally::Counts;

// The glyph boxes whose glyph sits in [from, to): a glyph and the blank after it.
void addGlyphBoxes(QStringView text, qsizetype from, qsizetype to, BoxCounts &out, int sign) {
  // Stops before the last unit, which keeps text[i + 1] in range; for an empty text the bound is
  // -1 and the loop does not run.
  to = std::min(to, text.size() - 1);
  for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i) {
    if (text[i + 1] != u' ') continue;
    if (text[i] == kDoneBox)
      out.done += sign;
    else if (text[i] == kOpenBox)
      out.open += sign;
  }
}

// The markdown boxes at offsets in [from, to).
void addTaskBoxes(const markdown::ParsedNote &parsed, qsizetype from, qsizetype to, BoxCounts &out, int sign) {
  const auto &boxes = parsed.spans().taskBoxes;
  auto it = std::lower_bound(boxes.cbegin(), boxes.cend(), from,
                             [](const markdown::TaskBoxSpan &b, qsizetype o) { return b.offset < o; });
  for (; it != boxes.cend(); ++it) {
    const markdown::TaskBoxSpan box = *it;
    // Boxes are in offset order, so none after this one can lie in the range.
    if (box.offset >= to) break;
    (box.checked ? out.done : out.open) += sign;
  }
}

// Whether a change fits a text of `oldSize` units becoming one of `newSize`.
bool fits(const std::optional<ChangedRange> &c, qsizetype oldSize, qsizetype newSize) {
  // The last test asks for equally many units after the change on both sides: 10 units becoming 12
  // with oldEnd 5 and newEnd 7 fits, as 5 remain in each.
  return c && c->start >= 0 && c->start <= c->oldEnd && c->oldEnd <= oldSize && c->start <= c->newEnd &&
         c->newEnd <= newSize && oldSize - c->oldEnd == newSize - c->newEnd;
}

}  // namespace

ChecklistProgress checklistProgress(QStringView text, const markdown::ParsedNote *parsed) {
  BoxCounts counts;
  addGlyphBoxes(text, 0, text.size(), counts, 1);
  if (parsed) addTaskBoxes(*parsed, 0, parsed->text().size() + 1, counts, 1);
  return {counts.done, counts.done + counts.open};
}

// Glyph and markdown counts are updated apart, each against its own changed range. A count starts
// over on the first call or when its range does not fit the old and new sizes.
ChecklistProgress ChecklistTally::update(const QString &text, const markdown::ParsedNotePtr &parsed,
                                         const Changes &changes) {
  BoxCounts glyphs = m_glyphs;
  if (!m_counted || !fits(changes.text, m_text.size(), text.size())) {
    glyphs = {};
    addGlyphBoxes(text, 0, text.size(), glyphs, 1);
    ++m_wholeCounts;
  } else if (!text.isSharedWith(m_text)) {
    // A glyph right before the change may have lost or gained the blank after it.
    const ChangedRange &c = *changes.text;
    // Takes out the old range's glyphs, then adds the new range's. When "☐" becomes "☐ " with
    // start 1, the old text holds no box, the new one holds one at 0, and open grows by one.
    addGlyphBoxes(m_text, c.start - 1, c.oldEnd, glyphs, -1);
    addGlyphBoxes(text, c.start - 1, c.newEnd, glyphs, 1);
  }
  BoxCounts boxes = m_boxes;
  if (!parsed) {
    // With no parse the markdown count is zero, and the next parse is counted whole because
    // m_parsed is then null.
    boxes = {};
  } else if (!m_counted || !m_parsed ||
             !fits(changes.parse, m_parsed->text().size(), parsed->text().size())) {
    boxes = {};
    addTaskBoxes(*parsed, 0, parsed->text().size() + 1, boxes, 1);
    ++m_wholeCounts;
  } else if (parsed != m_parsed) {
    // Boxes outside this range keep their old count, so the range must cover each box that came,
    // went or changed its state.
    const ChangedRange &c = *changes.parse;
    addTaskBoxes(*m_parsed, c.start, c.oldEnd, boxes, -1);
    addTaskBoxes(*parsed, c.start, c.newEnd, boxes, 1);
  }
  // Stored only now, since the steps above still need the previous text, parse and counts.
  m_counted = true;
  m_text = text;
  m_parsed = parsed;
  m_glyphs = glyphs;
  m_boxes = boxes;
  return progress();
}

ChecklistProgress ChecklistTally::progress() const {
  const int done = m_glyphs.done + m_boxes.done;
  return {done, done + m_glyphs.open + m_boxes.open};
}


bool endsInBlock(const QString &text, bool markdown, const markdown::ParsedNote *parsed) {
  const qsizetype lastStart = text.lastIndexOf(u'\n') + 1;
  // An empty text or one ending in a line break has an empty last line, which is in no block.
  if (lastStart >= text.size()) return false;
  if (text.indexOf(QChar(kAttachmentChar), lastStart) >= 0) return true;
  if (!markdown || !parsed) return false;
  const qsizetype end = text.size();
  // A span holds the last line when it starts at or before that line and reaches the end of the
  // text.
  const auto holdsLast = [&](qsizetype start, qsizetype stop) { return start <= lastStart && stop >= end; };
  const markdown::MarkdownSpans &spans = parsed->spans();
  for (const markdown::TableSpan &table : spans.tables)
    if (holdsLast(table.start, table.end)) return true;
  for (const markdown::MarkdownMath &math : spans.maths)
    if (math.display && holdsLast(math.start, math.end)) return true;
  for (const markdown::BlockDecorationSpan &block : spans.blocks) {
    if (block.kind == markdown::MarkdownBlockKind::Rule && holdsLast(block.start, block.end)) return true;
    // A code block counts only when its closing fence is on the last line; an unclosed block
    // reaching the end does not.
    if (block.kind != markdown::MarkdownBlockKind::Code || block.end < end) continue;
    if (const std::optional<markdown::CodeFences> fences = markdown::codeFences(*parsed, block))
      if (fences->closing && fences->closing->start <= lastStart && fences->closing->end >= end) return true;
  }
  return false;
}

QString detailsPreviewText(const QString &text) {
  const QString trimmed = text.trimmed();
  if (trimmed.size() <= kPreviewLength) return trimmed;
  QString head = trimmed.left(kPreviewLength);
  // Never split a surrogate pair at the cut.
  if (head.back().isHighSurrogate()) head.chop(1);
  const qsizetype blank = head.lastIndexOf(u' ');
  // Goes back to the last blank so that no word is cut, unless fewer than three units would be
  // left. Without a blank the head stays as it is.
  if (blank >= 3) head.truncate(blank);
  return head + u'…';
}

QString glyphListsToMarkdown(const QString &text) {
  // The split keeps empty lines, so the join puts the same line breaks back.
  QStringList lines = text.split(u'\n');
  for (QString &line : lines) line = markdown::glyphLineToMarkdown(line);
  return lines.join(u'\n');
}

}  // namespace tuvo
