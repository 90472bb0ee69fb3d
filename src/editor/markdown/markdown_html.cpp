#include "editor/markdown/markdown_html.h"

#include "editor/markdown/markdown_walk.h"

#include <algorithm>
#include <array>

namespace tuvo::markdown {
namespace {

// How many characters the entity of each ASCII character below 64 adds ("&" 4, "<" and
// ">" 3, '"' 5); 0 for the rest.
constexpr std::array<quint8, 64> kEntityExtra = [] {
  std::array<quint8, 64> extra{};
  extra[u'&'] = 4;
  extra[u'<'] = 3;
  extra[u'>'] = 3;
  extra[u'"'] = 5;
  return extra;
}();

qsizetype escapedExtra(QStringView text) {
  qsizetype extra = 0;
  for (const QChar c : text)
    if (c.unicode() < 64) extra += kEntityExtra[c.unicode()];
  return extra;
}

// Writes `text` with its entities at `out`, which has room for text.size() + escapedExtra(text).
char16_t *writeEscaped(char16_t *out, QStringView text) {
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c >= 64 || kEntityExtra[c] == 0) {
      *out++ = c;
      continue;
    }
    const QStringView entity = c == u'&' ? QStringView(u"&amp;") : c == u'<' ? QStringView(u"&lt;")
                               : c == u'>' ? QStringView(u"&gt;") : QStringView(u"&quot;");
    out = std::copy(entity.utf16(), entity.utf16() + entity.size(), out);
  }
  return out;
}

// Writes the walk as HTML text, straight into its buffer.
class HtmlWriter final : public HtmlSink {
public:
  [[nodiscard]] QString take() {
    m_out.truncate(m_used);
    return std::move(m_out);
  }
  void reserve(qsizetype n) { room(n); }

  void startTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) override {
    openTag(tag, attributes);
    put(u'>');
  }
  void endTag(HtmlTag tag) override {
    put(u"</");
    put(htmlTagName(tag));
    put(u'>');
  }
  void voidTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) override {
    openTag(tag, attributes);
    put(u" />");
  }
  void text(QStringView text) override { putEscaped(text); }
  void cr() override {
    if (m_used > 0 && m_out.constData()[m_used - 1] != u'\n') put(u'\n');
  }
  void rawHtml(QStringView html) override { put(html); }
  void imageStart(const QString &src) override {
    put(u"<img src=\"");
    putEscaped(src);
    put(u"\" alt=\"");
  }
  void imageEnd(const QString &, const QString *title) override {
    if (title) {
      put(u"\" title=\"");
      putEscaped(*title);
    }
    put(u"\" />");
  }

private:
  // Room for n more characters; grows the buffer by doubling.
  char16_t *room(qsizetype n) {
    if (m_used + n > m_out.size()) m_out.resize(std::max(m_used + n, m_out.size() * 2));
    return reinterpret_cast<char16_t *>(m_out.data()) + m_used;
  }
  void put(QStringView s) {
    std::copy(s.utf16(), s.utf16() + s.size(), room(s.size()));
    m_used += s.size();
  }
  void put(char16_t c) {
    *room(1) = c;
    ++m_used;
  }
  void putEscaped(QStringView s) {
    const qsizetype n = s.size() + escapedExtra(s);
    m_used = writeEscaped(room(n), s) - reinterpret_cast<const char16_t *>(m_out.constData());
  }
  void openTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) {
    put(u'<');
    put(htmlTagName(tag));
    for (const HtmlAttribute &a : attributes) {
      put(u' ');
      put(htmlAttrName(a.name));
      put(u"=\"");
      putEscaped(a.value);
      put(u'"');
    }
  }

  QString m_out;  // characters past m_used are room, not output
  qsizetype m_used = 0;
};

}  // namespace

QString escapeHtml(QStringView text) {
  QString out(text.size() + escapedExtra(text), Qt::Uninitialized);
  writeEscaped(reinterpret_cast<char16_t *>(out.data()), text);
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
