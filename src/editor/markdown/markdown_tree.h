#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace tuvo::markdown {

// Every kind of node the parser yields. Text is the only non-element kind.
enum class Kind : quint8 {
  Text,
  Document,
  Paragraph,
  AtxHeading,
  SetextHeading,
  Blockquote,
  BulletList,
  OrderedList,
  ListItem,
  FencedCodeBlock,
  IndentedCodeBlock,
  ThematicBreak,
  HtmlBlock,
  LinkReferenceDefinition,
  LinkReferenceDefinitionDestination,
  Table,
  TableHead,
  TableBody,
  TableRow,
  TableHeadCell,
  TableBodyCell,
  DisplayMath,
  Emphasis,
  StrongEmphasis,
  Strikethrough,
  CodeSpan,
  Link,
  Image,
  Autolink,
  AutolinkExtension,
  BackslashEscape,
  HardLineBreak,
  RawHtml,
  Math,
};

// The name the tree contract uses for a kind ("atxHeading", "_backslashEscape", …).
[[nodiscard]] QString kindName(Kind kind);

// A half-open range [start, end) of UTF-16 code units of the parsed text.
struct Range {
  qsizetype start = 0;
  qsizetype end = 0;
  friend bool operator==(const Range &, const Range &) = default;
};

using NodeId = int;
inline constexpr NodeId kNoNode = -1;

struct Node {
  // Laid out without padding: a large note has hundreds of thousands of nodes.
  Kind kind = Kind::Text;
  bool isBlock = false;
  NodeId parent = kNoNode;
  qsizetype start = 0;
  qsizetype end = 0;
  // Text nodes: the literal text (entities decoded, soft breaks as "\n").
  QString text;
  // The syntax characters of an element, in source order unless the kind says otherwise.
  QList<Range> markers;
  QList<std::pair<QString, QString>> attributes;
  NodeId firstChild = kNoNode;
  NodeId lastChild = kNoNode;
  NodeId next = kNoNode;
  NodeId prev = kNoNode;

  [[nodiscard]] bool isElement() const { return kind != Kind::Text; }
  [[nodiscard]] QString attribute(QStringView name) const;
  [[nodiscard]] bool hasAttribute(QStringView name) const;
};

// The parse result: the parsed text, every node in one arena (no recursion is needed to
// walk or free it) and the link reference definitions met, keyed by normalised label.
class Document {
public:
  [[nodiscard]] const QString &source() const { return m_source; }
  [[nodiscard]] NodeId root() const { return 0; }
  [[nodiscard]] const Node &node(NodeId id) const {
    return m_chunks[static_cast<size_t>(id) >> kChunkShift][static_cast<size_t>(id) & (kChunkSize - 1)];
  }
  [[nodiscard]] qsizetype nodeCount() const { return m_nodeCount; }
  [[nodiscard]] QList<NodeId> children(NodeId id) const;
  [[nodiscard]] QStringView textOf(Range range) const;
  // Concatenated text of every text node below `id`, in document order.
  [[nodiscard]] QString textContent(NodeId id) const;
  [[nodiscard]] bool hasLinkReferences() const { return m_linkReferenceCount > 0; }
  [[nodiscard]] qsizetype linkReferenceCount() const { return m_linkReferenceCount; }

  // Depth-first pre-order successor of `id` inside the subtree of `within`.
  [[nodiscard]] NodeId nextInOrder(NodeId id, NodeId within, bool skipChildren = false) const;

  // Indented outline of the tree (kind, range, markers, attributes, text) for tests.
  [[nodiscard]] QString debugDump() const;

private:
  friend class TreeBuilder;
  friend class Parser;
  // Nodes live in fixed-size chunks: a large note needs no multi-megabyte block that is
  // fresh memory on every parse. The first chunk may start smaller and grow (moving its
  // nodes), so the builder holds no node reference across an add.
  static constexpr int kChunkShift = 9;
  static constexpr size_t kChunkSize = size_t{1} << kChunkShift;
  QString m_source;
  std::vector<std::vector<Node>> m_chunks;
  qsizetype m_nodeCount = 0;
  qsizetype m_linkReferenceCount = 0;
};

}  // namespace tuvo::markdown
