#include "editor/markdown/markdown_html.h"

#include "editor/markdown/markdown_walk.h"

namespace tuvo::markdown {
namespace {

void appendEscaped(QString &out, QStringView text) {
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QStringView entity;
    switch (text[i].unicode()) {
      case u'&': entity = u"&amp;"; break;
      case u'<': entity = u"&lt;"; break;
      case u'>': entity = u"&gt;"; break;
      case u'"': entity = u"&quot;"; break;
      default: continue;
    }
    out += text.sliced(from, i - from);
    out += entity;
    from = i + 1;
  }
  out += text.sliced(from);
}

// Writes the walk as HTML text.
class HtmlWriter final : public HtmlSink {
public:
  [[nodiscard]] QString take() { return std::move(m_out); }
  void reserve(qsizetype n) { m_out.reserve(n); }

  void startTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) override {
    openTag(tag, attributes);
    m_out += u'>';
  }
  void endTag(HtmlTag tag) override {
    m_out += u"</";
    m_out += htmlTagName(tag);
    m_out += u'>';
  }
  void voidTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) override {
    openTag(tag, attributes);
    m_out += u" />";
  }
  void text(QStringView text) override { appendEscaped(m_out, text); }
  void cr() override {
    if (!m_out.isEmpty() && !m_out.endsWith(u'\n')) m_out += u'\n';
  }
  void rawHtml(QStringView html) override { m_out += html; }
  void imageStart(const QString &src) override {
    m_out += u"<img src=\"";
    appendEscaped(m_out, src);
    m_out += u"\" alt=\"";
  }
  void imageEnd(const QString &, const QString *title) override {
    if (title) {
      m_out += u"\" title=\"";
      appendEscaped(m_out, *title);
    }
    m_out += u"\" />";
  }

private:
  void openTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) {
    m_out += u'<';
    m_out += htmlTagName(tag);
    for (const HtmlAttribute &a : attributes) {
      m_out += u' ';
      m_out += htmlAttrName(a.name);
      m_out += u"=\"";
      appendEscaped(m_out, a.value);
      m_out += u'"';
    }
  }

  QString m_out;
};

}  // namespace

QString escapeHtml(QStringView text) {
  QString out;
  out.reserve(text.size() + 8);
  appendEscaped(out, text);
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
  HtmlWriter writer;
  // Markup adds to the text: sized once instead of grown by copying several times.
  writer.reserve(document.source().size() + document.source().size() / 2 + 64);
  walkHtml(document, document.root(), writer);
  return writer.take();
}

}  // namespace tuvo::markdown
