/*
 * Holds the rules that turn HTML text into inline runs and tidy the runs and blocks made from
 * them. Text nodes pass through collapseHtmlWhitespace into a RunAccumulator, and flush() takes
 * the finished runs out as a paragraph. Whether a space may be added depends on the last run
 * collected so far, so text has to arrive in document order. mergeCodeLines and
 * foldChecklistParagraphs work later, on block lists that are already built. inlineRunsOfBlocks
 * goes the other way and flattens blocks into runs for places that can hold no blocks.
 */
#include "formats/html_import/html_reading_rules.h"

#include "core/text/attachment_char.h"
#include "core/text/text.h"
#include "formats/html_dom.h"

namespace tuvo {
namespace {

// Zero width space, word joiner, byte order mark and soft hyphen have no visible form and would
// break up words in a search. kAttachmentChar is removed because the program gives it a meaning of
// its own, which pasted text must not imitate.
bool isDroppedChar(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x200B || u == 0x2060 || u == 0xFEFF || u == 0x00AD || u == kAttachmentChar;
}

// Both below write into a buffer sized for the input: they run over every text node of
// an import, and appending one character at a time was a large part of it.
QString cleanText(QStringView raw) {
  // The buffer starts uninitialised. Each character read writes at most one, so the input size is
  // enough, and truncate() cuts off the tail that was not written.
  QString s(raw.size(), Qt::Uninitialized);
  QChar *out = s.data();
  qsizetype n = 0;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    if (c == u'\r') {
      out[n++] = u'\n';
      // Skips the LF of a CR LF pair so that it counts as one newline: "a\r\nb\rc" becomes
      // "a\nb\nc".
      if (i + 1 < raw.size() && raw[i + 1] == u'\n') ++i;
    } else if (!isDroppedChar(c)) {
      out[n++] = c;
    }
  }
  s.truncate(n);
  return s;
}

QString collapseBlanks(QStringView s) {
  QString result(s.size(), Qt::Uninitialized);
  QChar *out = result.data();
  qsizetype n = 0;
  bool inRun = false;
  for (const QChar c : s) {
    // The no-break space is left out on purpose: it must not collapse, and the caller converts it
    // afterwards.
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\f') {
      if (!inRun) out[n++] = u' ';
      inRun = true;
    } else {
      out[n++] = c;
      inRun = false;
    }
  }
  result.truncate(n);
  return result;
}

bool isBlankTextRun(const InlineRun &run) { return run.isText() && text::isBlank(run.text); }

// "^\s*(☐|☑|☒|✅|\[ \]|\[[xX]\])\s+": the length of the match and the state, or -1.
qsizetype matchLeadingBox(const QString &s, bool allowBrackets, bool *checked) {
  // With allowBrackets false only the three ballot boxes count, not ✅ or typed brackets. For " [x]
  // done" p is 1, the box ends at 4 and the result is 5, the index of the d.
  qsizetype p = 0;
  while (p < s.size() && text::isWhiteSpace(s[p].unicode())) ++p;
  if (p >= s.size()) return -1;
  qsizetype boxEnd = -1;
  const char16_t c = s[p].unicode();
  if (c == u'☐' || c == u'☑' || c == u'☒') {
    *checked = c != u'☐';
    boxEnd = p + 1;
  } else if (allowBrackets && c == u'✅') {
    *checked = true;
    boxEnd = p + 1;
  } else if (allowBrackets && c == u'[' && p + 2 < s.size() && s[p + 2] == u']' &&
             (s[p + 1] == u' ' || s[p + 1] == u'x' || s[p + 1] == u'X')) {
    *checked = s[p + 1] != u' ';
    boxEnd = p + 3;
  } else {
    return -1;
  }
  qsizetype q = boxEnd;
  while (q < s.size() && text::isWhiteSpace(s[q].unicode())) ++q;
  // Without white space after the box there is no match, so "[x]y" stays text. *checked may
  // already be written by then, so callers must look at the result first.
  if (q == boxEnd) return -1;
  return q;
}

void breakRuns(InlineRuns &out) {
  // Adds no break at the very start and none after another break, so nested blocks can each ask
  // for one without leaving empty lines.
  if (!out.isEmpty() && !out.back().isLineBreak()) out.append(InlineRun::lineBreak());
}

void flattenInto(InlineRuns &out, const Blocks &blocks, const QString &prefix, int depth);

void flattenBlock(InlineRuns &out, const Block &b, const QString &prefix, int depth) {
  switch (b.kind) {
    case Block::Kind::paragraph:
    case Block::Kind::heading:
      breakRuns(out);
      if (!prefix.isEmpty()) out.append(InlineRun::textRun(prefix));
      out.append(b.runs);
      break;
    case Block::Kind::list:
      for (qsizetype l = 0; l < b.items.size(); ++l) {
        const ListItem &item = b.items[l];
        QString marker;
        // A checkbox state takes precedence over numbering. Numbers count on from the start value,
        // so the second item of a list starting at 3 gets "4. ".
        if (item.checked) marker = *item.checked ? QStringLiteral("☑ ") : QStringLiteral("☐ ");
        else if (b.ordered) marker = QString::number(b.start + l) + QStringLiteral(". ");
        else marker = QStringLiteral("• ");
        breakRuns(out);
        // The marker is handed down, not written here, so that it lands after the paragraph's own
        // breakRuns() and stays on the line of its text.
        flattenInto(out, item.blocks, marker, depth + 1);
      }
      break;
    case Block::Kind::quote:
      breakRuns(out);
      flattenInto(out, b.blocks, {}, depth + 1);
      break;
    case Block::Kind::code: {
      breakRuns(out);
      QString code = b.code;
      // A code run is inline and has no lines, so newlines become spaces.
      code.replace(u'\n', u' ');
      out.append(InlineRun::codeRun(code));
      break;
    }
    case Block::Kind::table:
      for (const TableRow &row : b.rows) {
        breakRuns(out);
        for (qsizetype c = 0; c < row.size(); ++c) {
          if (c > 0) out.append(InlineRun::textRun(QStringLiteral(" · ")));
          out.append(row[c]);
        }
      }
      break;
    case Block::Kind::math:
      breakRuns(out);
      out.append(InlineRun::mathRun(b.code));
      break;
    case Block::Kind::rule:
      breakRuns(out);
      break;
  }
}

void flattenInto(InlineRuns &out, const Blocks &blocks, const QString &prefix, int depth) {
  for (const Block &b : blocks) flattenBlock(out, b, prefix, depth);
}

}  // namespace

void HtmlBlockSink::flush() {
  // Has to be read before takeRuns(), which empties the accumulator. With nothing collected it is
  // false, so a flush between two blocks does not count as a blank paragraph.
  const bool blank = onlyBlankRuns(runs);
  InlineRuns taken = takeRuns(runs);
  if (!taken.isEmpty()) blocks.append(Block::paragraph(std::move(taken)));
  if (blank) sawBlankParagraph = true;
}

void HtmlBlockSink::addList(Block list) {
  // The mark is used up here: one blank paragraph separates the next list and not the one after
  // it.
  list.separate = sawBlankParagraph;
  sawBlankParagraph = false;
  blocks.append(std::move(list));
}

void collapseHtmlWhitespace(RunAccumulator &acc, QStringView raw, const InlineContext &context) {
  const QString s = cleanText(raw);
  if (context.preformatted) {
    // Preformatted text keeps its spaces, and every newline becomes a break: "a  b\nc" gives a
    // text run, a break and a text run.
    const QList<QStringView> lines = QStringView(s).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) acc.runs.append(InlineRun::lineBreak());
      QString line = lines[i].toString();
      line.replace(QChar(0xA0), u' ');
      appendTextRun(acc, line, context);
    }
    return;
  }
  if (context.preLine && s.contains(u'\n')) {
    // Newlines count but blanks still collapse. Both flags are cleared in the copy so that the
    // call for each line goes to the plain branch at the end.
    InlineContext flat = context;
    flat.preformatted = false;
    flat.preLine = false;
    const QList<QStringView> lines = QStringView(s).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) {
        // Blanks around the newline vanish: "a \n b" becomes a, a break and b. The leading blank
        // of the next line is dropped by the call below, which sees the break.
        trimTrailingSpace(acc);
        acc.runs.append(InlineRun::lineBreak());
      }
      collapseHtmlWhitespace(acc, lines[i], flat);
    }
    return;
  }
  QString collapsed = collapseBlanks(s);
  // A blank at the start of a line or after a run that ends in a space is dropped, so "x "
  // followed by " y" reads "x y". The no-break spaces are converted after this, or they would be
  // trimmed and collapsed as well.
  if (collapsed.startsWith(u' ') && atLineStart(acc)) collapsed.remove(0, 1);
  collapsed.replace(QChar(0xA0), u' ');
  appendTextRun(acc, collapsed, context);
}

void appendTextRun(RunAccumulator &acc, const QString &text, const InlineContext &context) {
  if (text.isEmpty()) return;
  if (!acc.runs.isEmpty()) {
    InlineRun &last = acc.runs.back();
    // Text with the same link and styles extends the last run, so a sentence spread over several
    // text nodes stays one run.
    if (last.isText() && last.link == context.link && last.styles == context.styles) {
      last.text += text;
      return;
    }
  }
  acc.runs.append(InlineRun::textRun(text, context.styles, context.link));
}

bool atLineStart(const RunAccumulator &acc) {
  if (acc.runs.isEmpty()) return true;
  const InlineRun &last = acc.runs.back();
  if (last.isLineBreak()) return true;
  // A trailing space counts as a line start, since a second one would be a double. After code,
  // math or an image the answer is false and the space is kept.
  if (last.isText()) return last.text.endsWith(u' ');
  return false;
}

void trimTrailingSpace(RunAccumulator &acc) {
  if (acc.runs.isEmpty()) return;
  InlineRun &last = acc.runs.back();
  if (!last.isText() || !last.text.endsWith(u' ')) return;
  last.text = text::trimEnd(last.text);
  // A run that was nothing but blanks is removed, so no empty text run stays behind.
  if (last.text.isEmpty()) acc.runs.removeLast();
}

void addLineBreak(RunAccumulator &acc) {
  trimTrailingSpace(acc);
  acc.runs.append(InlineRun::lineBreak());
}

bool onlyBlankRuns(const RunAccumulator &acc) {
  // all_of is true for an empty list, which would report a blank paragraph where there was no
  // content at all.
  if (acc.runs.isEmpty()) return false;
  return std::all_of(acc.runs.begin(), acc.runs.end(),
                     [](const InlineRun &r) { return r.isLineBreak() || isBlankTextRun(r); });
}

InlineRuns takeRuns(RunAccumulator &acc) {
  InlineRuns &runs = acc.runs;
  trimTrailingSpace(acc);
  while (!runs.isEmpty() && runs.back().isLineBreak()) {
    runs.removeLast();
    // Removing a break can expose a run that ends in a space, so trimming alternates with removal
    // until neither applies.
    trimTrailingSpace(acc);
  }
  while (!runs.isEmpty() && runs.front().isLineBreak()) runs.removeFirst();
  if (!runs.isEmpty() && runs.front().isText()) {
    runs.front().text = text::trimStart(runs.front().text);
    if (runs.front().text.isEmpty()) runs.removeFirst();
  }
  // Blank runs with different styles are not merged and can survive the trimming; if nothing else
  // is left, the result is empty.
  const bool visible = std::any_of(runs.begin(), runs.end(),
                                   [](const InlineRun &r) { return !r.isLineBreak() && !isBlankTextRun(r); });
  // Copied before the clear, because runs refers to the accumulator's own list.
  InlineRuns result = visible ? runs : InlineRuns();
  runs.clear();
  return result;
}

LeadingCheckbox leadingCheckbox(const Block &block) {
  if (block.kind != Block::Kind::paragraph || block.runs.isEmpty() || !block.runs.front().isText())
    return {std::nullopt, block};
  bool checked = false;
  const InlineRun &first = block.runs.front();
  const qsizetype end = matchLeadingBox(first.text, true, &checked);
  if (end < 0) return {std::nullopt, block};
  InlineRuns runs;
  const QString rest = first.text.mid(end);
  // When the box was all the run held, as in a plain "☑ " before a bold word, no empty run is
  // added. What is left keeps the styles and link of the run.
  if (!rest.isEmpty()) runs.append(InlineRun::textRun(rest, first.styles, first.link));
  runs.append(block.runs.mid(1));
  return {checked, Block::paragraph(std::move(runs))};
}

PasteAlign cellAlign(const formats::HtmlNode &cell, const QString &textAlign) {
  // The CSS value wins over the align attribute. Left, start, justify and unknown values all give
  // none.
  const QString value = (textAlign.isEmpty() ? cell.attribute(u"align") : textAlign).trimmed().toLower();
  if (value == u"center") return PasteAlign::center;
  if (value == u"right" || value == u"end") return PasteAlign::right;
  return PasteAlign::none;
}

InlineRuns withoutBold(const InlineRuns &runs) {
  InlineRuns out = runs;
  for (InlineRun &r : out) {
    if (r.isText() || r.isCode()) r.styles = r.styles.without(PasteStyle::bold);
  }
  return out;
}

InlineRuns headingRuns(const InlineRuns &runs) {
  bool any = false;
  for (const InlineRun &r : runs) {
    if (!r.isText() || text::isBlank(r.text)) continue;
    // One visible text run without bold is enough to keep the runs as they are, because bold then
    // marks a difference. Blank runs and other kinds are not asked.
    if (!r.styles.has(PasteStyle::bold)) return runs;
    any = true;
  }
  // With no visible text, such as a heading that is just an image, the runs are returned
  // unchanged.
  return any ? withoutBold(runs) : runs;
}

InlineRuns inlineRunsOfBlocks(const Blocks &blocks, const QString &prefix) {
  InlineRuns out;
  flattenInto(out, blocks, prefix, 0);
  while (!out.isEmpty() && out.back().isLineBreak()) out.removeLast();
  return out;
}

// Both passes compact the list in place: a long note's blocks are not copied.
Blocks mergeCodeLines(Blocks blocks) {
  const auto isOneLine = [](const Block &b) {
    return b.kind == Block::Kind::code && !b.language && !b.code.contains(u'\n');
  };
  // kept is the write position and never passes i, so blocks can be moved forward within the same
  // list.
  qsizetype kept = 0;
  bool lastMergeable = false;
  for (qsizetype i = 0; i < blocks.size(); ++i) {
    Block &b = blocks[i];
    if (isOneLine(b) && lastMergeable && kept > 0) {
      Block &into = blocks[kept - 1];
      into.code += u'\n';
      into.code += b.code;
      // lastMergeable stays true although the merged block now holds a newline, so a third line
      // joins too: a, b, c become "a\nb\nc".
      continue;
    }
    lastMergeable = isOneLine(b);
    // Skipped when both positions are equal, as a block must not be moved onto itself.
    if (kept != i) blocks[kept] = std::move(b);
    ++kept;
  }
  blocks.resize(kept);
  return blocks;
}

Blocks foldChecklistParagraphs(Blocks blocks) {
  qsizetype kept = 0;
  for (qsizetype i = 0; i < blocks.size(); ++i) {
    Block &b = blocks[i];
    bool checked = false;
    qsizetype end = -1;
    if (b.kind == Block::Kind::paragraph && !b.runs.isEmpty() && b.runs.front().isText())
      end = matchLeadingBox(b.runs.front().text, false, &checked);
    if (end < 0) {
      if (kept != i) blocks[kept] = std::move(b);
      ++kept;
      continue;
    }
    // The item is built completely before anything is written, because blocks[kept] can be this
    // very block.
    const InlineRun &first = b.runs.front();
    InlineRuns runs;
    const QString rest = first.text.mid(end);
    if (!rest.isEmpty()) runs.append(InlineRun::textRun(rest, first.styles, first.link));
    runs.append(b.runs.mid(1));
    ListItem item{{Block::paragraph(std::move(runs))}, checked};
    Block *last = kept > 0 ? &blocks[kept - 1] : nullptr;
    // An existing list is extended if it is unordered and every item has a state, so a plain list
    // before the boxes is left alone. "☐ open" and "☑ done" in a row end up as two items of one
    // list.
    if (last && last->kind == Block::Kind::list && !last->ordered &&
        std::all_of(last->items.begin(), last->items.end(), [](const ListItem &li) { return li.checked.has_value(); })) {
      Block merged = Block::list(false, 1, std::move(last->items));
      merged.items.append(std::move(item));
      *last = std::move(merged);
    } else {
      blocks[kept++] = Block::list(false, 1, {std::move(item)});
    }
  }
  blocks.resize(kept);
  return blocks;
}

formats::HtmlNode *htmlNextElement(const formats::HtmlNode *node) {
  if (!node) return nullptr;
  const formats::HtmlNode *parent = node->parent();
  // Gives null for elements at the top of the document, whose parent is not an element, and for
  // text nodes in the check below.
  if (!parent || !parent->isElement()) return nullptr;
  if (!node->isElement()) return nullptr;
  return node->nextElementSibling();
}

QStringList classesOf(const formats::HtmlNode &element) {
  QStringList out;
  const QString value = element.attribute(u"class");
  qsizetype i = 0;
  // Splits at the HTML white space characters. Repeated blanks give no empty names, and order and
  // duplicates are kept.
  while (i < value.size()) {
    while (i < value.size() && (value[i] == u' ' || value[i] == u'\t' || value[i] == u'\n' || value[i] == u'\f' || value[i] == u'\r')) ++i;
    qsizetype j = i;
    while (j < value.size() && !(value[j] == u' ' || value[j] == u'\t' || value[j] == u'\n' || value[j] == u'\f' || value[j] == u'\r')) ++j;
    if (j > i) out.append(value.mid(i, j - i));
    i = j;
  }
  return out;
}

bool hasClassName(const formats::HtmlNode &element, QStringView name) { return element.hasClass(name); }

formats::HtmlNode *findDescendant(const formats::HtmlNode &element,
                                  const std::function<bool(const formats::HtmlNode &)> &test) {
  // An explicit stack keeps deep documents from exhausting the call stack. Children are pushed in
  // reverse, so the first child is popped first and the match returned is the first in document
  // order. The element itself is not tested.
  std::vector<formats::HtmlNode *> stack(element.children().rbegin(), element.children().rend());
  while (!stack.empty()) {
    formats::HtmlNode *n = stack.back();
    stack.pop_back();
    if (n->isElement() && test(*n)) return n;
    stack.insert(stack.end(), n->children().rbegin(), n->children().rend());
  }
  return nullptr;
}

bool hasVisibleRuns(const InlineRuns &runs) {
  for (const InlineRun &r : runs) {
    switch (r.kind) {
      case InlineRun::Kind::text:
      case InlineRun::Kind::math:
        if (!text::isBlank(r.text)) return true;
        break;
      case InlineRun::Kind::code:
        // Code made of blanks still counts as visible, unlike text and math, where blanks count as
        // nothing.
        if (!r.text.isEmpty()) return true;
        break;
      case InlineRun::Kind::image:
        return true;
      case InlineRun::Kind::lineBreak:
        break;
    }
  }
  return false;
}

}  // namespace tuvo
