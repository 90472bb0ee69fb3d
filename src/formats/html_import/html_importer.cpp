/*
 * Turns HTML source into a list of blocks. The source is first cut to a maximum length, freed of
 * conditional markers, thinned where tags nest too deep and searched for a few telling words, then
 * parsed. Those words and the generator name decide which passes rewrite the tree before the walk.
 * The walk is recursive: text gathers as runs in a sink, and block elements flush the sink before
 * and after their own content. Style sheets, the body font size and the source kind are kept on
 * the importer and must be set before the walk reads them.
 */
#include "formats/html_import/html_importer.h"

#include "core/regex/regex.h"
#include "core/text/text.h"
#include "formats/html_dom.h"
#include "formats/html_import/html_walk.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <string_view>

namespace tuvo {
namespace {

bool inList(const QString &value, std::initializer_list<const char16_t *> names) {
  for (const char16_t *n : names) {
    if (value == QStringView(n)) return true;
  }
  return false;
}

bool isBlockTag(const QString &tag) {
  static const QSet<QString> kTags = [] {
    QSet<QString> s;
    for (const char *t : {"address", "article", "aside", "blockquote", "body", "caption", "center", "dd", "details",
                          "dialog", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1",
                          "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "html", "legend", "li", "main",
                          "nav", "ol", "p", "pre", "section", "summary", "table", "tbody", "td", "tfoot", "th",
                          "thead", "tr", "ul"})
      s.insert(QString::fromLatin1(t));
    return s;
  }();
  return kTags.contains(tag);
}

// Tags whose end tag may be left out, and void tags: neither adds to the nesting that
// the raw scan counts.
bool isUncountedTag(QStringView tag) {
  static constexpr std::u16string_view kTags[] = {
      u"p",     u"li",   u"dt",   u"dd",  u"tr",    u"td",   u"th",     u"option", u"optgroup", u"thead", u"tbody",
      u"tfoot", u"colgroup", u"rb", u"rt", u"rp",    u"br",   u"img",    u"hr",     u"input",    u"meta",  u"link",
      u"area",  u"base", u"col",  u"embed", u"param", u"source", u"track", u"wbr",    u"keygen"};
  // Called for every tag of a long document: ASCII names are lower-cased on the stack.
  char16_t buffer[16];
  QString folded;
  QStringView name;
  const bool ascii = std::all_of(tag.begin(), tag.end(), [](QChar c) { return c.unicode() < 0x80; });
  // Longer or non-ASCII names take the slower path with a heap string. For the others, "TD"
  // becomes "td" in the buffer, as the table is in lower case.
  if (ascii && tag.size() <= 16) {
    for (qsizetype i = 0; i < tag.size(); ++i) {
      const char16_t c = tag[i].unicode();
      buffer[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    name = QStringView(buffer, tag.size());
  } else {
    folded = tag.toString().toLower();
    name = folded;
  }
  for (const std::u16string_view t : kTags) {
    if (name == QStringView(t.data(), qsizetype(t.size()))) return true;
  }
  return false;
}

// The colon belongs to the name, so a prefixed tag such as "o:p" is read whole and not as "o".
bool isTagNameChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u':'; }

}  // namespace

// These elements vanish together with all they contain, because the walk returns before it looks
// at their children. Names are compared in lower case.
bool isDroppedTag(const QString &tag) {
  static const QSet<QString> kTags = [] {
    QSet<QString> s;
    for (const char *t : {"script", "style", "noscript", "template", "iframe", "object", "embed", "canvas", "video",
                          "audio", "button", "select", "option", "textarea", "svg", "head", "title", "meta", "link",
                          "base", "map", "area", "track", "source", "rp", "wbr", "clipboard-copy", "tool-tip",
                          "o:p", "xml", "v:shape", "v:imagedata"})
      s.insert(QString::fromLatin1(t));
    return s;
  }();
  return kTags.contains(tag);
}

// Recognises controls that sites put around their content, such as edit links, copy buttons and
// footnote marks, which would otherwise end up as stray words in the text.
bool isPageChrome(const HtmlNode *e) {
  for (const QString &cls : classesOf(*e)) {
    if (inList(cls, {u"mw-editsection", u"mw-cite-backlink", u"mw-jump-link", u"noprint",
                     u"mwe-math-fallback-image-inline", u"mwe-math-fallback-image-display", u"anchor", u"octicon",
                     u"zeroclipboard-container", u"copy-button", u"copy-code-button", u"code-block-decoration"}))
      return true;
  }
  if (e->tagName() == u"sup" && hasClassName(*e, u"reference")) return true;
  if (e->hasAttribute(u"data-cot-label")) return true;
  const QString testId = e->attribute(u"data-testid");
  // Matches anywhere in the value, so "copy-button" and "code-copy" both count.
  if (testId.contains(u"copy")) return true;
  if (e->tagName() == u"button" && testId.contains(u"citation-pill")) return true;
  return false;
}

// Looks at the element alone, not at its ancestors: the walk does not enter a hidden element, so
// its descendants are not asked. The style is passed in because callers need it for the inline
// context too and would otherwise compute it twice.
bool hasHiddenMarkers(const HtmlNode *e, const formats::CssDeclarations &style) {
  if (e->hasAttribute(u"hidden") || e->attribute(u"aria-hidden") == u"true") return true;
  if (formats::declarationValue(style, u"display") == u"none") return true;
  if (formats::declarationValue(style, u"visibility") == u"hidden") return true;
  for (const QString &cls : classesOf(*e)) {
    if (inList(cls, {u"sr-only", u"visually-hidden", u"visuallyhidden", u"screen-reader-text", u"screenreader-only",
                     u"a11y-hidden", u"assistive-text"}))
      return true;
  }
  return false;
}

namespace {

// The scan of boundHtmlNesting; without `out` it only counts the tags it would drop, so
// that the common case copies nothing.
qsizetype scanHtmlNesting(QStringView html, int maxDepth, QString *out) {
  // Counts the start tags left out because `depth` had reached the limit. With maxDepth 2,
  // "<b><i><u>x" gives 1: b and i are counted, u is left out and its text stays.
  qsizetype dropped = 0;
  const auto put = [&](QStringView piece) {
    if (out) out->append(piece);
  };
  int depth = 0;
  qsizetype i = 0;
  while (i < html.size()) {
    const qsizetype lt = html.indexOf(u'<', i);
    if (lt < 0) {
      put(html.sliced(i));
      break;
    }
    put(html.sliced(i, lt - i));
    // A comment is passed on whole, so that tags written inside it do not count. One that is never
    // closed runs to the end of the source.
    if (html.sliced(lt).startsWith(u"<!--")) {
      const qsizetype end = html.indexOf(u"-->", lt + 4);
      const qsizetype stop = end < 0 ? html.size() : end + 3;
      put(html.sliced(lt, stop - lt));
      i = stop;
      continue;
    }
    const qsizetype gt = html.indexOf(u'>', lt + 1);
    if (gt < 0) {
      put(html.sliced(lt));
      break;
    }
    const QStringView tag = html.sliced(lt, gt - lt + 1);
    bool keep = true;
    if (tag.size() > 2 && tag[1] == u'/') {
      if (depth > 0) --depth;
    } else if (tag.size() > 2 && tag[1].isLetter()) {
      qsizetype n = 1;
      while (n < tag.size() && isTagNameChar(tag[n])) ++n;
      // A tag closed in itself leaves nothing open, so it does not add to the depth.
      const bool selfClosing = tag.endsWith(u"/>");
      if (!selfClosing && !isUncountedTag(tag.sliced(1, n - 1))) {
        if (depth >= maxDepth) keep = false;
        else ++depth;
      }
    }
    if (keep) put(tag);
    else ++dropped;
    i = gt + 1;
  }
  return dropped;
}

}  // namespace

QString boundHtmlNesting(QStringView html, int maxDepth) {
  QString out;
  // The result is never longer than the source, as tags are only left out, so one allocation is
  // enough.
  out.reserve(html.size());
  scanHtmlNesting(html, maxDepth, &out);
  return out;
}

HtmlImporter::HtmlImporter(std::optional<QUrl> baseUrl, QHash<QString, HtmlResource> resources, HtmlImportHosts hosts)
    : m_baseUrl(std::move(baseUrl)), m_resources(std::move(resources)), m_hosts(std::move(hosts)) {}

// The steps build on each other: markers are removed before nesting is counted, and the words in
// `marks` are searched in the text that is really parsed.
formats::HtmlDocument HtmlImporter::parseBounded(QStringView source, SourceMarks &marks) {
  if (source.size() > kMaxHtmlUnits) source = source.first(kMaxHtmlUnits);
  // Removes the markers but keeps what stands between them: "<![if !supportLists]>1.<![endif]>"
  // becomes "1.". The form that begins as a comment, "<!--[if", does not match and is left to the
  // parser.
  static const Regex kConditional(uR"(<!\[(?:if [^\]]*|endif)\]>)", Regex::Global);
  // A long document is copied only when a rule changes it.
  QStringView html = source;
  // `html` may point into this string or into `bounded`, so both are declared outside the branches
  // and live until parsing is done.
  QString withoutConditionals;
  if (source.contains(u"<![")) {
    withoutConditionals = kConditional.replace(source, u"");
    html = withoutConditionals;
  }
  QString bounded;
  // The first scan only counts. The copying second scan runs just for the rare document that goes
  // over the limit.
  if (scanHtmlNesting(html, kMaxNesting, nullptr) > 0) {
    bounded = boundHtmlNesting(html, kMaxNesting);
    html = bounded;
  }
  marks.scan(html);
  return formats::HtmlDocument::parse(html);
}

Blocks HtmlImporter::importHtml(QStringView source) {
  SourceMarks marks;
  formats::HtmlDocument doc = parseBounded(source, marks);
  return importDocument(doc, marks);
}

// Marks are only switched on, never off. A word may also turn up in plain text; for "checkbox" and
// "mso-list" that costs a search in the tree but does not make a match there.
void HtmlImporter::SourceMarks::scan(QStringView text) {
  docsGuid = docsGuid || text.contains(u"docs-internal-guid");
  msoList = msoList || text.contains(u"mso-list");
  checkbox = checkbox || text.contains(u"checkbox");
}

void HtmlImporter::addStylesheetsOf(const formats::HtmlDocument &doc) {
  // A document checked for bare code and then imported brings its style sheets once.
  if (m_styledDocument == &doc) return;
  m_styledDocument = &doc;
  // Rules add up in `m_css` from one document to the next, which is why the same document must not
  // be read twice.
  for (HtmlNode *style : doc.document()->querySelectorAll(u"style")) m_css.addStylesheet(style->textContent());
}

// The order matters: the font size is measured before the walk judges headings by it, and
// word-processor lists are built before checkbox items are split, because the split looks for li
// elements.
Blocks HtmlImporter::importDocument(formats::HtmlDocument &doc, const SourceMarks &marks) {
  addStylesheetsOf(doc);
  // Forgotten once imported: a later document may reuse the address.
  const auto forget = qScopeGuard([this] { m_styledDocument = nullptr; });
  HtmlNode *root = doc.body();
  if (!root) root = doc.documentElement();
  if (!root) return {};
  QString generator;
  if (HtmlNode *meta = doc.document()->querySelector(uR"(meta[name="Generator"])")) generator = meta->attribute(u"content");
  HtmlWalk walk{*this, doc};
  // Measured only for this generator. For other sources the size stays unset here, and headings
  // are not guessed from font sizes.
  if (generator.startsWith(u"Cocoa HTML Writer")) m_bodyFontSize = walk.cocoaBodyFontSize(root);
  if (marks.docsGuid || generator.startsWith(u"Microsoft")) m_fromOfficeOrDocs = true;
  if (marks.msoList) walk.convertOfficeLists(root);
  // Any input at all opens the checkbox search; without one, the search is saved for each list
  // item.
  walk.anyCheckboxInput = root->querySelector(u"input") != nullptr;
  walk.anyCheckboxClass = marks.checkbox;
  if (walk.anyCheckboxInput) walk.splitCheckboxItems(root);
  HtmlBlockSink sink;
  walk.convertChildren(root, InlineContext{}, sink, 0);
  sink.flush();
  return foldChecklistParagraphs(mergeCodeLines(std::move(sink.blocks)));
}

// Parses the source for this one question. The document ends with the call, so the remembered
// address is cleared, or a new document at the same place would lose its style sheets.
bool HtmlImporter::isMonospaceOnlyHtml(QStringView source) {
  if (source.size() > kMaxHtmlUnits) source = source.first(kMaxHtmlUnits);
  formats::HtmlDocument doc = formats::HtmlDocument::parse(boundHtmlNesting(source, kMaxNesting));
  const bool bare = isMonospaceOnlyDocument(doc);
  m_styledDocument = nullptr;
  return bare;
}

// True if the document has some text and all of it is set in a monospace font. `m_styledDocument`
// stays set on return, so importing the same document next does not add its style sheets again.
bool HtmlImporter::isMonospaceOnlyDocument(formats::HtmlDocument &doc) {
  addStylesheetsOf(doc);
  HtmlNode *body = doc.body();
  if (!body) return false;
  // Any of these shows structure that plain code does not have, and it settles the answer before
  // fonts are looked up.
  if (body->querySelector(u"pre, code, h1, h2, h3, h4, h5, h6, li, table, img, a[href], blockquote")) return false;
  HtmlWalk walk{*this, doc};
  bool sawText = false;
  std::vector<HtmlNode *> stack(body->children().rbegin(), body->children().rend());
  while (!stack.empty()) {
    HtmlNode *n = stack.back();
    stack.pop_back();
    if (n->isElement()) {
      if (isDroppedTag(n->tagName())) continue;
      stack.insert(stack.end(), n->children().rbegin(), n->children().rend());
    } else if (n->type() == formats::HtmlNodeType::Text && !text::isBlank(n->data())) {
      // A single piece of visible text in another font decides. Blank text is ignored, since line
      // breaks between tags often sit outside the styled spans.
      if (!n->parent() || !walk.isMonospaceFont(n->parent())) return false;
      sawText = true;
    }
  }
  return sawText;
}

bool HtmlWalk::isHidden(const HtmlNode *e) { return hasHiddenMarkers(e, styleOf(e)); }

// The display value goes before the tag: a span with "block" is a block, a div with "inline-block"
// is not. With no value, or another one such as "contents", the tag decides.
bool HtmlWalk::isBlockElement(const HtmlNode *e) {
  const QString display = formats::declarationValue(styleOf(e), u"display");
  if (!display.isEmpty()) {
    if (display.startsWith(u"inline")) return false;
    if (inList(display, {u"block", u"flex", u"grid", u"list-item", u"flow-root"}) || display.startsWith(u"table"))
      return true;
  }
  return isBlockTag(e->tagName());
}

bool HtmlWalk::isMonospaceFont(const HtmlNode *e) {
  static const Regex kMono(uR"(mono|menlo|monaco|consolas|courier|jetbrains|fira ?code|source ?code|cascadia|inconsolata|hack\b)",
                           Regex::CaseInsensitive);
  // Climbs to the nearest ancestor that names a font, as fonts are inherited. If none does, the
  // answer is false.
  for (const HtmlNode *p = e; p && p->isElement(); p = p->parent()) {
    const formats::CssDeclarations style = styleOf(p);
    QString value = formats::declarationValue(style, u"font-family");
    if (value.isEmpty()) value = formats::declarationValue(style, u"font");
    if (value.isEmpty()) value = p->attribute(u"face");
    if (value.isEmpty()) continue;
    // Only the first family counts: "Menlo, Arial" is monospace, "Arial, monospace" is not. For
    // the font shorthand the first part is something like "12px Menlo", which still matches.
    return kMono.test(value.section(u',', 0, 0));
  }
  return false;
}

// Applies the same test to one paragraph, which `convert` then turns into a code block. Links and
// images rule it out, and a paragraph without visible text is not code.
bool HtmlWalk::isMonospaceParagraph(HtmlNode *e) {
  if (e->querySelector(u"a[href], img")) return false;
  bool sawText = false;
  std::vector<HtmlNode *> stack(e->children().rbegin(), e->children().rend());
  while (!stack.empty()) {
    HtmlNode *n = stack.back();
    stack.pop_back();
    if (n->isElement()) {
      stack.insert(stack.end(), n->children().rbegin(), n->children().rend());
    } else if (n->type() == formats::HtmlNodeType::Text && !text::isBlank(n->data())) {
      if (!isMonospaceFont(n->parent())) return false;
      sawText = true;
    }
  }
  return sawText;
}

std::optional<int> HtmlWalk::officeHeadingLevel(const HtmlNode *e) {
  for (const QString &cls : classesOf(*e)) {
    if (cls == u"MsoTitle") return 1;
    if (cls == u"MsoSubtitle") return 2;
    // Exactly one digit after the ten letters: "MsoHeading3" gives 3, while "MsoHeading10" has
    // twelve characters and is refused.
    if (cls.size() == 11 && cls.startsWith(u"MsoHeading") && cls[10] >= u'1' && cls[10] <= u'6')
      return cls[10].unicode() - u'0';
  }
  return std::nullopt;
}

// Reads sizes in px only; "12pt" gives nothing. From the shorthand "bold 18px/24px Arial" the
// first size is taken, 18, and not the line height.
std::optional<double> HtmlWalk::fontSizePx(const HtmlNode *e) {
  const formats::CssDeclarations style = styleOf(e);
  QString value = formats::declarationValue(style, u"font-size");
  if (value.isEmpty()) value = formats::declarationValue(style, u"font");
  static const Regex kPx(uR"(([0-9.]+)px)");
  const RegexMatch m = kPx.match(value);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const double px = m.captured(1).toDouble(&ok);
  return ok ? std::optional<double>(px) : std::nullopt;
}

std::optional<int> HtmlWalk::cocoaHeadingLevel(const HtmlNode *e) {
  if (!im.m_bodyFontSize || *im.m_bodyFontSize <= 0) return std::nullopt;
  const QString textValue = text::trim(e->textContent());
  // A long paragraph in large type is still a paragraph, so text over 120 units is no heading.
  if (textValue.isEmpty() || textValue.size() > 120) return std::nullopt;
  const auto size = fontSizePx(e);
  if (!size) return std::nullopt;
  // With a body size of 12, a paragraph of 20 has ratio 1.67 and is level 1, one of 15 has 1.25
  // and is level 2, and one of 14 has 1.17 and stays a paragraph.
  const double ratio = *size / *im.m_bodyFontSize;
  if (ratio >= 1.6) return 1;
  if (ratio >= 1.2) return 2;
  return std::nullopt;
}

// Finds the size that most text uses, weighed by length and not by number of paragraphs: three
// titles of 20 characters at 24px lose to one paragraph of 300 at 12px.
std::optional<double> HtmlWalk::cocoaBodyFontSize(HtmlNode *root) {
  QList<std::pair<double, qsizetype>> totals;
  for (HtmlNode *e : root->querySelectorAll(u"p, li")) {
    const auto size = fontSizePx(e);
    if (!size) continue;
    const qsizetype length = text::trim(e->textContent()).size();
    auto it = std::find_if(totals.begin(), totals.end(), [&](const auto &t) { return t.first == *size; });
    if (it == totals.end()) totals.append({*size, length});
    else it->second += length;
  }
  if (totals.isEmpty()) return std::nullopt;
  auto best = totals.begin();
  for (auto it = totals.begin(); it != totals.end(); ++it) {
    // Strictly greater, so on a tie the size seen first wins.
    if (it->second > best->second) best = it;
  }
  return best->first;
}

void HtmlWalk::convertChildren(HtmlNode *element, const InlineContext &ctx, HtmlBlockSink &sink, int depth) {
  // Copy: conversion may remove nodes (checkbox inputs) from the tree.
  const std::vector<HtmlNode *> children = element->children();
  for (HtmlNode *child : children) convert(child, ctx, sink, depth + 1);
}

// Uses a sink of its own, so the content does not join text the caller is still gathering. Without
// the last flush, text after the final block would be lost.
Blocks HtmlWalk::convertChildBlocks(HtmlNode *element, const InlineContext &ctx, int depth) {
  HtmlBlockSink sink;
  convertChildren(element, ctx, sink, depth);
  sink.flush();
  return sink.blocks;
}

InlineRuns HtmlWalk::collectRuns(HtmlNode *element, const InlineContext &ctx, int depth) {
  return inlineRunsOfBlocks(convertChildBlocks(element, ctx, depth));
}

// Takes one node and either adds to the open runs or flushes them and appends a block. The tests
// go from special to general: tags with their own handling come before the block test, which would
// otherwise treat a list or table as a plain container.
void HtmlWalk::convert(HtmlNode *node, const InlineContext &ctx, HtmlBlockSink &sink, int depth) {
  if (node->type() == formats::HtmlNodeType::Text) {
    collapseHtmlWhitespace(sink.runs, node->data(), ctx);
    return;
  }
  if (!node->isElement()) return;
  const QString &tag = node->tagName();
  if (isDroppedTag(tag) || isPageChrome(node)) return;
  if (depth > HtmlImporter::kMaxWalkDepth) {
    // Deeper than any real document: keep the words, drop the structure.
    collapseHtmlWhitespace(sink.runs, node->textContent(), ctx);
    return;
  }
  const formats::CssDeclarations style = styleOf(node);
  const bool math = isMathElement(node);
  // Pages often hide the readable form of a formula and show a drawing of it, so hidden elements
  // are still entered when they are, or contain, math.
  if (hasHiddenMarkers(node, style) && !math && !node->querySelector(u"math")) return;
  if (math) {
    if (auto tex = convertMath(node)) {
      // The first member says whether the formula stands alone as a block or goes into the running
      // text. If nothing could be read, the element is handled like any other.
      if (tex->first) {
        sink.flush();
        sink.blocks.append(Block::math(tex->second));
      } else {
        sink.runs.runs.append(InlineRun::mathRun(tex->second));
      }
      return;
    }
  }
  if (node->hasAttribute(u"data-pplx-citation-url")) {
    convertCitation(node, ctx, sink);
    return;
  }
  const InlineContext c = inlineContext(node, style, ctx);

  std::optional<int> headingLevel;
  if (tag == u"p") {
    // Limited to these sources, as on other pages a paragraph in monospace need not be code. It
    // comes before the heading tests, so large code is not taken for a title.
    if (im.m_fromOfficeOrDocs && isMonospaceParagraph(node)) {
      sink.flush();
      sink.blocks.append(Block::codeBlock(text::trimEnd(codeTextOf(node))));
      return;
    }
    headingLevel = officeHeadingLevel(node);
    if (!headingLevel) headingLevel = cocoaHeadingLevel(node);
  } else if (tag.size() == 2 && tag[0] == u'h' && tag[1] >= u'1' && tag[1] <= u'6') {
    headingLevel = tag[1].unicode() - u'0';
  }
  if (headingLevel) {
    sink.flush();
    // Whatever blocks the heading contains are flattened into one line of runs. A heading with
    // nothing visible is left out.
    const InlineRuns runs = collectRuns(node, c, depth);
    if (hasVisibleRuns(runs)) sink.blocks.append(Block::heading(*headingLevel, headingRuns(runs)));
    return;
  }
  if (inList(tag, {u"ul", u"ol", u"menu", u"dir"})) {
    sink.flush();
    Block list = convertList(node, c, depth);
    if (!list.items.isEmpty()) sink.addList(std::move(list));
    return;
  }
  // Only an li outside any list gets here, since convertList handles its own items. It becomes a
  // bulleted list of one.
  if (tag == u"li") {
    sink.flush();
    sink.addList(Block::list(false, 1, {listItemFromElement(node, c, depth)}));
    return;
  }
  if (tag == u"blockquote") {
    sink.flush();
    Blocks blocks = convertChildBlocks(node, c, depth);
    if (!blocks.isEmpty()) sink.blocks.append(Block::quote(std::move(blocks)));
    return;
  }
  if (tag == u"pre") {
    sink.flush();
    if (auto code = preToCodeBlock(node)) sink.blocks.append(std::move(*code));
    return;
  }
  if (inList(tag, {u"code", u"kbd", u"samp", u"tt"})) {
    convertInlineCode(node, c, sink);
    return;
  }
  if (tag == u"table") {
    sink.flush();
    convertTable(node, c, sink, depth);
    return;
  }
  if (tag == u"hr") {
    sink.flush();
    sink.blocks.append(Block::rule());
    return;
  }
  if (tag == u"br") {
    addLineBreak(sink.runs);
    return;
  }
  if (tag == u"img") {
    convertImage(node, c, sink);
    return;
  }
  if (tag == u"input") {
    // A box inside a list item was removed by listItemFromElement, so this writes boxes found
    // elsewhere as characters. Other inputs leave nothing.
    if (node->attribute(u"type").toLower() == u"checkbox")
      appendTextRun(sink.runs, node->hasAttribute(u"checked") ? QStringLiteral("☑ ") : QStringLiteral("☐ "), c);
    return;
  }
  // Ruby readings go in brackets after their base text, as in "漢(kan)". The page's own brackets
  // sit in rp, a dropped tag, so they are not doubled.
  if (tag == u"rt") {
    appendTextRun(sink.runs, QStringLiteral("("), c);
    convertChildren(node, c, sink, depth);
    appendTextRun(sink.runs, QStringLiteral(")"), c);
    return;
  }
  if (tag == u"dt" || tag == u"summary") {
    sink.flush();
    InlineContext bold = c;
    bold.styles = bold.styles.with(PasteStyle::bold);
    convertChildren(node, bold, sink, depth);
    sink.flush();
    return;
  }
  // Flushing on both sides makes the content paragraphs of its own, apart from the text before and
  // after.
  if (isBlockElement(node)) {
    sink.flush();
    convertChildren(node, c, sink, depth);
    sink.flush();
    return;
  }
  // An inline element: with no flush, its text goes on in the same paragraph, under its own
  // context.
  convertChildren(node, c, sink, depth);
}

}  // namespace tuvo
