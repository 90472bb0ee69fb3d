/*
 * Turns a parsed tree into a stream of HTML events for a sink: tags, text, raw HTML and line
 * breaks. One loop follows the child, sibling and parent links and calls visit on the way into a
 * node and, if visit asked to descend, again on the way out. A kind that returns false therefore
 * has to write its whole output, closing tag included, in that single call. The image depth is
 * shared by all tag helpers and silences tags while alt text is collected.
 */
#include "editor/markdown/markdown_walk.h"

#include "editor/markdown/markdown_html.h"

namespace tuvo::markdown {
namespace {

// Indexed by the value of HtmlTag, so the order here must follow the enum. The same holds for the
// attribute names below.
constexpr QStringView kTagNames[kHtmlTagCount] = {
    u"p",     u"h1",    u"h2",    u"h3", u"h4", u"h5", u"h6",   u"pre",   u"hr", u"blockquote", u"ul",  u"ol", u"li",
    u"table", u"thead", u"tbody", u"tr", u"th", u"td", u"code", u"input", u"em", u"strong",     u"del", u"a",  u"br",
};
constexpr QStringView kAttrNames[kHtmlAttrCount] = {u"class",    u"start", u"type", u"checked",
                                                    u"disabled", u"align", u"href", u"title"};

// The value of a node's attribute, or an empty string; a reference into the node, no copy.
const QString &attributeOf(const Node &n, QStringView name) {
  // Static, because a reference to it is returned when the attribute is missing.
  static const QString kNone;
  for (const auto &a : n.attributes)
    if (a.first == name) return a.second;
  return kNone;
}

class HtmlWalk {
public:
  HtmlWalk(const Document &doc, HtmlSink &sink) : m_doc(doc), m_sink(sink) {}

  // Needs no stack, since the parent links lead back up, so deeply nested notes cannot exhaust
  // one.
  void run(NodeId root) {
    NodeId cur = root;
    // Asked only before a node is entered. Once the sink stops, elements still open get no end
    // tag.
    while (!m_sink.stopped()) {
      const Node &n = m_doc.node(cur);
      const bool descend = visit(cur, true);
      if (descend && n.firstChild != kNoNode) {
        cur = n.firstChild;
        continue;
      }
      // A childless node that wanted to descend gets its closing visit here, as no child will lead
      // back up to it.
      if (descend) visit(cur, false);
      for (;;) {
        // Checked before the siblings, so a walk that began at an inner node does not run on into
        // the rest of the document. The root has had its closing visit by now.
        if (cur == root) return;
        const Node &c = m_doc.node(cur);
        if (c.next != kNoNode) {
          cur = c.next;
          break;
        }
        cur = c.parent;
        visit(cur, false);
      }
    }
  }

private:
  // Tags inside an image are left out: its children only give the alt text.
  void start(HtmlTag tag, std::span<const HtmlAttribute> attributes = {}) {
    if (m_imageDepth == 0) m_sink.startTag(tag, attributes);
  }
  void end(HtmlTag tag) {
    if (m_imageDepth == 0) m_sink.endTag(tag);
  }
  void single(HtmlTag tag, std::span<const HtmlAttribute> attributes = {}) {
    if (m_imageDepth == 0) m_sink.voidTag(tag, attributes);
  }
  void element(bool entering, HtmlTag tag) {
    if (entering)
      start(tag);
    else
      end(tag);
  }

  // Looks exactly two levels up: the parent is the item, the grandparent the list. A paragraph in
  // a quote inside a tight item has the item as grandparent and keeps its tags.
  [[nodiscard]] bool tightParagraph(NodeId id) const {
    const NodeId item = m_doc.node(id).parent;
    if (item == kNoNode) return false;
    const NodeId list = m_doc.node(item).parent;
    if (list == kNoNode) return false;
    const Node &l = m_doc.node(list);
    return (l.kind == Kind::BulletList || l.kind == Kind::OrderedList) && attributeOf(l, u"tight") == u"true";
  }

  // A single child's text is shared, not copied.
  [[nodiscard]] QString childLiteral(const Node &n) const {
    // Equal ends mean one child or none, as both are kNoNode in a node without children.
    if (n.firstChild == n.lastChild) return n.firstChild == kNoNode ? QString() : m_doc.node(n.firstChild).text;
    QString out;
    for (NodeId c = n.firstChild; c != kNoNode; c = m_doc.node(c).next) out += m_doc.node(c).text;
    return out;
  }

  // The parser gives levels 1 to 6.
  [[nodiscard]] static HtmlTag headingTag(const Node &n) {
    const QString &level = attributeOf(n, u"level");
    // Level "3" gives H1 + 2, which needs H1 to H6 to be consecutive in the enum. Any other value
    // falls back to H1.
    if (level.size() == 1 && level[0] >= u'1' && level[0] <= u'6')
      return HtmlTag(int(HtmlTag::H1) + (level[0].unicode() - u'1'));
    return HtmlTag::H1;
  }

  // Returns whether the walk descends into the children.
  bool visit(NodeId id, bool entering) {
    const Node &n = m_doc.node(id);
    switch (n.kind) {
      case Kind::Document:
        return true;
      case Kind::Text:
        // Not held back inside an image, unlike the tags: this text is what makes up the alt text.
        m_sink.text(n.text);
        return false;
      case Kind::Paragraph:
        // The answer is the same on the way in and out, so neither tag is written and the text
        // stands directly in the item.
        if (tightParagraph(id)) return true;
        if (entering) {
          m_sink.cr();
          start(HtmlTag::P);
        } else {
          end(HtmlTag::P);
          m_sink.cr();
        }
        return true;
      case Kind::AtxHeading:
      case Kind::SetextHeading:
        if (entering) {
          m_sink.cr();
          start(headingTag(n));
        } else {
          end(headingTag(n));
          m_sink.cr();
        }
        return true;
      case Kind::FencedCodeBlock:
      case Kind::IndentedCodeBlock: {
        m_sink.cr();
        start(HtmlTag::Pre);
        const QString &language = attributeOf(n, u"language");
        if (language.isEmpty()) {
          start(HtmlTag::Code);
        } else {
          // Reused: most code blocks name a language.
          m_class.resize(0);
          // The attribute is built from this member, so it must not change until start has
          // returned.
          m_class.append(u"language-").append(language);
          const HtmlAttribute attributes[] = {{HtmlAttr::Class, m_class}};
          start(HtmlTag::Code, attributes);
        }
        // Each child's text is followed by a line break, the last one too: "a" and "b" give
        // "a\nb\n". A block without children gives an empty code element.
        for (NodeId c = n.firstChild; c != kNoNode; c = m_doc.node(c).next) {
          m_sink.text(m_doc.node(c).text);
          m_sink.text(u"\n");
        }
        end(HtmlTag::Code);
        end(HtmlTag::Pre);
        m_sink.cr();
        return false;
      }
      case Kind::ThematicBreak:
        m_sink.cr();
        single(HtmlTag::Hr);
        m_sink.cr();
        return false;
      case Kind::Blockquote:
        m_sink.cr();
        element(entering, HtmlTag::Blockquote);
        m_sink.cr();
        return true;
      case Kind::BulletList:
      case Kind::OrderedList: {
        const bool ordered = n.kind == Kind::OrderedList;
        const HtmlTag tag = ordered ? HtmlTag::Ol : HtmlTag::Ul;
        m_sink.cr();
        if (entering) {
          const QString &first = attributeOf(n, u"start");
          const HtmlAttribute attributes[] = {{HtmlAttr::Start, first}};
          // A list that starts at 1, or names no start, gets no attribute; one with "3" does.
          // Bullet lists never do.
          const bool numbered = ordered && !first.isEmpty() && first != u"1";
          // The array is always filled; the length of the span decides whether the sink sees it.
          start(tag, std::span(attributes, numbered ? 1 : 0));
        } else {
          end(tag);
        }
        m_sink.cr();
        return true;
      }
      case Kind::ListItem:
        if (entering) {
          start(HtmlTag::Li);
          const QString &task = attributeOf(n, u"taskListItem");
          // Any other value, or none, means an ordinary item without a checkbox.
          if (task == u"checked" || task == u"unchecked") {
            const QString checkbox = QStringLiteral("checkbox");
            const QString empty;
            const HtmlAttribute checked[] = {
                {HtmlAttr::Type, checkbox}, {HtmlAttr::Checked, empty}, {HtmlAttr::Disabled, empty}};
            const HtmlAttribute unchecked[] = {{HtmlAttr::Type, checkbox}, {HtmlAttr::Disabled, empty}};
            if (task == u"checked")
              single(HtmlTag::Input, checked);
            else
              single(HtmlTag::Input, unchecked);
            // Keeps the checkbox apart from the words that follow.
            m_sink.text(u" ");
          }
        } else {
          end(HtmlTag::Li);
          m_sink.cr();
        }
        return true;
      case Kind::HtmlBlock:
        m_sink.cr();
        m_sink.rawHtml(childLiteral(n));
        m_sink.cr();
        return false;
      case Kind::RawHtml:
        m_sink.rawHtml(childLiteral(n));
        return false;
      case Kind::LinkReferenceDefinition:
      case Kind::LinkReferenceDefinitionDestination:
        // Definitions show nothing themselves, and returning false keeps their children out of the
        // output too.
        return false;
      case Kind::Table:
        // Only needed on the way in; on the way out the table's last part has already asked for
        // the line break.
        if (entering) m_sink.cr();
        element(entering, HtmlTag::Table);
        m_sink.cr();
        return true;
      case Kind::TableHead:
      case Kind::TableBody:
      case Kind::TableRow:
        element(entering, n.kind == Kind::TableHead   ? HtmlTag::Thead
                          : n.kind == Kind::TableBody ? HtmlTag::Tbody
                                                      : HtmlTag::Tr);
        m_sink.cr();
        return true;
      case Kind::TableHeadCell:
      case Kind::TableBodyCell: {
        const HtmlTag tag = n.kind == Kind::TableHeadCell ? HtmlTag::Th : HtmlTag::Td;
        if (entering) {
          const QString &align = attributeOf(n, u"textAlign");
          const HtmlAttribute attributes[] = {{HtmlAttr::Align, align}};
          start(tag, std::span(attributes, align.isEmpty() ? 0 : 1));
        } else {
          end(tag);
          // Asked for only after the end tag, so a cell's content stays on the line of its start
          // tag.
          m_sink.cr();
        }
        return true;
      }
      case Kind::DisplayMath:
        m_sink.cr();
        start(HtmlTag::P);
        // Formulas are written as they stand in the source, over the node's full range, not from
        // child nodes.
        m_sink.text(m_doc.textOf({n.start, n.end}));
        end(HtmlTag::P);
        m_sink.cr();
        return false;
      case Kind::Math:
        m_sink.text(m_doc.textOf({n.start, n.end}));
        return false;
      case Kind::Emphasis:
        element(entering, HtmlTag::Em);
        return true;
      case Kind::StrongEmphasis:
        element(entering, HtmlTag::Strong);
        return true;
      case Kind::Strikethrough:
        element(entering, HtmlTag::Del);
        return true;
      case Kind::CodeSpan:
        start(HtmlTag::Code);
        m_sink.text(childLiteral(n));
        end(HtmlTag::Code);
        return false;
      case Kind::Link:
      case Kind::Autolink:
      case Kind::AutolinkExtension:
        if (entering) {
          const QString href = encodeUri(n.attribute(u"destination"));
          const QString title = n.attribute(u"title");
          const HtmlAttribute attributes[] = {{HtmlAttr::Href, href}, {HtmlAttr::Title, title}};
          // Decided by presence, not by content: an empty title is still written as an attribute.
          start(HtmlTag::A, std::span(attributes, n.hasAttribute(u"title") ? 2 : 1));
        } else {
          end(HtmlTag::A);
        }
        return true;
      case Kind::Image:
        // An image inside an alt text adds only its own alt text.
        if (entering) {
          // Only the outermost image reports to the sink. With one image inside another the depth
          // runs 0, 1, 2, 1, 0, so imageStart comes at the first step and imageEnd at the last.
          if (m_imageDepth++ == 0) {
            m_imageSrc = encodeUri(n.attribute(u"destination"));
            m_sink.imageStart(m_imageSrc);
          }
        } else if (--m_imageDepth == 0) {
          if (n.hasAttribute(u"title")) {
            const QString title = n.attribute(u"title");
            // A null pointer stands for no title, so an empty title can still be told apart.
            m_sink.imageEnd(m_imageSrc, &title);
          } else {
            m_sink.imageEnd(m_imageSrc, nullptr);
          }
        }
        return true;
      case Kind::BackslashEscape:
        // Writes no tag of its own; what the escape shows comes from its children.
        return true;
      case Kind::HardLineBreak:
        single(HtmlTag::Br);
        // Sent inside an image too, where the br tag itself is dropped.
        m_sink.cr();
        return false;
    }
    return false;
  }

  const Document &m_doc;
  HtmlSink &m_sink;
  int m_imageDepth = 0;
  QString m_imageSrc;
  QString m_class;
};

}  // namespace

// There is no bounds check here or in htmlAttrName, so only real enumerators may be passed.
QStringView htmlTagName(HtmlTag tag) {
  return kTagNames[int(tag)];
}
QStringView htmlAttrName(HtmlAttr attr) {
  return kAttrNames[int(attr)];
}

// Each call has its own walk state, so nothing carries over between documents. Starting at an
// inner node still looks at its ancestors: a paragraph of a tight list gets no P tag even as the
// root.
void walkHtml(const Document &document, NodeId root, HtmlSink &sink) {
  HtmlWalk(document, sink).run(root);
}

}  // namespace tuvo::markdown
