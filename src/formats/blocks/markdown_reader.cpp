/*
 * Reads markdown into blocks by way of the HTML importer. markdownToBlocks strips the private
 * marks from the input, separates neighbouring lists of different kinds, and has prepareMarkdown
 * swap math and literal stars for marks that the markdown parser leaves alone. The prepared tree
 * then becomes a document directly or, when that is declined, HTML text in which finishHtml
 * resolves the marks. A math placeholder holds an index into the list of entries, so the prepared
 * text and its entries belong together and must not be mixed with those of another call.
 */
#include "formats/blocks/markdown_reader.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"
#include "formats/blocks/markdown_dom.h"
#include "formats/html_import/html_importer.h"

#include <algorithm>
#include <string_view>

namespace tuvo {
namespace {

using namespace markdown_marks;

bool isLetterOrDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
  // Half of a surrogate pair says nothing about its character, so characters outside the basic
  // plane do not count as letters here.
  if (u >= 0xD800 && u <= 0xDFFF) return false;
  return c.isLetter() || c.isNumber();
}

// The LaTeX goes inside a double-quoted attribute, where a bare quote would end the value and a
// bare ampersand could start an entity.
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

// Kinds whose source passes through without math placeholders. Images are kept too, but
// scanDocument handles them apart because it also reads their address.
bool isProtectedKind(markdown::Kind k) {
  using markdown::Kind;
  return k == Kind::CodeSpan || k == Kind::FencedCodeBlock || k == Kind::IndentedCodeBlock ||
         k == Kind::HtmlBlock || k == Kind::RawHtml || k == Kind::Autolink;
}

}  // namespace

// The fallback of markdownToBlocks when reading throws. Two or more line feeds separate
// paragraphs, a single one stays inside the run, and blank parts give no block.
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
  // The whole name is read before comparing, so "pre" is not taken for "p", and attributes after
  // the name do not matter.
  qsizetype end = p;
  while (end < html.size() && isAsciiWordChar(html[end])) ++end;
  const QStringView name = html.sliced(p, end - p);
  for (const std::u16string_view tag : kTags) {
    if (name == QStringView(tag.data(), qsizetype(tag.size()))) return true;
  }
  return false;
}

// The rendered HTML with the math placeholders ("\uE000<index>\uE001") as math spans, the
// star marks as "*" again and the empty-paragraph markers as empty lines, in one pass.
QString finishHtml(QStringView html, const QList<MathEntry> &entries, QStringView before, QStringView after) {
  // U+E002 as percent-encoded UTF-8, the form a star mark has inside an encoded address.
  constexpr QStringView kEncodedStar = u"%EE%80%82";
  constexpr QStringView kEmptyParagraph = u"<p>\uE003</p>";
  QString out;
  out.reserve(before.size() + html.size() + entries.size() * 48 + after.size());
  out += before;
  // Any other character is copied in whole runs. A character that gets a branch of its own below
  // must be listed here, or the run would carry it past that branch.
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
    if (c == kMathOpen && !entries.isEmpty()) {
      qsizetype j = i + 1;
      while (j < html.size() && html[j] >= u'0' && html[j] <= u'9') ++j;
      // A complete placeholder is replaced as a whole, and one whose index is outside `entries` is
      // dropped. Without digits or the closing mark the characters are copied as they are.
      if (j > i + 1 && j < html.size() && html[j] == kMathClose) {
        bool ok = false;
        const qsizetype index = html.sliced(i + 1, j - i - 1).toLongLong(&ok);
        if (ok && index >= 0 && index < entries.size()) {
          const MathEntry &e = entries[index];
          out += QStringLiteral("<span class=\"");
          out += e.display ? QStringLiteral("math-display") : QStringLiteral("math-inline");
          out += QStringLiteral("\" data-latex=\"");
          out += escapeAttribute(e.latex);
          out += QStringLiteral("\"></span>");
        }
        i = j + 1;
        continue;
      }
    }
    // A "%" or "<" that does not start one of the two sequences falls through to the last branch
    // and is copied. The branches that match a sequence step over it themselves, and the others
    // share the single step at the end of the loop.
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
    } else if (c != u'\n' || (!newlineBeforeBlockTag(html, i) && !html.first(i).endsWith(u"<br />"))) {
      // The renderer's "\n" after a hard break would read as a second break.
      out += c;
    }
    ++i;
  }
  out += after;
  return out;
}

}  // namespace

// A web address is kept as an address and nothing is loaded. Otherwise the destination must be a
// data URI of an image with ";base64" before its comma, and bytes that decode to something. Any
// other destination gives no image.
std::optional<ImageRef> imageFromDataUri(const QString &destination, const QString &alt) {
  const QString d = text::trim(destination);
  if (d.startsWith(u"https://") || d.startsWith(u"http://")) return ImageRef{d, {}, {}, alt, {}, {}};
  if (!d.startsWith(u"data:image/")) return std::nullopt;
  const qsizetype comma = d.indexOf(u',');
  if (comma < 0 || !QStringView(d).first(comma).contains(u";base64")) return std::nullopt;
  // Strict decoding: one invalid character rejects the image, where the default mode would skip
  // the character and return damaged bytes.
  auto decoded = QByteArray::fromBase64Encoding(QStringView(d).sliced(comma + 1).toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || (*decoded).isEmpty()) return std::nullopt;
  const qsizetype semi = d.indexOf(u';');
  // "data:" is five characters long, so for "data:image/png;base64," the semicolon is at 14 and
  // the nine characters from 5 are "image/png". The semicolon exists because ";base64" was found
  // above.
  return ImageRef{{}, *decoded, d.mid(5, semi - 5), alt, {}, {}};
}

MarkdownScan scanMarkdownNodes(QStringView text) { return scanDocument(markdown::parse(text)); }

namespace {

// The stretches that pass untouched, as the preparation keeps them: in order, none
// overlapping an earlier one.
QList<MarkdownScan::Range> keptRanges(const MarkdownScan &scan) {
  // Depends on scanDocument's order by start. Ranges 0–10, 4–6 and 12–15 leave 0–10 and 12–15.
  QList<MarkdownScan::Range> kept;
  qsizetype cursor = 0;
  for (const auto &range : scan.ranges) {
    if (range.start < cursor) continue;
    kept.append(range);
    cursor = range.end;
  }
  return kept;
}

// Math placeholders outside the kept ranges of text[from, to), then star marks.
QString prepareStretch(QStringView text, qsizetype from, qsizetype to, const QList<MarkdownScan::Range> &kept,
                       qsizetype &nextRange, QList<MathEntry> &entries) {
  // `nextRange` lives in the caller, so successive stretches walk the list of kept ranges once.
  // The stretches must therefore be passed in text order, without gaps.
  QString out;
  qsizetype cursor = from;
  while (nextRange < kept.size() && kept[nextRange].start < to) {
    const MarkdownScan::Range &range = kept[nextRange];
    const qsizetype start = std::max(range.start, cursor);
    const qsizetype end = std::min(range.end, to);
    if (start > cursor) out += insertMathPlaceholders(text.sliced(cursor, start - cursor), entries);
    if (end > start) out += text.sliced(start, end - start);
    cursor = std::max(cursor, end);
    // The range runs on into the next stretch, so the index stays on it and the next call copies
    // the rest.
    if (range.end > to) break;
    ++nextRange;
  }
  if (cursor < to) out += insertMathPlaceholders(text.sliced(cursor, to - cursor), entries);
  // Stars in kept ranges are marked too, so code such as "2*3" holds a mark until finishHtml turns
  // it back into a star.
  return scanInlineMarkers(out, kStarMark);
}

// A block's start may lie after its indentation. Going back to the line start keeps the
// indentation with the block, so the piece parses as it did in the whole text.
qsizetype lineStartBefore(QStringView text, qsizetype at) {
  while (at > 0 && text[at - 1] != u'\n' && text[at - 1] != u'\r') --at;
  return at;
}

// The preparation block by block: the placeholders change nothing of how lines group
// into top-level blocks (inline math stays on its line, a line keeps the kind of its
// first character, and only a pipe taken into math could change a table), so only the
// blocks they change are parsed again. Display math may span blocks and link
// definitions tie blocks together: then, and whenever a block parsed alone is not one
// block of its kind, the whole text is parsed again.
bool prepareByBlocks(const QString &text, const QList<MarkdownScan::Range> &kept, PreparedMarkdown &prepared) {
  if (text.contains(u"$$") || prepared.tree.hasLinkReferences()) return false;
  const markdown::Document &tree = prepared.tree;
  std::vector<markdown::NodeId> tops;
  std::vector<qsizetype> starts;
  for (markdown::NodeId c = tree.node(tree.root()).firstChild; c != markdown::kNoNode; c = tree.node(c).next) {
    // The first stretch begins at 0 and each later one at its block's line, so blank lines go with
    // the block before them and the stretches cover the whole text.
    const qsizetype start = tops.empty() ? 0 : lineStartBefore(text, std::min(tree.node(c).start, text.size()));
    // Two blocks that begin on the same line cannot be cut apart by lines.
    if (!starts.empty() && start <= starts.back()) return false;
    tops.push_back(c);
    starts.push_back(start);
  }
  if (tops.empty()) return false;
  QString out;
  out.reserve(text.size() + 16);
  qsizetype nextRange = 0;
  std::vector<PreparedMarkdown::Part> parts;
  for (size_t i = 0; i < tops.size(); ++i) {
    const qsizetype from = starts[i];
    const qsizetype to = i + 1 < tops.size() ? starts[i + 1] : text.size();
    // The entries are shared by all blocks, so placeholder numbers run on through the text. This
    // mark lets the pipe check look at the entries of this block alone.
    const qsizetype entriesBefore = prepared.entries.size();
    const QString piece = prepareStretch(text, from, to, kept, nextRange, prepared.entries);
    out += piece;
    // An unchanged block needs no part, because its nodes in the first tree still describe it.
    if (piece == QStringView(text).sliced(from, to - from)) continue;
    // A pipe taken into math changes the cells of a line, and with them whether the
    // next line starts a table.
    for (qsizetype e = entriesBefore; e < prepared.entries.size(); ++e) {
      if (prepared.entries[e].latex.contains(u'|')) return false;
    }
    PreparedMarkdown::Part part{static_cast<int>(i), markdown::parse(piece)};
    const markdown::NodeId only = part.tree.node(part.tree.root()).firstChild;
    if (only == markdown::kNoNode || part.tree.node(only).next != markdown::kNoNode ||
        part.tree.node(only).kind != tree.node(tops[i]).kind || part.tree.hasLinkReferences())
      return false;
    parts.push_back(std::move(part));
  }
  // Text and parts are set on success only, and the tree remains that of the text before the
  // preparation. The entries may have grown by the time a block fails, which the caller has to
  // undo.
  prepared.text = std::move(out);
  prepared.parts = std::move(parts);
  return true;
}

}  // namespace

PreparedMarkdown prepareMarkdown(const QString &text) {
  PreparedMarkdown prepared;
  prepared.tree = markdown::parse(text);
  prepared.text = text;
  const QList<MarkdownScan::Range> kept = keptRanges(scanDocument(prepared.tree));
  if (prepareByBlocks(text, kept, prepared)) return prepared;
  // A failed attempt by blocks may have left entries behind. Placeholder numbers start from the
  // size of the list, so it has to be empty for the second pass to count from 0.
  prepared.entries.clear();
  prepared.parts.clear();
  qsizetype nextRange = 0;
  const QString out = prepareStretch(text, 0, text.size(), kept, nextRange, prepared.entries);
  // Most notes need no change for the parser: then the first parse serves as it is.
  if (out != text) {
    // The first tree goes before the second parse builds its own.
    prepared.tree = markdown::Document();
    prepared.tree = markdown::parse(out);
    prepared.text = out;
  }
  return prepared;
}

QString preparedMarkdownHtml(const PreparedMarkdown &prepared) {
  const QString html =
      prepared.parts.empty() ? markdown::renderHtml(prepared.tree) : markdown::renderHtml(markdown::parse(prepared.text));
  // The wrapper makes line feeds in the text count as breaks, which is why finishHtml drops those
  // the renderer puts between blocks.
  return finishHtml(html, prepared.entries, u"<div style=\"white-space:pre-line\">",
                    u"</div>");
}

namespace {

// Walks the tree in document order and stops at protected nodes and images, whose children lie
// inside a range already recorded.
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
      // The range is recorded whether or not the image can be read. The image itself is stored
      // under the same start, which is how markdownToConvertedBody finds it from the range.
      if (auto image = imageFromDataUri(n.attribute(u"destination"), n.attribute(u"description")))
        scan.images.insert(n.start, *image);
      skipChildren = true;
    }
    id = doc.nextInOrder(id, doc.root(), skipChildren);
  }
  // Callers drop a range that starts before the end of the previous one, which works only in order
  // of start.
  std::stable_sort(scan.ranges.begin(), scan.ranges.end(),
                   [](const auto &a, const auto &b) { return a.start < b.start; });
  return scan;
}

}  // namespace

namespace {

enum class ItemKind { none, bullet, numbered };

// "-", "*", "+" or one to nine ASCII digits with "." or ")", then a blank, a tab or the end.
ItemKind itemKindOf(QStringView s) {
  // "- a" and a lone "-" are bullets and "12) x" is numbered, while "*it*" and "---" are neither
  // because no blank follows the marker.
  if (s.isEmpty()) return ItemKind::none;
  qsizetype p = 0;
  ItemKind kind = ItemKind::bullet;
  if (s[0] == u'-' || s[0] == u'*' || s[0] == u'+') {
    p = 1;
  } else {
    while (p < s.size() && p < 10 && s[p] >= u'0' && s[p] <= u'9') ++p;
    // The loop above stops after ten digits, so p > 9 tells a number that is too long from one of
    // nine digits.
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

// Where a blank line lies between two lists of different kinds, a paragraph holding just a mark
// goes in: "- a", blank, "1. b" becomes "- a", blank, mark, blank, "1. b". finishHtml later turns
// that paragraph into an empty line. Everything else is copied unchanged.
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
    if (lineStart > 0) out += u'\n';
    qsizetype indent = 0;
    while (indent < line.size() && text::isWhiteSpace(line[indent].unicode())) ++indent;
    const QStringView s = line.sliced(indent);
    // Comes before the blank-line check, so blank lines and list markers inside code change
    // nothing. A closing line may be longer than the opening run, and a fence left open lasts to
    // the end.
    if (!fence.isEmpty()) {
      if (s.startsWith(fence)) fence.clear();
    } else if (s.isEmpty()) {
      previousBlank = true;
    } else {
      // Lines indented by two or more belong to nested or continued items and leave the kind of
      // the outer list as it was.
      if (indent < 2) {
        const ItemKind kind = itemKindOf(s);
        if (kind != ItemKind::none && previousBlank && lastKind != ItemKind::none && lastKind != kind) {
          out += kEmptyParagraph;
          out += QStringLiteral("\n\n");
        }
        fence = fenceRunOf(s).toString();
        // An unindented line that is no item resets the kind to none, so a list after a paragraph
        // gets no mark.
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

// Display math is replaced first, so its double dollars cannot be read as inline ones. That also
// sets the numbering: in "$a$ $$b$$" b gets index 0 and a gets 1.
QString insertMathPlaceholders(QStringView text, QList<MathEntry> &entries) {
  if (!text.contains(u'$')) return text.toString();
  static const Regex kDisplay(uR"(\$\$([\s\S]{1,4000}?)\$\$)", Regex::Global);
  // The opening dollar must touch the formula, and the closing one must touch it too and have no
  // digit after it, so prices such as "$5-$6" or "$5 and $6" stay text.
  static const Regex kInline(uR"((?<![\\$])\$(?![\s$])([^\n$]{0,999}?[^\s\\$])\$(?![$\d]))", Regex::Global);
  const auto replaceWith = [&](const Regex &re, bool display, QStringView subject) {
    return re.replace(subject, [&](const RegexMatch &m) {
      const QString latex = text::trim(m.captured(1));
      if (latex.isEmpty()) return m.captured(0);
      entries.append({display, latex});
      return QString(kMathOpen) + QString::number(entries.size() - 1) + kMathClose;
    });
  };
  const QString afterDisplay = text.contains(u"$$") ? replaceWith(kDisplay, true, text) : text.toString();
  return replaceWith(kInline, false, afterDisplay);
}

// Hides stars that stand between characters, so the parser does not read them as emphasis: both
// stars of "2*3*4" are replaced, while "a *b* c" is left alone because each run has a blank on one
// side. One mark replaces one star, so the length of the text does not change.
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
    // A run at either end of the text has no neighbour on one side and stays as it is.
    if (i > 0 && j < out.size()) {
      const QChar before = out[i - 1];
      const QChar after = out[j];
      const bool beforeOk = isLetterOrDigit(before) || before == u'%' || before == u')' || before == u']';
      const bool afterOk = isLetterOrDigit(after) || after == u'(' || after == u'[';
      if (beforeOk && afterOk) {
        for (qsizetype k = i; k < j; ++k) out[k] = placeholder;
      }
    }
    i = j;
  }
  return out;
}

Blocks markdownToBlocks(QStringView markdown) {
  // Marks already in the input would be taken for those of the preparation, for instance as an
  // index into the math entries, so they are removed first.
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
  // The importer reads a document built from the tree; rendering HTML and parsing it
  // again is left for what only the HTML parser reads right (raw HTML and the like).
  QString html;
  std::optional<formats::HtmlDocument> doc;
  HtmlImporter::SourceMarks marks;
  // Parsing, building and rendering all happen inside the try, so an exception from any of them
  // still gives the reader's text as plain paragraphs.
  try {
    const PreparedMarkdown prepared = prepareMarkdown(separateListKinds(text));
    doc = preparedMarkdownDocument(prepared, marks);
    if (!doc) html = preparedMarkdownHtml(prepared);
  } catch (const std::exception &) {
    return plainParagraphBlocks(text);
  }
  HtmlImporter importer;
  // `marks` belongs to the directly built document. On the HTML path the importer gets the HTML
  // text alone.
  return doc ? importer.importDocument(*doc, marks) : importer.importHtml(html);
}

}  // namespace tuvo
