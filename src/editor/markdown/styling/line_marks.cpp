/*
 * Finds checkbox glyphs and done lines in a plain text and keeps them current across edits by
 * rescanning only the touched lines. Edits told through noteChange are composed into one pending
 * range, which the next update uses if it gets the very text the chain ended at; otherwise update
 * compares the old and new texts. Both rely on QString's shared storage to recognise a text
 * cheaply, so callers gain only when they pass on the same string rather than an equal copy.
 */
#include "editor/markdown/styling/line_marks.h"

#include "core/text/changed_range.h"

namespace tuvo::markdown {
namespace {

constexpr QChar kChecked(0x2611);
constexpr QChar kUnchecked(0x2610);

}  // namespace

// Appends the marks of the lines that start in [from, to]; `from` is a line start.
void LineMarks::scan(const QString &text, qsizetype from, qsizetype to) {
  const QChar *units = text.constData();
  for (qsizetype start = from; start <= to;) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    qsizetype i = start;
    while (i < end && units[i] == u' ') ++i;
    // Only spaces were skipped so far, so a tab before the glyph yields no box.
    if (i + 1 < end && units[i + 1] == u' ' && (units[i] == kChecked || units[i] == kUnchecked))
      m_checkboxes.append({MarkdownOrnamentKind::Checkbox, SpanOffset(i), SpanOffset(i + 1), 0, units[i] == kChecked});
    while (i < end && (units[i] == u' ' || units[i] == u'\t')) ++i;
    // Needs text behind the blank: "☑ " alone makes a box but no done line.
    if (i + 2 < end && units[i] == kChecked && units[i + 1] == u' ') m_doneLines.append({i + 2, end});
    start = end + 1;
  }
}

void LineMarks::noteChange(const QString &before, const QString &after, std::optional<ChangedRange> change) {
  if (!m_text || !change) {
    m_pending.reset();
    return;
  }
  if (!m_pending && m_text->isSharedWith(before)) {
    m_pending = change;
  } else if (m_pending && m_latest.isSharedWith(before)) {
    m_pending = composedRange(*m_pending, m_text->size(), *change);
  } else {
    // The chain is broken and stays so until the next update, as `before` no longer leads back to
    // m_text.
    m_pending.reset();
  }
  m_latest = m_pending ? after : QString();
}

void LineMarks::update(const QString &text) {
  std::optional<ChangedRange> known;
  if (m_pending && text.isSharedWith(m_latest)) known = m_pending;
  m_pending.reset();
  m_latest = QString();
  if (m_text && (text.isSharedWith(*m_text) || (!known && *m_text == text))) return;
  if (!m_text) {
    m_checkboxes.clear();
    m_doneLines.clear();
    scan(text, 0, text.size());
    m_text = text;
    return;
  }
  const ChangedRange diff = known ? tightenedRange(*m_text, text, *known) : changedRange(*m_text, text);
  // Equal texts: only the string is taken over, so that later changes are recognised by its
  // storage.
  if (diff.start == diff.oldEnd && diff.start == diff.newEnd) {
    m_text = text;
    return;
  }
  // Start 0 is set apart because lastIndexOf reads -1 as the last character.
  const qsizetype from = diff.start == 0 ? 0 : text.lastIndexOf(u'\n', diff.start - 1) + 1;
  qsizetype to = text.indexOf(u'\n', diff.newEnd);
  if (to < 0) to = text.size();
  // Lines after `to` begin after the old text's `to - shift`.
  const qsizetype oldTo = to - diff.shift();
  const QList<InlineGlyphSpan> boxes = std::exchange(m_checkboxes, {});
  const QList<TextRange> done = std::exchange(m_doneLines, {});
  m_checkboxes.reserve(boxes.size() + 4);
  m_doneLines.reserve(done.size() + 4);
  qsizetype b = 0;
  for (; b < boxes.size() && boxes[b].start < from; ++b) m_checkboxes.append(boxes[b]);
  qsizetype d = 0;
  for (; d < done.size() && done[d].start < from; ++d) m_doneLines.append(done[d]);
  scan(text, from, to);
  // Old marks from `from` through oldTo are dropped, as the scan has just replaced them. Appending
  // in this order keeps the list sorted by start.
  for (; b < boxes.size(); ++b)
    if (boxes[b].start > oldTo) m_checkboxes.append(boxes[b].shiftedBy(diff.shift()));
  for (; d < done.size(); ++d)
    if (done[d].start > oldTo) m_doneLines.append(done[d].shiftedBy(diff.shift()));
  m_text = text;
}

}  // namespace tuvo::markdown
