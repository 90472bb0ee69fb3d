/*
 * Reads and edits a tree of nodes that refer to each other by index instead of by pointer. The
 * builder takes room from chunks, fills nodes and links them to parent and siblings; the document
 * then walks those links in loops, without recursion. Both sides rely on the links agreeing in
 * both directions: a node's next must name it as prev, and a parent's firstChild and lastChild
 * must be the ends of the chain. Ranges point into the source text, while text nodes carry their
 * own string.
 */
#include "editor/markdown/markdown_tree.h"

#include "editor/markdown/parser_support.h"

namespace tuvo::markdown {

QString kindName(Kind kind) {
  switch (kind) {
    case Kind::Text: return QStringLiteral("text");
    case Kind::Document: return QStringLiteral("document");
    case Kind::Paragraph: return QStringLiteral("paragraph");
    case Kind::AtxHeading: return QStringLiteral("atxHeading");
    case Kind::SetextHeading: return QStringLiteral("setextHeading");
    case Kind::Blockquote: return QStringLiteral("blockquote");
    case Kind::BulletList: return QStringLiteral("bulletList");
    case Kind::OrderedList: return QStringLiteral("orderedList");
    case Kind::ListItem: return QStringLiteral("listItem");
    case Kind::FencedCodeBlock: return QStringLiteral("fencedCodeBlock");
    case Kind::IndentedCodeBlock: return QStringLiteral("indentedCodeBlock");
    case Kind::ThematicBreak: return QStringLiteral("thematicBreak");
    case Kind::HtmlBlock: return QStringLiteral("htmlBlock");
    case Kind::LinkReferenceDefinition: return QStringLiteral("linkReferenceDefinition");
    case Kind::LinkReferenceDefinitionDestination: return QStringLiteral("linkReferenceDefinitionDestination");
    case Kind::Table: return QStringLiteral("table");
    case Kind::TableHead: return QStringLiteral("tableHead");
    case Kind::TableBody: return QStringLiteral("tableBody");
    case Kind::TableRow: return QStringLiteral("tableRow");
    case Kind::TableHeadCell: return QStringLiteral("tableHeadCell");
    case Kind::TableBodyCell: return QStringLiteral("tableBodyCell");
    case Kind::DisplayMath: return QStringLiteral("displayMath");
    case Kind::Emphasis: return QStringLiteral("emphasis");
    case Kind::StrongEmphasis: return QStringLiteral("strongEmphasis");
    case Kind::Strikethrough: return QStringLiteral("strikethrough");
    case Kind::CodeSpan: return QStringLiteral("codeSpan");
    case Kind::Link: return QStringLiteral("link");
    case Kind::Image: return QStringLiteral("image");
    case Kind::Autolink: return QStringLiteral("autolink");
    case Kind::AutolinkExtension: return QStringLiteral("autolinkExtension");
    case Kind::BackslashEscape: return QStringLiteral("_backslashEscape");
    case Kind::HardLineBreak: return QStringLiteral("hardLineBreak");
    case Kind::RawHtml: return QStringLiteral("rawHtml");
    case Kind::Math: return QStringLiteral("math");
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new kind lacks a name.
  return {};
}

// The first match wins if a name occurs twice. A missing attribute and an empty one both give an
// empty string; hasAttribute tells them apart.
QString Node::attribute(QStringView name) const {
  for (const auto &a : attributes)
    if (a.first == name) return a.second;
  return {};
}

bool Node::hasAttribute(QStringView name) const {
  for (const auto &a : attributes)
    if (a.first == name) return true;
  return false;
}

QList<NodeId> Document::children(NodeId id) const {
  QList<NodeId> out;
  for (NodeId c = node(id).firstChild; c != kNoNode; c = node(c).next) out.append(c);
  return out;
}

// Out-of-range input is clamped, not rejected: with 5 units of source, [3,9) gives [3,5) and [8,2)
// gives the empty [5,5). The view points into the document's source and must not outlive it.
QStringView Document::textOf(Range range) const {
  const qsizetype start = qBound<qsizetype>(0, range.start, m_source.size());
  const qsizetype end = qBound<qsizetype>(start, range.end, m_source.size());
  return QStringView(m_source).mid(start, end - start);
}

NodeId Document::nextInOrder(NodeId id, NodeId within, bool skipChildren) const {
  const Node &n = node(id);
  if (!skipChildren && n.firstChild != kNoNode) return n.firstChild;
  // Climbs until an ancestor has a next sibling. The test against within comes before the look at
  // siblings, so the walk cannot leave the subtree: if A holds B and D, and B holds C, then C
  // leads to D, and D leads to kNoNode when within is A.
  for (NodeId cur = id; cur != within && cur != kNoNode; cur = node(cur).parent) {
    if (node(cur).next != kNoNode) return node(cur).next;
  }
  return kNoNode;
}

QString Document::textContent(NodeId id) const {
  QString out;
  for (NodeId cur = node(id).firstChild == kNoNode ? kNoNode : node(id).firstChild; cur != kNoNode;
       cur = nextInOrder(cur, id)) {
    if (node(cur).kind == Kind::Text) out.append(node(cur).text);
  }
  // The loop starts below the node, so a text node's own string has to be taken here.
  if (node(id).kind == Kind::Text) out = node(id).text;
  return out;
}

QString Document::debugDump() const {
  QString out;
  for (NodeId cur = root(); cur != kNoNode; cur = nextInOrder(cur, root())) {
    int depth = 0;
    // Depth is counted afresh through the parents for each node, two spaces per ancestor.
    for (NodeId p = node(cur).parent; p != kNoNode; p = node(p).parent) ++depth;
    const Node &n = node(cur);
    out += QString(depth * 2, u' ') + kindName(n.kind) + QStringLiteral(" [%1,%2)").arg(n.start).arg(n.end);
    for (const Range &m : n.markers) out += QStringLiteral(" m[%1,%2)").arg(m.start).arg(m.end);
    // Both strings go in with one call, so a "%1" inside an attribute's name or value is not taken
    // for a placeholder.
    for (const auto &a : n.attributes) out += QStringLiteral(" %1=%2").arg(a.first, a.second);
    if (n.kind == Kind::Text) out += QStringLiteral(" \"%1\"").arg(n.text);
    out += u'\n';
  }
  return out;
}

void TreeBuilder::newChunk() {
  auto &chunks = m_doc.m_chunks;
  if (m_spareChunks != nullptr && !m_spareChunks->empty()) {
    chunks.push_back(std::move(m_spareChunks->back()));
    m_spareChunks->pop_back();
  } else {
    // The new chunk is already in the list when the size is read, so size 1 means it is the first
    // one. Later chunks reserve the full 512 nodes and need not move them while filling.
    chunks.emplace_back().reserve(chunks.size() == 1 ? m_firstChunk : Document::kChunkSize);
  }
}

NodeId TreeBuilder::addText(QString text, qsizetype start, qsizetype end) {
  const NodeId id = add(Kind::Text, start, end);
  // The node is looked up after the add, because adding may move the nodes of the first chunk.
  at(id).text = std::move(text);
  return id;
}

// The node must differ from the anchor, or it would end up linked to itself. Its children move
// with it, and its old place is closed first.
void TreeBuilder::insertAfter(NodeId anchor, NodeId node) {
  unlink(node);
  Node &a = at(anchor);
  Node &n = at(node);
  n.parent = a.parent;
  n.prev = anchor;
  n.next = a.next;
  // Either the following sibling points back to the node, or the node has become the parent's last
  // child. This must run before a.next is overwritten below.
  if (a.next != kNoNode) at(a.next).prev = node;
  else if (a.parent != kNoNode) at(a.parent).lastChild = node;
  a.next = node;
}

// Mirror of insertAfter: here firstChild is the parent link that may change.
void TreeBuilder::insertBefore(NodeId anchor, NodeId node) {
  unlink(node);
  Node &a = at(anchor);
  Node &n = at(node);
  n.parent = a.parent;
  n.next = anchor;
  n.prev = a.prev;
  if (a.prev != kNoNode) at(a.prev).next = node;
  else if (a.parent != kNoNode) at(a.parent).firstChild = node;
  a.prev = node;
}

// Closes the gap on both sides; for an only child both ends of the parent become kNoNode. The node
// keeps its children and its place in the arena, and a node that is already detached is left as it
// was.
void TreeBuilder::unlink(NodeId node) {
  Node &n = at(node);
  if (n.prev != kNoNode) at(n.prev).next = n.next;
  else if (n.parent != kNoNode) at(n.parent).firstChild = n.next;
  if (n.next != kNoNode) at(n.next).prev = n.prev;
  else if (n.parent != kNoNode) at(n.parent).lastChild = n.prev;
  n.parent = kNoNode;
  n.prev = kNoNode;
  n.next = kNoNode;
}

}  // namespace tuvo::markdown
