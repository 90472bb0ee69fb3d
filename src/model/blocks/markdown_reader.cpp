/*
 * Turns markdown into document blocks by way of HTML. The input is first cleared of four
 * private-use characters, which the later steps then use as marks that pass through the parser as
 * plain text. Blank-separated lists of different kinds get a marker paragraph, math and in-word
 * stars are swapped for marks, and the parsed result is rendered. One last pass over the HTML
 * replaces the marks, and HtmlImporter reads the outcome. If rendering throws a std::exception,
 * the text becomes plain paragraphs instead.
 */
#include "model/blocks/markdown_reader.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"
#include "formats/html_import/html_importer.h"

#include <algorithm>
#include <string_view>

namespace tuvo {
namespace {

// These four marks are the contract between the preparing steps and finishHtml. A new one must
// also fall inside the range that isPrivateMark strips, or a character typed by the user would be
// taken for a mark.
constexpr QChar kMathOpen(0xE000);
constexpr QChar kMathClose(0xE001);
constexpr QChar kStarMark(0xE002);
constexpr QChar kEmptyParagraph(0xE003);

bool isLetterOrDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
  // A surrogate is half a character and cannot be classified alone, so letters outside the 16-bit
  // range count as neither letter nor digit.
  if (u >= 0xD800 && u <= 0xDFFF) return false;
  return c.isLetter() || c.isNumber();
}

QString escapeAttribute(QStringView s) {
  QString out;
  out.reserve(s.size());
  for (const QChar c : s) {
    switch (c.unicode()) {
      case u'&': out += QStringLiteral("&amp;"); break;
      case u'<': out += QStringLiteral("&lt;"); break;
      case u'>': out += QStringLiteral("&gt;"); break;
      case u'"': out += QStringLiteral("&quot;"); break;
      case u'\'': out += QStringLiteral("&#39;"); break;
      case u'/': out += QStringLiteral("&#47;"); break;
      default: out += c;
    }
  }
  return out;
}

MarkdownScan scanDocument(const markdown::Document &doc);

// Kinds whose source must reach the parser with its dollar signs intact. scanDocument records
// their ranges and does not descend into them.
bool isProtectedKind(markdown::Kind k) {
  using markdown::Kind;
  return k == Kind::CodeSpan || k == Kind::FencedCodeBlock || k == Kind::IndentedCodeBlock ||
         k == Kind::HtmlBlock || k == Kind::RawHtml || k == Kind::Autolink;
}

}  // namespace

// Runs of two or more newlines separate paragraphs, while a single newline stays inside its run:
// "a\nb\n\n\nc" gives "a\nb" and "c". Blank parts yield no block.
Blocks plainParagraphBlocks(const QString &text) {
  static const Regex kGap(uR"(\n{2,})");
  Blocks blocks;
  for (const QString &part : kGap.split(text)) {
    if (!text::isBlank(part)) blocks.append(Block::paragraph({InlineRun::textRun(part)}));
  }
  return blocks;
}

namespace {

bool isAsciiWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Whether a "\n" at `at` comes right before a block tag ("<p", "</li", …): the renderer's
// line breaks between blocks would read as text inside "white-space:pre-line".
bool newlineBeforeBlockTag(QStringView html, qsizetype at) {
  static constexpr std::u16string_view kTags[] = {u"p",  u"ul",    u"ol",    u"li", u"h1", u"h2", u"h3",
                                                  u"h4", u"h5",    u"h6",    u"blockquote", u"pre", u"table",
                                                  u"thead", u"tbody", u"tr", u"th", u"td", u"hr"};
  qsizetype p = at + 1;
  if (p >= html.size() || html[p] != u'<') return false;
  ++p;
  if (p < html.size() && html[p] == u'/') ++p;
  qsizetype end = p;
  while (end < html.size() && isAsciiWordChar(html[end])) ++end;
  // The whole name is compared, so "<pre" is not mistaken for "<p" and an unlisted tag such as
  // "<em" keeps the newline before it.
  const QStringView name = html.sliced(p, end - p);
  for (const std::u16string_view tag : kTags) {
    if (name == QStringView(tag.data(), qsizetype(tag.size()))) return true;
  }
  return false;
}

// The rendered HTML with the math placeholders ("\uE000<index>\uE001") as math spans, the
// star marks as "*" again and the empty-paragraph markers as empty lines, in one pass.
QString finishHtml(QStringView html, const QList<MathEntry> &entries, QStringView before, QStringView after) {
  // kStarMark as percent-encoded UTF-8, the form it takes when a star inside a link destination
  // was marked and the renderer encoded the URL.
  constexpr QStringView kEncodedStar = u"%EE%80%82";
  constexpr QStringView kEmptyParagraph = u"<p>\uE003</p>";
  QString out;
  out.reserve(before.size() + html.size() + entries.size() * 48 + after.size());
  out += before;
  const auto isSpecial = [](char16_t u) {
    return u == u'\n' || u == u'<' || u == u'%' || u == kMathOpen.unicode() || u == kStarMark.unicode();
  };
  qsizetype i = 0;
  while (i < html.size()) {
    qsizetype run = i;
    while (run < html.size() && !isSpecial(html[run].unicode())) ++run;
    out += html.sliced(i, run - i);
    i = run;
    if (i >= html.size()) break;
    const QChar c = html[i];
    // Only a complete open mark, digits and close mark count as a placeholder; anything else is
    // copied as it stands. A complete one whose index has no entry is dropped.
    if (c == kMathOpen && !entries.isEmpty()) {
      qsizetype j = i + 1;
      while (j < html.size() && html[j] >= u'0' && html[j] <= u'9') ++j;
      if (j > i + 1 && j < html.size() && html[j] == kMathClose) {
        bool ok = false;
        const qsizetype index = html.sliced(i + 1, j - i - 1).toLongLong(&ok);
        if (ok && index >= 0 && index < entries.size()) {
          const MathEntry &e = entries[index];
          out += QStringLiteral("<span class=\"");
          out += e.display ? QStringLiteral("math-display") : QStringLiteral("math-inline");
          out += QStringLiteral("\" data-latex=\"");
          // The formula sits in a quoted attribute, so its quotes, ampersands and angle brackets
          // must be escaped to keep the tag whole.
          out += escapeAttribute(e.latex);
          out += QStringLiteral("\"></span>");
        }
        i = j + 1;
        continue;
      }
    }
    if (c == kStarMark) {
      out += u'*';
    } else if (c == u'%' && html.sliced(i).startsWith(kEncodedStar)) {
      out += u'*';
      i += kEncodedStar.size();
      continue;
    } else if (c == u'<' && html.sliced(i).startsWith(kEmptyParagraph)) {
      out += QStringLiteral("<p><br></p>");
      i += kEmptyParagraph.size();
      continue;
    } else if (c != u'\n' || !newlineBeforeBlockTag(html, i)) {
      out += c;
    }
    ++i;
  }
  out += after;
  return out;
}

// The HTML the importer reads for a markdown text, inside `before` and `after`.
QString renderPrepared(const QString &text, QStringView before, QStringView after) {
  QList<MathEntry> entries;
  QString out;
  QString html;
  bool rendered = false;
  {
    // Scoped: the first tree is gone before a second parse builds its own.
    const markdown::Document first = markdown::parse(text);
    const MarkdownScan scan = scanDocument(first);
    qsizetype cursor = 0;
    for (const auto &range : scan.ranges) {
      // Ranges arrive sorted by start. One that begins inside text already copied is skipped,
      // since the slice before it would have a negative length.
      if (range.start < cursor) continue;
      // Only the gaps between ranges are searched for math, so a formula cannot reach across a
      // code span or an image. The list of entries is shared by the gaps, which keeps the indexes
      // unique.
      out += insertMathPlaceholders(QStringView(text).sliced(cursor, range.start - cursor), entries);
      out += QStringView(text).sliced(range.start, range.end - range.start);
      cursor = range.end;
    }
    out += insertMathPlaceholders(QStringView(text).sliced(cursor), entries);
    // Runs after the math step, so stars inside formulas are already stored in the entries. It
    // covers the protected ranges too; finishHtml turns those marks back into stars.
    out = scanInlineMarkers(out, kStarMark);
    // Most notes need no change for the parser: then the first parse serves as it is.
    if (out == text) {
      html = markdown::renderHtml(first);
      rendered = true;
    }
  }
  if (!rendered) html = markdown::renderHtml(markdown::parse(out));
  return finishHtml(html, entries, before, after);
}

}  // namespace

std::optional<ImageRef> imageFromDataUri(const QString &destination, const QString &alt) {
  const QString d = text::trim(destination);
  if (d.startsWith(u"https://") || d.startsWith(u"http://")) return ImageRef{d, {}, {}, alt, {}, {}};
  if (!d.startsWith(u"data:image/")) return std::nullopt;
  const qsizetype comma = d.indexOf(u',');
  // Only the part before the comma is searched, so a ";base64" later in the data does not count.
  // It also guarantees the semicolon looked up below.
  if (comma < 0 || !QStringView(d).first(comma).contains(u";base64")) return std::nullopt;
  auto decoded = QByteArray::fromBase64Encoding(QStringView(d).sliced(comma + 1).toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || (*decoded).isEmpty()) return std::nullopt;
  const qsizetype semi = d.indexOf(u';');
  // Skips the five characters of "data:" and stops at the first semicolon: in
  // "data:image/png;base64,…" that is at 14, so nine characters remain, "image/png".
  return ImageRef{{}, *decoded, d.mid(5, semi - 5), alt, {}, {}};
}

MarkdownScan scanMarkdownNodes(QStringView text) { return scanDocument(markdown::parse(text)); }

namespace {

// Walks the tree in document order. An image is a range like the protected kinds, whether or not
// its destination can be used; only a usable one is also stored, keyed by its start offset.
MarkdownScan scanDocument(const markdown::Document &doc) {
  using markdown::Kind;
  MarkdownScan scan;
  markdown::NodeId id = doc.node(doc.root()).firstChild;
  while (id != markdown::kNoNode) {
    const markdown::Node &n = doc.node(id);
    bool skipChildren = false;
    if (n.isElement() && isProtectedKind(n.kind)) {
      scan.ranges.append({n.start, n.end});
      skipChildren = true;
    } else if (n.kind == Kind::Image) {
      scan.ranges.append({n.start, n.end});
      if (auto image = imageFromDataUri(n.attribute(u"destination"), n.attribute(u"description")))
        scan.images.insert(n.start, *image);
      skipChildren = true;
    }
    id = doc.nextInOrder(id, doc.root(), skipChildren);
  }
  // renderPrepared moves a cursor forward through the ranges and relies on ascending starts.
  std::stable_sort(scan.ranges.begin(), scan.ranges.end(),
                   [](const auto &a, const auto &b) { return a.start < b.start; });
  return scan;
}

}  // namespace

namespace {

enum class ItemKind { none, bullet, numbered };

// "-", "*", "+" or one to nine ASCII digits with "." or ")", then a blank, a tab or the end.
ItemKind itemKindOf(QStringView s) {
  if (s.isEmpty()) return ItemKind::none;
  qsizetype p = 0;
  ItemKind kind = ItemKind::bullet;
  if (s[0] == u'-' || s[0] == u'*' || s[0] == u'+') {
    p = 1;
  } else {
    while (p < s.size() && p < 10 && s[p] >= u'0' && s[p] <= u'9') ++p;
    // The loop may take a tenth digit just so that it can be refused here: "123456789." is a
    // numbered item, "1234567890." is not.
    if (p == 0 || p > 9 || p >= s.size() || (s[p] != u'.' && s[p] != u')')) return ItemKind::none;
    ++p;
    kind = ItemKind::numbered;
  }
  return p == s.size() || s[p] == u' ' || s[p] == u'\t' ? kind : ItemKind::none;
}

// Three or more backticks or tildes at the start: the run, else empty.
QStringView fenceRunOf(QStringView s) {
  if (s.isEmpty() || (s[0] != u'`' && s[0] != u'~')) return {};
  qsizetype n = 1;
  while (n < s.size() && s[n] == s[0]) ++n;
  return n >= 3 ? s.first(n) : QStringView();
}

}  // namespace

QString separateListKinds(QStringView text) {
  QString out;
  out.reserve(text.size() + 64);
  QString fence;
  bool previousBlank = false;
  ItemKind lastKind = ItemKind::none;
  qsizetype lineStart = 0;
  while (true) {
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
    // The newline goes out before any marker, so the marker starts on a line of its own.
    if (lineStart > 0) out += u'\n';
    qsizetype indent = 0;
    while (indent < line.size() && text::isWhiteSpace(line[indent].unicode())) ++indent;
    const QStringView s = line.sliced(indent);
    if (!fence.isEmpty()) {
      // Inside a fence, lines that look like items are ignored. A line must begin with the full
      // opening run to end it, so three backticks do not close a fence of four.
      if (s.startsWith(fence)) fence.clear();
    } else if (s.isEmpty()) {
      previousBlank = true;
    } else {
      if (indent < 2) {
        const ItemKind kind = itemKindOf(s);
        if (kind != ItemKind::none && previousBlank && lastKind != ItemKind::none && lastKind != kind) {
          out += kEmptyParagraph;
          out += QStringLiteral("\n\n");
        }
        fence = fenceRunOf(s).toString();
        // Ordinary text resets the kind to none, so lists with a paragraph between them need no
        // marker. Lines indented by two or more leave it alone, so nested items do not hide the
        // outer list's kind.
        lastKind = kind;
      }
      previousBlank = false;
    }
    out += line;
    if (lineEnd >= text.size()) break;
    lineStart = lineEnd + 1;
  }
  return out;
}

// Display math goes first, or the inline pattern would meet its dollar signs. Indexes follow that
// order, not the text: in "a $x$ and $$y$$", y gets 0 and x gets 1.
QString insertMathPlaceholders(QStringView text, QList<MathEntry> &entries) {
  if (!text.contains(u'$')) return text.toString();
  static const Regex kDisplay(uR"(\$\$([\s\S]{1,4000}?)\$\$)", Regex::Global);
  // The closing dollar may not follow a blank or precede a digit, which leaves prices such as "$5
  // and $10" as text. The formula must stay on one line.
  static const Regex kInline(uR"((?<![\\$])\$(?![\s$])([^\n$]{0,999}?[^\s\\$])\$(?![$\d]))", Regex::Global);
  const auto replaceWith = [&](const Regex &re, bool display, QStringView subject) {
    return re.replace(subject, [&](const RegexMatch &m) {
      const QString latex = text::trim(m.captured(1));
      if (latex.isEmpty()) return m.captured(0);
      entries.append({display, latex});
      return QString(kMathOpen) + QString::number(entries.size() - 1) + kMathClose;
    });
  };
  const QString afterDisplay = replaceWith(kDisplay, true, text);
  return replaceWith(kInline, false, afterDisplay);
}

// Marks runs of stars that stand inside a word or expression, so the parser cannot read them as
// emphasis: "2*3" and "(a)*(b)" are changed, "a **b** c" is not. A run at either end of the text
// lacks a neighbour and stays.
QString scanInlineMarkers(QStringView text, QChar placeholder) {
  if (!text.contains(u'*')) return text.toString();
  QString out = text.toString();
  qsizetype i = 0;
  while (i < out.size()) {
    if (out[i] != u'*') {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < out.size() && out[j] == u'*') ++j;
    if (i > 0 && j < out.size()) {
      const QChar before = out[i - 1];
      const QChar after = out[j];
      const bool beforeOk = isLetterOrDigit(before) || before == u'%' || before == u')' || before == u']';
      const bool afterOk = isLetterOrDigit(after) || after == u'(' || after == u'[';
      if (beforeOk && afterOk) {
        // One unit replaces one unit, so the length and the scan positions stay valid.
        for (qsizetype k = i; k < j; ++k) out[k] = placeholder;
      }
    }
    i = j;
  }
  return out;
}

Blocks markdownToBlocks(QStringView markdown) {
  const auto isPrivateMark = [](QChar c) { return c.unicode() >= 0xE000 && c.unicode() <= 0xE003; };
  QString text;
  if (std::any_of(markdown.begin(), markdown.end(), isPrivateMark)) {
    text.reserve(markdown.size());
    for (const QChar c : markdown) {
      if (!isPrivateMark(c)) text += c;
    }
  } else {
    text = markdown.toString();
  }
  QString html;
  try {
    html = renderPrepared(separateListKinds(text), u"<div style=\"white-space:pre-line\">", u"</div>");
  } catch (const std::exception &) {
    return plainParagraphBlocks(text);
  }
  // The import is outside the try block, so its exceptions reach the caller.
  HtmlImporter importer;
  return importer.importHtml(html);
}

}  // namespace tuvo
