#include "formats/blocks/html_writer.h"

#include "core/text/attachment_char.h"
#include "formats/blocks/block_builder.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr char16_t kFirstPlaceholder = 0xE100;
constexpr char16_t kLastPlaceholder = 0xF8FF;

QString escapeHtmlText(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&':
        out += u"&amp;"_s;
        break;
      case u'<':
        out += u"&lt;"_s;
        break;
      case u'>':
        out += u"&gt;"_s;
        break;
      case u'"':
        out += u"&quot;"_s;
        break;
      default:
        out += c;
    }
  }
  return out;
}

struct StyleTag {
  PasteStyle style;
  const char16_t *tag;
};
constexpr StyleTag kStyleTags[] = {{PasteStyle::bold, u"strong"},      {PasteStyle::italic, u"em"},
                                   {PasteStyle::underline, u"u"},      {PasteStyle::strike, u"s"},
                                   {PasteStyle::superscript, u"sup"}, {PasteStyle::subscript, u"sub"}};

}  // namespace

QString escapeHtmlAttribute(const QString &text) {
  return escapeHtmlText(text);
}

QString HtmlWriter::write(const Blocks &blocks) {
  m_out.clear();
  for (const Block &block : blocks) writeBlock(block);
  return m_out;
}

void HtmlWriter::writeRuns(const InlineRuns &runs) {
  for (const InlineRun &run : runs) {
    QString inner;
    switch (run.kind) {
      case InlineRun::Kind::text:
        inner = escapeHtmlText(run.text);
        break;
      case InlineRun::Kind::code:
        inner = u"<code>"_s + escapeHtmlText(run.text) + u"</code>"_s;
        break;
      case InlineRun::Kind::math:
        inner = u"<span class=\"math\">"_s + escapeHtmlText(run.text) + u"</span>"_s;
        break;
      case InlineRun::Kind::lineBreak:
        m_out += u"<br>"_s;
        continue;
      case InlineRun::Kind::image: {
        QString src = run.image.url.value_or(QString());
        if (run.image.bytes)
          src = u"data:"_s + run.image.mime.value_or(u"image/png"_s) + u";base64,"_s +
                QString::fromLatin1(run.image.bytes->toBase64());
        inner = u"<img src=\""_s + escapeHtmlAttribute(src) + u"\" alt=\""_s + escapeHtmlAttribute(run.image.alt) +
                u"\">"_s;
        break;
      }
    }
    for (const StyleTag &t : kStyleTags)
      if (run.styles.has(t.style))
        inner = u'<' + QString::fromUtf16(t.tag) + u'>' + inner + u"</"_s + QString::fromUtf16(t.tag) + u'>';
    if (run.link) inner = u"<a href=\""_s + escapeHtmlAttribute(*run.link) + u"\">"_s + inner + u"</a>"_s;
    m_out += inner;
  }
}

void HtmlWriter::writeBlock(const Block &block) {
  switch (block.kind) {
    case Block::Kind::paragraph:
      m_out += u"<p>"_s;
      writeRuns(block.runs);
      m_out += u"</p>"_s;
      break;
    case Block::Kind::heading: {
      const QString tag = u'h' + QString::number(std::clamp(block.level, 1, 6));
      m_out += u'<' + tag + u'>';
      writeRuns(block.runs);
      m_out += u"</"_s + tag + u'>';
      break;
    }
    case Block::Kind::list: {
      const QString tag = block.ordered ? u"ol"_s : u"ul"_s;
      m_out += u'<' + tag;
      if (block.ordered && block.start != 1) m_out += u" start=\""_s + QString::number(block.start) + u'"';
      m_out += u'>';
      for (const ListItem &item : block.items) {
        m_out += u"<li>"_s;
        if (item.checked)
          m_out += *item.checked ? u"<input type=\"checkbox\" checked disabled> "_s
                                 : u"<input type=\"checkbox\" disabled> "_s;
        // A single paragraph sits in the item itself.
        if (item.blocks.size() == 1 && item.blocks.first().kind == Block::Kind::paragraph) {
          writeRuns(item.blocks.first().runs);
        } else {
          for (const Block &inner : item.blocks) writeBlock(inner);
        }
        m_out += u"</li>"_s;
      }
      m_out += u"</"_s + tag + u'>';
      break;
    }
    case Block::Kind::quote:
      m_out += u"<blockquote>"_s;
      for (const Block &inner : block.blocks) writeBlock(inner);
      m_out += u"</blockquote>"_s;
      break;
    case Block::Kind::code:
      m_out += u"<pre><code"_s;
      if (block.language) m_out += u" class=\"language-"_s + escapeHtmlAttribute(*block.language) + u'"';
      m_out += u'>' + escapeHtmlText(block.code) + u"</code></pre>"_s;
      break;
    case Block::Kind::table:
      m_out += u"<table>"_s;
      for (qsizetype r = 0; r < block.rows.size(); ++r) {
        const QString cell = r == 0 ? u"th"_s : u"td"_s;
        m_out += u"<tr>"_s;
        for (const InlineRuns &runs : block.rows[r]) {
          m_out += u'<' + cell + u'>';
          writeRuns(runs);
          m_out += u"</"_s + cell + u'>';
        }
        m_out += u"</tr>"_s;
      }
      m_out += u"</table>"_s;
      break;
    case Block::Kind::rule:
      m_out += u"<hr>"_s;
      break;
    case Block::Kind::math:
      m_out += u"<div class=\"math\">"_s + escapeHtmlText(block.code) + u"</div>"_s;
      break;
  }
}

QString htmlWithPlaceholders(const QString &body, const QMap<qsizetype, QString> &replacements,
                             const QList<FormatSpan> &spans, bool markdown) {
  QList<qsizetype> anchors;
  for (qsizetype i = 0; i < body.size(); ++i)
    if (body[i] == QChar(kAttachmentChar)) anchors.append(i);
  // A run of private-use characters that the text itself never uses.
  const qsizetype count = anchors.size();
  qsizetype base = kFirstPlaceholder;
  const auto clashes = [&](qsizetype from) {
    for (const QChar c : body)
      if (c.unicode() >= from && c.unicode() < from + count) return true;
    return false;
  };
  while (count > 0 && base + count - 1 <= kLastPlaceholder && clashes(base)) base += count;
  const bool usable = count == 0 || base + count - 1 <= kLastPlaceholder;
  QString text = body;
  if (usable)
    for (qsizetype i = 0; i < count; ++i) text[anchors[i]] = QChar(char16_t(base + i));
  const QString html = HtmlWriter().write(blocksFromNote(text, spans, markdown));
  if (count == 0 || !usable) return html;
  QString out;
  out.reserve(html.size());
  for (const QChar c : html) {
    const qsizetype index = qsizetype(c.unicode()) - base;
    if (index >= 0 && index < count) {
      out += replacements.value(anchors[index]);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tuvo
