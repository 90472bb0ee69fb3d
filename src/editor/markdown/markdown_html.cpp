/*
 * Turns a parsed document into HTML text and holds the escaping helpers for it. renderHtml sizes
 * an HtmlWriter, lets walkHtml call it tag by tag and text by text, and takes the finished string.
 * The writer appends into a buffer larger than its output, with m_used marking where the output
 * ends. Text and attribute values pass through the same escaping as escapeHtml, while raw HTML is
 * copied as it is.
 */
#include "editor/markdown/markdown_html.h"

#include "editor/markdown/markdown_walk.h"
#include "editor/markdown/unit_scan.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

// Hands `text` to `put` piece by piece: runs without "&", "<", ">" or '"', and the entity
// of each of those.
template <typename Put>
void forEachEscapedPiece(QStringView text, Put &&put) {
  // "a<b" is handed over as "a", "&lt;" and "b". Empty runs are skipped, and a special character
  // at the end leaves from equal to n, which ends the loop on the next turn.
  const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
  const qsizetype n = text.size();
  for (qsizetype from = 0;;) {
    const qsizetype at = detail::findFirstOf<u'&', u'<', u'>', u'"'>(units, from, n);
    if (at > from) put(text.sliced(from, at - from));
    if (at == n) return;
    const char16_t c = units[at];
    put(c == u'&' ? QStringView(u"&amp;") : c == u'<' ? QStringView(u"&lt;") : c == u'>' ? QStringView(u"&gt;")
                                                                                          : QStringView(u"&quot;"));
    from = at + 1;
  }
}

// Writes the walk as HTML text, straight into its buffer.
class HtmlWriter final : public HtmlSink {
public:
  // Cuts off the unused room and gives the buffer away; m_used keeps its value, so the writer must
  // not be used afterwards.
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
  void text(QStringView text) override {
    // Code lines end in a one-unit text: no scan for it.
    if (text.size() == 1 && text[0] != u'&' && text[0] != u'<' && text[0] != u'>' && text[0] != u'"')
      put(text[0].unicode());
    else
      putEscaped(text);
  }
  void cr() override {
    // Breaks the line only where output exists and does not already end in "\n", so repeated calls
    // leave no empty lines.
    if (m_used > 0 && m_out.constData()[m_used - 1] != u'\n') put(u'\n');
  }
  void rawHtml(QStringView html) override { put(html); }
  // Leaves the alt value open: what is written before imageEnd lands between its quotes, and
  // text() escapes '"' so that it cannot close them.
  void imageStart(const QString &src) override {
    put(u"<img src=\"");
    putEscaped(src);
    put(u"\" alt=\"");
  }
  void imageEnd(const QString &, const QString *title) override {
    // A null title writes no attribute, an empty one writes title="".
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
  // s must not view m_out, whose storage room may replace before the copy.
  void put(QStringView s) {
    std::copy(s.utf16(), s.utf16() + s.size(), room(s.size()));
    m_used += s.size();
  }
  void put(char16_t c) {
    *room(1) = c;
    ++m_used;
  }
  void putEscaped(QStringView s) {
    forEachEscapedPiece(s, [this](QStringView piece) { put(piece); });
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
  QString out;
  out.reserve(text.size() + 8);
  forEachEscapedPiece(text, [&out](QStringView piece) { out += piece; });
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
    // Only a complete escape is kept: in "a%20b%" the last "%" falls through and becomes "%25".
    if (u == u'%' && i + 2 < uri.size() && isHex(uri[i + 1]) && isHex(uri[i + 2])) {
      out += uri.mid(i, 3);
      i += 2;
      continue;
    }
    if (u < 0x80 && (((u | 0x20) >= u'a' && (u | 0x20) <= u'z') || (u >= u'0' && u <= u'9') || kKeep.contains(c))) {
      out += c;
      continue;
    }
    // A surrogate pair is encoded as one code point and uses up both units; a lone surrogate
    // becomes U+FFFD, written "%EF%BF%BD".
    char32_t cp = u;
    if (QChar::isHighSurrogate(u) && i + 1 < uri.size() && QChar::isLowSurrogate(uri[i + 1].unicode())) {
      cp = QChar::surrogateToUcs4(u, uri[i + 1].unicode());
      ++i;
    } else if (QChar::isSurrogate(u)) {
      cp = 0xFFFD;
    }
    const QByteArray bytes = QString::fromUcs4(&cp, 1).toUtf8();
    // The first "%" of "%%1" stays literal and "%1" takes the two hex digits: "é" gives "%C3%A9".
    for (const char b : bytes) out += QStringLiteral("%%1").arg(static_cast<uchar>(b), 2, 16, QChar(u'0')).toUpper();
  }
  return out;
}

QString renderHtml(const Document &document) {
  HtmlWriter writer;
  // Markup adds to the text, escaped code up to about as much again: sized once instead of
  // grown by copying (room never written to costs no memory).
  writer.reserve(document.source().size() * 2 + 64);
  walkHtml(document, document.root(), writer);
  return writer.take();
}

}  // namespace tuvo::markdown
