#include "formats/blocks/html_writer.h"

#include "formats/blocks/block_builder.h"
#include "formats/html_import/html_importer.h"
#include "formats/html_import/import_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

struct HtmlStyleTag {
  PasteStyle style;
  const char16_t *tag;
};
// The table order is also the nesting order of the tags, with bold outermost, so equal style sets
// give equal markup.
constexpr HtmlStyleTag kHtmlStyleTags[] = {{PasteStyle::bold, u"b"},        {PasteStyle::italic, u"i"},
                                           {PasteStyle::strike, u"s"},      {PasteStyle::underline, u"u"},
                                           {PasteStyle::superscript, u"sup"}, {PasteStyle::subscript, u"sub"}};

// Gives the link that should be open while this run is written. A line break ends the link, and a
// formula keeps whatever is open, so a formula between two runs with the same link does not split
// the anchor.
std::optional<QString> writtenLinkOf(const InlineRun &run, const std::optional<QString> &open) {
  switch (run.kind) {
    case InlineRun::Kind::lineBreak:
      return std::nullopt;
    case InlineRun::Kind::math:
      return open;
    default:
      break;
  }
  // The text of a run with a rejected link is still written, just without an anchor.
  if (run.link && !isWritableLink(*run.link)) return std::nullopt;
  return run.link;
}

}  // namespace

QString escapeHtmlAttribute(const QString &text) { return HtmlWriter().escapeAttribute(text); }

bool isWritableLink(const QString &link) {
  // The importer is built on the first call and reused. A link may be written exactly when the
  // importer's resolveUrl accepts it, so export and import follow one rule.
  static const HtmlImporter kSchemeCheck;
  return kSchemeCheck.resolveUrl(link).has_value();
}

QString HtmlWriter::escapeText(QStringView text, bool nbsp, bool withReplacements) const {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // Must come before the escaping: the replacement is added as it is, so it has to be finished
    // HTML. Without replacements the character is dropped.
    if (const auto it = m_replacements.constFind(c); it != m_replacements.cend()) {
      if (withReplacements) out += *it;
      continue;
    }
    switch (c.unicode()) {
      case u'&': out += u"&amp;"_s; break;
      case u'<': out += u"&lt;"_s; break;
      case u'>': out += u"&gt;"_s; break;
      case u' ':
        // HTML collapses runs of spaces, so each space that follows another becomes a non-breaking
        // one. Three spaces give one plain space and two entities.
        out += nbsp && i > 0 && text[i - 1] == u' ' ? u"&nbsp;"_s : u" "_s;
        break;
      default: out += c;
    }
  }
  return out;
}

QString HtmlWriter::escapeAttribute(QStringView text) const {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    // Replacements are markup and cannot stand inside an attribute value, so their characters are
    // left out.
    if (m_replacements.contains(c)) continue;
    switch (c.unicode()) {
      case u'&': out += u"&amp;"_s; break;
      case u'<': out += u"&lt;"_s; break;
      case u'>': out += u"&gt;"_s; break;
      // The writers put attribute values in double quotes; a bare quote would end the value early.
      case u'"': out += u"&quot;"_s; break;
      default: out += c;
    }
  }
  return out;
}

QString HtmlWriter::write(const Blocks &blocks) {
  // Clearing first lets one writer be used for several documents.
  m_out.clear();
  writeBlocks(blocks);
  return m_out;
}

void HtmlWriter::writeBlocks(const QList<Block> &blocks) {
  for (qsizetype i = 0; i < blocks.size(); ++i) {
    const Block &b = blocks[i];
    // Two neighbouring lists marked separate get an empty paragraph between them, so that they
    // stay visibly apart.
    if (b.kind == Block::Kind::list && b.separate && i > 0 && blocks[i - 1].kind == Block::Kind::list)
      m_out += u"<p><br></p>"_s;
    writeBlock(b);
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
      // HTML has six heading levels, so 0 is written as h1 and 9 as h6.
      const QString level = QString::number(std::clamp(block.level, 1, 6));
      m_out += u"<h"_s + level + u'>';
      writeRuns(block.runs);
      m_out += u"</h"_s + level + u'>';
      break;
    }
    case Block::Kind::code:
      m_out += u"<pre><code"_s;
      if (block.language && !block.language->isEmpty())
        m_out += u" class=\"language-"_s + escapeAttribute(*block.language) + u'"';
      // Spaces survive inside pre, so no non-breaking ones are needed, and copied code keeps its
      // ordinary spaces.
      m_out += u'>' + escapeText(block.code, false) + u"</code></pre>"_s;
      break;
    case Block::Kind::quote:
      m_out += u"<blockquote>"_s;
      writeBlocks(block.blocks);
      m_out += u"</blockquote>"_s;
      break;
    case Block::Kind::list:
      writeList(block);
      break;
    case Block::Kind::table:
      writeTable(block);
      break;
    case Block::Kind::rule:
      m_out += u"<hr>"_s;
      break;
    case Block::Kind::math:
      mathHtml(block.code.trimmed(), true);
      break;
  }
}

void HtmlWriter::mathHtml(const QString &tex, bool display) {
  const QString a = escapeAttribute(tex);
  const QString t = escapeText(tex, false, false);
  if (display) {
    m_out += u"<div class=\"math math-display\" data-latex=\""_s + a + u"\">$$"_s + t + u"$$</div>"_s;
  } else {
    m_out += u"<span class=\"math math-inline\" data-latex=\""_s + a + u"\">$"_s + t + u"$</span>"_s;
  }
}

void HtmlWriter::writeTable(const Block &table) {
  m_out += u"<table border=\"1\" cellpadding=\"4\" style=\"border-collapse:collapse\">"_s;
  for (qsizetype j = 0; j < table.rows.size(); ++j) {
    // The first row is the header. The body opens at the second row and is closed only when there
    // are at least two rows, so a table with one row has no tbody.
    if (j == 0) m_out += u"<thead>"_s;
    if (j == 1) m_out += u"<tbody>"_s;
    m_out += u"<tr>"_s;
    const QString cell = j == 0 ? u"th"_s : u"td"_s;
    const TableRow &row = table.rows[j];
    for (qsizetype c = 0; c < row.size(); ++c) {
      // A row may have more cells than there are alignments; the extra ones get none. Only right
      // and center are written as a style.
      const PasteAlign align = c < table.aligns.size() ? table.aligns[c] : PasteAlign::none;
      m_out += u'<' + cell;
      if (align == PasteAlign::right) m_out += u" style=\"text-align:right\""_s;
      if (align == PasteAlign::center) m_out += u" style=\"text-align:center\""_s;
      m_out += u'>';
      writeRuns(row[c]);
      m_out += u"</"_s + cell + u'>';
    }
    m_out += u"</tr>"_s;
    if (j == 0) m_out += u"</thead>"_s;
  }
  if (table.rows.size() >= 2) m_out += u"</tbody>"_s;
  m_out += u"</table>"_s;
}

void HtmlWriter::writeList(const Block &list) {
  const QString tag = list.ordered ? u"ol"_s : u"ul"_s;
  m_out += u'<' + tag;
  // Browsers number from 1 by default, so only another start is written.
  if (list.ordered && list.start != 1) m_out += u" start=\""_s + QString::number(list.start) + u'"';
  m_out += u'>';
  for (const ListItem &item : list.items) {
    // An unset value means an ordinary item, while false and true mean an open and a done box. The
    // list marker is hidden for boxes, otherwise a bullet would stand beside the glyph.
    if (!item.checked) {
      m_out += u"<li>"_s;
    } else {
      m_out += u"<li style=\"list-style-type:none\">"_s;
      m_out += *item.checked ? u"☑ "_s : u"☐ "_s;
    }
    // The first paragraph is written without its p tags so the text stays on the line of the
    // marker. The emptiness test must come first, because front on an empty list is undefined.
    if (!item.blocks.isEmpty() && item.blocks.front().kind == Block::Kind::paragraph) {
      writeRuns(item.blocks.front().runs);
      writeBlocks(item.blocks.mid(1));
    } else {
      writeBlocks(item.blocks);
    }
    m_out += u"</li>"_s;
  }
  m_out += u"</"_s + tag + u'>';
}

void HtmlWriter::writeRuns(const InlineRuns &runs) {
  std::optional<QString> open;
  for (const InlineRun &run : runs) {
    const std::optional<QString> link = writtenLinkOf(run, open);
    // The anchor changes only when the link does, so neighbouring runs with the same link share
    // one. The old anchor is closed before a new one opens, since anchors may not nest.
    if (link != open) {
      if (open) m_out += u"</a>"_s;
      if (link) m_out += u"<a href=\""_s + escapeAttribute(*link) + u"\">"_s;
      open = link;
    }
    switch (run.kind) {
      case InlineRun::Kind::image:
        writeImage(run.image);
        break;
      case InlineRun::Kind::lineBreak:
        m_out += u"<br>"_s;
        break;
      case InlineRun::Kind::math:
        mathHtml(run.text.trimmed(), false);
        break;
      case InlineRun::Kind::code:
        writeStyled(run.styles, u"<code>"_s + escapeText(run.text, true) + u"</code>"_s);
        break;
      case InlineRun::Kind::text:
        writeStyled(run.styles, escapeText(run.text, true));
        break;
    }
  }
  // A link that reaches the last run has no later run to close it.
  if (open) m_out += u"</a>"_s;
}

void HtmlWriter::writeStyled(PasteStyles styles, const QString &content) {
  QString close;
  for (const HtmlStyleTag &t : kHtmlStyleTags) {
    if (!styles.has(t.style)) continue;
    const QString tag = QString::fromUtf16(t.tag);
    m_out += u'<' + tag + u'>';
    // Prepending reverses the closing order: bold and italic around x give <b><i>x</i></b>.
    close.prepend(u"</"_s + tag + u'>');
  }
  m_out += content;
  m_out += close;
}

void HtmlWriter::writeImage(const ImageRef &image) {
  QString source;
  // Embedded bytes win over the address, which keeps the image inside the HTML. Bytes without a
  // type are labelled as PNG.
  if (image.bytes && !image.bytes->isEmpty()) {
    source = u"data:"_s + image.mime.value_or(u"image/png"_s) + u";base64,"_s + QString::fromLatin1(image.bytes->toBase64());
  } else if (image.url) {
    source = *image.url;
  }
  // With neither bytes nor an address, the alt text stands in for the image.
  if (source.isEmpty()) {
    m_out += escapeText(image.alt, false);
    return;
  }
  m_out += u"<img src=\""_s + escapeAttribute(source) + u"\" alt=\""_s + escapeAttribute(image.alt) + u'"';
  // Sizes are rounded to whole pixels, 120.6 to 121; zero and negative ones are left out.
  if (image.width && *image.width > 0) m_out += u" width=\""_s + QString::number(qint64(std::round(*image.width))) + u'"';
  if (image.height && *image.height > 0)
    m_out += u" height=\""_s + QString::number(qint64(std::round(*image.height))) + u'"';
  m_out += u'>';
}

QString writeNoteHtml(const QString &text, const QMap<qsizetype, QString> &replacements,
                      const QList<FormatSpan> &spans, bool markdown) {
  const ProtectedPlaceholders p = protectPlaceholders(text);
  QHash<QChar, QString> map;
  for (qsizetype j = 0; j < p.positions.size(); ++j)
    map.insert(QChar(char16_t(p.base + j)), replacements.value(p.positions[j]));
  return HtmlWriter(std::move(map)).write(blocksFromNote(p.text, spans, markdown));
}

}  // namespace tuvo
