/*
 * Turns HTML text into a tree of nodes that can be searched and changed. Parsing first trims start
 * tags with too many attributes, then refuses input that could still hold an oversized tag, and
 * only then runs gumbo and copies its tree. The document owns its nodes in chunks, so parent and
 * child links are plain pointers, and detaching a node frees nothing. Walks over the tree use an
 * explicit stack with children pushed in reverse, which gives document order without recursion.
 */
#include "formats/html_dom.h"

#include "core/log.h"
#include "formats/html_selector.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace tuvo::formats {
namespace {

QString fromUtf8(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

// Tags gumbo knows come from a table indexed by its enum. For others the name is cut out of the
// source text and lower-cased, so "<My-Tag a=1>" gives "my-tag".
QString tagNameOf(const GumboElement &e) {
  // One shared string per known tag instead of a new one per element.
  static const std::vector<QString> kKnown = [] {
    std::vector<QString> names;
    for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t)
      names.push_back(QString::fromLatin1(gumbo_normalized_tagname(static_cast<GumboTag>(t))));
    return names;
  }();
  if (const int tag = static_cast<int>(e.tag); tag >= 0 && tag < GUMBO_TAG_UNKNOWN) return kKnown[static_cast<size_t>(tag)];
  if (e.tag != GUMBO_TAG_UNKNOWN) return QString::fromLatin1(gumbo_normalized_tagname(e.tag));
  // A copy, because the next call narrows the piece in place from the whole tag to its name.
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  return QString::fromUtf8(piece.data, static_cast<qsizetype>(piece.length)).toLower();
}

// Vertical tab is not white space in HTML, so the C library's isspace would split tags
// differently.
bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The input with every start tag's attributes past `cap` left out, in one pass; all else is
// copied byte for byte. Tags are read as the tokenizer reads them: quoted values may hold
// ">", and comments are skipped whole.
QByteArray withCappedAttributes(const QByteArray &in, qsizetype cap) {
  const char *s = in.constData();
  const qsizetype n = in.size();
  QByteArray out;
  qsizetype copiedTo = 0;  // in[copiedTo, i) is still to be copied
  qsizetype i = 0;
  while (i < n) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    if (i + 3 < n && s[i + 1] == '!' && s[i + 2] == '-' && s[i + 3] == '-') {
      // Ends at "-->" (also "<!-->" and "<!--->") or "--!>", as the tokenizer ends it.
      const qsizetype dashes = in.indexOf("-->", i + 2);
      const qsizetype bang = in.indexOf("--!>", i + 4);
      // The earlier of the two endings wins, and a comment with no ending runs to the end of the
      // input. The length skipped is 4 for "--!>" and 3 for "-->".
      const qsizetype end = dashes < 0 ? bang : bang < 0 ? dashes : std::min(dashes, bang);
      i = end < 0 ? n : end + (end == bang ? 4 : 3);
      continue;
    }
    // Only "<" and a letter opens a start tag. End tags are stepped over here as well, so their
    // attributes are left in place.
    if (i + 1 >= n || !isAsciiLetter(s[i + 1])) {
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    while (j < n && !isHtmlSpace(s[j]) && s[j] != '/' && s[j] != '>') ++j;
    qsizetype count = 0;
    while (j < n && s[j] != '>') {
      if (isHtmlSpace(s[j]) || s[j] == '/') {
        ++j;
        continue;
      }
      // The first character is taken without a test, so a leading "=" becomes part of the name and
      // the loop moves on in every round.
      const qsizetype start = j;
      // A name, then an optional "=" and value.
      ++j;
      while (j < n && !isHtmlSpace(s[j]) && s[j] != '/' && s[j] != '>' && s[j] != '=') ++j;
      // Looks past white space for "=" without moving j: "a = b" is one attribute, while in "a b"
      // the second name is left for the next round.
      qsizetype k = j;
      while (k < n && isHtmlSpace(s[k])) ++k;
      if (k < n && s[k] == '=') {
        ++k;
        while (k < n && isHtmlSpace(s[k])) ++k;
        if (k < n && (s[k] == '"' || s[k] == '\'')) {
          const qsizetype close = in.indexOf(s[k], k + 1);
          // An unclosed quote takes the rest of the input as its value. An unquoted value, below,
          // does not stop at "/", so href=a/b stays whole.
          k = close < 0 ? n : close + 1;
        } else {
          while (k < n && !isHtmlSpace(s[k]) && s[k] != '>') ++k;
        }
        j = k;
      }
      // With a cap of 2, "<p a b c d>" copies "<p a b " when it reaches c, then the space before
      // d, and the final append adds ">". Repeated names count each time they are written.
      if (++count > cap) {
        out.append(s + copiedTo, start - copiedTo);
        copiedTo = j;
      }
    }
    i = j;
  }
  // A dropped attribute ends well past index 0, so 0 means that nothing was dropped and the input
  // can be returned as it is.
  if (copiedTo == 0) return in;
  out.append(s + copiedTo, n - copiedTo);
  return out;
}

// Whether any start or end tag, read from any "<" that could begin one, has more than `limit`
// attributes. Every possible reading runs at once, one state machine of the tokenizer's tag
// states with the largest count in each state (readings in the same state go on alike), so
// this is linear and holds whatever state the parser is in around a tag.
bool mayHoldTagWithMoreAttributes(const QByteArray &in, int limit) {
  // count[state] is the largest attribute count of the readings now in that state, or -1 when
  // there are none. For "<p a b>" the reading goes from name with 0 to attribute with 1, waits in
  // afterAttribute, and reaches attribute with 2 at b; ">" outside quotes ends it.
  enum State { name, beforeAttribute, attribute, afterAttribute, beforeValue, doubleQuoted, singleQuoted, unquoted,
               afterQuoted, selfClosing, stateCount };
  std::array<int, stateCount> count;
  count.fill(-1);
  const char *s = in.constData();
  const qsizetype n = in.size();
  for (qsizetype j = 0; j < n; ++j) {
    const char c = s[j];
    // A new reading starts here even while others are inside a quoted value, because the "<" may
    // be text to one reading and a tag to another.
    if (isAsciiLetter(c) && j >= 1 && (s[j - 1] == '<' || (j >= 2 && s[j - 1] == '/' && s[j - 2] == '<')))
      count[name] = std::max(count[name], 0);
    std::array<int, stateCount> next;
    next.fill(-1);
    // Readings that meet in one state merge into the one with the larger count, which keeps the
    // work per byte constant.
    const auto go = [&next](State to, int value) { next[to] = std::max(next[to], value); };
    const bool space = isHtmlSpace(c);
    for (int from = 0; from < stateCount; ++from) {
      const int k = count[size_t(from)];
      if (k < 0) continue;
      switch (State(from)) {
        case name:
          if (space) go(beforeAttribute, k);
          else if (c == '/') go(selfClosing, k);
          else if (c != '>') go(name, k);
          break;
        case afterQuoted:
        case selfClosing:
        case beforeAttribute:
        case afterAttribute:
          // These four states differ only at "=": after an attribute name it leads to a value,
          // elsewhere it starts a new attribute and is counted.
          if (space) go(from == afterAttribute ? afterAttribute : beforeAttribute, k);
          else if (c == '/') go(selfClosing, k);
          else if (c == '=' && from == afterAttribute) go(beforeValue, k);
          else if (c != '>') go(attribute, k + 1);
          break;
        case attribute:
          if (space) go(afterAttribute, k);
          else if (c == '/') go(selfClosing, k);
          else if (c == '=') go(beforeValue, k);
          else if (c != '>') go(attribute, k);
          break;
        case beforeValue:
          if (space) go(beforeValue, k);
          else if (c == '"') go(doubleQuoted, k);
          else if (c == '\'') go(singleQuoted, k);
          else if (c != '>') go(unquoted, k);
          break;
        case doubleQuoted:
          // Quoted states have no exit at ">", as a quoted value may contain it.
          go(c == '"' ? afterQuoted : doubleQuoted, k);
          break;
        case singleQuoted:
          go(c == '\'' ? afterQuoted : singleQuoted, k);
          break;
        case unquoted:
          if (space) go(beforeAttribute, k);
          else if (c != '>') go(unquoted, k);
          break;
        case stateCount:
          break;
      }
    }
    count = next;
    // Checked after each byte, so the scan stops at the first attribute over the limit without
    // waiting for the tag to close.
    if (*std::max_element(count.begin(), count.end()) > limit) return true;
  }
  return false;
}

// Attribute names as shared strings where common (gumbo gives them lower-cased).
QString attributeNameOf(const char *name) {
  // kShared is filled from this list in the same order, so an index found here is valid there.
  static const char *const kCommon[] = {"class", "style", "href", "src", "alt", "title", "id", "type",
                                        "checked", "disabled", "start", "align", "data-latex", "lang"};
  static const std::vector<QString> kShared = [] {
    std::vector<QString> out;
    for (const char *n : kCommon) out.push_back(QString::fromLatin1(n));
    return out;
  }();
  if (!name) return {};
  for (size_t i = 0; i < std::size(kCommon); ++i) {
    if (std::strcmp(name, kCommon[i]) == 0) return kShared[i];
  }
  return QString::fromUtf8(name).toLower();
}

}  // namespace

QString HtmlNode::textContent() const {
  if (m_type == HtmlNodeType::Text) return m_data;
  QString out;
  // Explicit stack: pasted documents can nest deeply.
  std::vector<const HtmlNode *> stack(m_children.rbegin(), m_children.rend());
  while (!stack.empty()) {
    const HtmlNode *n = stack.back();
    stack.pop_back();
    if (n->m_type == HtmlNodeType::Text) out += n->m_data;
    stack.insert(stack.end(), n->m_children.rbegin(), n->m_children.rend());
  }
  return out;
}

bool HtmlNode::hasAttribute(QStringView name) const {
  return std::any_of(m_attributes.begin(), m_attributes.end(), [&](const auto &a) { return a.first == name; });
}

// A null result means absent, so a stored null value is returned as an empty string that is not
// null. Names are compared exactly and have to be given in lower case.
QString HtmlNode::attribute(QStringView name) const {
  for (const auto &a : m_attributes)
    if (a.first == name) return a.second.isNull() ? QStringLiteral("") : a.second;
  return {};
}

// Lower-cases the name to match what parsing stores. An existing attribute keeps its position and
// only its value changes.
void HtmlNode::setAttribute(const QString &name, const QString &value) {
  const QString key = name.toLower();
  for (auto &a : m_attributes) {
    if (a.first == key) {
      a.second = value;
      return;
    }
  }
  m_attributes.append({key, value});
}

void HtmlNode::removeAttribute(QStringView name) {
  m_attributes.removeIf([&](const auto &a) { return a.first == name; });
}

namespace {

bool isHtmlSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// Calls `visit` with each white-space separated token until it returns true.
template <typename Visit>
bool anyClassToken(QStringView value, Visit visit) {
  qsizetype i = 0;
  while (i < value.size()) {
    while (i < value.size() && isHtmlSpace(value[i])) ++i;
    qsizetype j = i;
    while (j < value.size() && !isHtmlSpace(value[j])) ++j;
    // The length test drops the empty token after trailing white space: " a  b " visits a and b
    // only. The token is a view into `value` and must be copied to outlive it.
    if (j > i && visit(value.sliced(i, j - i))) return true;
    i = j;
  }
  return false;
}

}  // namespace

QStringList HtmlNode::classList() const {
  QStringList out;
  // The temporary attribute string lives until this whole call ends, and toString copies each
  // token out of it. Returning false keeps the walk going, so repeated classes are all listed.
  anyClassToken(attribute(u"class"), [&](QStringView token) {
    out.append(token.toString());
    return false;
  });
  return out;
}

bool HtmlNode::hasClass(QStringView name) const {
  for (const auto &a : m_attributes)
    if (a.first == u"class") return anyClassToken(a.second, [&](QStringView token) { return token == name; });
  return false;
}

QList<HtmlNode *> HtmlNode::childElements() const {
  QList<HtmlNode *> out;
  for (HtmlNode *c : m_children)
    if (c->isElement()) out.append(c);
  return out;
}

// Finds its own position by searching the parent's list, so the cost grows with the number of
// siblings, and stepping through a long list this way is quadratic.
HtmlNode *HtmlNode::nextElementSibling() const {
  if (!m_parent) return nullptr;
  const auto &siblings = m_parent->m_children;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end()) return nullptr;
  for (++it; it != siblings.end(); ++it)
    if ((*it)->isElement()) return *it;
  return nullptr;
}

namespace {

// Parsed selectors by text: the importer asks the same few selectors of every list item
// and table cell, and parsing them again each time was a good part of its work.
const HtmlSelector &cachedSelector(QStringView text) {
  // One cache per thread, so no lock is needed. A 33rd distinct selector empties it, which makes
  // references returned earlier invalid; callers should use theirs before asking for another.
  constexpr size_t kMaxCached = 32;
  thread_local std::vector<std::pair<QString, HtmlSelector>> cache;
  for (const auto &entry : cache) {
    if (entry.first == text) return entry.second;
  }
  if (cache.size() >= kMaxCached) cache.clear();
  // With room for all 32 entries set aside, emplace_back does not move the ones already handed
  // out. Clearing keeps the capacity, so this happens once per thread.
  if (cache.capacity() < kMaxCached) cache.reserve(kMaxCached);
  cache.emplace_back(text.toString(), HtmlSelector(text));
  return cache.back().second;
}

}  // namespace

QList<HtmlNode *> HtmlNode::querySelectorAll(QStringView selectors) const {
  const HtmlSelector &selector = cachedSelector(selectors);
  QList<HtmlNode *> out;
  if (!selector.isValid()) return out;
  // Starts from the children, so the node itself is not a candidate.
  std::vector<HtmlNode *> stack(m_children.rbegin(), m_children.rend());
  while (!stack.empty()) {
    HtmlNode *n = stack.back();
    stack.pop_back();
    if (n->isElement() && selector.matches(n)) out.append(n);
    stack.insert(stack.end(), n->m_children.rbegin(), n->m_children.rend());
  }
  return out;
}

// The same walk as querySelectorAll, but it ends at the first match in document order instead of
// visiting the whole subtree.
HtmlNode *HtmlNode::querySelector(QStringView selectors) const {
  const HtmlSelector &selector = cachedSelector(selectors);
  if (!selector.isValid()) return nullptr;
  std::vector<HtmlNode *> stack(m_children.rbegin(), m_children.rend());
  while (!stack.empty()) {
    HtmlNode *n = stack.back();
    stack.pop_back();
    if (n->isElement() && selector.matches(n)) return n;
    stack.insert(stack.end(), n->m_children.rbegin(), n->m_children.rend());
  }
  return nullptr;
}

bool HtmlNode::matches(QStringView selectors) const {
  const HtmlSelector &selector = cachedSelector(selectors);
  return selector.isValid() && selector.matches(this);
}

// A node does not count as its own descendant, which is why insertBefore tests for that case
// separately.
bool HtmlNode::isDescendantOf(const HtmlNode *ancestor) const {
  for (const HtmlNode *p = m_parent; p; p = p->m_parent)
    if (p == ancestor) return true;
  return false;
}

// Only the links are cut: the subtree stays attached to this node, and the memory stays with the
// document.
void HtmlNode::remove() {
  if (!m_parent) return;
  auto &siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_parent = nullptr;
}

void HtmlNode::insertBefore(HtmlNode *child, HtmlNode *reference) {
  // Inserting a node into itself or into its own subtree would make a cycle, and the stack walks
  // would then not end. Such calls change nothing.
  if (!child || child == this || isDescendantOf(child)) return;
  // Must come before the search below: when the child is already in this list, removing it later
  // would invalidate the iterator. A reference that is not among the children, or is the child
  // itself, puts the child at the end.
  child->remove();
  auto it = reference ? std::find(m_children.begin(), m_children.end(), reference) : m_children.end();
  m_children.insert(it, child);
  child->m_parent = this;
}

// The root has to be the first node made, since document() returns the first slot of the first
// chunk.
HtmlDocument::HtmlDocument() { make(HtmlNodeType::Document); }

HtmlNode *HtmlDocument::make(HtmlNodeType type) {
  constexpr size_t kFirstChunk = 16;
  constexpr size_t kMaxChunk = 2048;
  // Chunks hold 16, 32, 64 and so on up to 2048 nodes and are not resized, so node pointers stay
  // valid as the document grows and when it is moved.
  if (m_chunks.empty() || m_chunkUsed == m_chunkSize) {
    m_chunkSize = m_chunks.empty() ? kFirstChunk : std::min(m_chunkSize * 2, kMaxChunk);
    m_chunks.push_back(std::make_unique<HtmlNode[]>(m_chunkSize));
    m_chunkUsed = 0;
  }
  HtmlNode *node = &m_chunks.back()[m_chunkUsed++];
  node->m_type = type;
  return node;
}

HtmlNode *HtmlDocument::createElement(const QString &tagName) {
  HtmlNode *n = make(HtmlNodeType::Element);
  n->m_name = tagName.toLower();
  return n;
}

HtmlNode *HtmlDocument::createText(const QString &text) {
  HtmlNode *n = make(HtmlNodeType::Text);
  n->m_data = text;
  return n;
}

HtmlNode *HtmlDocument::appendElement(HtmlNode *parent, const QString &tagName) {
  HtmlNode *n = make(HtmlNodeType::Element);
  n->m_name = tagName;
  n->m_parent = parent;
  parent->m_children.push_back(n);
  return n;
}

HtmlNode *HtmlDocument::appendText(HtmlNode *parent, QString text) {
  HtmlNode *n = make(HtmlNodeType::Text);
  n->m_data = std::move(text);
  n->m_parent = parent;
  parent->m_children.push_back(n);
  return n;
}

// Does not look for an existing attribute of that name; if there are two, lookups find the first.
void HtmlDocument::appendAttribute(HtmlNode *element, const QString &name, QString value) {
  element->m_attributes.append({name, std::move(value)});
}

HtmlNode *HtmlDocument::documentElement() const {
  for (HtmlNode *c : document()->children())
    if (c->isElement()) return c;
  return nullptr;
}

// Null when there is no root element, as in a document whose parsing was refused, so callers have
// to check.
HtmlNode *HtmlDocument::body() const {
  HtmlNode *html = documentElement();
  if (!html) return nullptr;
  for (HtmlNode *c : html->children())
    if (c->isElement() && (c->tagName() == u"body" || c->tagName() == u"frameset")) return c;
  return nullptr;
}

HtmlNode *HtmlDocument::head() const {
  HtmlNode *html = documentElement();
  if (!html) return nullptr;
  for (HtmlNode *c : html->children())
    if (c->isElement() && c->tagName() == u"head") return c;
  return nullptr;
}

HtmlDocument HtmlDocument::parse(QStringView html) {
  HtmlDocument doc;
  const QByteArray utf8 = withCappedAttributes(html.toUtf8(), kMaxAttributesPerElement);
  // The cap reads tags where the parser would; input made to read otherwise is not parsed.
  if (mayHoldTagWithMoreAttributes(utf8, 2 * kMaxAttributesPerElement)) {
    // Counted over every possible reading, this can exceed the real number in a tag. The document
    // returned holds just its root node.
    logFailure(u"HTML not read: an element with more than "_s + QString::number(2 * kMaxAttributesPerElement) +
               u" attributes"_s);
    return doc;
  }
  // Parse errors are not used; recording them copies the stack of open elements each
  // time, which makes deeply nested input quadratic.
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  // The buffer must outlive the output, because gumbo's original_tag pieces point into it.
  GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size()));
  if (!output) return doc;
  // Copy gumbo's read-only tree with an explicit stack.
  std::vector<std::pair<const GumboNode *, HtmlNode *>> stack;
  const GumboVector &top = output->document->v.document.children;
  // Pushed from last to first so the first is handled first. The doctype is not among these
  // children and is not copied.
  for (unsigned i = top.length; i-- > 0;)
    stack.emplace_back(static_cast<const GumboNode *>(top.data[i]), doc.document());
  while (!stack.empty()) {
    const auto [g, parent] = stack.back();
    stack.pop_back();
    HtmlNode *node = nullptr;
    switch (g->type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        node = doc.make(HtmlNodeType::Element);
        const GumboElement &e = g->v.element;
        node->m_name = tagNameOf(e);
        node->m_children.reserve(e.children.length);
        if (e.attributes.length > 0) node->m_attributes.reserve(e.attributes.length);
        for (unsigned i = 0; i < e.attributes.length; ++i) {
          const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[i]);
          node->m_attributes.append({attributeNameOf(a->name), fromUtf8(a->value)});
        }
        for (unsigned i = e.children.length; i-- > 0;)
          stack.emplace_back(static_cast<const GumboNode *>(e.children.data[i]), node);
        break;
      }
      // White space between tags becomes ordinary text nodes, so children() can hold more than the
      // elements.
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE:
        node = doc.make(HtmlNodeType::Text);
        node->m_data = fromUtf8(g->v.text.text);
        break;
      case GUMBO_NODE_COMMENT:
        node = doc.make(HtmlNodeType::Comment);
        node->m_data = fromUtf8(g->v.text.text);
        break;
      case GUMBO_NODE_DOCUMENT:
        break;
    }
    if (node) {
      // Linked when popped, not when pushed: nodes are popped in document order, so each lands
      // behind its earlier siblings.
      node->m_parent = parent;
      parent->m_children.push_back(node);
    }
  }
  // Safe to release only now that the strings have been copied; the options are passed again
  // because they carry the deallocator.
  gumbo_destroy_output(&options, output);
  return doc;
}

}  // namespace tuvo::formats
