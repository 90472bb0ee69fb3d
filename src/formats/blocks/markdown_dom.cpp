#include "formats/blocks/markdown_dom.h"

#include "editor/markdown/markdown_walk.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tuvo {
namespace {

using formats::HtmlDocument;
using formats::HtmlNode;
using markdown::HtmlAttr;
using markdown::HtmlAttribute;
using markdown::HtmlTag;
using markdown::NodeId;

using namespace markdown_marks;
constexpr QStringView kEncodedStar = u"%EE%80%82";

// Deeper trees go the HTML way, where the importer bounds the nesting of the text.
constexpr qsizetype kMaxDepth = 256;

// Tag and attribute names, shared by every node instead of one string each.
struct Names {
  Names() {
    for (int i = 0; i < markdown::kHtmlTagCount; ++i) tags[i] = markdown::htmlTagName(HtmlTag(i)).toString();
    for (int i = 0; i < markdown::kHtmlAttrCount; ++i) attrs[i] = markdown::htmlAttrName(HtmlAttr(i)).toString();
  }
  [[nodiscard]] const QString &tag(HtmlTag t) const { return tags[int(t)]; }
  [[nodiscard]] const QString &attr(HtmlAttr a) const { return attrs[int(a)]; }

  QString tags[markdown::kHtmlTagCount];
  QString attrs[markdown::kHtmlAttrCount];
  QString html = QStringLiteral("html"), head = QStringLiteral("head"), body = QStringLiteral("body");
  QString div = QStringLiteral("div"), span = QStringLiteral("span"), img = QStringLiteral("img");
  QString style = QStringLiteral("style"), src = QStringLiteral("src"), alt = QStringLiteral("alt");
  QString dataLatex = QStringLiteral("data-latex"), preLine = QStringLiteral("white-space:pre-line");
  QString mathInline = QStringLiteral("math-inline"), mathDisplay = QStringLiteral("math-display");
};

const Names &names() {
  static const Names kNames;
  return kNames;
}

// Characters the HTML parser replaces or drops, or that stand for a line end it rewrites.
bool isParserChanged(char16_t u) {
  if (u < 0x20) return u != u'\n' && u != u'\t';
  if (u >= 0x7F && u <= 0x9F) return true;
  return (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFE || u == 0xFFFF;
}

// Whether the parser would read `s` as it stands (no replaced characters, surrogates in
// pairs that are not noncharacters).
bool readsUnchanged(QStringView s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (u < 0xD800 && !isParserChanged(u)) continue;
    if (u < 0xD800 || u > 0xDFFF) {
      if (isParserChanged(u)) return false;
      continue;
    }
    if (!QChar::isHighSurrogate(u) || i + 1 >= s.size() || !QChar::isLowSurrogate(s[i + 1].unicode())) return false;
    if ((QChar::surrogateToUcs4(u, s[i + 1].unicode()) & 0xFFFE) == 0xFFFE) return false;
    ++i;
  }
  return true;
}

// Builds the tree the HTML parser gives for the reader's HTML: the renderer's walk, the
// finishing of the reader (math spans, star marks, empty paragraphs) and the parser's
// merging of adjacent text, with no HTML text written or parsed.
class DomBuilder final : public markdown::HtmlSink {
public:
  DomBuilder(const PreparedMarkdown &prepared, HtmlImporter::SourceMarks &marks)
      : m_prepared(prepared), m_entries(prepared.entries), m_marks(marks), m_n(names()) {}

  std::optional<HtmlDocument> run() {
    HtmlNode *html = m_doc.appendElement(m_doc.document(), m_n.html);
    m_doc.appendElement(html, m_n.head);
    HtmlNode *body = m_doc.appendElement(html, m_n.body);
    HtmlNode *div = m_doc.appendElement(body, m_n.div);
    HtmlDocument::appendAttribute(div, m_n.style, m_n.preLine);
    m_stack.push_back(div);
    const markdown::Document &tree = m_prepared.tree;
    auto part = m_prepared.parts.begin();
    int index = 0;
    for (NodeId top = tree.node(tree.root()).firstChild; top != markdown::kNoNode && !stopped();
         top = tree.node(top).next, ++index) {
      if (part != m_prepared.parts.end() && part->index == index) {
        const markdown::Document &alone = part->tree;
        for (NodeId c = alone.node(alone.root()).firstChild; c != markdown::kNoNode; c = alone.node(c).next)
          markdown::walkHtml(alone, c, *this);
        ++part;
      } else {
        markdown::walkHtml(tree, top, *this);
      }
    }
    if (m_pendingNewline) m_raw += u'\n';
    flushText();
    if (stopped()) return std::nullopt;
    return std::move(m_doc);
  }

  void startTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) override {
    m_afterBreak = false;
    if (HtmlNode *e = appendTag(tag)) {
      m_stack.push_back(e);
      addAttributes(e, attributes);
    }
    m_openEvent = m_events;
  }

  void voidTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) override {
    if (HtmlNode *e = appendTag(tag)) addAttributes(e, attributes);
    m_afterBreak = tag == HtmlTag::Br;
  }

  void endTag(HtmlTag tag) override {
    m_afterBreak = false;
    // "<p>\uE003</p>" is the reader's empty paragraph, "<p><br></p>".
    if (tag == HtmlTag::P && !stopped() && !m_pendingNewline && m_events == m_openEvent + 1 && m_raw.size() == 1 &&
        m_raw[0] == kEmptyParagraph && m_stack.back()->children().empty()) {
      m_raw.clear();
      m_doc.appendElement(m_stack.back(), m_n.tag(HtmlTag::Br));
    }
    ++m_events;
    resolveNewline(markdown::isBlockTag(tag));
    flushText();
    m_last = u'>';
    if (stopped()) return;
    if (m_stack.size() < 2 || m_stack.back()->tagName() != m_n.tag(tag)) {
      stop();
      return;
    }
    m_stack.pop_back();
  }

  // The renderer's "\n" unless its text ends with one already. The one after a hard
  // break is left out, as the reader leaves it out of the HTML.
  void cr() override {
    if (std::exchange(m_afterBreak, false) && !m_inAlt) return;
    if (m_inAlt) {
      if (!m_altStarted || !m_alt.endsWith(u'\n')) text(u"\n");
      return;
    }
    if (m_last != 0 && m_last != u'\n') text(u"\n");
  }

  void text(QStringView s) override {
    if (s.isEmpty()) return;
    m_afterBreak = false;
    if (m_inAlt) {
      m_alt += s;
      m_altStarted = true;
      return;
    }
    ++m_events;
    m_last = s.back().unicode();
    if (m_pendingNewline) m_raw += u'\n';
    m_pendingNewline = s.back() == u'\n';
    m_raw += m_pendingNewline ? s.chopped(1) : s;
    m_size += 6 * s.size();
  }

  // Only the HTML parser reads raw HTML right.
  void rawHtml(QStringView) override { stop(); }

  void imageStart(const QString &) override {
    m_afterBreak = false;
    ++m_events;
    resolveNewline(false);
    flushText();
    m_alt.clear();
    m_altStarted = false;
    m_inAlt = true;
  }

  void imageEnd(const QString &src, const QString *title) override {
    m_inAlt = false;
    if (HtmlNode *img = appendElement(m_n.img)) {
      addAttribute(img, m_n.src, src);
      addAttribute(img, m_n.alt, m_alt);
      if (title) addAttribute(img, m_n.attr(HtmlAttr::Title), *title);
    }
    m_last = u'>';
  }

private:
  // The reader drops a line break that comes right before a block tag.
  void resolveNewline(bool blockTag) {
    if (m_pendingNewline && !blockTag) m_raw += u'\n';
    m_pendingNewline = false;
  }

  HtmlNode *appendElement(const QString &name) {
    m_size += 64;
    if (m_stack.size() > kMaxDepth || m_size > HtmlImporter::kMaxHtmlUnits) stop();
    if (stopped()) return nullptr;
    return m_doc.appendElement(m_stack.back(), name);
  }

  // A start tag of the rendered HTML.
  HtmlNode *appendTag(HtmlTag tag) {
    const bool blockTag = markdown::isBlockTag(tag);
    ++m_events;
    resolveNewline(blockTag);
    flushText();
    const QString &name = m_n.tag(tag);
    // Anything the HTML parser would rearrange (a link in a link, a block in inline or
    // paragraph content) goes the HTML way.
    if (tag == HtmlTag::A &&
        std::any_of(m_stack.begin(), m_stack.end(), [&](HtmlNode *e) { return e->tagName() == name; }))
      stop();
    if (blockTag && tag != HtmlTag::Li && tag != HtmlTag::Tr && tag != HtmlTag::Th && tag != HtmlTag::Td &&
        tag != HtmlTag::Thead && tag != HtmlTag::Tbody && !isBlockContainer(m_stack.back()->tagName()))
      stop();
    m_last = u'>';
    return appendElement(name);
  }

  [[nodiscard]] bool isBlockContainer(const QString &tag) const {
    return tag == m_n.div || tag == m_n.tag(HtmlTag::Li) || tag == m_n.tag(HtmlTag::Blockquote);
  }

  void addAttributes(HtmlNode *element, std::span<const HtmlAttribute> attributes) {
    for (const HtmlAttribute &a : attributes) addAttribute(element, m_n.attr(a.name), a.value);
  }

  void addAttribute(HtmlNode *element, const QString &name, const QString &value) {
    m_size += 6 * value.size() + 8;
    if (!readsUnchanged(value) || (value.contains(kMathOpen) && !m_entries.isEmpty())) {
      stop();
      return;
    }
    QString finished = finishStars(value);
    m_marks.scan(finished);
    HtmlDocument::appendAttribute(element, name, std::move(finished));
  }

  static QString finishStars(const QString &s) {
    if (!s.contains(kStarMark) && !s.contains(u'%')) return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
      if (s[i] == kStarMark) {
        out += u'*';
      } else if (s[i] == u'%' && QStringView(s).sliced(i).startsWith(kEncodedStar)) {
        out += u'*';
        i += kEncodedStar.size() - 1;
      } else {
        out += s[i];
      }
    }
    return out;
  }

  // The text gathered since the last tag, finished as the reader finishes its HTML.
  void flushText() {
    if (m_raw.isEmpty()) return;
    if (stopped() || !readsUnchanged(m_raw)) {
      stop();
      m_raw.clear();
      return;
    }
    const QString &parent = m_stack.back()->tagName();
    if (parent == m_n.tag(HtmlTag::Table) || parent == m_n.tag(HtmlTag::Thead) || parent == m_n.tag(HtmlTag::Tbody) ||
        parent == m_n.tag(HtmlTag::Tr) || parent == m_n.tag(HtmlTag::Ul) || parent == m_n.tag(HtmlTag::Ol)) {
      stop();  // the parser would move it out of the table
      m_raw.clear();
      return;
    }
    const QStringView raw = m_raw;
    QString out;
    out.reserve(raw.size());
    const auto isSpecial = [](char16_t u) { return u == u'%' || u == kMathOpen.unicode() || u == kStarMark.unicode(); };
    qsizetype i = 0;
    while (i < raw.size()) {
      qsizetype run = i;
      while (run < raw.size() && !isSpecial(raw[run].unicode())) ++run;
      out += raw.sliced(i, run - i);
      i = run;
      if (i >= raw.size()) break;
      const QChar c = raw[i];
      if (c == kMathOpen && !m_entries.isEmpty()) {
        qsizetype j = i + 1;
        while (j < raw.size() && raw[j] >= u'0' && raw[j] <= u'9') ++j;
        if (j > i + 1 && j < raw.size() && raw[j] == kMathClose) {
          bool ok = false;
          const qsizetype index = raw.sliced(i + 1, j - i - 1).toLongLong(&ok);
          if (ok && index >= 0 && index < m_entries.size()) mathSpan(out, m_entries[index]);
          i = j + 1;
          continue;
        }
      }
      if (c == kStarMark) {
        out += u'*';
      } else if (c == u'%' && raw.sliced(i).startsWith(kEncodedStar)) {
        out += u'*';
        i += kEncodedStar.size();
        continue;
      } else {
        out += c;
      }
      ++i;
    }
    appendFinishedText(std::move(out));
    m_raw.clear();
  }

  void appendFinishedText(QString text) {
    if (text.isEmpty()) return;
    m_marks.scan(text);
    m_doc.appendText(m_stack.back(), std::move(text));
  }

  void mathSpan(QString &before, const MathEntry &entry) {
    appendFinishedText(std::move(before));
    before = QString();
    HtmlNode *span = appendElement(m_n.span);
    if (!span) return;
    HtmlDocument::appendAttribute(span, m_n.attr(HtmlAttr::Class), entry.display ? m_n.mathDisplay : m_n.mathInline);
    if (!readsUnchanged(entry.latex)) stop();
    m_marks.scan(entry.latex);
    HtmlDocument::appendAttribute(span, m_n.dataLatex, entry.latex);
  }

  const PreparedMarkdown &m_prepared;
  const QList<MathEntry> &m_entries;
  HtmlImporter::SourceMarks &m_marks;
  const Names &m_n;
  HtmlDocument m_doc;
  std::vector<HtmlNode *> m_stack;
  QString m_raw;                  // text since the last tag, not yet finished
  bool m_pendingNewline = false;  // a "\n" after m_raw, dropped if a block tag follows
  char16_t m_last = 0;            // the last character of the rendered HTML
  qsizetype m_events = 0;
  qsizetype m_openEvent = -1;
  QString m_alt;  // the alt text of the image being read
  bool m_altStarted = false;
  bool m_inAlt = false;
  bool m_afterBreak = false;  // the last thing rendered was a "<br>"
  qsizetype m_size = 0;  // a bound on the length of the rendered HTML
};

}  // namespace

std::optional<formats::HtmlDocument> preparedMarkdownDocument(const PreparedMarkdown &prepared,
                                                              HtmlImporter::SourceMarks &marks) {
  HtmlImporter::SourceMarks found;
  DomBuilder builder(prepared, found);
  std::optional<formats::HtmlDocument> doc = builder.run();
  if (doc) {
    marks.docsGuid = marks.docsGuid || found.docsGuid;
    marks.msoList = marks.msoList || found.msoList;
    marks.checkbox = marks.checkbox || found.checkbox;
  }
  return doc;
}

}  // namespace tuvo
