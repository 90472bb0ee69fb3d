#pragma once

// Shared pieces of the block and inline parsers; not part of the public surface.
#include "editor/markdown/markdown_parser.h"
#include "editor/markdown/markdown_tree.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace tuvo::markdown {

// Builds and edits the node arena of a Document.
class TreeBuilder {
public:
  // `spareChunks`: emptied node chunks of earlier documents, used before new ones.
  explicit TreeBuilder(Document &doc, std::vector<std::vector<Node>> *spareChunks = nullptr)
      : m_doc(doc), m_spareChunks(spareChunks) {}

  NodeId add(Kind kind, qsizetype start, qsizetype end, bool isBlock = false) {
    auto &chunks = m_doc.m_chunks;
    if (chunks.empty() || chunks.back().size() == Document::kChunkSize) [[unlikely]]
      newChunk();
    Node &n = chunks.back().emplace_back();
    n.kind = kind;
    n.isBlock = isBlock;
    n.start = start;
    n.end = end;
    return static_cast<NodeId>(m_doc.m_nodeCount++);
  }
  NodeId addText(QString text, qsizetype start, qsizetype end);
  [[nodiscard]] Node &at(NodeId id) {
    return m_doc.m_chunks[static_cast<size_t>(id) >> Document::kChunkShift]
                         [static_cast<size_t>(id) & (Document::kChunkSize - 1)];
  }
  void append(NodeId parent, NodeId child) {
    Node &p = at(parent);
    Node &c = at(child);
    c.parent = parent;
    c.next = kNoNode;
    c.prev = p.lastChild;
    if (p.lastChild != kNoNode) at(p.lastChild).next = child;
    else p.firstChild = child;
    p.lastChild = child;
  }
  void insertAfter(NodeId anchor, NodeId node);
  void insertBefore(NodeId anchor, NodeId node);
  void unlink(NodeId node);
  [[nodiscard]] const QString &source() const { return m_doc.m_source; }
  void setSource(QString text) { m_doc.m_source = std::move(text); }
  void setLinkReferenceCount(qsizetype n) { m_doc.m_linkReferenceCount = n; }
  [[nodiscard]] qsizetype size() const { return m_doc.m_nodeCount; }
  // Sizes the first chunk for a small text; larger ones fill whole chunks. The first
  // chunk grows by reallocation: a `Node &` from `at` is void after `add`.
  void reserve(size_t n) { m_firstChunk = std::min(n, Document::kChunkSize); }

private:
  void newChunk();
  Document &m_doc;
  std::vector<std::vector<Node>> *m_spareChunks = nullptr;
  size_t m_firstChunk = Document::kChunkSize;
};

namespace detail {

// The texts of a parse's nodes in a few large allocations, each text a terminated slice of
// one (as the characters of a string of its own would be), instead of an allocation for
// each text. The references the slices hold are taken in bulk: one atomic add for many texts.
class TextArena {
public:
  // `minChunk`: the least size of a new allocation (a short note needs no large one).
  explicit TextArena(qsizetype minChunk = 4096) : m_minChunk(std::max<qsizetype>(minChunk, 16)) {}
  ~TextArena() { retire(); }
  TextArena(const TextArena &) = delete;
  TextArena &operator=(const TextArena &) = delete;

  // A copy of `text`; `room` is how much more text is likely to follow.
  QString copy(QStringView text, qsizetype room) {
    const auto *units = reinterpret_cast<const char16_t *>(text.data());
    return build(text.size(), room, [&](char16_t *to) { std::copy(units, units + text.size(), to); });
  }
  // A text of `n` units that `write` puts at the address it is given.
  template <typename Write>
  QString build(qsizetype n, qsizetype room, Write &&write) {
    if (n == 0) return QString();
    if (m_used + n + 1 > m_capacity) renew(n, room);
    write(m_units + m_used);
    m_units[m_used + n] = 0;
    if (m_prepaid == 0) prepay();
    --m_prepaid;
    QString slice(QString::DataPointer(m_header, reinterpret_cast<char16_t *>(m_units + m_used), n));
    m_lastEnd = m_used + n;
    m_used = m_lastEnd + 1;
    return slice;
  }
  // Appends `more` to `text` in place when `text` is the last text built and there is room
  // after it; false otherwise (the caller appends as to any string).
  bool extendLast(QString &text, QStringView more) {
    if (m_header == nullptr || text.data_ptr().d_ptr() != m_header ||
        reinterpret_cast<const char16_t *>(text.constData()) + text.size() != m_units + m_lastEnd ||
        m_lastEnd + more.size() + 1 > m_capacity)
      return false;
    std::copy(more.utf16(), more.utf16() + more.size(), m_units + m_lastEnd);
    m_lastEnd += more.size();
    m_units[m_lastEnd] = 0;
    m_used = m_lastEnd + 1;
    text.data_ptr().size += more.size();
    return true;
  }

private:
  static constexpr int kPrepay = 256;
  void renew(qsizetype n, qsizetype room) {
    retire();
    m_capacity = std::max({n + 1, room + room / 4 + 16, m_minChunk});
    m_buffer = QString(m_capacity, Qt::Uninitialized);
    m_header = m_buffer.data_ptr().d_ptr();
    m_units = reinterpret_cast<char16_t *>(m_buffer.data());
    m_used = 0;
    m_lastEnd = -1;
  }
  void prepay() {
    m_header->ref_.fetchAndAddRelaxed(kPrepay);
    m_prepaid = kPrepay;
  }
  // Gives back the references taken for slices not made; the buffer's own keeps it alive
  // until m_buffer lets go.
  void retire() {
    if (m_prepaid > 0) m_header->ref_.fetchAndAddRelaxed(-m_prepaid);
    m_prepaid = 0;
  }

  QString m_buffer;
  QTypedArrayData<char16_t> *m_header = nullptr;
  char16_t *m_units = nullptr;  // written through directly: the slices share the buffer
  qsizetype m_used = 0;
  qsizetype m_capacity = 0;
  qsizetype m_lastEnd = -1;
  qsizetype m_minChunk;
  int m_prepaid = 0;
};

// One piece of inline content taken from the source. `fixed` pieces (spaces that stand
// for part of a tab) map every offset to the tab itself.
struct Segment {
  qsizetype content;
  qsizetype source;
  bool fixed;
};

// The text one leaf hands to the inline parser, with the way back to source offsets.
struct InlineSource {
  QString text;
  std::vector<Segment> segments;
  QStringView source;

  [[nodiscard]] qsizetype toSource(qsizetype offset) const {
    // Asked in text order: mostly the segment of the last answer.
    const qsizetype at = offset + skip;
    const size_t k = lastSegment;
    if (k < segments.size() && segments[k].content <= at && (k + 1 == segments.size() || segments[k + 1].content > at))
      return segments[k].fixed ? segments[k].source : segments[k].source + (at - segments[k].content);
    return findSource(offset);
  }
  // One past the source of content unit offset - 1 ("\r\n" as one unit).
  [[nodiscard]] qsizetype toSourceEnd(qsizetype offset) const {
    if (offset <= 0) return toSource(0);
    const qsizetype p = toSource(offset - 1);
    const qsizetype at = offset - 1;
    if (at < text.size() && text[at] == u'\n' && p + 1 < source.size() && source[p] == u'\r' && source[p + 1] == u'\n')
      return p + 2;
    return p + 1;
  }
  // Appends source[from, to) as content.
  void appendSource(qsizetype from, qsizetype to);
  void appendFixed(qsizetype at, qsizetype count);
  void appendNewline(qsizetype at);
  // Removes white space at both ends (segments stay valid: only the text shrinks at the
  // end and `skip` moves at the start).
  void trim();
  qsizetype skip = 0;
  mutable size_t lastSegment = 0;  // where the last look-up ended

private:
  [[nodiscard]] qsizetype findSource(qsizetype offset) const;
};

struct LinkReference {
  QString destination;
  QString title;
  bool hasTitle = false;
};
using ReferenceMap = QHash<QString, LinkReference>;

[[nodiscard]] bool isUnicodeWhitespace(char32_t c);
[[nodiscard]] bool isUnicodePunctuation(char32_t c);
[[nodiscard]] bool isAsciiPunctuation(char16_t c);
[[nodiscard]] inline bool isSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }
[[nodiscard]] inline bool isSpaceOrTab(QChar c) { return isSpaceOrTab(c.unicode()); }
[[nodiscard]] inline bool isAsciiAlpha(char16_t c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; }
[[nodiscard]] inline bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
[[nodiscard]] inline bool isAsciiAlnum(char16_t c) { return isAsciiAlpha(c) || isAsciiDigit(c); }

// The code point before / at `pos` ("\n" outside the text).
[[nodiscard]] char32_t codePointBefore(QStringView s, qsizetype pos);
[[nodiscard]] char32_t codePointAt(QStringView s, qsizetype pos);

// "&name;", "&#123;" or "&#x1F;" at pos: its end, with the decoded text in *out; -1 if none.
qsizetype scanEntity(QStringView s, qsizetype pos, QString *out);
// Resolves backslash escapes and entities.
[[nodiscard]] QString unescapeString(QStringView s);
// Case-folded, white space collapsed; empty when the label has no content.
[[nodiscard]] QString normalizeLabel(QStringView label);

// Remembers where a search for a closing sequence failed, so that hostile input
// ("<!--" repeated) stays linear.
struct HtmlScanMemo {
  qsizetype noCommentEnd = -1;
  qsizetype noPiEnd = -1;
  qsizetype noCdataEnd = -1;
  qsizetype noDeclEnd = -1;
};
// An inline HTML construct at pos ("<" there): its end or -1.
qsizetype scanHtmlTag(QStringView s, qsizetype pos, HtmlScanMemo &memo);
// Open or closing tag only (for HTML block type 7).
qsizetype scanOpenOrCloseTag(QStringView s, qsizetype pos);
// Autolinks "<scheme:…>" and "<a@b.c>": end after ">" or -1.
qsizetype scanUriAutolink(QStringView s, qsizetype pos);
qsizetype scanEmailAutolink(QStringView s, qsizetype pos);

// The start conditions of HTML blocks (1–7) for a line starting with "<"; 0 when none.
int htmlBlockStart(QStringView line, bool canBeType7);
[[nodiscard]] bool htmlBlockEnds(int type, QStringView line);

// Link syntax pieces shared by inline links and reference definitions.
qsizetype scanLinkLabel(QStringView s, qsizetype pos);  // end after "]" or -1
struct Scanned {
  qsizetype end = -1;  // -1: no match
  QString value;
};
Scanned scanLinkDestination(QStringView s, qsizetype pos);
struct TitleMemo {
  qsizetype doubleQuote = -1;
  qsizetype singleQuote = -1;
  qsizetype paren = -1;
};
Scanned scanLinkTitle(QStringView s, qsizetype pos, TitleMemo *memo = nullptr);

}  // namespace detail
}  // namespace tuvo::markdown
