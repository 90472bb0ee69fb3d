#include "editor/markdown/markdown_html.h"

namespace tuvo::markdown {
namespace {

class HtmlWriter {
public:
  explicit HtmlWriter(const Document &doc) : m_doc(doc) {}

  QString run() {
    const NodeId root = m_doc.root();
    NodeId cur = root;
    for (;;) {
      const Node &n = m_doc.node(cur);
      const bool descend = visit(cur, true);
      if (descend && n.firstChild != kNoNode) {
        cur = n.firstChild;
        continue;
      }
      if (descend) visit(cur, false);
      for (;;) {
        if (cur == root) return m_out;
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
  void lit(QStringView s) { m_out += s; }
  void cr() {
    if (!m_out.isEmpty() && !m_out.endsWith(u'\n')) m_out += u'\n';
  }
  void tag(QStringView s) {
    if (m_disableTags == 0) m_out += s;
  }
  void text(QStringView s) { m_out += escapeHtml(s); }

  [[nodiscard]] bool tightParagraph(NodeId id) const {
    const NodeId item = m_doc.node(id).parent;
    if (item == kNoNode) return false;
    const NodeId list = m_doc.node(item).parent;
    if (list == kNoNode) return false;
    const Node &l = m_doc.node(list);
    return (l.kind == Kind::BulletList || l.kind == Kind::OrderedList) && l.attribute(u"tight") == u"true";
  }

  QString childLiteral(const Node &n) const {
    QString out;
    for (NodeId c = n.firstChild; c != kNoNode; c = m_doc.node(c).next) out += m_doc.node(c).text;
    return out;
  }

  QString headingTag(const Node &n) const {
    QString level = n.attribute(u"level");
    if (level.isEmpty()) level = QStringLiteral("1");
    return QStringLiteral("h") + level;
  }

  // Returns whether the walk descends into the children.
  bool visit(NodeId id, bool entering) {
    const Node &n = m_doc.node(id);
    switch (n.kind) {
      case Kind::Document:
        return true;
      case Kind::Text:
        text(n.text);
        return false;
      case Kind::Paragraph:
        if (tightParagraph(id)) return true;
        if (entering) {
          cr();
          tag(u"<p>");
        } else {
          tag(u"</p>");
          cr();
        }
        return true;
      case Kind::AtxHeading:
      case Kind::SetextHeading:
        if (entering) {
          cr();
          tag(QString(u'<' + headingTag(n) + u'>'));
        } else {
          tag(QString(QStringLiteral("</") + headingTag(n) + u'>'));
          cr();
        }
        return true;
      case Kind::FencedCodeBlock:
      case Kind::IndentedCodeBlock: {
        cr();
        const QString language = n.attribute(u"language");
        if (language.isEmpty()) tag(u"<pre><code>");
        else tag(QString(QStringLiteral("<pre><code class=\"language-") + escapeHtml(language) + QStringLiteral("\">")));
        QString literal;
        for (NodeId c = n.firstChild; c != kNoNode; c = m_doc.node(c).next) literal += m_doc.node(c).text + u'\n';
        text(literal);
        tag(u"</code></pre>");
        cr();
        return false;
      }
      case Kind::ThematicBreak:
        cr();
        tag(u"<hr />");
        cr();
        return false;
      case Kind::Blockquote:
        if (entering) {
          cr();
          tag(u"<blockquote>");
          cr();
        } else {
          cr();
          tag(u"</blockquote>");
          cr();
        }
        return true;
      case Kind::BulletList:
      case Kind::OrderedList: {
        const bool ordered = n.kind == Kind::OrderedList;
        if (entering) {
          cr();
          const QString start = n.attribute(u"start");
          if (ordered && !start.isEmpty() && start != u"1") tag(QString(QStringLiteral("<ol start=\"") + start + QStringLiteral("\">")));
          else tag(ordered ? u"<ol>" : u"<ul>");
          cr();
        } else {
          cr();
          tag(ordered ? u"</ol>" : u"</ul>");
          cr();
        }
        return true;
      }
      case Kind::ListItem:
        if (entering) {
          tag(u"<li>");
          const QString task = n.attribute(u"taskListItem");
          if (task == u"checked") tag(u"<input type=\"checkbox\" checked=\"\" disabled=\"\" /> ");
          else if (task == u"unchecked") tag(u"<input type=\"checkbox\" disabled=\"\" /> ");
        } else {
          tag(u"</li>");
          cr();
        }
        return true;
      case Kind::HtmlBlock:
        cr();
        lit(childLiteral(n));
        cr();
        return false;
      case Kind::LinkReferenceDefinition:
      case Kind::LinkReferenceDefinitionDestination:
        return false;
      case Kind::Table:
        if (entering) {
          cr();
          tag(u"<table>");
          cr();
        } else {
          tag(u"</table>");
          cr();
        }
        return true;
      case Kind::TableHead:
        if (entering) {
          tag(u"<thead>");
          cr();
        } else {
          tag(u"</thead>");
          cr();
        }
        return true;
      case Kind::TableBody:
        if (entering) {
          tag(u"<tbody>");
          cr();
        } else {
          tag(u"</tbody>");
          cr();
        }
        return true;
      case Kind::TableRow:
        if (entering) {
          tag(u"<tr>");
          cr();
        } else {
          tag(u"</tr>");
          cr();
        }
        return true;
      case Kind::TableHeadCell:
      case Kind::TableBodyCell: {
        const bool head = n.kind == Kind::TableHeadCell;
        if (entering) {
          const QString align = n.attribute(u"textAlign");
          QString open = head ? QStringLiteral("<th") : QStringLiteral("<td");
          if (!align.isEmpty()) open += QStringLiteral(" align=\"") + align + u'"';
          tag(QString(open + u'>'));
        } else {
          tag(head ? u"</th>" : u"</td>");
          cr();
        }
        return true;
      }
      case Kind::DisplayMath:
        cr();
        tag(u"<p>");
        text(m_doc.textOf({n.start, n.end}));
        tag(u"</p>");
        cr();
        return false;
      case Kind::Math:
        text(m_doc.textOf({n.start, n.end}));
        return false;
      case Kind::Emphasis:
        tag(entering ? u"<em>" : u"</em>");
        return true;
      case Kind::StrongEmphasis:
        tag(entering ? u"<strong>" : u"</strong>");
        return true;
      case Kind::Strikethrough:
        tag(entering ? u"<del>" : u"</del>");
        return true;
      case Kind::CodeSpan:
        tag(u"<code>");
        text(childLiteral(n));
        tag(u"</code>");
        return false;
      case Kind::Link:
      case Kind::Autolink:
      case Kind::AutolinkExtension:
        if (entering) {
          QString open = QStringLiteral("<a href=\"") + escapeHtml(encodeUri(n.attribute(u"destination"))) + u'"';
          if (n.hasAttribute(u"title")) open += QStringLiteral(" title=\"") + escapeHtml(n.attribute(u"title")) + u'"';
          tag(QString(open + u'>'));
        } else {
          tag(u"</a>");
        }
        return true;
      case Kind::Image:
        if (entering) {
          if (m_disableTags == 0)
            lit(QString(QStringLiteral("<img src=\"") + escapeHtml(encodeUri(n.attribute(u"destination"))) +
                        QStringLiteral("\" alt=\"")));
          ++m_disableTags;
        } else {
          --m_disableTags;
          if (m_disableTags == 0) {
            if (n.hasAttribute(u"title")) lit(QString(QStringLiteral("\" title=\"") + escapeHtml(n.attribute(u"title"))));
            lit(u"\" />");
          }
        }
        return true;
      case Kind::BackslashEscape:
        return true;
      case Kind::HardLineBreak:
        tag(u"<br />");
        cr();
        return false;
      case Kind::RawHtml:
        lit(childLiteral(n));
        return false;
    }
    return false;
  }

  const Document &m_doc;
  QString m_out;
  int m_disableTags = 0;
};

}  // namespace

QString escapeHtml(QStringView text) {
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&': out += QStringLiteral("&amp;"); break;
      case u'<': out += QStringLiteral("&lt;"); break;
      case u'>': out += QStringLiteral("&gt;"); break;
      case u'"': out += QStringLiteral("&quot;"); break;
      default: out += c;
    }
  }
  return out;
}

QString encodeUri(QStringView uri) {
  static const QStringView kKeep = u";/?:@&=+$,-_.!~*'()#";
  auto isHex = [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || ((u | 0x20) >= u'a' && (u | 0x20) <= u'f');
  };
  QString out;
  out.reserve(uri.size());
  for (qsizetype i = 0; i < uri.size(); ++i) {
    const QChar c = uri[i];
    const char16_t u = c.unicode();
    if (u == u'%' && i + 2 < uri.size() && isHex(uri[i + 1]) && isHex(uri[i + 2])) {
      out += uri.mid(i, 3);
      i += 2;
      continue;
    }
    if (u < 0x80 && (((u | 0x20) >= u'a' && (u | 0x20) <= u'z') || (u >= u'0' && u <= u'9') || kKeep.contains(c))) {
      out += c;
      continue;
    }
    char32_t cp = u;
    if (QChar::isHighSurrogate(u) && i + 1 < uri.size() && QChar::isLowSurrogate(uri[i + 1].unicode())) {
      cp = QChar::surrogateToUcs4(u, uri[i + 1].unicode());
      ++i;
    } else if (QChar::isSurrogate(u)) {
      cp = 0xFFFD;
    }
    const QByteArray bytes = QString::fromUcs4(&cp, 1).toUtf8();
    for (const char b : bytes) out += QStringLiteral("%%1").arg(static_cast<uchar>(b), 2, 16, QChar(u'0')).toUpper();
  }
  return out;
}

QString renderHtml(const Document &document) {
  HtmlWriter writer(document);
  return writer.run();
}

}  // namespace tuvo::markdown
