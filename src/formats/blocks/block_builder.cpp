/*
 * Cuts a rich body into lines and reads them top to bottom into blocks; markdown goes to the
 * markdown reader instead. A line is tried as blank, as a table, as a list item, and last as
 * heading or paragraph text. Paragraph lines gather in m_pendingRuns and list items on the
 * m_openLists stack, and both reach m_blocks only when flushed or closed. At most one of the two
 * holds content between lines, which keeps the blocks in text order.
 */
#include "formats/blocks/block_builder.h"

#include "core/text/text.h"
#include "formats/blocks/markdown_reader.h"

namespace tuvo {

BlockBuilder::BlockBuilder(QString text, const QList<FormatSpan> &spans) : m_text(std::move(text)) {
  for (const FormatSpan &s : spans) {
    if (s.format == NoteFormat::bold || s.format == NoteFormat::italic) m_inlineSpans.append(s);
    else m_paragraphSpans.append(s);
  }
}

Blocks blocksFromNote(const QString &text, const QList<FormatSpan> &spans, bool isMarkdown) {
  if (isMarkdown) return markdownToBlocks(text);
  return BlockBuilder(text, spans).build();
}

Blocks BlockBuilder::build() {
  qsizetype start = 0;
  while (true) {
    const qsizetype nl = m_text.indexOf(u'\n', start);
    // Text after the last newline is a line too, even when empty: "a\n" gives 0-1 and 2-2, and an
    // empty text gives 0-0.
    m_lines.append({start, nl < 0 ? m_text.size() : nl});
    if (nl < 0) break;
    start = nl + 1;
  }
  qsizetype i = 0;
  while (i < m_lines.size()) {
    const Line line = m_lines[i];
    if (text::isBlank(QStringView(m_text).sliced(line.start, line.end - line.start))) {
      flushParagraph();
      closeAllLists();
      ++i;
      continue;
    }
    if (auto table = tryTable(i)) {
      flushParagraph();
      closeAllLists();
      m_blocks.append(std::move(table->first));
      i = table->second;
      continue;
    }
    if (tryListItem(line.start, line.end)) {
      // Flushing after the call keeps the order: pending runs exist only while no list is open, so
      // tryListItem cannot have moved a list into m_blocks ahead of them.
      flushParagraph();
      ++i;
      continue;
    }
    closeAllLists();
    const auto format = paragraphFormatAt(line.start, line.end);
    if (!format) {
      if (!m_pendingRuns) m_pendingRuns = InlineRuns();
      if (!m_pendingRuns->isEmpty()) m_pendingRuns->append(InlineRun::lineBreak());
      m_pendingRuns->append(inlineRuns(line.start, line.end));
    } else {
      flushParagraph();
      m_blocks.append(Block::heading(*format == NoteFormat::heading ? 1 : 2, inlineRuns(line.start, line.end)));
    }
    ++i;
  }
  flushParagraph();
  closeAllLists();
  return m_blocks;
}

void BlockBuilder::flushParagraph() {
  if (m_pendingRuns && !m_pendingRuns->isEmpty()) m_blocks.append(Block::paragraph(*m_pendingRuns));
  m_pendingRuns.reset();
}

void BlockBuilder::closeAllLists() {
  while (!m_openLists.isEmpty()) closeList();
}

// The list leaves the stack first, so back() is then its parent. It goes into the parent's last
// item, after that item's paragraph, or to the top level when no list is left open.
void BlockBuilder::closeList() {
  OpenList open = m_openLists.takeLast();
  Block list = Block::list(open.ordered, open.start, std::move(open.items));
  if (!m_openLists.isEmpty() && !m_openLists.back().items.isEmpty())
    m_openLists.back().items.back().blocks.append(std::move(list));
  else
    m_blocks.append(std::move(list));
}

std::optional<NoteFormat> BlockBuilder::paragraphFormatAt(qsizetype s, qsizetype e) const {
  std::optional<NoteFormat> found;
  for (const FormatSpan &span : m_paragraphSpans) {
    // Ranges are half-open and one shared character is enough. A heading wins at once; otherwise
    // the last overlapping span decides.
    if (!(span.start < e && s < span.end)) continue;
    if (span.format == NoteFormat::heading) return NoteFormat::heading;
    found = span.format;
  }
  return found;
}

InlineRuns BlockBuilder::inlineRuns(qsizetype s, qsizetype e) const {
  if (s >= e) return {};
  QList<qsizetype> cuts{s, e};
  for (const FormatSpan &span : m_inlineSpans) {
    if (span.start > s && span.start < e) cuts.append(span.start);
    if (span.end > s && span.end < e) cuts.append(span.end);
  }
  std::sort(cuts.begin(), cuts.end());
  // Spans that share a boundary would otherwise produce empty runs.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  InlineRuns runs;
  for (qsizetype k = 0; k + 1 < cuts.size(); ++k) {
    const qsizetype a = cuts[k], b = cuts[k + 1];
    PasteStyles styles;
    for (const FormatSpan &span : m_inlineSpans) {
      if (span.start <= a && span.end >= b)
        styles = styles.with(span.format == NoteFormat::bold ? PasteStyle::bold : PasteStyle::italic);
    }
    runs.append(InlineRun::textRun(m_text.mid(a, b - a), styles));
  }
  return runs;
}

bool BlockBuilder::tryListItem(qsizetype s, qsizetype e) {
  qsizetype n = 0;
  while (s + n < e && (m_text[s + n] == u' ' || m_text[s + n] == u'\t')) ++n;
  // Two leading blanks make a level and a tab counts as one blank, so three spaces are level 1.
  // The glyph has no say in the level.
  const int level = int(n / 2);
  const QStringView rest = QStringView(m_text).sliced(s + n, e - s - n);
  static const QString kGlyphs[] = {QStringLiteral("• "), QStringLiteral("◦ "), QStringLiteral("▪ "),
                                    QStringLiteral("☐ "), QStringLiteral("☑ ")};
  qsizetype markerLength = 0;
  bool ordered = false;
  qint64 number = 1;
  std::optional<bool> checked;
  for (const QString &g : kGlyphs) {
    if (rest.startsWith(g)) {
      markerLength = g.size();
      if (g == kGlyphs[3]) checked = false;
      if (g == kGlyphs[4]) checked = true;
      break;
    }
  }
  if (markerLength == 0) {
    // "^(\d{1,9})\. "
    qsizetype d = 0;
    while (d < rest.size() && d < 10 && rest[d] >= u'0' && rest[d] <= u'9') ++d;
    // The scan stops at ten digits, so a longer number is refused here. The size check comes
    // before rest[d + 1] is read.
    if (d < 1 || d > 9 || d + 1 >= rest.size() || rest[d] != u'.' || rest[d + 1] != u' ') return false;
    ordered = true;
    number = rest.first(d).toLongLong();
    markerLength = d + 2;
  }
  const InlineRuns runs = inlineRuns(s + n + markerLength, e);
  ListItem item{runs.isEmpty() ? Blocks() : Blocks{Block::paragraph(runs)}, checked};
  while (!m_openLists.isEmpty() && m_openLists.back().level > level) closeList();
  // Deeper lists are closed by now. An item of the same kind joins the open list and its own
  // number is dropped; a change between ordered and unordered starts a new list.
  if (!m_openLists.isEmpty() && m_openLists.back().level == level) {
    if (m_openLists.back().ordered == ordered) {
      m_openLists.back().items.append(std::move(item));
      return true;
    }
    closeList();
  }
  m_openLists.append({level, ordered, ordered ? number : 1, {std::move(item)}});
  return true;
}

bool BlockBuilder::isTableLine(qsizetype i) const {
  // Out-of-range indexes give false, which lets tryTable ask for i + 1 and run past the last line.
  if (i < 0 || i >= m_lines.size()) return false;
  const Line &l = m_lines[i];
  return text::trimStart(QStringView(m_text).sliced(l.start, l.end - l.start)).startsWith(u'|');
}

std::optional<std::pair<Block, qsizetype>> BlockBuilder::tryTable(qsizetype i) const {
  if (!isTableLine(i) || !isTableLine(i + 1)) return std::nullopt;
  // Without a delimiter row as its second line no table can come out; checking first
  // keeps a long run of pipe lines from being parsed again at every line.
  const Line &second = m_lines[i + 1];
  const QStringView delimiter = QStringView(m_text).sliced(second.start, second.end - second.start);
  if (!delimiter.contains(u'-') || std::any_of(delimiter.begin(), delimiter.end(), [](QChar c) {
        return c != u'|' && c != u'-' && c != u':' && !text::isWhiteSpace(c.unicode());
      }))
    return std::nullopt;
  qsizetype k = i + 2;
  while (isTableLine(k)) ++k;
  const qsizetype from = m_lines[i].start;
  const qsizetype to = m_lines[k - 1].end;
  const Blocks blocks = markdownToBlocks(QStringView(m_text).sliced(from, to - from));
  // The markdown reader has the last word: unless the lines make exactly one table, they are read
  // as list items or text.
  if (blocks.size() != 1 || blocks.front().kind != Block::Kind::table) return std::nullopt;
  return std::pair{blocks.front(), k};
}

}  // namespace tuvo
