/*
 * Splits a line into indent, quote marks, list marker, checkbox and heading, and answers questions
 * about lists from that. LinePrefix::analyse does the splitting and stores offsets into the whole
 * text, not into the line. The list queries walk upwards from a line and analyse the lines they
 * meet again, so nothing is cached between them. Items are related by the column of their markers.
 */
#include "editor/markdown/lines/line_prefix.h"

#include "core/text/attachment_char.h"
#include "core/text/text.h"
#include "editor/markdown/lines/task_lines.h"

namespace tuvo {
namespace {

constexpr qsizetype kMaxNumberDigits = 9;
// The largest number nine digits can hold; nextItemMarker stops counting there, because a tenth
// digit would no longer parse as a marker.
constexpr qint64 kMaxItemNumber = 999999999;

bool isBlankOrTab(QChar c) { return c == u' ' || c == u'\t'; }

qsizetype lineStartOf(const QString &text, qsizetype offset) {
  // Without this, lastIndexOf would get -1 at offset 0 and search from the end of the text.
  if (offset <= 0) return 0;
  // Searching from offset - 1 keeps an offset that stands on a line break in the line which that
  // break ends.
  const qsizetype nl = text.lastIndexOf(u'\n', offset - 1);
  return nl < 0 ? 0 : nl + 1;
}

qsizetype lineEndOf(const QString &text, qsizetype lineStart) {
  const qsizetype nl = text.indexOf(u'\n', lineStart);
  return nl < 0 ? text.size() : nl;
}

bool isGlyph(char16_t c) { return c == u'•' || c == u'◦' || c == u'▪' || c == u'☐' || c == u'☑'; }

// End of a markdown list marker at `m`, or -1.
qsizetype markdownMarkerEnd(const QString &text, qsizetype m, qsizetype lineEnd) {
  // Needs m inside the line. For "12) x" the digits end at 2 and the answer is 3, behind the
  // delimiter. With ten digits the loop stops after nine, finds a digit in place of a delimiter,
  // and the answer is -1.
  const QChar c = text[m];
  if (c == u'-' || c == u'*' || c == u'+') return m + 1;
  qsizetype p = m;
  while (p < lineEnd && p - m < kMaxNumberDigits && text[p].unicode() >= u'0' && text[p].unicode() <= u'9') ++p;
  if (p == m || p >= lineEnd) return -1;
  if (text[p] != u'.' && text[p] != u')') return -1;
  return p + 1;
}

}  // namespace

// Takes up to three leading spaces, then at least three of one character with only blanks between
// them: "- - -" counts, "--*" does not.
bool isThematicBreak(QStringView line) {
  qsizetype p = 0;
  while (p < line.size() && p < 3 && line[p] == u' ') ++p;
  if (p >= line.size()) return false;
  const QChar c = line[p];
  if (c != u'-' && c != u'*' && c != u'_') return false;
  int count = 0;
  for (; p < line.size(); ++p) {
    if (line[p] == c) ++count;
    else if (!isBlankOrTab(line[p])) return false;
  }
  return count >= 3;
}

// Reads left to right, each part starting where the one before it ended. For "> - [x] done" as the
// first line, quoteEnd is 2, the marker is 2 to 3, checkboxAt is 4 and contentStart is 8.
LinePrefix LinePrefix::analyse(const QString &text, qsizetype offset) {
  LinePrefix r;
  r.text = text;
  offset = std::clamp<qsizetype>(offset, 0, text.size());
  r.lineStart = lineStartOf(text, offset);
  r.lineEnd = lineEndOf(text, r.lineStart);
  const qsizetype end = r.lineEnd;

  qsizetype p = r.lineStart;
  while (p < end && isBlankOrTab(text[p])) ++p;
  r.indentEnd = p;

  r.quoteEnd = r.indentEnd;
  qsizetype q = r.indentEnd;
  while (q < end && text[q] == u'>') {
    r.quoteEnd = q + 1;
    if (r.quoteEnd < end && isBlankOrTab(text[r.quoteEnd])) ++r.quoteEnd;
    // One blank belongs to the quote mark. Up to three more spaces are passed only if another ">"
    // follows; otherwise they stay behind quoteEnd.
    qsizetype look = r.quoteEnd;
    while (look < end && look - r.quoteEnd < 3 && text[look] == u' ') ++look;
    if (look < end && text[look] == u'>') q = look;
    else break;
  }

  qsizetype m = r.quoteEnd;
  while (m < end && text[m] == u' ') ++m;
  r.contentStart = m;

  const QStringView rest = QStringView(text).sliced(r.quoteEnd, end - r.quoteEnd);
  // Checked before the markers, since "- - -" would otherwise be read as a bullet.
  if (!isThematicBreak(rest) && m < end) {
    if (m + 1 < end && isGlyph(text[m].unicode()) && text[m + 1] == u' ') {
      r.markerStart = m;
      r.markerEnd = m + 1;
      r.glyphMarker = true;
      r.contentStart = m + 2;
    } else if (const qsizetype markerEnd = markdownMarkerEnd(text, m, end);
               markerEnd >= 0 && (markerEnd == end || isBlankOrTab(text[markerEnd]))) {
      r.markerStart = m;
      r.markerEnd = markerEnd;
      // A marker must end the line or have a blank behind it, so "-a" is no item. At most four
      // blanks are counted to the marker's gap; further ones belong to the content.
      qsizetype c = markerEnd;
      while (c < end && c - markerEnd < 4 && isBlankOrTab(text[c])) ++c;
      if (c + 3 <= end && text[c] == u'[' && text[c + 2] == u']' &&
          (text[c + 1] == u' ' || text[c + 1] == u'x' || text[c + 1] == u'X') &&
          (c + 3 == end || isBlankOrTab(text[c + 3]))) {
        r.checkboxAt = c;
        // Skips the blank behind the box, unless the box ends the line and there is none to skip.
        r.contentStart = c + 3 == end ? end : c + 4;
      } else {
        r.contentStart = c;
      }
    }
  }

  // Hashes are looked for behind the list marker, so "- ## x" has level 2 with textStart at the
  // "x". Seven hashes, or a "#" directly followed by a word, give no heading.
  qsizetype h = r.contentStart;
  while (h < end && text[h] == u'#') ++h;
  const qsizetype hashes = h - r.contentStart;
  r.textStart = r.contentStart;
  if (hashes >= 1 && hashes <= 6 && (h == end || isBlankOrTab(text[h]))) {
    r.headingLevel = int(hashes);
    while (h < end && isBlankOrTab(text[h])) ++h;
    r.textStart = h;
  }
  return r;
}

QList<LinePrefix> LinePrefix::forLines(const QString &text, qsizetype start, qsizetype end) {
  start = std::clamp<qsizetype>(start, 0, text.size());
  end = std::clamp<qsizetype>(end, 0, text.size());
  if (end < start) std::swap(start, end);
  // A selection that ends right behind a line break does not take in the line after it: 0 to 2 of
  // "a\nb" covers only "a".
  if (end > start && text[end - 1] == u'\n') --end;
  QList<LinePrefix> lines;
  qsizetype lineStart = lineStartOf(text, start);
  while (true) {
    LinePrefix line = analyse(text, lineStart);
    // Lines with an attachment are left out, so the result can be empty.
    if (!QStringView(text).sliced(line.lineStart, line.lineEnd - line.lineStart).contains(QChar(kAttachmentChar)))
      lines.append(std::move(line));
    const qsizetype next = lineEndOf(text, lineStart) + 1;
    if (next > end || next > text.size()) break;
    lineStart = next;
  }
  // Blank lines are dropped from a selection of several lines, but only if another line remains. A
  // single blank line is kept.
  if (lines.size() >= 2) {
    QList<LinePrefix> kept;
    for (const LinePrefix &line : lines) {
      if (!line.isBlankLine()) kept.append(line);
    }
    if (!kept.isEmpty()) return kept;
  }
  return lines;
}

QString LinePrefix::markerText() const {
  if (!hasMarker()) return {};
  return text.mid(markerStart, markerEnd - markerStart);
}

bool LinePrefix::isGlyphCheckbox() const {
  if (!hasMarker() || markerEnd - markerStart != 1) return false;
  return text[markerStart] == u'☐' || text[markerStart] == u'☑';
}

bool LinePrefix::hasCheckbox() const { return checkboxAt.has_value() || (glyphMarker && isGlyphCheckbox()); }

bool LinePrefix::isNumbered() const {
  if (!hasMarker() || glyphMarker) return false;
  const char16_t c = text[markerStart].unicode();
  return c >= u'0' && c <= u'9';
}

bool LinePrefix::isBullet() const { return hasMarker() && !hasCheckbox() && !isNumbered(); }

bool LinePrefix::isBlankLine() const {
  return text::isBlank(QStringView(text).sliced(lineStart, lineEnd - lineStart));
}

bool LinePrefix::isItemTextBlank() const {
  // Without a marker the whole line is tested, so quote marks alone make it not blank.
  const qsizetype from = hasMarker() ? contentStart : lineStart;
  return text::isBlank(QStringView(text).sliced(from, lineEnd - from));
}

bool LinePrefix::caretEndsChecklistItem(qsizetype caret) const {
  return hasCheckbox() && caret == lineEnd &&
         !text::isBlank(QStringView(text).sliced(contentStart, lineEnd - contentStart));
}

PrecedingItems LinePrefix::precedingItems() const { return PrecedingItems(*this); }

// True for text that directly follows a line that is not blank, and so can still belong to the
// paragraph above. Quotes, headings, rules and fences start something of their own.
bool LinePrefix::isLazyContinuation() const {
  if (lineStart == 0 || quoteEnd != indentEnd || headingLevel != 0) return false;
  const QStringView line = QStringView(text).sliced(lineStart, lineEnd - lineStart);
  if (isThematicBreak(line) || line.startsWith(u"```") || line.startsWith(u"~~~")) return false;
  const qsizetype above = lineStartOf(text, lineStart - 1);
  return !text::isBlank(QStringView(text).sliced(above, lineStart - 1 - above));
}

// Walks upwards and passes over blank lines and indented text. An unindented line that continues
// no paragraph ends the list, and m_done keeps later calls from going past it. Items inside quotes
// are not returned.
std::optional<LinePrefix> PrecedingItems::next() {
  while (!m_done && m_lineStart > 0) {
    m_lineStart = lineStartOf(m_text, m_lineStart - 1);
    const qsizetype end = lineEndOf(m_text, m_lineStart);
    if (text::isBlank(QStringView(m_text).sliced(m_lineStart, end - m_lineStart))) continue;
    LinePrefix line = LinePrefix::analyse(m_text, m_lineStart);
    if (line.hasMarker() && line.quoteEnd == line.indentEnd) return line;
    if (line.lineStart == line.indentEnd && !line.isLazyContinuation()) m_done = true;
  }
  return std::nullopt;
}

std::optional<LinePrefix> LinePrefix::parentItem() const {
  const qsizetype column = markerColumn();
  PrecedingItems items(*this);
  while (auto item = items.next()) {
    // The nearest item above with a smaller column is the parent; siblings and deeper items are
    // passed over.
    if (item->markerColumn() < column) return item;
  }
  return std::nullopt;
}

int LinePrefix::nestingDepth() const {
  int depth = 0;
  std::optional<LinePrefix> parent = parentItem();
  while (parent) {
    ++depth;
    // Ends because every parent lies further up with a smaller column. In "- a\n  - b\n    - c"
    // the last item has depth 2.
    parent = parent->parentItem();
  }
  return depth;
}

std::optional<LinePrefix> LinePrefix::previousSibling() const {
  const qsizetype column = markerColumn();
  PrecedingItems items(*this);
  while (auto item = items.next()) {
    if (item->markerColumn() == column) return item;
    // A smaller column means the parent was reached first, so the item has no sibling above it.
    if (item->markerColumn() < column) return std::nullopt;
  }
  return std::nullopt;
}

QString LinePrefix::nextItemMarker() const {
  QString marker = markerText();
  const qsizetype gapEnd = checkboxAt ? *checkboxAt : contentStart;
  QString gap = hasMarker() ? text.mid(markerEnd, gapEnd - markerEnd) : QString();
  // A bare marker at the end of its line has no gap to copy, yet the next item needs one.
  if (gap.isEmpty()) gap = QStringLiteral(" ");
  if (marker == u"☑") marker = QStringLiteral("☐");
  if (isNumbered()) {
    const QChar delimiter = marker.back();
    const qint64 n = QStringView(marker).chopped(1).toLongLong();
    // "12)" becomes "13)" with its delimiter kept, while 999999999 is repeated. A ticked box is
    // continued by an open one.
    if (n + 1 <= kMaxItemNumber) marker = QString::number(n + 1) + delimiter;
  }
  QString result = marker + gap;
  if (checkboxAt) result += QStringLiteral("[ ] ");
  return result;
}

QString LinePrefix::newChecklistPrefix() const {
  const qsizetype prefixEnd = hasMarker() ? markerStart : quoteEnd;
  QString prefix = text.mid(lineStart, prefixEnd - lineStart);
  // Only a line with a Markdown checkbox passes on its marker and "[ ]"; others get the glyph box
  // behind their indent and quote marks.
  if (glyphMarker || !checkboxAt) return prefix + QStringLiteral("☐ ");
  return prefix + markerText() + QStringLiteral(" [ ] ");
}

std::optional<LinePrefix> LinePrefix::previousChecklistItem() const {
  qsizetype start = lineStart;
  while (start > 0) {
    start = lineStartOf(text, start - 1);
    LinePrefix line = analyse(text, start);
    // Checklist items without text are passed over, and the search can go up to the first line.
    if (line.hasCheckbox() && !line.isItemTextBlank()) return line;
  }
  return std::nullopt;
}

std::optional<LinePrefix> LinePrefix::ofListItemAt() const {
  // An unindented line that is not blank ends the details of every item above it: only the
  // items from the last such line on can hold this one, and the first of them that does is
  // the item.
  qsizetype from = lineStart;
  while (from > 0) {
    from = lineStartOf(text, from - 1);
    const QStringView line = QStringView(text).sliced(from, lineEndOf(text, from) - from);
    // Leaves `from` on the unindented line itself, which may be the item being looked for.
    if (!line.isEmpty() && line[0] != u' ' && line[0] != u'\t' && !text::isBlank(line)) break;
  }
  for (qsizetype start = from; start < lineStart; start = lineEndOf(text, start) + 1) {
    const std::optional<ChecklistLine> item = checklistLineAt(text, start);
    if (!item) continue;
    const std::optional<TaskLine> task = findTaskLine(text, *item);
    // The whole line has to lie within the item's details; its end may be one past theirs.
    if (task && task->details && task->details->start <= lineStart && lineEnd <= task->details->end + 1)
      return analyse(text, start);
  }
  return std::nullopt;
}

}  // namespace tuvo
