/*
 * Walks a parsed Markdown tree and turns its nodes into lists of styled spans, concealed ranges,
 * blocks, ornaments, links, tables and formulas, gathered in m_out. visit takes the elements in
 * document order and gives each to visitOne, which chooses by kind what to append. That order
 * matters: a table is recorded before its contents are visited, and inline tags are paired at
 * their parent before they are styled themselves. finish sorts the lists, derives the line
 * prefixes and moves m_out into the result, so it has to be the last call.
 */
#include "editor/markdown/markdown_span_collector.h"
#include "editor/markdown/parser_support.h"

#include <QMap>
#include <QVarLengthArray>

#include "core/regex/regex.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

// The result is computed as an offset from Heading1, so the six heading styles must stay
// consecutive in the enum: level 3 gives Heading1 + 2. A missing or non-numeric level counts as 1,
// and other values are clamped to 1 to 6.
MarkdownStyle headingStyle(const Node &n) {
  bool ok = false;
  int level = n.attribute(u"level").toInt(&ok);
  if (!ok) level = 1;
  level = std::clamp(level, 1, 6);
  return static_cast<MarkdownStyle>(static_cast<int>(MarkdownStyle::Heading1) + level - 1);
}

// The sort is stable so that entries with equal starts keep the order in which they were added.
// For "*em*" the Emphasis span and the Syntax span of its first star both start at 0, and Emphasis
// stays first.
template <typename T, typename Key>
void sortBy(QList<T> &list, Key key) {
  std::stable_sort(list.begin(), list.end(), [&](const T &a, const T &b) { return key(a) < key(b); });
}

}  // namespace

// U+E000 is a private-use character that may stand in the text where a star belongs. Both are one
// UTF-16 unit, so the swap does not change the length.
QString restoreStars(QString text) {
  return text.replace(u'\uE000', u'*');
}

// In a percent-encoded destination the same character appears as its three UTF-8 bytes, so both
// forms are turned back: "a%EE%80%80b" becomes "a*b".
QString decodeDestination(QString text) {
  return restoreStars(std::move(text)).replace(QStringLiteral("%EE%80%80"), QStringLiteral("*"));
}

MarkdownSpanCollector::MarkdownSpanCollector(QStringView text, const Document &tree) : m_text(text), m_tree(tree) {}

// One past the last "\n" before p; a binary search, since a single long line of nested
// markers would make a backward scan per marker quadratic.
qsizetype MarkdownSpanCollector::lineStartOf(qsizetype p) const {
  // The newline positions are gathered on the first call and reused afterwards, which holds only
  // while the text stays the same.
  if (!m_newlinesIndexed) {
    m_newlinesIndexed = true;
    for (qsizetype i = 0; i < m_text.size(); ++i)
      if (m_text[i] == u'\n') m_newlines.push_back(i);
  }
  // Finds the first newline at or after p, so the one before it ends the previous line. With
  // "ab\ncd" the list is {2}: p = 4 gives 3, while p = 2, on the newline itself, still belongs to
  // the first line and gives 0.
  const auto it = std::lower_bound(m_newlines.begin(), m_newlines.end(), p);
  return it == m_newlines.begin() ? 0 : *std::prev(it) + 1;
}

qsizetype MarkdownSpanCollector::clamp(qsizetype v) const {
  return std::clamp<qsizetype>(v, 0, m_text.size());
}

SpanOffset MarkdownSpanCollector::offsetAt(qsizetype v) const { return SpanOffset(clamp(v)); }

// Empty, reversed and fully outside ranges become nullopt, and the add helpers then append
// nothing. In a text of 5 units (3, 9) becomes [3, 5), while (5, 9) is dropped.
std::optional<TextRange> MarkdownSpanCollector::clampRange(qsizetype a, qsizetype b) const {
  const qsizetype s = clamp(a), e = clamp(b);
  if (s >= e) return std::nullopt;
  return TextRange{s, e};
}

void MarkdownSpanCollector::addStyle(qsizetype a, qsizetype b, MarkdownStyle style) {
  if (const auto r = clampRange(a, b)) m_out.spans.append({SpanOffset(r->start), SpanOffset(r->end), style});
}

void MarkdownSpanCollector::addRange(QList<SpanRange> &list, std::optional<TextRange> r) {
  if (r) list.append({SpanOffset(r->start), SpanOffset(r->end)});
}

// Only an empty hidden range drops the entry. The owner, meaning the construct the range belongs
// to, and the content are merely clamped, so they may be empty in the result.
void MarkdownSpanCollector::addConceal(qsizetype a, qsizetype b, MarkdownReveal reveal, qsizetype ownerStart,
                                       qsizetype ownerEnd, qsizetype contentStart, qsizetype contentEnd) {
  const auto r = clampRange(a, b);
  if (!r) return;
  const auto at = [this](qsizetype v) { return SpanOffset(clamp(v)); };
  m_out.conceals.append({SpanOffset(r->start), SpanOffset(r->end), reveal, at(ownerStart), at(ownerEnd),
                         at(contentStart), at(contentEnd)});
}

// Recording the start keeps the loop at the end of visitOne from styling the same marker again.
// The start is recorded even when the range is empty and no span is added.
void MarkdownSpanCollector::mark(Range marker) {
  m_handled.insert(marker.start);
  addStyle(marker, MarkdownStyle::Syntax);
}

// Both ends share the same owner and content. In "a *em* b" the ranges [2,3) and [5,6) are
// concealed, each with owner [2,6) and content [3,5). With fewer than two markers there is no
// pair, and nothing is concealed.
void MarkdownSpanCollector::concealDelimiters(const Node &n) {
  if (n.markers.size() < 2) return;
  const Range first = n.markers.first(), last = n.markers.last();
  for (const Range &m : {first, last})
    addConceal(m.start, m.end, MarkdownReveal::Edges, n.start, n.end, first.end, last.start);
}

// Stops at a newline as at any other character that is not a space or tab, so the result never
// moves on to the next line.
qsizetype MarkdownSpanCollector::skipBlanks(qsizetype p) const {
  p = clamp(p);
  while (p < m_text.size() && detail::isSpaceOrTab(m_text[p])) ++p;
  return p;
}

// Returns the position of the next newline, or the end of the text. The final max keeps the result
// from falling below p when p lies past the end.
qsizetype MarkdownSpanCollector::lineContentEnd(qsizetype p) const {
  qsizetype end = m_text.indexOf(u'\n', std::clamp<qsizetype>(p, 0, m_text.size()));
  if (end < 0) end = m_text.size();
  return std::max(end, p);
}

bool MarkdownSpanCollector::isBlankAt(qsizetype p) const {
  return p >= 0 && p < m_text.size() && detail::isSpaceOrTab(m_text[p]);
}

QStringView MarkdownSpanCollector::textOf(Range r) const {
  const qsizetype s = clamp(r.start);
  return m_text.mid(s, std::max<qsizetype>(0, clamp(r.end) - s));
}

QString MarkdownSpanCollector::contentOf(NodeId id) const {
  const Node &n = m_tree.node(id);
  return n.isElement() ? m_tree.textContent(id) : n.text;
}

// Looking at the last table is enough because nodes arrive in document order: a table is appended
// when it is visited, before the contents of its cells.
bool MarkdownSpanCollector::insideLastTable(qsizetype offset) const {
  if (m_out.tables.isEmpty()) return false;
  const TableSpan &t = m_out.tables.last();
  return t.start <= offset && offset < t.end;
}

void MarkdownSpanCollector::visit(NodeId root, int listDepth, int quoteDepth) {
  // Explicit stack: a note of 100 000 ">" must not exhaust the call stack.
  struct Item {
    NodeId id;
    int listDepth;
    int quoteDepth;
  };
  std::vector<Item> stack{{root, listDepth, quoteDepth}};
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    const Node &n = m_tree.node(it.id);
    if (!n.isElement()) continue;
    visitOne(it.id, it.listDepth, it.quoteDepth);
    // Depths grow only for the children, so an item or quote sees the number of those around it
    // and not itself.
    const int childList = it.listDepth + (n.kind == Kind::ListItem ? 1 : 0);
    const int childQuote = it.quoteDepth + (n.kind == Kind::Blockquote ? 1 : 0);
    // Children are pushed from last to first, so that the first is popped next and the walk keeps
    // document order.
    for (NodeId c = n.lastChild; c != kNoNode; c = m_tree.node(c).prev) stack.push_back({c, childList, childQuote});
  }
}

void MarkdownSpanCollector::visitOne(NodeId id, int listDepth, int quoteDepth) {
  const Node &n = m_tree.node(id);
  const qsizetype S = n.start, E = n.end;
  const QList<Range> &M = n.markers;
  // Marker starts are tracked per node. Each case adds those it has dealt with, and the loop after
  // the switch styles the rest as plain syntax.
  m_handled.clear();

  switch (n.kind) {
    case Kind::AtxHeading: {
      addStyle(S, E, headingStyle(n));
      if (M.isEmpty()) break;
      const Range open = M.first();
      mark(open);
      // The blanks after the opening marker are hidden with it: for "## Title ##" that is [0,3).
      if (isBlankAt(open.end)) addConceal(open.start, skipBlanks(open.end), MarkdownReveal::Never, S, E);
      // The closing marker's owner starts where the last child ends, not at the heading's start.
      // If the title ends at 8 in "## Title ##", the marker [9,11) gets owner [8,11).
      const qsizetype o = n.lastChild != kNoNode ? m_tree.node(n.lastChild).end : open.end;
      for (qsizetype i = 1; i < M.size(); ++i) {
        const QStringView t = textOf(M[i]);
        // Only markers made up entirely of "#" are closing ones; others are left to the loop after
        // the switch.
        if (t.isEmpty() || std::any_of(t.begin(), t.end(), [](QChar c) { return c != u'#'; })) continue;
        mark(M[i]);
        addConceal(M[i].start, M[i].end, MarkdownReveal::Edges, o, M[i].end);
      }
      break;
    }
    case Kind::SetextHeading: {
      if (!M.isEmpty()) {
        const Range u = M.last();
        const QStringView t = textOf(u).trimmed();
        // An underline of one or two dashes gives no heading style, rule or concealment. It is
        // still noted as handled, or the loop after the switch would style it as syntax.
        if (t == u"-" || t == u"--") {
          m_handled.insert(u.start);
          break;
        }
        // The heading style stops before the underline, which becomes a rule instead: "Title\n==="
        // gives heading [0,6) and rule [6,9).
        addStyle(S, u.start, headingStyle(n));
        mark(u);
        addConceal(u.start, u.end, MarkdownReveal::Block, S, E);
        m_out.blocks.append({MarkdownBlockKind::Rule, offsetAt(u.start), offsetAt(u.end), 0});
      } else {
        addStyle(S, E, headingStyle(n));
      }
      break;
    }
    case Kind::Blockquote:
      addStyle(S, E, MarkdownStyle::Quote);
      m_out.blocks.append({MarkdownBlockKind::Quote, offsetAt(S), offsetAt(E), quoteDepth + 1});
      for (const Range &m : M) {
        if (textOf(m) != u">") continue;
        mark(m);
        addRange(m_out.blockMarkers, m.start, m.end);
        // One blank after ">" is hidden with it, but no more, so further indentation stays
        // visible. "> a\n> b" conceals [0,2) and [4,6).
        addConceal(m.start, isBlankAt(m.end) ? m.end + 1 : m.end, MarkdownReveal::Never, S, E);
      }
      break;
    case Kind::ListItem:
      listItem(n, listDepth, quoteDepth);
      break;
    case Kind::FencedCodeBlock:
    case Kind::IndentedCodeBlock: {
      addStyle(S, E, MarkdownStyle::CodeBlock);
      addRange(m_out.codeBlockRanges, S, E);
      addRange(m_out.verbatimRanges, S, E);
      const QString language = n.attribute(u"language");
      if (!language.isEmpty()) {
        QList<TextRange> lines;
        // Each child is a line of code. addRange leaves out empty ranges, so this list can be
        // shorter than the number of children.
        for (NodeId c = n.firstChild; c != kNoNode; c = m_tree.node(c).next)
          addRange(lines, m_tree.node(c).start, m_tree.node(c).end);
        if (!lines.isEmpty()) m_out.codeBlocks.append({restoreStars(language), lines});
      }
      m_out.blocks.append({MarkdownBlockKind::Code, offsetAt(S), offsetAt(E), 0});
      for (qsizetype i = 0; i < M.size(); ++i) {
        const Range &m = M[i];
        mark(m);
        // The info string hides with its fence, or a block with a language never gets its head.
        const qsizetype end = i == 0 && n.kind == Kind::FencedCodeBlock ? lineContentEnd(m.end) : m.end;
        // The block's full range is the owner of both fences. In "```js\ncode\n```" the first
        // conceal is [0,5), language included, and the last is [11,14).
        addConceal(m.start, end, MarkdownReveal::Block, S, E);
      }
      break;
    }
    case Kind::CodeSpan:
      addStyle(S, E, MarkdownStyle::Code);
      addRange(m_out.verbatimRanges, S, E);
      if (M.size() >= 2) {
        mark(M.first());
        mark(M.last());
        concealDelimiters(n);
        if (const auto r = clampRange(M.first().end, M.last().start))
          m_out.ornaments.append({MarkdownOrnamentKind::CodeSpan, SpanOffset(r->start), SpanOffset(r->end), 0, false});
      }
      break;
    case Kind::ThematicBreak:
      m_out.blocks.append({MarkdownBlockKind::Rule, offsetAt(S), offsetAt(E), 0});
      for (const Range &m : M) {
        mark(m);
        addConceal(m.start, m.end, MarkdownReveal::Block, S, E);
      }
      break;
    case Kind::Table:
      table(n);
      break;
    case Kind::TableHeadCell:
      addStyle(S, E, MarkdownStyle::TableHeader);
      break;
    case Kind::HtmlBlock:
    case Kind::RawHtml:
      html(n);
      break;
    case Kind::Math:
    case Kind::DisplayMath:
      math(n);
      break;
    case Kind::LinkReferenceDefinition:
      addStyle(S, E, MarkdownStyle::Syntax);
      addConceal(S, E, MarkdownReveal::Block, S, E);
      for (NodeId c = n.firstChild; c != kNoNode; c = m_tree.node(c).next)
        if (m_tree.node(c).kind == Kind::LinkReferenceDefinitionDestination)
          addRange(m_out.linkDestinations, m_tree.node(c).start, m_tree.node(c).end);
      // The whole definition is already styled as syntax, so its markers are only noted to avoid a
      // second span on each.
      for (const Range &m : M) m_handled.insert(m.start);
      break;
    case Kind::Emphasis:
    case Kind::StrongEmphasis:
      addStyle(S, E, n.kind == Kind::Emphasis ? MarkdownStyle::Emphasis : MarkdownStyle::Strong);
      if (M.size() >= 2) {
        for (const Range &m : {M.first(), M.last()}) {
          mark(m);
          addRange(m_out.strippedRanges, m.start, m.end);
        }
        concealDelimiters(n);
      }
      break;
    case Kind::Strikethrough:
      addStyle(S, E, MarkdownStyle::Strikethrough);
      // The struck text goes into strippedRanges along with its delimiters, unlike emphasis, which
      // adds just the two markers.
      addRange(m_out.strippedRanges, S, E);
      if (M.size() >= 2) {
        mark(M.first());
        mark(M.last());
        concealDelimiters(n);
      }
      break;
    case Kind::Link:
    case Kind::Image:
      link(n);
      break;
    case Kind::Autolink:
      if (M.size() >= 2) {
        const qsizetype a = M.first().end, z = M.last().start;
        addStyle(a, z, MarkdownStyle::Link);
        addRange(m_out.autolinkRanges, a, z);
        if (n.hasAttribute(u"destination") && a < z)
          m_out.links.append({offsetAt(a), offsetAt(z), decodeDestination(n.attribute(u"destination"))});
        mark(M.first());
        mark(M.last());
        concealDelimiters(n);
      }
      break;
    case Kind::AutolinkExtension:
      addRange(m_out.autolinkRanges, S, E);
      break;
    default:
      break;
  }

  for (const Range &m : M) {
    if (m_handled.contains(m.start)) continue;
    addStyle(m, MarkdownStyle::Syntax);
    // A backslash escape has no closing marker, so the escaped character serves as content. In
    // "a\\*b" the backslash [1,2) is concealed with owner [1,3) and content [2,3).
    if (textOf(m) == u"\\") {
      addRange(m_out.strippedRanges, m.start, m.end);
      addConceal(m.start, m.end, MarkdownReveal::Edges, m.start, m.end + 1, m.end, m.end + 1);
    }
  }
  // This must run before the children are visited, since html looks in m_pairedTagStarts to choose
  // a tag's style. visit pushes the children only after visitOne returns.
  pairInlineTags(id);
}

void MarkdownSpanCollector::listItem(const Node &n, int listDepth, int quoteDepth) {
  const QList<Range> &M = n.markers;
  if (M.isEmpty()) return;
  const Range k = M.first();
  m_handled.insert(k.start);
  addRange(m_out.blockMarkers, k.start, k.end);
  const bool ordered = n.hasAttribute(u"number");
  const bool blankAfter = isBlankAt(k.end);
  // The attribute alone is not enough, because the box is read from the second marker.
  const bool task = n.hasAttribute(u"taskListItem") && M.size() >= 2;

  MarkdownListItem item;
  item.markerStart = clamp(k.start);
  item.markerEnd = clamp(k.end);
  item.lineStart = lineStartOf(item.markerStart);
  item.depth = listDepth;
  item.ordered = ordered;
  item.quoted = quoteDepth > 0;

  if (task) {
    const Range box = M[1];
    const bool checked = n.attribute(u"taskListItem") == u"checked";
    m_handled.insert(box.start);
    addRange(m_out.blockMarkers, box.start, box.end);
    addStyle(box, MarkdownStyle::TaskBox);
    m_out.taskBoxes.append({offsetAt(box.start), checked});
    m_out.ornaments.append({MarkdownOrnamentKind::Checkbox, offsetAt(box.start), offsetAt(box.end), 0, checked});
    if (ordered) {
      addStyle(k, MarkdownStyle::ListMarker);
      m_orderedMarkers.append({k.start, k.end});
    } else {
      // A task without a number hides everything up to its box: "- [ ] open" conceals [0,2), shows
      // the checkbox over [2,5) and has its words at 6. An ordered task keeps its number visible
      // and styled.
      addConceal(k.start, box.start, MarkdownReveal::Never, n.start, n.end);
    }
    if (checked) {
      // The item's own text: its inline children up to the first block (a nested list).
      std::optional<Range> done;
      for (NodeId c = n.firstChild; c != kNoNode; c = m_tree.node(c).next) {
        const Node &child = m_tree.node(c);
        if (child.isElement() && child.isBlock) {
          // An item's text may be wrapped in a paragraph instead of being its direct inline
          // children. A paragraph counts only when it comes first; any other block ends the
          // search.
          if (!done && child.kind == Kind::Paragraph) done = Range{child.start, child.end};
          break;
        }
        if (!done)
          done = Range{child.start, child.end};
        else
          done->end = std::max(done->end, child.end);
      }
      if (done) addStyle(*done, MarkdownStyle::DoneTask);
    }
    item.box = clamp(box.start);
    item.words = skipBlanks(box.end);
    m_out.listItems.append(item);
  } else if (blankAfter) {
    // Reached only when a blank follows the marker. Without one, no list item, bullet or number
    // style is added, though the marker is already in blockMarkers.
    item.words = skipBlanks(k.end);
    m_out.listItems.append(item);
    if (ordered) {
      addStyle(k, MarkdownStyle::ListMarker);
      m_orderedMarkers.append({k.start, k.end});
    } else {
      m_out.ornaments.append({MarkdownOrnamentKind::Bullet, offsetAt(k.start), SpanOffset(skipBlanks(k.end)), listDepth, false});
    }
  }
}

void MarkdownSpanCollector::link(const Node &n) {
  const QList<Range> &M = n.markers;
  if (M.isEmpty()) return;
  qsizetype closeBracket = -1, openParen = -1, closeParen = -1;
  qsizetype i = 1;
  for (; i < M.size(); ++i)
    if (textOf(M[i]) == u"]") {
      closeBracket = M[i].start;
      break;
    }
  if (closeBracket >= 0) {
    for (++i; i < M.size(); ++i)
      if (textOf(M[i]) == u"(") {
        openParen = M[i].end;
        break;
      }
    if (openParen >= 0)
      for (++i; i < M.size(); ++i)
        if (textOf(M[i]) == u")") closeParen = M[i].start;
  }
  const qsizetype textStart = M.first().end;
  const qsizetype textEnd = closeBracket >= 0 ? closeBracket : textStart;
  // An image may carry a marker that covers exactly its alt text. It is noted as handled so that
  // the loop below does not conceal the words themselves.
  if (n.kind == Kind::Image)
    for (qsizetype j = 1; j < M.size(); ++j)
      if (M[j].start == textStart && M[j].end == textEnd) m_handled.insert(M[j].start);
  for (const Range &m : M) {
    if (m_handled.contains(m.start)) continue;
    mark(m);
    addConceal(m.start, m.end, MarkdownReveal::Edges, n.start, n.end, textStart, textEnd);
  }
  if (openParen >= 0 && closeParen >= 0) {
    addRange(m_out.linkDestinations, openParen, closeParen);
    addConceal(openParen, closeParen, MarkdownReveal::Edges, n.start, n.end, textStart, textEnd);
  }
  // A link without text, such as "[](u)", is recorded over the whole node, as there is nothing
  // narrower to point at.
  Range linkRange{n.start, n.end};
  if (textStart < textEnd) {
    addStyle(textStart, textEnd, MarkdownStyle::Link);
    linkRange = {textStart, textEnd};
  }
  if (n.hasAttribute(u"destination"))
    if (const auto r = clampRange(linkRange.start, linkRange.end))
      m_out.links.append({SpanOffset(r->start), SpanOffset(r->end), decodeDestination(n.attribute(u"destination"))});
}

void MarkdownSpanCollector::table(const Node &n) {
  TableSpan t;
  // The cells of all rows in one list that the rows share.
  QList<TableCellSpan> cells;
  struct Row {
    SpanOffset start;
    SpanOffset end;
    bool head;
    qsizetype firstCell;
  };
  QVarLengthArray<Row, 16> rows;
  for (NodeId g = n.firstChild; g != kNoNode; g = m_tree.node(g).next) {
    const Node &group = m_tree.node(g);
    if (!group.isElement()) continue;
    const bool head = group.kind == Kind::TableHead;
    for (NodeId r = group.firstChild; r != kNoNode; r = m_tree.node(r).next) {
      const Node &row = m_tree.node(r);
      if (row.kind != Kind::TableRow) continue;
      // firstCell is taken before the row's cells are added. With two rows of two cells the values
      // are 0 and 2.
      rows.append({offsetAt(row.start), offsetAt(row.end), head, cells.size()});
      for (NodeId x = row.firstChild; x != kNoNode; x = m_tree.node(x).next) {
        const Node &cell = m_tree.node(x);
        if (!cell.isElement()) continue;
        cells.append({offsetAt(cell.start), offsetAt(cell.end)});
        if (head) {
          const QString align = cell.attribute(u"textAlign");
          // Alignments come from the head row alone, one per cell. A cell without the attribute
          // gets Start, the same as "left".
          t.alignments.append(align == u"center"  ? MarkdownCellAlign::Center
                              : align == u"right" ? MarkdownCellAlign::End
                                                  : MarkdownCellAlign::Start);
        }
      }
    }
  }
  if (rows.isEmpty()) return;
  const ShiftableList<TableCellSpan> shared(cells);
  t.rows.reserve(rows.size());
  for (qsizetype r = 0; r < rows.size(); ++r) {
    // A row ends where the next one begins, and the last row ends at the size of the list. Each
    // row then takes its part of the shared cells.
    const qsizetype end = r + 1 < rows.size() ? rows[r + 1].firstCell : cells.size();
    t.rows.append({rows[r].start, rows[r].end, shared.mid(rows[r].firstCell, end - rows[r].firstCell), rows[r].head});
  }
  t.start = offsetAt(n.start);
  t.end = offsetAt(n.end);
  // The delimiter row is the table's first marker. Without a marker the delimiter range is empty
  // and sits at the table's start.
  t.delimiterStart = n.markers.isEmpty() ? t.start : offsetAt(n.markers.first().start);
  t.delimiterEnd = n.markers.isEmpty() ? t.start : offsetAt(n.markers.first().end);
  m_out.tables.append(std::move(t));
}

void MarkdownSpanCollector::html(const Node &n) {
  addStyle(n.start, n.end, m_pairedTagStarts.contains(n.start) ? MarkdownStyle::Syntax : MarkdownStyle::Html);
  addRange(m_out.verbatimRanges, n.start, n.end);
  static const Regex kBreak(u"^<br\\s*/?>$", Regex::CaseInsensitive);
  // Forms such as "<br>" and "<BR />" count as breaks only inside a table; elsewhere they remain
  // ordinary HTML.
  if (insideLastTable(n.start) && kBreak.test(textOf({n.start, n.end})))
    addRange(m_out.tableBreaks, n.start, n.end);
}

void MarkdownSpanCollector::math(const Node &n) {
  addStyle(n.start, n.end, MarkdownStyle::Math);
  addRange(m_out.verbatimRanges, n.start, n.end);
  for (const Range &m : n.markers) mark(m);
  const auto r = clampRange(n.start, n.end);
  // A formula inside a table keeps its style and verbatim range but gets no entry in maths.
  if (!r || insideLastTable(n.start)) return;
  QStringList parts;
  for (NodeId c = n.firstChild; c != kNoNode; c = m_tree.node(c).next) parts << contentOf(c);
  // A display block's children are joined with newlines, while the pieces of an inline formula are
  // joined directly. Trimming comes before the empty test, so a formula of blanks alone adds no
  // entry.
  const QString latex =
      restoreStars(parts.join(n.kind == Kind::DisplayMath ? QStringLiteral("\n") : QString())).trimmed();
  if (latex.isEmpty()) return;
  m_out.maths.append({SpanOffset(r->start), SpanOffset(r->end), latex, n.kind == Kind::DisplayMath});
}

// Pairs opening and closing tags among the direct children of one parent, so a tag inside a nested
// element never closes one outside it.
void MarkdownSpanCollector::pairInlineTags(NodeId parent) {
  struct Open {
    QString name;
    NodeId id;
  };
  QList<Open> stack;
  for (NodeId c = m_tree.node(parent).firstChild; c != kNoNode; c = m_tree.node(c).next) {
    const Node &q = m_tree.node(c);
    if (q.kind != Kind::RawHtml) continue;
    // Made at the first tag: compiling it costs a note without one (most notes) milliseconds.
    static const Regex kTag(u"^<(/?)(u|ins|sup|sub)>$", Regex::CaseInsensitive);
    const RegexMatch m = kTag.match(textOf({q.start, q.end}));
    if (!m.hasMatch()) continue;
    const QString name = m.captured(2).toLower();
    if (m.capturedLength(1) == 0) {
      stack.append({name, c});
      continue;
    }
    qsizetype at = stack.size() - 1;
    while (at >= 0 && stack[at].name != name) --at;
    if (at < 0) continue;
    const Node &p = m_tree.node(stack[at].id);
    // Drops the matched tag and any opened after it. In "<u><sup>x</u></sup>" the "</u>" empties
    // the stack, so the later "</sup>" finds no partner and stays plain HTML.
    stack.resize(at);
    addStyle(p.end, q.start,
             name == u"sup"   ? MarkdownStyle::Superscript
             : name == u"sub" ? MarkdownStyle::Subscript
                              : MarkdownStyle::Underline);
    for (const Node *tag : {&p, &q}) {
      m_pairedTagStarts.insert(tag->start);
      addRange(m_out.strippedRanges, tag->start, tag->end);
      addConceal(tag->start, tag->end, MarkdownReveal::Edges, p.start, q.end, p.end, q.start);
    }
  }
}

// Finds, for each line that holds hidden or replaced markers, how far they reach from the line's
// start. "> - x" has a concealed [0,2) and a bullet [2,4), which chain into the prefix [0,4).
QList<SpanRange> MarkdownSpanCollector::computeLinePrefixes() const {
  QMap<qsizetype, qsizetype> hidden;
  for (const MarkdownConceal &c : m_out.conceals)
    if (c.reveal == MarkdownReveal::Never) hidden.insert(c.start, c.end);
  for (const InlineGlyphSpan &g : m_out.ornaments)
    if (g.kind != MarkdownOrnamentKind::CodeSpan) hidden.insert(g.start, g.end);
  for (const TextRange &r : m_orderedMarkers) hidden.insert(clamp(r.start), clamp(r.end));

  QList<qsizetype> lineStarts;
  for (auto it = hidden.cbegin(); it != hidden.cend(); ++it) lineStarts.append(lineStartOf(it.key()));
  std::sort(lineStarts.begin(), lineStarts.end());
  lineStarts.erase(std::unique(lineStarts.begin(), lineStarts.end()), lineStarts.end());

  QList<SpanRange> out;
  for (const qsizetype g : lineStarts) {
    qsizetype p = g;
    bool passed = false;
    for (;;) {
      while (p < m_text.size() && detail::isSpaceOrTab(m_text[p])) ++p;
      const auto it = hidden.constFind(p);
      // A range that does not move p forward ends the loop, which would otherwise never finish.
      if (it == hidden.cend() || it.value() <= p) break;
      p = it.value();
      passed = true;
    }
    // Blanks alone make no prefix. A line whose hidden range lies in the middle of its text is
    // left out too.
    if (passed) out.append({SpanOffset(g), SpanOffset(p)});
  }
  return out;
}

SpansPtr MarkdownSpanCollector::finish(bool hasLinkReferences, Tail tail) {
  const auto byStart = [](const auto &x) { return x.start; };
  sortBy(m_out.spans, byStart);
  sortBy(m_out.links, byStart);
  sortBy(m_out.taskBoxes, [](const TaskBoxSpan &x) { return x.offset; });
  sortBy(m_out.blocks, byStart);
  sortBy(m_out.conceals, byStart);
  sortBy(m_out.ornaments, byStart);
  sortBy(m_out.tables, byStart);
  sortBy(m_out.listItems, [](const MarkdownListItem &x) { return x.markerStart; });
  sortBy(m_out.maths, byStart);
  for (QList<SpanRange> *list :
       {&m_out.codeBlockRanges, &m_out.tableBreaks, &m_out.strippedRanges, &m_out.verbatimRanges,
        &m_out.linkDestinations, &m_out.autolinkRanges, &m_out.blockMarkers})
    sortBy(*list, byStart);
  // This reads the conceals and ornaments from m_out, so it has to come before the move below.
  m_out.linePrefixes = computeLinePrefixes();
  m_out.tail = tail;
  m_out.hasLinkReferences = hasLinkReferences;
  return std::make_shared<const MarkdownSpans>(MarkdownSpans(std::move(m_out)));
}

}  // namespace tuvo::markdown
