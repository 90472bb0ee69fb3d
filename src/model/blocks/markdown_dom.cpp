/*
 * Builds the HTML document tree for prepared markdown directly, without writing or parsing HTML
 * text. walk() goes through each top-level block and visit() turns its nodes into opened and
 * closed elements and text. Text gathers in m_raw until the next tag, when flushText() replaces
 * the marks in it and appends it to the innermost open element. Content that an HTML parser would
 * change or rearrange sets m_failed, which is never reset, and the result is then nullopt so that
 * the caller can go through HTML text instead. Source marks reach the caller only when the whole
 * build succeeds.
 */
#include "model/blocks/markdown_dom.h"

#include "editor/markdown/markdown_html.h"

#include <algorithm>
#include <vector>

namespace tuvo {
namespace {

using formats::HtmlDocument;
using formats::HtmlNode;
using markdown::Kind;
using markdown::Node;
using markdown::NodeId;

// Private-use characters that stand for something else in the prepared text. An opening mark,
// decimal digits and a closing mark name a math entry by its index; the other two stand for a
// literal star and for a paragraph kept although it is empty.
constexpr QChar kMathOpen(0xE000);
constexpr QChar kMathClose(0xE001);
constexpr QChar kStarMark(0xE002);
constexpr QChar kEmptyParagraph(0xE003);
// kStarMark in percent-encoded UTF-8, the form it has inside an encoded URL.
constexpr QStringView kEncodedStar = u"%EE%80%82";

// Deeper trees go the HTML way, where the importer bounds the nesting of the text.
constexpr qsizetype kMaxDepth = 256;

// Tag and attribute names, shared by every node instead of one string each.
struct Names {
  QString html = QStringLiteral("html"), head = QStringLiteral("head"), body = QStringLiteral("body");
  QString div = QStringLiteral("div"), p = QStringLiteral("p"), blockquote = QStringLiteral("blockquote");
  QString pre = QStringLiteral("pre"), code = QStringLiteral("code"), hr = QStringLiteral("hr");
  QString ul = QStringLiteral("ul"), ol = QStringLiteral("ol"), li = QStringLiteral("li");
  QString input = QStringLiteral("input"), table = QStringLiteral("table"), thead = QStringLiteral("thead");
  QString tbody = QStringLiteral("tbody"), tr = QStringLiteral("tr"), th = QStringLiteral("th");
  QString td = QStringLiteral("td"), em = QStringLiteral("em"), strong = QStringLiteral("strong");
  QString del = QStringLiteral("del"), a = QStringLiteral("a"), img = QStringLiteral("img");
  QString br = QStringLiteral("br"), span = QStringLiteral("span");
  QString headings[6] = {QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                         QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6")};
  QString style = QStringLiteral("style"), start = QStringLiteral("start"), type = QStringLiteral("type");
  QString checked = QStringLiteral("checked"), disabled = QStringLiteral("disabled");
  QString align = QStringLiteral("align"), cls = QStringLiteral("class"), href = QStringLiteral("href");
  QString title = QStringLiteral("title"), src = QStringLiteral("src"), alt = QStringLiteral("alt");
  QString dataLatex = QStringLiteral("data-latex"), empty = QStringLiteral("");
  QString checkbox = QStringLiteral("checkbox"), preLine = QStringLiteral("white-space:pre-line");
  QString mathInline = QStringLiteral("math-inline"), mathDisplay = QStringLiteral("math-display");
};

// Made once, on first use. The builder keeps a reference, which stays valid because the object is
// static.
const Names &names() {
  static const Names kNames;
  return kNames;
}

// Characters the HTML parser replaces or drops, or that stand for a line end it rewrites.
bool isParserChanged(char16_t u) {
  // A carriage return counts as changed, since the parser turns it into a line feed. Only line
  // feed and tab pass among the characters below a space.
  if (u < 0x20) return u != u'\n' && u != u'\t';
  if (u >= 0x7F && u <= 0x9F) return true;
  return (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFFFE || u == 0xFFFF;
}

// Whether the parser would read `s` as it stands (no replaced characters, surrogates in
// pairs that are not noncharacters).
bool readsUnchanged(QStringView s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    // The quick way out for ordinary text, which lies below the surrogates.
    if (u < 0xD800 && !isParserChanged(u)) continue;
    if (u < 0xD800 || u > 0xDFFF) {
      if (isParserChanged(u)) return false;
      continue;
    }
    // A high half at the end or before anything but a low half fails, and so does a low half on
    // its own.
    if (!QChar::isHighSurrogate(u) || i + 1 >= s.size() || !QChar::isLowSurrogate(s[i + 1].unicode())) return false;
    // Catches the last two code points of each plane: 0x1FFFE and 0x1FFFF both give 0xFFFE under
    // this mask.
    if ((QChar::surrogateToUcs4(u, s[i + 1].unicode()) & 0xFFFE) == 0xFFFE) return false;
    // The low half has been checked with its partner.
    ++i;
  }
  return true;
}

// Builds the tree the HTML parser gives for the reader's HTML: the walk and the line
// breaks of the markdown renderer, the finishing of the reader (math spans, star marks,
// empty paragraphs) and the parser's merging of adjacent text, with no HTML text written
// or parsed.
class DomBuilder {
public:
  // Keeps references to both arguments, so they must outlive the builder.
  DomBuilder(const PreparedMarkdown &prepared, HtmlImporter::SourceMarks &marks)
      : m_prepared(prepared), m_entries(prepared.entries), m_marks(marks), m_n(names()) {}

  std::optional<HtmlDocument> run() {
    HtmlNode *html = m_doc.appendElement(m_doc.document(), m_n.html);
    m_doc.appendElement(html, m_n.head);
    HtmlNode *body = m_doc.appendElement(html, m_n.body);
    HtmlNode *div = m_doc.appendElement(body, m_n.div);
    HtmlDocument::appendAttribute(div, m_n.style, m_n.preLine);
    // The div stays at the bottom of the stack to the end; close() refuses to pop it.
    m_stack.push_back(div);
    const markdown::Document &tree = m_prepared.tree;
    // A part replaces the top-level block at its index with the blocks of its own tree. The
    // iterator only moves forward, so the parts must be in rising order of index: after a part for
    // block 5, one for block 2 would never be reached.
    auto part = m_prepared.parts.begin();
    int index = 0;
    for (NodeId top = tree.node(tree.root()).firstChild; top != markdown::kNoNode && !m_failed;
         top = tree.node(top).next, ++index) {
      if (part != m_prepared.parts.end() && part->index == index) {
        // Node ids mean something only within their own tree, so m_tree must be switched before
        // walk() uses them.
        m_tree = &part->tree;
        for (NodeId c = m_tree->node(m_tree->root()).firstChild; c != markdown::kNoNode; c = m_tree->node(c).next)
          walk(c);
        ++part;
      } else {
        m_tree = &tree;
        walk(top);
      }
    }
    // No tag follows to decide about the last line break, so it is kept.
    if (m_pendingNewline) m_raw += u'\n';
    flushText();
    // Checked after the last flush, which can fail as well.
    if (m_failed) return std::nullopt;
    return std::move(m_doc);
  }

private:
  // The renderer's walk over one top-level block.
  void walk(NodeId root) {
    // Goes through the tree with a loop instead of recursion, so deep nesting cannot exhaust the
    // call stack.
    NodeId cur = root;
    while (!m_failed) {
      const Node &n = m_tree->node(cur);
      const bool descend = visit(cur, true);
      if (descend && n.firstChild != markdown::kNoNode) {
        cur = n.firstChild;
        continue;
      }
      // A node that may have children but has none is left at once, so an empty paragraph is still
      // closed. Nodes for which visit() returns false have written all they need and get no second
      // call.
      if (descend) visit(cur, false);
      for (;;) {
        // Tested before looking at siblings, so the walk never runs on into the block after root.
        if (cur == root) return;
        const Node &c = m_tree->node(cur);
        if (c.next != markdown::kNoNode) {
          cur = c.next;
          break;
        }
        cur = c.parent;
        // The last child is done, so its parent is left. The loop then tries the parent's next
        // sibling in turn.
        visit(cur, false);
      }
    }
  }

  // True for a paragraph whose grandparent is a list marked tight. Such a paragraph gets no p
  // element, and its text goes straight into the list item.
  [[nodiscard]] bool tightParagraph(NodeId id) const {
    const NodeId item = m_tree->node(id).parent;
    if (item == markdown::kNoNode) return false;
    const NodeId list = m_tree->node(item).parent;
    if (list == markdown::kNoNode) return false;
    const Node &l = m_tree->node(list);
    return (l.kind == Kind::BulletList || l.kind == Kind::OrderedList) && l.attribute(u"tight") == u"true";
  }

  QString childLiteral(const Node &n) const {
    QString out;
    for (NodeId c = n.firstChild; c != markdown::kNoNode; c = m_tree->node(c).next) out += m_tree->node(c).text;
    return out;
  }

  const QString &headingName(const Node &n) {
    const QString level = n.attribute(u"level");
    // A missing level counts as 1. A digit picks its name by distance from '1', so "3" gives index
    // 2, h3; other values fail the build, and the h1 returned then is only there because a
    // reference must be.
    if (level.isEmpty()) return m_n.headings[0];
    if (level.size() == 1 && level[0] >= u'1' && level[0] <= u'6') return m_n.headings[level[0].unicode() - u'1'];
    m_failed = true;
    return m_n.headings[0];
  }

  // Mirrors the renderer's visit; returns whether the walk descends into the children.
  bool visit(NodeId id, bool entering) {
    const Node &n = m_tree->node(id);
    switch (n.kind) {
      case Kind::Document:
        return true;
      case Kind::Text:
        text(n.text);
        return false;
      case Kind::Paragraph:
        // Returned on both entering and leaving, so neither a tag nor a line break is written.
        if (tightParagraph(id)) return true;
        if (entering) {
          cr();
          open(m_n.p, true);
        } else {
          closeParagraph();
          cr();
        }
        return true;
      case Kind::AtxHeading:
      case Kind::SetextHeading:
        if (entering) {
          cr();
          open(headingName(n), true);
        } else {
          close(headingName(n), true);
          cr();
        }
        return true;
      case Kind::FencedCodeBlock:
      case Kind::IndentedCodeBlock: {
        cr();
        open(m_n.pre, true);
        open(m_n.code, false);
        const QString language = n.attribute(u"language");
        if (!language.isEmpty()) attribute(m_n.cls, QStringLiteral("language-") + language);
        QString literal;
        // Each child is one line of code. Lines "a" and "b" become "a\nb\n".
        for (NodeId c = n.firstChild; c != markdown::kNoNode; c = m_tree->node(c).next) {
          literal += m_tree->node(c).text;
          literal += u'\n';
        }
        text(literal);
        // Closed as an inline tag, which keeps the last line break of the code; a block tag would
        // drop it.
        close(m_n.code, false);
        close(m_n.pre, true);
        cr();
        return false;
      }
      case Kind::ThematicBreak:
        cr();
        single(m_n.hr, true);
        cr();
        return false;
      case Kind::Blockquote:
        cr();
        if (entering) open(m_n.blockquote, true);
        else close(m_n.blockquote, true);
        cr();
        return true;
      case Kind::BulletList:
      case Kind::OrderedList: {
        const bool ordered = n.kind == Kind::OrderedList;
        cr();
        if (entering) {
          open(ordered ? m_n.ol : m_n.ul, true);
          const QString start = n.attribute(u"start");
          // The start is written only where it differs from the default of 1.
          if (ordered && !start.isEmpty() && start != u"1") attribute(m_n.start, start);
        } else {
          close(ordered ? m_n.ol : m_n.ul, true);
        }
        cr();
        return true;
      }
      case Kind::ListItem:
        if (entering) {
          open(m_n.li, true);
          const QString task = n.attribute(u"taskListItem");
          if (task == u"checked" || task == u"unchecked") {
            // The input does not go on the stack, but it becomes m_element, so the attributes
            // below land on it and the space after them lands in the list item.
            single(m_n.input, false);
            attribute(m_n.type, m_n.checkbox);
            if (task == u"checked") attribute(m_n.checked, m_n.empty);
            attribute(m_n.disabled, m_n.empty);
            text(u" ");
          }
        } else {
          close(m_n.li, true);
          cr();
        }
        return true;
      case Kind::HtmlBlock:
      case Kind::RawHtml:
        // Raw HTML needs a real parser, so the whole document goes the other way.
        m_failed = true;
        return false;
      case Kind::LinkReferenceDefinition:
      case Kind::LinkReferenceDefinitionDestination:
        return false;
      case Kind::Table:
        if (entering) {
          cr();
          open(m_n.table, true);
          cr();
        } else {
          close(m_n.table, true);
          cr();
        }
        return true;
      case Kind::TableHead:
      case Kind::TableBody:
      case Kind::TableRow: {
        const QString &name = n.kind == Kind::TableHead ? m_n.thead : n.kind == Kind::TableBody ? m_n.tbody : m_n.tr;
        if (entering) open(name, true);
        else close(name, true);
        cr();
        return true;
      }
      case Kind::TableHeadCell:
      case Kind::TableBodyCell: {
        const QString &name = n.kind == Kind::TableHeadCell ? m_n.th : m_n.td;
        if (entering) {
          open(name, true);
          const QString align = n.attribute(u"textAlign");
          if (!align.isEmpty()) attribute(m_n.align, align);
        } else {
          close(name, true);
          cr();
        }
        return true;
      }
      case Kind::DisplayMath:
        cr();
        open(m_n.p, true);
        // Takes the source text of the node's range as it stands, delimiters included if the range
        // covers them.
        text(m_tree->textOf({n.start, n.end}));
        closeParagraph();
        cr();
        return false;
      case Kind::Math:
        text(m_tree->textOf({n.start, n.end}));
        return false;
      case Kind::Emphasis:
      case Kind::StrongEmphasis:
      case Kind::Strikethrough: {
        const QString &name = n.kind == Kind::Emphasis ? m_n.em : n.kind == Kind::StrongEmphasis ? m_n.strong : m_n.del;
        if (entering) open(name, false);
        else close(name, false);
        return true;
      }
      case Kind::CodeSpan:
        open(m_n.code, false);
        // The content is read here in one go, so the children are not visited on their own.
        text(childLiteral(n));
        close(m_n.code, false);
        return false;
      case Kind::Link:
      case Kind::Autolink:
      case Kind::AutolinkExtension:
        if (entering) {
          open(m_n.a, false);
          attribute(m_n.href, markdown::encodeUri(n.attribute(u"destination")));
          if (n.hasAttribute(u"title")) attribute(m_n.title, n.attribute(u"title"));
        } else {
          close(m_n.a, false);
        }
        return true;
      case Kind::Image:
        if (entering) {
          // Only the outermost image starts a new alt text. For an image inside another's alt text
          // the depth goes 1, 2, 1, 0, and the texts of both end up in one attribute.
          if (m_altDepth == 0) {
            ++m_events;
            // An image is inline, so a line break before it stays. The text before it must be
            // flushed now, as the element itself is made only on leaving, when the alt text is
            // complete.
            resolveNewline(false);
            flushText();
            m_alt.clear();
            m_altStarted = false;
          }
          ++m_altDepth;
        } else if (--m_altDepth == 0) {
          HtmlNode *img = appendElement(m_n.img);
          if (img) {
            addAttribute(img, m_n.src, markdown::encodeUri(n.attribute(u"destination")));
            addAttribute(img, m_n.alt, m_alt);
            if (n.hasAttribute(u"title")) addAttribute(img, m_n.title, n.attribute(u"title"));
          }
          // The tag did not go through startTag(), so the last character is set here for the next
          // cr().
          m_last = u'>';
        }
        return true;
      case Kind::BackslashEscape:
        return true;
      case Kind::HardLineBreak:
        single(m_n.br, false);
        // Within alt text the br is left out and just this line break remains.
        cr();
        return false;
    }
    return false;
  }

  // The renderer's "\n" unless its text ends with one already.
  void cr() {
    // Alt text has its own check, because it does not touch m_last. A break is written even when
    // the alt text is still empty.
    if (m_altDepth > 0) {
      if (!m_altStarted || !m_alt.endsWith(u'\n')) text(u"\n");
      return;
    }
    // Zero means nothing has been written yet, so the document does not begin with an empty line.
    if (m_last != 0 && m_last != u'\n') text(u"\n");
  }

  void text(QStringView s) {
    if (s.isEmpty()) return;
    if (m_altDepth > 0) {
      m_alt += s;
      m_altStarted = true;
      return;
    }
    ++m_events;
    m_last = s.back().unicode();
    // A final line break is held back until the next tag or text settles it. "a\n" leaves "a" in
    // m_raw with the break pending; a following "b" makes it "a\nb". Of two breaks at the end only
    // the second is held back.
    if (m_pendingNewline) m_raw += u'\n';
    m_pendingNewline = s.back() == u'\n';
    m_raw += m_pendingNewline ? s.chopped(1) : s;
    // Six units is the length of the longest escape, &quot;, so the estimate does not fall short
    // for escaped text.
    m_size += 6 * s.size();
  }

  // The reader drops a line break that comes right before a block tag.
  void resolveNewline(bool blockTag) {
    if (m_pendingNewline && !blockTag) m_raw += u'\n';
    m_pendingNewline = false;
  }

  HtmlNode *appendElement(const QString &name) {
    // An allowance for the opening and closing tags. Passing the depth or size limit fails the
    // build, and callers must then expect a null element.
    m_size += 64;
    if (m_stack.size() > kMaxDepth || m_size > HtmlImporter::kMaxHtmlUnits) m_failed = true;
    if (m_failed) return nullptr;
    return m_doc.appendElement(m_stack.back(), name);
  }

  // A tag of the rendered HTML: inside an image's alt text tags are left out.
  HtmlNode *startTag(const QString &name, bool blockTag) {
    if (m_altDepth > 0) return nullptr;
    ++m_events;
    // The pending break must be settled before the flush, so that it goes into the text before
    // this tag or is dropped with it.
    resolveNewline(blockTag);
    flushText();
    const QString &parent = m_stack.back()->tagName();
    // Anything the HTML parser would rearrange (a link in a link, a block in inline or
    // paragraph content) goes the HTML way.
    if (name == m_n.a && std::any_of(m_stack.begin(), m_stack.end(), [&](HtmlNode *e) { return e->tagName() == m_n.a; }))
      m_failed = true;
    // Block tags may open only right inside the div, a list item or a quote. List items and table
    // parts are let through, since their parents are lists and tables, which isBlockContainer()
    // does not name.
    if (blockTag && name != m_n.li && name != m_n.tr && name != m_n.th && name != m_n.td && name != m_n.thead &&
        name != m_n.tbody && !isBlockContainer(parent))
      m_failed = true;
    m_last = u'>';
    // Null after a failure, which turns the attribute() calls that follow into no-ops.
    m_element = appendElement(name);
    return m_element;
  }

  [[nodiscard]] bool isBlockContainer(const QString &tag) const {
    return tag == m_n.div || tag == m_n.li || tag == m_n.blockquote;
  }

  void open(const QString &name, bool blockTag) {
    if (HtmlNode *e = startTag(name, blockTag)) m_stack.push_back(e);
    // Remembered so that closeParagraph() can tell how much was written since this tag.
    m_openEvent = m_events;
  }

  // For elements without content: they are not pushed, so nothing can be put inside them and they
  // need no close().
  void single(const QString &name, bool blockTag) { startTag(name, blockTag); }

  void close(const QString &name, bool blockTag) {
    if (m_altDepth > 0) return;
    ++m_events;
    resolveNewline(blockTag);
    flushText();
    m_last = u'>';
    if (m_failed) return;
    // The open element must be the one being closed, and the outer div must remain. A mismatch
    // means the nesting is not what the parser would give.
    if (m_stack.size() < 2 || m_stack.back()->tagName() != name) {
      m_failed = true;
      return;
    }
    m_stack.pop_back();
  }

  // "<p>\uE003</p>" is the reader's empty paragraph, "<p><br></p>".
  void closeParagraph() {
    // The paragraph must hold the mark and nothing else: one event since it was opened, one
    // character and no children. The mark is cleared before the br is added, so close() finds no
    // text to flush.
    if (m_altDepth == 0 && !m_failed && !m_pendingNewline && m_events == m_openEvent + 1 && m_raw.size() == 1 &&
        m_raw[0] == kEmptyParagraph && m_stack.back()->children().empty()) {
      m_raw.clear();
      m_doc.appendElement(m_stack.back(), m_n.br);
    }
    close(m_n.p, true);
  }

  void attribute(const QString &name, const QString &value) {
    // Tags inside alt text make no element, and m_element may still be an older one; the depth
    // test keeps attributes off it.
    if (m_element && m_altDepth == 0) addAttribute(m_element, name, value);
  }

  void addAttribute(HtmlNode *element, const QString &name, const QString &value) {
    m_size += 6 * value.size() + 8;
    // A math mark would have to become a span, which cannot be inside an attribute. Without math
    // entries the character is ordinary text and stays.
    if (!readsUnchanged(value) || (value.contains(kMathOpen) && !m_entries.isEmpty())) {
      m_failed = true;
      return;
    }
    QString finished = finishStars(value);
    // Scanned after the stars are put back, so the marks are looked for in the final value.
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
        // One less than the length, because the loop adds the last step.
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
    if (m_failed || !readsUnchanged(m_raw)) {
      m_failed = true;
      m_raw.clear();
      return;
    }
    const QString &parent = m_stack.back()->tagName();
    // Line breaks between rows or items do not get here: they are held pending and dropped by the
    // block tag that follows. What remains is real text where only rows or items may stand.
    if (parent == m_n.table || parent == m_n.thead || parent == m_n.tbody || parent == m_n.tr || parent == m_n.ul ||
        parent == m_n.ol) {
      m_failed = true;  // the parser would move it out of the table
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
      // Copies everything up to the next special character at once.
      out += raw.sliced(i, run - i);
      i = run;
      if (i >= raw.size()) break;
      const QChar c = raw[i];
      if (c == kMathOpen && !m_entries.isEmpty()) {
        qsizetype j = i + 1;
        while (j < raw.size() && raw[j] >= u'0' && raw[j] <= u'9') ++j;
        // Needs at least one digit and the closing mark right after the digits. Otherwise the
        // opening mark is copied like any other character.
        if (j > i + 1 && j < raw.size() && raw[j] == kMathClose) {
          bool ok = false;
          const qsizetype index = raw.sliced(i + 1, j - i - 1).toLongLong(&ok);
          // An index that is too large for the list or the number type puts nothing in, and the
          // marks are skipped all the same.
          if (ok && index >= 0 && index < m_entries.size()) mathSpan(out, m_entries[index]);
          i = j + 1;
          continue;
        }
      }
      if (c == kStarMark) {
        out += u'*';
      } else if (c == u'%' && raw.sliced(i).startsWith(kEncodedStar)) {
        out += u'*';
        // The full length here, since continue passes over the step at the end of the loop.
        i += kEncodedStar.size();
        continue;
      } else {
        out += c;
      }
      ++i;
    }
    // What follows the last math span, or all of the text if there was none.
    appendFinishedText(std::move(out));
    m_raw.clear();
  }

  void appendFinishedText(QString text) {
    if (text.isEmpty()) return;
    m_marks.scan(text);
    m_doc.appendText(m_stack.back(), std::move(text));
  }

  void mathSpan(QString &before, const MathEntry &entry) {
    // The text before the formula must be appended first to keep the order. The string is then
    // reset, as a moved-from one has no defined content, and the caller goes on filling it.
    appendFinishedText(std::move(before));
    before = QString();
    HtmlNode *span = appendElement(m_n.span);
    if (!span) return;
    HtmlDocument::appendAttribute(span, m_n.cls, entry.display ? m_n.mathDisplay : m_n.mathInline);
    if (!readsUnchanged(entry.latex)) m_failed = true;
    m_marks.scan(entry.latex);
    // The formula is held in the attribute alone. The span is not pushed on the stack, so the text
    // after it becomes its sibling.
    HtmlDocument::appendAttribute(span, m_n.dataLatex, entry.latex);
  }

  const PreparedMarkdown &m_prepared;
  const markdown::Document *m_tree = nullptr;  // the tree being walked
  const QList<MathEntry> &m_entries;
  HtmlImporter::SourceMarks &m_marks;
  const Names &m_n;
  HtmlDocument m_doc;
  // The open elements from the div inwards; the nodes belong to m_doc.
  std::vector<HtmlNode *> m_stack;
  HtmlNode *m_element = nullptr;  // the element of the last start tag, for its attributes
  QString m_raw;                  // text since the last tag, not yet finished
  bool m_pendingNewline = false;  // a "\n" after m_raw, dropped if a block tag follows
  char16_t m_last = 0;            // the last character of the rendered HTML
  // Counts tags and texts written outside alt text; only its distance from m_openEvent matters.
  qsizetype m_events = 0;
  qsizetype m_openEvent = -1;
  QString m_alt;  // the alt text of the image being read
  bool m_altStarted = false;
  int m_altDepth = 0;
  qsizetype m_size = 0;  // a bound on the length of the rendered HTML
  bool m_failed = false;
};

}  // namespace

std::optional<formats::HtmlDocument> preparedMarkdownDocument(const PreparedMarkdown &prepared,
                                                              HtmlImporter::SourceMarks &marks) {
  // Collected apart, so that a failed build leaves the caller's marks as they were.
  HtmlImporter::SourceMarks found;
  DomBuilder builder(prepared, found);
  std::optional<formats::HtmlDocument> doc = builder.run();
  if (doc) {
    // Marks the caller has already found stay set.
    marks.docsGuid = marks.docsGuid || found.docsGuid;
    marks.msoList = marks.msoList || found.msoList;
    marks.checkbox = marks.checkbox || found.checkbox;
  }
  return doc;
}

}  // namespace tuvo
