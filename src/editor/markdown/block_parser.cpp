// Block structure: the CommonMark line-by-line algorithm (open containers are matched
// against each line, new blocks opened, the rest added to the tip), with tables and
// display formulas. Inline content is parsed afterwards, once every link reference
// definition is known.
#include "editor/markdown/block_parser.h"

#include "editor/markdown/inline_parser.h"
#include "editor/markdown/unit_scan.h"

namespace tuvo::markdown {

using namespace detail;

namespace {

constexpr int kCodeIndent = 4;

// Blanks may stand anywhere between the markers, but the markers must be one and the same
// character: "* * *" counts three and passes, "**-" fails at the third character and "--" fails on
// the count.
bool isThematicBreak(QStringView s) {
  QChar marker;
  int count = 0;
  for (const QChar c : s) {
    if (c == u' ' || c == u'\t') continue;
    if (c != u'*' && c != u'-' && c != u'_') return false;
    if (count == 0) marker = c;
    else if (c != marker) return false;
    ++count;
  }
  return count >= 3;
}

// "=+" or "-+" followed by blanks only: 1 or 2, else 0.
int setextLevel(QStringView s) {
  // No leading blank is skipped, so the caller passes the line from its first non-blank. In "== ="
  // the run ends at 2 and the blanks at 3, short of the size 4, and the result is 0.
  if (s.isEmpty() || (s[0] != u'=' && s[0] != u'-')) return 0;
  const QChar c = s[0];
  qsizetype i = 0;
  while (i < s.size() && s[i] == c) ++i;
  while (i < s.size() && isSpaceOrTab(s[i].unicode())) ++i;
  if (i != s.size()) return 0;
  return c == u'=' ? 1 : 2;
}

// A heading's level as text; the six are constants, not a string made for each heading.
QString levelText(qsizetype level) {
  static const QString kLevels[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
  return level >= 1 && level <= 6 ? kLevels[level - 1] : QString::number(level);
}

bool isBlankText(QStringView s) {
  for (const QChar c : s)
    if (c != u' ' && c != u'\t') return false;
  return true;
}

}  // namespace

// With a scratch, the working vectors of the previous parse are swapped in and then cleared, so
// their capacity is used again instead of being allocated anew. Clearing happens here because the
// destructor hands them back still filled. The text arena starts at the source size plus 16 units,
// but at most 8192.
BlockParser::BlockParser(TreeBuilder &tree, const ParseOptions &options, Scratch *scratch)
    : m_tree(tree), m_options(options), m_scratch(scratch),
      m_texts(std::min<qsizetype>(tree.source().size() + 16, 8192)) {
  if (m_scratch == nullptr) return;
  m_lines.swap(m_scratch->lines);
  m_content.swap(m_scratch->content);
  m_blockSlots.swap(m_scratch->blockSlots);
  m_inlineLeaves.swap(m_scratch->inlineLeaves);
  std::swap(m_blocks, m_scratch->blocks);
  m_lines.clear();
  m_content.clear();
  m_blockSlots.clear();
  m_inlineLeaves.clear();
  m_blocks.clear();
}

// Gives the same five containers back to the scratch, which therefore has to outlive the parser. A
// container added to the swaps in the constructor needs its counterpart here, or its capacity is
// lost after each parse.
BlockParser::~BlockParser() {
  if (m_scratch == nullptr) return;
  m_lines.swap(m_scratch->lines);
  m_content.swap(m_scratch->content);
  m_blockSlots.swap(m_scratch->blockSlots);
  m_inlineLeaves.swap(m_scratch->inlineLeaves);
  std::swap(m_blocks, m_scratch->blocks);
}

// Blocks live in arrays of kChunk that stay where they are when the pool grows, so a Block
// reference survives later additions. Methods such as finishTable rely on this: they hold one
// while they make blocks for new nodes. A new array comes value-initialised and needs no reset.
BlockParser::Block &BlockParser::BlockPool::add() {
  if (m_used == m_chunks.size() * kChunk) {
    m_chunks.push_back(std::make_unique<Block[]>(kChunk));
    return (*this)[m_used++];
  }
  // A block of an earlier parse: its state starts afresh.
  Block &b = (*this)[m_used++];
  b = Block();
  return b;
}

// m_blockSlots maps a node id to the index of its block, with -1 for a node without one, so that
// nodes without parse state cost one int. The map at least doubles when it grows: id 5 with 4
// slots gives max(6, 8) = 8. A node that has a block already gets that one back.
BlockParser::Block &BlockParser::newData(size_t at) {
  if (at >= m_blockSlots.size()) m_blockSlots.resize(std::max(at + 1, m_blockSlots.size() * 2), -1);
  if (m_blockSlots[at] < 0) {
    m_blockSlots[at] = static_cast<int>(m_blocks.size());
    return m_blocks.add();
  }
  return m_blocks[static_cast<size_t>(m_blockSlots[at])];
}

void BlockParser::pushLine(Block &b, const ContentLine &line) {
  if (b.lines.count == 0) {
    // The start is set with the first line and not when the block is made, since lines of other
    // blocks may be added in between.
    b.lines.from = m_content.size();
  } else if (b.lines.from + b.lines.count != m_content.size()) {
    // Lines are added only to the tip, whose lines are the last ones; should another's come
    // between, the block's lines move to the end so that they stay one stretch.
    const std::vector<ContentLine> moved(m_content.begin() + b.lines.from,
                                         m_content.begin() + b.lines.from + b.lines.count);
    b.lines.from = m_content.size();
    // The lines were copied out first because a vector must not insert a range of its own
    // elements. The old entries stay in m_content, where this block no longer refers to them.
    m_content.insert(m_content.end(), moved.begin(), moved.end());
  }
  m_content.push_back(line);
  ++b.lines.count;
}

// The entry itself is removed only when it is the last in m_content. With from 4, count 3 and size
// 7 the count drops to 2, and 4 + 2 + 1 = 7 lets it go; otherwise it merely falls out of the
// block's stretch.
void BlockParser::popLine(Block &b) {
  if (b.lines.count == 0) return;
  --b.lines.count;
  if (b.lines.from + b.lines.count + 1 == m_content.size()) m_content.pop_back();
}

// The look-up for const methods: it never makes a block, and a node without one is answered with a
// shared default block.
const BlockParser::Block &BlockParser::dataAt(NodeId id) const {
  static const Block kNone;
  const auto at = static_cast<size_t>(id);
  if (at >= m_blockSlots.size() || m_blockSlots[at] < 0) return kNone;
  return m_blocks[static_cast<size_t>(m_blockSlots[at])];
}

// A line is kept as its start, the end of its text and the end of its line break. "a\r\nb" gives
// {0, 1, 3} and {3, 4, 4}; a lone "\r" ends a line too.
void BlockParser::splitLines() {
  const QString &s = m_tree.source();
  const auto *text = reinterpret_cast<const char16_t *>(s.constData());
  const qsizetype n = s.size();
  qsizetype start = 0;
  // Notes average well over 24 units a line: one growth at most for most texts.
  m_lines.reserve(static_cast<size_t>(n / 24 + 16));
  for (qsizetype i = findFirstOf<u'\n', u'\r'>(text, 0, n); i < n; i = findFirstOf<u'\n', u'\r'>(text, i, n)) {
    qsizetype eolEnd = i + 1;
    if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') eolEnd = i + 2;
    m_lines.push_back({start, i, eolEnd});
    start = eolEnd;
    i = eolEnd;
  }
  // A text that ends in a line break has start equal to n here, so no empty line is added after
  // it.
  if (start < n) m_lines.push_back({start, n, n});
}

// Feeds the lines one by one to incorporateLine, then closes what is still open from the tip
// upwards. finalize moves m_tip to the parent each time, so that loop ends once the document,
// which has no parent, is done. The inline pass comes last and works through m_inlineLeaves.
void BlockParser::run() {
  splitLines();
  m_content.reserve(m_lines.size());
  m_document = m_tree.add(Kind::Document, 0, m_tree.source().size(), true);
  data(m_document).open = true;
  m_tip = m_document;
  const QStringView source(m_tree.source());
  for (m_lineNumber = 0; m_lineNumber < static_cast<int>(m_lines.size()); ++m_lineNumber) {
    // With no block open a blank line changes nothing: a run of them costs a look each.
    const Line &line = m_lines[static_cast<size_t>(m_lineNumber)];
    if (m_tip == m_document && isBlankText(source.sliced(line.start, line.end - line.start))) continue;
    incorporateLine();
  }
  while (m_tip != kNoNode) finalize(m_tip, static_cast<int>(m_lines.size()) - 1);
  m_tree.setLinkReferenceCount(m_references.size());
  InlineParser inlines(m_tree, m_options, m_references, m_texts);
  for (NodeId leaf : m_inlineLeaves) {
    Block &b = data(leaf);
    if (m_tree.at(leaf).parent == kNoNode && leaf != m_document) continue;  // removed paragraph
    inlines.parse(leaf, b.inlines);
    // The block may live on in the scratch after this parse, so its content is released now and
    // not when the block is next used.
    b.inlines = {};
  }
}

// --- line state -------------------------------------------------------------------

void BlockParser::findNextNonspace() {
  // Between the offset and a known next non-blank there are only blanks, so the earlier
  // answer still holds; rescanning would make deep nesting cubic.
  if (m_nextNonspaceValid && m_offset <= m_nextNonspace) {
    // Only the indent depends on the current column. Whether the line is blank and where its next
    // non-blank stands are unchanged, so those members are left alone.
    m_indent = m_nextNonspaceColumn - m_column;
    m_indented = m_indent >= kCodeIndent;
    return;
  }
  m_nextNonspaceValid = true;
  qsizetype i = m_offset;
  int cols = m_column;
  QChar c;
  while (i < m_line.size()) {
    c = m_line[i];
    if (c == u' ') {
      ++i;
      ++cols;
    } else if (c == u'\t') {
      ++i;
      // Tab stops are four columns apart: a tab at column 1 adds 4 - 1 = 3 and leads to column 4.
      cols += 4 - (cols % 4);
    } else {
      break;
    }
  }
  m_blank = i >= m_line.size();
  m_nextNonspace = i;
  m_nextNonspaceColumn = cols;
  m_indent = m_nextNonspaceColumn - m_column;
  m_indented = m_indent >= kCodeIndent;
}

// Jumps to the place the last findNextNonspace found, so that must have run for the present
// offset. A tab that was half used is passed as a whole, hence the cleared flag.
void BlockParser::advanceNextNonspace() {
  m_offset = m_nextNonspace;
  m_column = m_nextNonspaceColumn;
  m_partiallyConsumedTab = false;
}

// count means columns when `columns` is set, and characters otherwise. By columns a tab can be
// split: at column 0 a count of 1 moves to column 1, leaves m_offset on the tab and sets
// m_partiallyConsumedTab; a further 3 columns finish the tab and step over it. By characters a tab
// is taken whole.
void BlockParser::advanceOffset(int count, bool columns) {
  while (count > 0 && m_offset < m_line.size()) {
    if (m_line[m_offset] == u'\t') {
      const int toTab = 4 - (m_column % 4);
      if (columns) {
        m_partiallyConsumedTab = toTab > count;
        const int advance = toTab > count ? count : toTab;
        m_column += advance;
        m_offset += m_partiallyConsumedTab ? 0 : 1;
        count -= advance;
      } else {
        m_partiallyConsumedTab = false;
        m_column += toTab;
        m_offset += 1;
        count -= 1;
      }
    } else {
      m_partiallyConsumedTab = false;
      m_offset += 1;
      m_column += 1;
      count -= 1;
    }
  }
}

// Turns an offset within m_line into one within the source, which is what nodes, markers and
// content lines store.
qsizetype BlockParser::abs(qsizetype lineOffset) const { return m_lines[static_cast<size_t>(m_lineNumber)].start + lineOffset; }

// --- the main loop ---------------------------------------------------------------------

void BlockParser::incorporateLine() {
  const Line &line = m_lines[static_cast<size_t>(m_lineNumber)];
  m_line = QStringView(m_tree.source()).mid(line.start, line.end - line.start);
  m_offset = 0;
  m_column = 0;
  m_blank = false;
  m_partiallyConsumedTab = false;
  m_nextNonspaceValid = false;
  m_oldTip = m_tip;

  // First phase: walk down the chain of open last children and ask each whether the line continues
  // it. continueBlock answers 0 for yes, 1 for no and 2 when the line has been used up, as by a
  // closing fence.
  NodeId container = m_document;
  for (NodeId last = m_tree.at(container).lastChild; last != kNoNode && data(last).open;
       last = m_tree.at(container).lastChild) {
    container = last;
    findNextNonspace();
    const int result = continueBlock(container);
    if (result == 2) return;
    if (result == 1) {
      container = m_tree.at(container).parent;
      break;
    }
  }
  // False when some open block did not match. Those blocks are not closed yet, because the line
  // may still turn out to continue a paragraph inside them.
  m_allClosed = container == m_oldTip;
  m_lastMatched = container;

  const Kind containerKind = m_tree.at(container).kind;
  // Paragraphs and tables take lines too, but a new block can interrupt them, so they still go
  // through the block starts. Inside code, HTML and formulas nothing else can start.
  bool matchedLeaf = containerKind != Kind::Paragraph && containerKind != Kind::Table && acceptsLines(containerKind);
  while (!matchedLeaf) {
    findNextNonspace();
    // A cheap way out for ordinary text: without an indent, a first character that begins no block
    // saves all the attempts below.
    if (!m_indented && !maybeSpecial()) {
      advanceNextNonspace();
      break;
    }
    const int result = tryBlockStarts(container);
    if (result == 0) {
      advanceNextNonspace();
      break;
    }
    // A successful start leaves its new block as the tip. Result 1 means a container, within which
    // more can start on the same line; result 2 means a leaf, which ends the search. "> - a" goes
    // round for the quote, then for the item, and then finds plain text.
    container = m_tip;
    if (result == 2) matchedLeaf = true;
  }

  const Kind tipKind = m_tree.at(m_tip).kind;
  // After "> a" a line "b" does not match the quote but still joins its paragraph, so this test
  // has to come before the unmatched blocks are closed. Had a block started above,
  // closeUnmatchedBlocks would already have set m_allClosed, and the test would fail.
  if (!m_allClosed && !m_blank && tipKind == Kind::Paragraph) {
    addLine();  // lazy continuation
    return;
  }
  closeUnmatchedBlocks();
  const Kind kind = m_tree.at(container).kind;
  // Set by a block start whose own line is no content, or whose content it has added itself, such
  // as a code fence; without it the line would be added as content below.
  if (m_lineConsumed) {
    m_lineConsumed = false;
    return;
  }
  if (acceptsLines(kind)) {
    if (kind == Kind::Table && m_blank) return;
    addLine();
    if (kind == Kind::HtmlBlock) {
      const int type = data(container).htmlType;
      // Types 1 to 5 end on the line that holds their end mark. The test follows addLine so that
      // this line still belongs to the block. Types 6 and 7 end at a blank line instead, in
      // continueBlock.
      if (type >= 1 && type <= 5 && htmlBlockEnds(type, m_line.mid(m_offset))) finalize(container, m_lineNumber);
    }
  } else if (m_offset < m_line.size() && !m_blank) {
    // Only reached with text left over. Headings and rules set m_offset to the end of the line, so
    // no paragraph is made from their remains.
    const NodeId p = addChild(Kind::Paragraph, abs(m_nextNonspace));
    Q_UNUSED(p);
    advanceNextNonspace();
    addLine();
  }
}

// Has to know the first character of every block that can start without an indent; a start missing
// here would never be tried on such a line. "=" stands for heading underlines and a digit for
// ordered items, while "|", ":" and "-" can open a table's delimiter row.
bool BlockParser::maybeSpecial() const {
  if (m_nextNonspace >= m_line.size()) return false;
  const char16_t c = m_line[m_nextNonspace].unicode();
  switch (c) {
    case u'#': case u'`': case u'~': case u'*': case u'+': case u'_': case u'=': case u'<': case u'>':
    case u'-':
      return true;
    case u'|': case u':':
      return m_options.tables;
    case u'$':
      return m_options.formulas;
    default:
      return isAsciiDigit(c);
  }
}

bool BlockParser::acceptsLines(Kind kind) {
  return kind == Kind::Paragraph || kind == Kind::FencedCodeBlock || kind == Kind::IndentedCodeBlock ||
         kind == Kind::HtmlBlock || kind == Kind::Table || kind == Kind::DisplayMath;
}

// Lists hold nothing but items, and items stand nowhere but in lists. Leaves hold no blocks at
// all, which is what makes addChild close them.
bool BlockParser::canContain(Kind parent, Kind child) {
  switch (parent) {
    case Kind::Document:
    case Kind::Blockquote:
    case Kind::ListItem:
      return child != Kind::ListItem;
    case Kind::BulletList:
    case Kind::OrderedList:
      return child == Kind::ListItem;
    default:
      return false;
  }
}

// Closes tips until one may hold the new kind: a paragraph added while a list is the tip ends the
// list and goes to the list's parent. The document takes everything except a list item, so the
// climb ends there at the latest, and an item may be added only while its list is the tip. The new
// node begins with an empty span; finalize sets its end.
NodeId BlockParser::addChild(Kind kind, qsizetype start) {
  while (!canContain(m_tree.at(m_tip).kind, kind)) finalize(m_tip, m_lineNumber - 1);
  const NodeId id = m_tree.add(kind, start, start, true);
  Block &b = data(id);
  b.open = true;
  b.startLine = m_lineNumber;
  b.endLine = m_lineNumber;
  m_tree.append(m_tip, id);
  m_tip = id;
  return id;
}

// Closes from the old tip up to the last matched container, which then is the tip. Block starts
// call it before addChild, as the new node would otherwise land in a branch the line has left.
// m_allClosed makes a second call on the same line do nothing.
void BlockParser::closeUnmatchedBlocks() {
  if (m_allClosed) return;
  while (m_oldTip != m_lastMatched) {
    // Read before finalize, which unlinks a paragraph that held only link definitions.
    const NodeId parent = m_tree.at(m_oldTip).parent;
    finalize(m_oldTip, m_lineNumber - 1);
    m_oldTip = parent;
  }
  m_allClosed = true;
}

void BlockParser::addLine() {
  Block &b = data(m_tip);
  ContentLine cl;
  cl.lineNo = m_lineNumber;
  // The columns left of a split tab become spaces: at column 2 that is 4 - 2 = 2. The offset steps
  // over the tab itself, and padAt remembers where it stood so that positions can still point at
  // it.
  if (m_partiallyConsumedTab) {
    m_offset += 1;
    cl.pad = 4 - (m_column % 4);
    cl.padAt = abs(m_offset - 1);
  }
  cl.from = abs(m_offset);
  cl.to = abs(m_line.size());
  pushLine(b, cl);
  b.endLine = m_lineNumber;
}

// --- continuation ----------------------------------------------------------------------

int BlockParser::continueBlock(NodeId id) {
  Node &n = m_tree.at(id);
  Block &b = data(id);
  switch (n.kind) {
    case Kind::Blockquote:
      if (!m_indented && m_nextNonspace < m_line.size() && m_line[m_nextNonspace] == u'>') {
        advanceNextNonspace();
        n.markers.append({abs(m_offset), abs(m_offset) + 1});
        advanceOffset(1, false);
        // One column after ">" belongs to the marker. Counting by columns matters for a tab: in
        // ">\tx" it runs from column 1 to 4, only one column is taken, and the remaining two count
        // towards the indent of the content.
        if (m_offset < m_line.size() && isSpaceOrTab(m_line[m_offset].unicode())) advanceOffset(1, true);
        b.endLine = m_lineNumber;
        b.endOffset = abs(m_line.size());
        return 0;
      }
      return 1;
    case Kind::ListItem:
      if (m_blank) {
        // An item with nothing in it yet ends at a blank line, so text indented below that line no
        // longer belongs to it. An item with content goes on.
        if (n.firstChild == kNoNode) return 1;
        advanceNextNonspace();
      } else if (m_indent >= b.markerOffset + b.padding) {
        advanceOffset(b.markerOffset + b.padding, true);
      } else {
        return 1;
      }
      return 0;
    case Kind::AtxHeading:
    case Kind::SetextHeading:
    case Kind::ThematicBreak:
      return 1;
    case Kind::FencedCodeBlock: {
      // A closing fence has the same character, at most three columns of indent, at least the
      // opening length and only blanks behind it. After "```" the line "````" closes the block,
      // while "``` x" is code.
      if (m_indent <= 3 && m_nextNonspace < m_line.size() && m_line[m_nextNonspace] == b.fenceChar) {
        qsizetype p = m_nextNonspace;
        while (p < m_line.size() && m_line[p] == b.fenceChar) ++p;
        const qsizetype runEnd = p;
        while (p < m_line.size() && isSpaceOrTab(m_line[p].unicode())) ++p;
        if (p == m_line.size() && runEnd - m_nextNonspace >= b.fenceLength) {
          n.markers.append({abs(m_nextNonspace), abs(runEnd)});
          b.endLine = m_lineNumber;
          b.endOffset = abs(runEnd);
          finalize(id, m_lineNumber);
          return 2;
        }
      }
      // Code lines lose as many blanks as the opening fence was indented; a line with fewer loses
      // what it has.
      int i = b.fenceOffset;
      while (i > 0 && m_offset < m_line.size() && isSpaceOrTab(m_line[m_offset].unicode())) {
        advanceOffset(1, true);
        --i;
      }
      return 0;
    }
    case Kind::IndentedCodeBlock:
      // Blank lines stay in the block for now, since more code may follow; finishCode drops those
      // left at the end.
      if (m_indent >= kCodeIndent) advanceOffset(kCodeIndent, true);
      else if (m_blank) advanceNextNonspace();
      else return 1;
      return 0;
    case Kind::HtmlBlock:
      return m_blank && (b.htmlType == 6 || b.htmlType == 7) ? 1 : 0;
    case Kind::Paragraph:
    case Kind::Table:
      return m_blank ? 1 : 0;
    case Kind::DisplayMath: {
      const Line &line = m_lines[static_cast<size_t>(m_lineNumber)];
      // The end was found by looking ahead when the formula was opened, so it is enough to test
      // whether it lies in this line.
      if (b.mathClose >= line.start && b.mathClose <= line.end) {
        ContentLine cl;
        cl.lineNo = m_lineNumber;
        cl.from = abs(m_offset);
        cl.to = b.mathClose;
        pushLine(b, cl);
        n.markers.append({b.mathClose, b.mathClose + 2});
        b.endOffset = b.mathClose + 2;
        b.endLine = m_lineNumber;
        // Must be set before finalize, because finishMath treats a formula that is not closed as
        // running to its last line.
        b.closed = true;
        finalize(id, m_lineNumber);
        return 2;
      }
      return 0;
    }
    default:
      return 0;
  }
}

// --- block starts ----------------------------------------------------------------------

int BlockParser::tryBlockStarts(NodeId container) {
  if (m_options.formulas) {
    if (const int r = startDisplayMath(container)) return r;
  }
  if (const int r = startBlockquote()) return r;
  if (const int r = startAtxHeading()) return r;
  if (const int r = startFencedCode()) return r;
  if (const int r = startHtmlBlock(container)) return r;
  // The order matters here. Under a paragraph "---" has to become a heading before it can be taken
  // for a rule, and "* * *" has to be tried as a rule before it can be taken for nested list
  // items.
  if (const int r = startSetextHeading(container)) return r;
  if (const int r = startThematicBreak()) return r;
  if (const int r = startListItem(container)) return r;
  if (const int r = startIndentedCode()) return r;
  if (m_options.tables) {
    if (const int r = startTable(container)) return r;
  }
  return 0;
}

int BlockParser::startBlockquote() {
  if (m_indented || m_nextNonspace >= m_line.size() || m_line[m_nextNonspace] != u'>') return 0;
  advanceNextNonspace();
  const qsizetype marker = abs(m_offset);
  advanceOffset(1, false);
  if (m_offset < m_line.size() && isSpaceOrTab(m_line[m_offset].unicode())) advanceOffset(1, true);
  closeUnmatchedBlocks();
  const NodeId q = addChild(Kind::Blockquote, marker);
  m_tree.at(q).markers.append({marker, marker + 1});
  data(q).endOffset = abs(m_line.size());
  return 1;
}

int BlockParser::startAtxHeading() {
  if (m_indented) return 0;
  qsizetype p = m_nextNonspace;
  while (p < m_line.size() && m_line[p] == u'#') ++p;
  const qsizetype level = p - m_nextNonspace;
  // Seven or more "#" are plain text, and so is a run with a character other than a blank right
  // behind it, as in "#a". A run that ends the line is an empty heading.
  if (level < 1 || level > 6) return 0;
  if (p < m_line.size() && !isSpaceOrTab(m_line[p].unicode())) return 0;
  advanceNextNonspace();
  closeUnmatchedBlocks();
  const NodeId h = addChild(Kind::AtxHeading, abs(m_nextNonspace));
  Node &n = m_tree.at(h);
  n.markers.reserve(2);  // the closing run's too, if there is one
  n.markers.append({abs(m_nextNonspace), abs(p)});
  n.attributes.append({QStringLiteral("level"), levelText(level)});
  // Content between the opening run and an optional closing run of "#".
  qsizetype contentStart = p;
  while (contentStart < m_line.size() && isSpaceOrTab(m_line[contentStart].unicode())) ++contentStart;
  qsizetype end = m_line.size();
  while (end > contentStart && isSpaceOrTab(m_line[end - 1].unicode())) --end;
  qsizetype closeStart = end;
  while (closeStart > contentStart && m_line[closeStart - 1] == u'#') --closeStart;
  qsizetype contentEnd = end;
  // A closing run counts only after a blank or when there is no other content: "# a #" has the
  // content "a", while "# a#" keeps "a#".
  if (closeStart < end && (closeStart == contentStart || isSpaceOrTab(m_line[closeStart - 1].unicode()))) {
    n.markers.append({abs(closeStart), abs(end)});
    contentEnd = closeStart;
    while (contentEnd > contentStart && isSpaceOrTab(m_line[contentEnd - 1].unicode())) --contentEnd;
  }
  Block &b = data(h);
  b.endOffset = abs(end > p ? end : p);
  b.inlines.source = m_tree.source();
  b.inlines.appendSource(abs(contentStart), abs(contentEnd));
  // An empty heading still gets a segment, so that its content has a place in the source.
  if (b.inlines.segments.empty()) b.inlines.segments.push_back({0, abs(contentStart), false});
  m_inlineLeaves.push_back(h);
  m_offset = m_line.size();
  return 2;
}

int BlockParser::startFencedCode() {
  if (m_indented || m_nextNonspace >= m_line.size()) return 0;
  const QChar c = m_line[m_nextNonspace];
  if (c != u'`' && c != u'~') return 0;
  qsizetype p = m_nextNonspace;
  while (p < m_line.size() && m_line[p] == c) ++p;
  const qsizetype length = p - m_nextNonspace;
  if (length < 3) return 0;
  // A backtick further on means inline code such as "``` a ```", which must stay in a paragraph.
  // Fences of "~" have no such limit.
  if (c == u'`' && m_line.mid(p).contains(u'`')) return 0;
  closeUnmatchedBlocks();
  const NodeId f = addChild(Kind::FencedCodeBlock, abs(m_nextNonspace));
  Block &b = data(f);
  // Character, length and indent are kept for continueBlock, which compares the closing fence with
  // them and strips the indent from the code lines.
  b.fenceChar = c.unicode();
  b.fenceLength = static_cast<int>(length);
  b.fenceOffset = m_indent;
  m_tree.at(f).markers.reserve(2);  // the closing fence's too
  m_tree.at(f).markers.append({abs(m_nextNonspace), abs(p)});
  b.infoFrom = abs(p);
  b.infoTo = abs(m_line.size());
  b.endOffset = abs(m_line.size());
  advanceNextNonspace();
  m_offset = m_line.size();  // the info string is not a code line
  m_lineConsumed = true;
  return 2;
}

int BlockParser::startHtmlBlock(NodeId container) {
  if (m_indented || m_nextNonspace >= m_line.size() || m_line[m_nextNonspace] != u'<') return 0;
  // Type 7 may not interrupt a paragraph. That holds for a paragraph that is the container as well
  // as for one in an unmatched container, which this line could continue lazily.
  const bool canBeType7 = m_tree.at(container).kind != Kind::Paragraph &&
                          !(!m_allClosed && !m_blank && m_tree.at(m_tip).kind == Kind::Paragraph);
  const int type = htmlBlockStart(m_line.mid(m_nextNonspace), canBeType7);
  if (type == 0) return 0;
  closeUnmatchedBlocks();
  // Starts at m_offset and not at "<", and the offset is not moved: the leading blanks are part of
  // the literal, and incorporateLine adds the line itself.
  const NodeId h = addChild(Kind::HtmlBlock, abs(m_offset));
  data(h).htmlType = type;
  return 2;
}

int BlockParser::startSetextHeading(NodeId container) {
  if (m_indented || m_tree.at(container).kind != Kind::Paragraph) return 0;
  const int level = setextLevel(m_line.mid(m_nextNonspace));
  if (level == 0) return 0;
  closeUnmatchedBlocks();
  Block &p = data(container);
  // The content is built before the underline is accepted, since the paragraph may consist of link
  // definitions alone and then leave no heading text.
  buildParagraphInlines(container);
  parseReferences(container);
  if (data(container).inlines.text.isEmpty()) {
    // Only definitions: the underline may still be a paragraph line or a rule.
    while (p.lines.count > 0) popLine(p);
    // The next line may be added to this same paragraph. Were the flag left set, finalize would
    // skip the build, find the content empty and remove the node together with that line.
    p.inlinesBuilt = false;
    return 0;
  }
  Node &n = m_tree.at(container);
  // The paragraph changes its kind in place and remains the tip. continueBlock refuses the next
  // line, and finalize then queues the content for the inline pass.
  n.kind = Kind::SetextHeading;
  n.attributes.append({QStringLiteral("level"), levelText(level)});
  qsizetype end = m_line.size();
  while (end > m_nextNonspace && isSpaceOrTab(m_line[end - 1].unicode())) --end;
  n.markers.append({abs(m_nextNonspace), abs(end)});
  p.endOffset = abs(end);
  p.endLine = m_lineNumber;
  p.inlinesBuilt = true;
  m_offset = m_line.size();
  return 2;
}

int BlockParser::startThematicBreak() {
  if (m_indented || m_nextNonspace >= m_line.size()) return 0;
  const QChar c = m_line[m_nextNonspace];
  if (c != u'*' && c != u'-' && c != u'_') return 0;
  // Nested list markers ("- - - … x") would rescan the line at every level.
  if (m_ruleFailLine == m_lineNumber && m_nextNonspace < m_ruleFailAt && c == m_ruleFailChar) return 0;
  if (!isThematicBreak(m_line.mid(m_nextNonspace))) {
    // Finds the first character that is neither this marker nor a blank. An attempt from any later
    // marker before it fails for the same reason: "- - x" fails at 0 and stores 4, so the attempt
    // at 2 returns at once.
    qsizetype q = m_nextNonspace;
    while (q < m_line.size() && (m_line[q] == c || isSpaceOrTab(m_line[q].unicode()))) ++q;
    m_ruleFailLine = m_lineNumber;
    m_ruleFailAt = q;
    m_ruleFailChar = c;
    return 0;
  }
  closeUnmatchedBlocks();
  const NodeId t = addChild(Kind::ThematicBreak, abs(m_nextNonspace));
  qsizetype end = m_line.size();
  while (end > m_nextNonspace && isSpaceOrTab(m_line[end - 1].unicode())) --end;
  // Each marker character gets a span of its own, so the blanks between them are not marked: "* *
  // *" yields three.
  for (qsizetype i = m_nextNonspace; i < end; ++i)
    if (!isSpaceOrTab(m_line[i].unicode())) m_tree.at(t).markers.append({abs(i), abs(i) + 1});
  data(t).endOffset = abs(end);
  m_offset = m_line.size();
  return 2;
}

int BlockParser::startListItem(NodeId container) {
  const Kind containerKind = m_tree.at(container).kind;
  const bool inList = containerKind == Kind::BulletList || containerKind == Kind::OrderedList;
  if (m_indented && !inList) return 0;
  if (m_indent >= 4) return 0;
  // Everything about the marker is gathered here first. The returns of 0 below all come before the
  // line position moves, so a failed attempt leaves the line as it was for the next block start.
  Block item;
  qsizetype p = m_nextNonspace;
  if (p >= m_line.size()) return 0;
  const QChar c = m_line[p];
  if (c == u'*' || c == u'+' || c == u'-') {
    item.bulletChar = c.unicode();
    ++p;
  } else if (isAsciiDigit(c.unicode())) {
    qsizetype q = p;
    qint64 number = 0;
    // Reads at most ten digits, and ten are one too many. The nine allowed give at most 999999999,
    // which fits an int.
    while (q < m_line.size() && isAsciiDigit(m_line[q].unicode()) && q - p < 10) {
      number = number * 10 + (m_line[q].unicode() - u'0');
      ++q;
    }
    if (q - p > 9 || q >= m_line.size() || (m_line[q] != u'.' && m_line[q] != u')')) return 0;
    // Within a paragraph only the number 1 starts a list, so a line of text that happens to begin
    // with "1986. " stays text.
    if (containerKind == Kind::Paragraph && number != 1) return 0;
    item.ordered = true;
    item.listStart = static_cast<int>(number);
    item.delimiter = m_line[q].unicode();
    p = q + 1;
  } else {
    return 0;
  }
  if (p < m_line.size() && !isSpaceOrTab(m_line[p].unicode())) return 0;
  // A marker with nothing behind it does not interrupt a paragraph either.
  if (containerKind == Kind::Paragraph && isBlankText(m_line.mid(p))) return 0;

  const qsizetype markerStart = m_nextNonspace;
  const qsizetype markerLength = p - m_nextNonspace;
  item.markerOffset = m_indent;
  advanceNextNonspace();
  advanceOffset(static_cast<int>(markerLength), true);
  const int spacesStartCol = m_column;
  const qsizetype spacesStartOffset = m_offset;
  // Measures the blanks after the marker, stopping at five columns. At the end of the line
  // advanceOffset does nothing, which leaves a width of 0.
  do {
    advanceOffset(1, true);
  } while (m_column - spacesStartCol < 5 && m_offset < m_line.size() && isSpaceOrTab(m_line[m_offset].unicode()));
  const bool blankItem = m_offset >= m_line.size();
  const int spacesAfter = m_column - spacesStartCol;
  // One to four columns of blanks belong to the padding: "-  a" has 1 + 2 = 3. With five or more
  // the content is indented code, so only one column counts, and the position goes back to just
  // behind the marker to take that one again; the rest stays as the code's indent. An empty item
  // is treated alike and gets the marker length plus one.
  if (spacesAfter >= 5 || spacesAfter < 1 || blankItem) {
    item.padding = static_cast<int>(markerLength) + 1;
    m_column = spacesStartCol;
    m_offset = spacesStartOffset;
    m_nextNonspaceValid = false;
    m_partiallyConsumedTab = false;
    if (m_offset < m_line.size() && isSpaceOrTab(m_line[m_offset].unicode())) advanceOffset(1, true);
  } else {
    item.padding = static_cast<int>(markerLength) + spacesAfter;
  }

  // Only after this is m_tip the block the item would go into, so the look for a list to join has
  // to follow it.
  closeUnmatchedBlocks();
  const Kind tipKind = m_tree.at(m_tip).kind;
  bool match = false;
  if (tipKind == Kind::BulletList || tipKind == Kind::OrderedList) {
    const Block &list = data(m_tip);
    // Another bullet or delimiter begins another list: "- a" followed by "+ b" makes two. addChild
    // then closes the first, because a list cannot hold a list.
    match = list.ordered == item.ordered && list.delimiter == item.delimiter && list.bulletChar == item.bulletChar;
  }
  if (!match) {
    const NodeId list = addChild(item.ordered ? Kind::OrderedList : Kind::BulletList, abs(markerStart));
    Block &l = data(list);
    l.ordered = item.ordered;
    l.delimiter = item.delimiter;
    l.bulletChar = item.bulletChar;
    l.listStart = item.listStart;
  }
  const NodeId li = addChild(Kind::ListItem, abs(markerStart));
  Block &b = data(li);
  b.ordered = item.ordered;
  b.delimiter = item.delimiter;
  b.bulletChar = item.bulletChar;
  b.listStart = item.listStart;
  b.markerOffset = item.markerOffset;
  b.padding = item.padding;
  // Covers the marker alone for now, which is right for an empty item; finalize extends it to the
  // end of the last child.
  b.endOffset = abs(markerStart + markerLength);
  Node &n = m_tree.at(li);
  if (m_options.taskListItems) n.markers.reserve(2);  // a task box's too
  n.markers.append({abs(markerStart), abs(markerStart + markerLength)});
  if (item.ordered) n.attributes.append({QStringLiteral("number"), QString::number(item.listStart)});

  if (m_options.taskListItems) matchTaskBox(li);
  return 1;
}

// "[ ]", "[x]" or "[X]" followed by a blank at the start of the item's content.
void BlockParser::matchTaskBox(NodeId li) {
  qsizetype p = m_offset;
  while (p < m_line.size() && isSpaceOrTab(m_line[p].unicode())) ++p;
  if (p + 3 > m_line.size() || m_line[p] != u'[' || m_line[p + 2] != u']') return;
  const QChar mark = m_line[p + 1];
  if (mark != u' ' && mark != u'x' && mark != u'X') return;
  // The blank is required, so "[x](y)" stays a link and a "[x]" that ends the line stays text.
  if (p + 3 >= m_line.size() || !isSpaceOrTab(m_line[p + 3].unicode())) return;
  Node &n = m_tree.at(li);
  n.markers.append({abs(p), abs(p + 3)});
  n.attributes.append({QStringLiteral("taskListItem"), mark == u' ' ? QStringLiteral("unchecked") : QStringLiteral("checked")});
  data(li).endOffset = abs(p + 3);
  // The box is not part of the content.
  advanceOffset(static_cast<int>(p + 3 - m_offset), true);
}

int BlockParser::startIndentedCode() {
  // Indented code cannot interrupt a paragraph. The tip is tested and not the container, as the
  // paragraph may sit in an unmatched block that this line continues lazily.
  if (!m_indented || m_tree.at(m_tip).kind == Kind::Paragraph || m_blank) return 0;
  advanceOffset(kCodeIndent, true);
  closeUnmatchedBlocks();
  addChild(Kind::IndentedCodeBlock, abs(m_offset));
  return 2;
}

int BlockParser::startTable(NodeId container) {
  if (m_indented || m_tree.at(container).kind != Kind::Paragraph) return 0;
  const qsizetype lineStart = abs(m_nextNonspace);
  const qsizetype lineEnd = abs(m_line.size());
  // A table is recognised at its delimiter row, when the header is already the last line of an
  // open paragraph. Nothing is changed until both rows are checked, so each return of 0 leaves the
  // paragraph intact.
  const std::vector<Cell> delimiters = splitRow(lineStart, lineEnd);
  if (delimiters.empty()) return 0;
  const QString &s = m_tree.source();
  if (!QStringView(s).mid(lineStart, lineEnd - lineStart).contains(u'|')) return 0;
  QStringList aligns;
  for (const Cell &cell : delimiters) {
    QStringView t = QStringView(s).mid(cell.from, cell.to - cell.from);
    if (t.isEmpty()) return 0;
    const bool left = t.startsWith(u':');
    const bool right = t.endsWith(u':');
    const QStringView dashes = t.mid(left ? 1 : 0, t.size() - (left ? 1 : 0) - (right ? 1 : 0));
    if (dashes.isEmpty()) return 0;
    for (const QChar c : dashes)
      if (c != u'-') return 0;
    // Colons on both sides, as in ":-:", mean centred; without any the entry is an empty string,
    // and finishTable sets no attribute.
    aligns.append(left && right ? QStringLiteral("center") : right ? QStringLiteral("right") : left ? QStringLiteral("left") : QString());
  }
  Block &para = data(container);
  if (para.lines.count == 0) return 0;
  const ContentLine header = linesOf(para).back();
  const std::vector<Cell> headerCells = splitRow(header.from, header.to);
  // The header must have as many cells as the delimiter row.
  if (headerCells.size() != delimiters.size()) return 0;

  closeUnmatchedBlocks();
  // The header line moves from the paragraph to the table. Earlier lines stay behind as a
  // paragraph: "a", "b|c", "-|-" gives the paragraph "a" and a table headed "b|c".
  popLine(para);
  const NodeId parent = m_tree.at(container).parent;
  if (para.lines.count == 0) {
    m_tree.unlink(container);
    // The emptied paragraph is not passed to finalize, so its state and the tip are set by hand.
    data(container).open = false;
    m_tip = parent;
  } else {
    finalize(container, m_lineNumber - 1);
  }
  const NodeId table = addChild(Kind::Table, header.from);
  Block &t = data(table);
  t.aligns = aligns;
  // addChild has entered the delimiter's line; the table begins one line earlier, and finishList
  // measures gaps from startLine.
  t.startLine = header.lineNo;
  pushLine(t, header);
  qsizetype end = lineEnd;
  while (end > lineStart && isSpaceOrTab(s[end - 1].unicode())) --end;
  m_tree.at(table).markers.append({lineStart, end});
  t.delimiterLine = m_lineNumber;
  t.endOffset = end;
  m_offset = m_line.size();
  m_lineConsumed = true;
  return 2;
}

// Cuts a row at its pipes and trims the blanks of each cell; outer pipes are optional. "| a | b |"
// and "a | b" both give two cells, and "a||b" gives three with an empty one in the middle.
std::vector<BlockParser::Cell> BlockParser::splitRow(qsizetype from, qsizetype to) const {
  const QString &s = m_tree.source();
  std::vector<Cell> cells;
  qsizetype p = from;
  while (p < to && isSpaceOrTab(s[p].unicode())) ++p;
  const bool leadingPipe = p < to && s[p] == u'|';
  if (leadingPipe) ++p;
  for (;;) {
    qsizetype q = p;
    while (q < to && s[q] != u'|') {
      // Steps over the character behind a backslash, so "\|" does not end the cell.
      if (s[q] == u'\\' && q + 1 < to) ++q;
      ++q;
    }
    qsizetype a = p;
    qsizetype b = q;
    while (a < b && isSpaceOrTab(s[a].unicode())) ++a;
    while (b > a && isSpaceOrTab(s[b - 1].unicode())) --b;
    if (q >= to) {
      // Trailing text after the last pipe is a cell unless it is blank; a lone pipe has none.
      if (a < b || (cells.empty() && !leadingPipe)) cells.push_back({a, b});
      break;
    }
    cells.push_back({a, b});
    p = q + 1;
    qsizetype rest = p;
    while (rest < to && isSpaceOrTab(s[rest].unicode())) ++rest;
    if (rest >= to) break;
  }
  // A blank stretch without a pipe has produced one empty cell; it is dropped so that a blank row
  // yields no cells.
  if (cells.size() == 1 && cells[0].from == cells[0].to && !QStringView(s).mid(from, to - from).contains(u'|'))
    cells.clear();
  return cells;
}

int BlockParser::startDisplayMath(NodeId container) {
  if (m_nextNonspace + 1 >= m_line.size() || m_line[m_nextNonspace] != u'$' || m_line[m_nextNonspace + 1] != u'$')
    return 0;
  // At most three spaces may stand before the "$$", and no tab.
  for (qsizetype i = m_offset; i < m_nextNonspace; ++i)
    if (m_line[i] != u' ') return 0;
  if (m_nextNonspace - m_offset > 3) return 0;
  // The formula is opened only if its end exists. Otherwise the "$$" is left to the other block
  // starts or becomes text, so an unfinished formula does not swallow the rest of the note.
  const qsizetype close = findDisplayMathClose(container, abs(m_nextNonspace + 2));
  if (close < 0) return 0;
  closeUnmatchedBlocks();
  const qsizetype open = abs(m_nextNonspace);
  const NodeId math = addChild(Kind::DisplayMath, open);
  m_tree.at(math).markers.reserve(2);
  m_tree.at(math).markers.append({open, open + 2});
  Block &b = data(math);
  b.mathClose = close;
  advanceNextNonspace();
  advanceOffset(2, false);
  const Line &line = m_lines[static_cast<size_t>(m_lineNumber)];
  if (close <= line.end) {
    ContentLine cl;
    cl.lineNo = m_lineNumber;
    cl.from = abs(m_offset);
    cl.to = close;
    pushLine(b, cl);
    m_tree.at(math).markers.append({close, close + 2});
    b.endOffset = close + 2;
    b.closed = true;
    // finalize makes the parent the tip again; with the offset at the end of the line no paragraph
    // is made from what is left.
    m_offset = m_line.size();
    finalize(math, m_lineNumber);
    return 2;
  }
  // What follows the opening "$$" is added here, even when it is empty; m_lineConsumed keeps
  // incorporateLine from adding it a second time.
  pushLine(b, {m_lines[static_cast<size_t>(m_lineNumber)].start + m_offset, line.end, 0, 0, m_lineNumber});
  m_lineConsumed = true;
  return 2;
}

// Looks ahead for the closing "$$" of a display formula opened before `from`. Lines after
// the opening one lose the prefixes of the containers the formula sits in.
qsizetype BlockParser::findDisplayMathClose(NodeId container, qsizetype from) const {
  std::vector<std::pair<Kind, int>> prefixes;
  for (NodeId c = container; c != kNoNode; c = m_tree.at(c).parent) {
    const Kind k = m_tree.at(c).kind;
    if (k == Kind::Blockquote) prefixes.emplace_back(k, 0);
    else if (k == Kind::ListItem) prefixes.emplace_back(k, dataAt(c).markerOffset + dataAt(c).padding);
  }
  const QString &s = m_tree.source();
  bool content = false;
  for (size_t ln = static_cast<size_t>(m_lineNumber); ln < m_lines.size(); ++ln) {
    const Line &line = m_lines[ln];
    qsizetype p = line.start;
    if (ln == static_cast<size_t>(m_lineNumber)) {
      p = from;
    } else {
      // The prefixes were collected from the inside out, but stand in the line with the outermost
      // first, hence the reverse walk. A missing ">" or too small an indent does not stop the
      // search, so a container can still end before the close that was found; finishMath handles
      // that case.
      for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
        if (it->first == Kind::Blockquote) {
          qsizetype q = p;
          while (q < line.end && q - p < 3 && s[q] == u' ') ++q;
          if (q < line.end && s[q] == u'>') {
            p = q + 1;
            if (p < line.end && isSpaceOrTab(s[p].unicode())) ++p;
          }
        } else {
          int n = it->second;
          while (n > 0 && p < line.end && s[p] == u' ') {
            ++p;
            --n;
          }
        }
      }
      // A blank line, once the prefixes are off, rules the formula out.
      if (isBlankText(QStringView(s).mid(p, line.end - p))) return -1;
    }
    for (qsizetype i = p; i < line.end; ++i) {
      const char16_t c = s[i].unicode();
      if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
      // An escaped character counts as content and is jumped over, so in "\$$" the first dollar
      // sign cannot be part of a close.
      if (c == u'\\') {
        content = true;
        ++i;
        continue;
      }
      if (c == u'$' && i + 1 < line.end && s[i + 1] == u'$') {
        // "$$$$" has nothing between its marks and is no formula; nor is one with text behind its
        // close on the same line.
        if (!content) return -1;
        if (!isBlankText(QStringView(s).mid(i + 2, line.end - i - 2))) return -1;
        return i;
      }
      content = true;
    }
  }
  return -1;
}

// --- finalising ------------------------------------------------------------------------

void BlockParser::finalize(NodeId id, int lineNumber) {
  // Taken first, because the node may be unlinked below and its parent is still needed as the new
  // tip.
  const NodeId above = m_tree.at(id).parent;
  Block &b = data(id);
  b.open = false;
  Q_UNUSED(lineNumber);
  Node &n = m_tree.at(id);
  switch (n.kind) {
    case Kind::Paragraph:
      if (!b.inlinesBuilt) {
        buildParagraphInlines(id);
        parseReferences(id);
      }
      // Nothing but link definitions: the paragraph goes, while the definition nodes that
      // parseReferences put before it stay.
      if (data(id).inlines.text.isEmpty()) {
        m_tree.unlink(id);
      } else {
        finishInlineLeaf(id);
      }
      break;
    case Kind::SetextHeading:
      finishInlineLeaf(id);
      break;
    case Kind::FencedCodeBlock:
    case Kind::IndentedCodeBlock:
      finishCode(id);
      break;
    case Kind::HtmlBlock:
      finishHtml(id);
      break;
    case Kind::BulletList:
    case Kind::OrderedList:
      finishList(id);
      break;
    case Kind::ListItem:
      // Blocks are closed from the inside out, so the last child's end is final by now and can be
      // taken over.
      if (n.lastChild != kNoNode) {
        b.endLine = qMax(b.endLine, data(n.lastChild).endLine);
        b.endOffset = qMax(b.endOffset, m_tree.at(n.lastChild).end);
      }
      break;
    case Kind::Blockquote:
      if (n.lastChild != kNoNode) b.endOffset = qMax(b.endOffset, m_tree.at(n.lastChild).end);
      if (n.lastChild != kNoNode) b.endLine = qMax(b.endLine, data(n.lastChild).endLine);
      break;
    case Kind::Table:
      finishTable(id);
      break;
    case Kind::DisplayMath:
      finishMath(id);
      break;
    case Kind::Document:
      if (n.lastChild != kNoNode) b.endOffset = m_tree.source().size();
      break;
    default:
      break;
  }
  // Looked up again, since the finish methods may have added nodes and moved this one, which would
  // leave n dangling.
  Node &done = m_tree.at(id);
  done.end = qMax(done.start, data(id).endOffset);
  if (done.kind == Kind::Document) done.end = m_tree.source().size();
  m_tip = above;
}

// Joins the block's lines into one text with newlines between them, and records segments that lead
// from positions in it back to the source. These are needed because the blanks and container
// prefixes cut from the lines make the two run apart.
void BlockParser::buildParagraphInlines(NodeId id) {
  Block &b = data(id);
  InlineSource &src = b.inlines;
  src = {};
  src.source = m_tree.source();
  const std::span<const ContentLine> lines = linesOf(b);
  qsizetype size = 0;
  for (const ContentLine &cl : lines) size += cl.to - cl.from + 1;
  src.text.reserve(size);
  src.segments.reserve(lines.size() * 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    const ContentLine &cl = lines[i];
    if (i > 0) src.appendNewline(lines[i - 1].to);
    // Leading blanks of every line are not content.
    qsizetype from = cl.from;
    while (from < cl.to && isSpaceOrTab(m_tree.source()[from].unicode())) ++from;
    src.appendSource(from, cl.to);
    // A line that adds no text still gets a segment, so that its place in the source is known.
    if (from == cl.to) src.segments.push_back({src.text.size(), from, false});
  }
  src.trim();
  if (!lines.empty()) b.endLine = lines.back().lineNo;
  b.inlinesBuilt = true;
}

void BlockParser::finishInlineLeaf(NodeId id) {
  Block &b = data(id);
  Node &n = m_tree.at(id);
  if (!b.inlines.text.isEmpty()) {
    // The start moves to the first character of content, behind any definitions that were taken
    // off the front.
    n.start = b.inlines.toSource(0);
    // A heading keeps the end it got from its underline, which lies beyond its text.
    if (n.kind == Kind::Paragraph) b.endOffset = b.inlines.toSourceEnd(b.inlines.text.size());
  }
  m_inlineLeaves.push_back(id);
}

// Takes link definitions off the front of a paragraph, one per round, and puts a node for each
// before it. The first piece that does not parse ends the loop, so a definition after ordinary
// text remains text.
void BlockParser::parseReferences(NodeId id) {
  Block &b = data(id);
  InlineSource &src = b.inlines;
  const QString &t = src.text;
  qsizetype pos = 0;
  while (pos < t.size() && t[pos] == u'[') {
    const qsizetype labelEnd = scanLinkLabel(t, pos);
    if (labelEnd < 0 || labelEnd >= t.size() || t[labelEnd] != u':') break;
    qsizetype p = labelEnd + 1;
    // Skips blanks and at most one newline: destination and title may each begin on the next line.
    auto spnl = [&](qsizetype q) {
      while (q < t.size() && isSpaceOrTab(t[q].unicode())) ++q;
      if (q < t.size() && t[q] == u'\n') {
        ++q;
        while (q < t.size() && isSpaceOrTab(t[q].unicode())) ++q;
      }
      return q;
    };
    p = spnl(p);
    const qsizetype destStart = p;
    Scanned dest = scanLinkDestination(t, p);
    if (dest.end < 0 || (dest.end == destStart)) break;
    const qsizetype destEnd = dest.end;
    p = dest.end;
    const qsizetype beforeTitle = p;
    p = spnl(p);
    Scanned title;
    // A title needs a blank or a newline before it. With "[a]: <b>\"t\"" none is looked for, the
    // rest of the line is not blank, and the definition fails.
    if (p != beforeTitle) title = scanLinkTitle(t, p);
    auto atLineEnd = [&](qsizetype q) -> qsizetype {
      while (q < t.size() && isSpaceOrTab(t[q].unicode())) ++q;
      if (q == t.size()) return q;
      if (t[q] == u'\n') return q + 1;
      return -1;
    };
    qsizetype end;
    bool hasTitle = title.end >= 0;
    if (hasTitle) {
      end = atLineEnd(title.end);
      // Something follows the title. If the title stood on a line of its own, the definition holds
      // without it and that line becomes text; if it shared the destination's line, the second
      // atLineEnd fails too and nothing is defined.
      if (end < 0) {
        hasTitle = false;
        end = atLineEnd(beforeTitle);
      }
    } else {
      end = atLineEnd(beforeTitle);
    }
    if (end < 0) break;
    // labelEnd is one past the "]": for "[ab]:" at 0 it is 4, and 4 - 0 - 2 leaves the two
    // characters of the label.
    const QString label = normalizeLabel(QStringView(t).mid(pos + 1, labelEnd - pos - 2));
    if (label.isEmpty()) break;
    // The first definition of a label wins; a later one still gets its node but does not change
    // the target.
    if (!m_references.contains(label)) m_references.insert(label, {dest.value, hasTitle ? title.value : QString(), hasTitle});
    qsizetype defEnd = end;
    while (defEnd > pos && (t[defEnd - 1] == u'\n' || isSpaceOrTab(t[defEnd - 1].unicode()))) --defEnd;
    const NodeId def = m_tree.add(Kind::LinkReferenceDefinition, src.toSource(pos), src.toSourceEnd(defEnd), true);
    Node &dn = m_tree.at(def);
    dn.markers.reserve(3);
    dn.attributes.reserve(hasTitle ? 3 : 2);
    dn.markers.append({src.toSource(pos), src.toSource(pos) + 1});
    dn.markers.append({src.toSource(labelEnd - 1), src.toSource(labelEnd - 1) + 1});
    dn.markers.append({src.toSource(labelEnd), src.toSource(labelEnd) + 1});
    dn.attributes.append({QStringLiteral("label"), QStringView(t).mid(pos + 1, labelEnd - pos - 2).toString()});
    dn.attributes.append({QStringLiteral("destination"), dest.value});
    if (hasTitle) dn.attributes.append({QStringLiteral("title"), title.value});
    const NodeId destNode =
        m_tree.add(Kind::LinkReferenceDefinitionDestination, src.toSource(destStart), src.toSourceEnd(destEnd));
    m_tree.append(def, destNode);
    m_tree.insertBefore(id, def);
    pos = end;
  }
  // The text is cut only after the loop, because t refers to it and each position so far counts
  // from its old start. skip must grow with every character removed, so that the segments, which
  // are not shifted, still fit.
  if (pos > 0) {
    // Drop the consumed definitions from the content.
    src.text.remove(0, pos);
    src.skip += pos;
    while (!src.text.isEmpty() && (src.text[0] == u' ' || src.text[0] == u'\t' || src.text[0] == u'\n')) {
      src.text.remove(0, 1);
      ++src.skip;
    }
  }
}

// Gives each code line a text node of its own, with its own source span.
void BlockParser::finishCode(NodeId id) {
  Block &b = data(id);
  // Adding the text nodes below may move this node: no reference to it is kept.
  const Kind kind = m_tree.at(id).kind;
  const QString &s = m_tree.source();
  std::span<const ContentLine> lines = linesOf(b);
  if (kind == Kind::FencedCodeBlock) {
    // Most info strings have nothing to decode: their text comes from the arena.
    const QStringView rawInfo = QStringView(s).mid(b.infoFrom, b.infoTo - b.infoFrom).trimmed();
    const QString info = rawInfo.contains(u'\\') || rawInfo.contains(u'&') ? unescapeString(rawInfo)
                                                                          : m_texts.copy(rawInfo, 0);
    if (!info.isEmpty()) {
      Node &n = m_tree.at(id);
      n.attributes.reserve(2);
      n.attributes.append({QStringLiteral("info"), info});
      qsizetype sp = 0;
      while (sp < info.size() && info[sp] != u' ' && info[sp] != u'\t') ++sp;
      // The language is the info string up to its first blank: "cpp title" gives "cpp".
      n.attributes.append({QStringLiteral("language"), info.left(sp)});
    }
  } else {
    // Blank lines at the end of indented code are not part of it, whereas a fenced block keeps its
    // own.
    while (!lines.empty() && isBlankText(QStringView(s).mid(lines.back().from, lines.back().to - lines.back().from)))
      lines = lines.first(lines.size() - 1);
  }
  // The lines' texts follow each other in the arena; a new allocation, when one is needed,
  // is sized for the rest of the block.
  qsizetype rest = 0;
  for (const ContentLine &cl : lines) rest += cl.pad + (cl.to - cl.from) + 1;
  const auto *units = reinterpret_cast<const char16_t *>(s.constData());
  for (const ContentLine &cl : lines) {
    const qsizetype size = cl.pad + (cl.to - cl.from);
    QString text = m_texts.build(size, rest, [&](char16_t *out) {
      out = std::fill_n(out, cl.pad, u' ');
      // NUL is not allowed in output; the replacement keeps the length. Copied a stretch
      // between NULs at a time (code has none).
      for (qsizetype i = cl.from;;) {
        const qsizetype nul = findFirstOf<u'\0'>(units, i, cl.to);
        out = std::copy(units + i, units + nul, out);
        if (nul == cl.to) break;
        *out++ = 0xFFFD;
        i = nul + 1;
      }
    });
    rest -= size + 1;
    // When the line begins with the rest of a split tab, its span starts at the tab and not behind
    // it.
    const NodeId t = m_tree.addText(std::move(text), cl.padAt && cl.pad ? cl.padAt : cl.from, cl.to);
    m_tree.append(id, t);
    // A closed fence has already set an end beyond its code, hence the maximum.
    b.endOffset = qMax(b.endOffset, cl.to);
    b.endLine = qMax(b.endLine, cl.lineNo);
  }
  if (kind == Kind::IndentedCodeBlock && !lines.empty()) m_tree.at(id).start = lines.front().padAt && lines.front().pad ? lines.front().padAt : lines.front().from;
}

void BlockParser::finishHtml(NodeId id) {
  Block &b = data(id);
  const QString &s = m_tree.source();
  std::span<const ContentLine> lines = linesOf(b);
  // Blank lines at the end are dropped, but one line is always kept.
  while (lines.size() > 1 && isBlankText(QStringView(s).mid(lines.back().from, lines.back().to - lines.back().from)))
    lines = lines.first(lines.size() - 1);
  QString literal;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) literal += u'\n';
    if (lines[i].pad > 0) literal += QString(lines[i].pad, u' ');
    literal += QStringView(s).mid(lines[i].from, lines[i].to - lines[i].from);
  }
  literal.replace(QChar(0), QChar(0xFFFD));
  if (!lines.empty()) {
    // One node covers all lines. Its span runs from the first to the last, so it can include
    // container prefixes that the literal leaves out.
    const NodeId t = m_tree.addText(std::move(literal), lines.front().from, lines.back().to);
    m_tree.append(id, t);
    b.endOffset = lines.back().to;
    b.endLine = lines.back().lineNo;
  }
}

void BlockParser::finishList(NodeId id) {
  Block &b = data(id);
  Node &n = m_tree.at(id);
  if (b.ordered && n.firstChild != kNoNode) b.listStart = data(n.firstChild).listStart;
  // Loose when any item, or any block of an item, is followed by a blank line before
  // its next sibling.
  bool tight = true;
  for (NodeId item = n.firstChild; item != kNoNode && tight; item = m_tree.at(item).next) {
    const NodeId next = m_tree.at(item).next;
    if (next != kNoNode && data(item).endLine < data(next).startLine - 1) tight = false;
    for (NodeId sub = m_tree.at(item).firstChild; sub != kNoNode && tight; sub = m_tree.at(sub).next) {
      const NodeId subNext = m_tree.at(sub).next;
      if (subNext != kNoNode && data(sub).endLine < data(subNext).startLine - 1) tight = false;
    }
  }
  b.tight = tight;
  if (b.ordered) n.attributes.reserve(2);
  n.attributes.append({QStringLiteral("tight"), tight ? QStringLiteral("true") : QStringLiteral("false")});
  if (b.ordered) n.attributes.append({QStringLiteral("start"), QString::number(b.listStart)});
  if (n.lastChild != kNoNode) {
    b.endOffset = m_tree.at(n.lastChild).end;
    b.endLine = data(n.lastChild).endLine;
  }
}

// Builds the rows from the stored lines, of which the first is the header; the delimiter row was
// never stored and only gave the alignments.
void BlockParser::finishTable(NodeId id) {
  Block &b = data(id);
  const QString &s = m_tree.source();
  const NodeId head = m_tree.add(Kind::TableHead, 0, 0, true);
  m_tree.append(id, head);
  NodeId body = kNoNode;
  const int columns = static_cast<int>(b.aligns.size());
  const std::span<const ContentLine> lines = linesOf(b);
  for (size_t r = 0; r < lines.size(); ++r) {
    const ContentLine &line = lines[r];
    qsizetype from = line.from;
    while (from < line.to && isSpaceOrTab(s[from].unicode())) ++from;
    qsizetype to = line.to;
    while (to > from && isSpaceOrTab(s[to - 1].unicode())) --to;
    const NodeId row = m_tree.add(Kind::TableRow, from, to, true);
    if (r == 0) {
      m_tree.append(head, row);
      m_tree.at(head).start = from;
      m_tree.at(head).end = to;
    } else {
      // Made with the first row after the header, so a table with just a header has no body node.
      if (body == kNoNode) {
        body = m_tree.add(Kind::TableBody, from, to, true);
        m_tree.append(id, body);
      }
      m_tree.append(body, row);
      m_tree.at(body).end = to;
    }
    const std::vector<Cell> cells = splitRow(from, to);
    for (int c = 0; c < columns; ++c) {
      // The delimiter row fixes the number of columns. A shorter row is filled with empty cells at
      // its end, and surplus cells are dropped.
      const Cell cell = c < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(c)] : Cell{to, to};
      const NodeId x = m_tree.add(r == 0 ? Kind::TableHeadCell : Kind::TableBodyCell, cell.from, cell.to, true);
      if (!b.aligns[c].isEmpty()) m_tree.at(x).attributes.append({QStringLiteral("textAlign"), b.aligns[c]});
      m_tree.append(row, x);
      Block &cb = data(x);
      cb.inlines.source = s;
      // "\|" stands for a pipe inside a cell, code spans included.
      qsizetype p = cell.from;
      for (qsizetype q = cell.from; q < cell.to; ++q) {
        // The backslash is left out and the pipe begins the next stretch: "a\|b" is added as "a"
        // and "|b" and reads "a|b".
        if (s[q] == u'\\' && q + 1 < cell.to && s[q + 1] == u'|') {
          cb.inlines.appendSource(p, q);
          p = q + 1;
          ++q;
        }
      }
      cb.inlines.appendSource(p, cell.to);
      if (cb.inlines.segments.empty()) cb.inlines.segments.push_back({0, cell.from, false});
      m_inlineLeaves.push_back(x);
    }
    b.endOffset = qMax(b.endOffset, to);
    b.endLine = line.lineNo;
  }
  // A table without body rows ends with its delimiter row, which is not among the stored lines.
  // Without this a following block would seem to come after a blank line.
  if (b.delimiterLine > b.endLine) b.endLine = b.delimiterLine;
}

void BlockParser::finishMath(NodeId id) {
  Block &b = data(id);
  const QString &s = m_tree.source();
  if (!b.closed) {
    // The containers ended before the closing "$$": what was read stays a formula
    // without its closing marker.
    if (b.lines.count > 0) b.endOffset = qMax(b.endOffset, linesOf(b).back().to);
  }
  for (const ContentLine &cl : linesOf(b)) {
    // A formula whose "$$" stands alone on its line has an empty first stretch, which gets no
    // node.
    if (cl.to <= cl.from) continue;
    const NodeId t = m_tree.addText(QStringView(s).mid(cl.from, cl.to - cl.from).toString(), cl.from, cl.to);
    m_tree.append(id, t);
    b.endLine = qMax(b.endLine, cl.lineNo);
  }
}

namespace {

// The single path behind all parse functions. Scratch and spare chunks may be null, and then
// nothing is kept for a later parse.
Document parseSource(QString text, const ParseOptions &options, BlockParser::Scratch *scratch,
                     std::vector<std::vector<Node>> *spareChunks) {
  Document doc;
  TreeBuilder tree(doc, spareChunks);
  // Marked-up text makes about one node per five units: a short text needs no whole chunk.
  tree.reserve(static_cast<size_t>(text.size() / 5 + 16));
  // The text is moved away here, so its size had to be read before, for the reserve.
  tree.setSource(std::move(text));
  BlockParser parser(tree, options, scratch);
  parser.run();
  return doc;
}

}  // namespace

Document parse(QStringView text, const ParseOptions &options) {
  return parseSource(text.toString(), options, nullptr, nullptr);
}

// Shares the string's data with the caller, whereas the overload for a view has to copy the text.
Document parse(const QString &text, const ParseOptions &options) {
  return parseSource(text, options, nullptr, nullptr);
}

// What a Parser keeps from one parse to the next. Two parses must not use the same Parser at the
// same time, as both would work on these containers.
struct Parser::State {
  BlockParser::Scratch scratch;
  std::vector<std::vector<Node>> spareChunks;
};

Parser::Parser() : m_state(std::make_unique<State>()) {}
// Defaulted here, where State is complete, as the unique_ptr needs that to delete it.
Parser::~Parser() = default;
Parser::Parser(Parser &&) noexcept = default;
Parser &Parser::operator=(Parser &&) noexcept = default;

Parser::State &Parser::state() {
  if (!m_state) m_state = std::make_unique<State>();  // a moved-from parser starts again
  return *m_state;
}

Document Parser::parse(QStringView text, const ParseOptions &options) {
  return parseSource(text.toString(), options, &state().scratch, &state().spareChunks);
}

Document Parser::parse(const QString &text, const ParseOptions &options) {
  return parseSource(text, options, &state().scratch, &state().spareChunks);
}

// Takes the node storage out of a document that is no longer needed, for use by later parses. The
// document is empty afterwards.
void Parser::recycle(Document &&doc) {
  std::vector<std::vector<Node>> chunks = std::move(doc.m_chunks);
  doc = Document();
  // Only whole chunks are worth keeping; the nodes themselves (and their strings) go.
  // Kept up to what the largest document handed back needed.
  auto &spare = state().spareChunks;
  // With 2 spare chunks and a document of 5, up to 5 are kept in all; a smaller document never
  // lowers the number.
  const size_t keep = std::max(spare.size(), chunks.size());
  for (auto &chunk : chunks) {
    if (spare.size() >= keep) break;
    // A short text had a smaller chunk reserved for it, which would not serve as a whole one.
    if (chunk.capacity() != Document::kChunkSize) continue;
    // Destroys the nodes but keeps the vector's capacity, which is what makes the chunk worth
    // storing.
    chunk.clear();
    spare.push_back(std::move(chunk));
  }
}

}  // namespace tuvo::markdown
