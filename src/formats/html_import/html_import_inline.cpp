// Inline decisions of the HTML import: styles, links, code and its language, math and
// images.
#include "core/json/json.h"
#include "core/regex/regex.h"
#include "core/text/text.h"
#include "formats/html_dom.h"
#include "formats/html_import/html_walk.h"
#include "formats/html_import/import_text.h"
#include "formats/html_import/mathml_to_tex.h"

#include <QUrlQuery>

namespace tuvo {
namespace {

// Line numbers set beside code must not end up in the code text. Whole class names are compared,
// so "gutter-left" does not count.
bool isLineNumberGutter(const HtmlNode *e) {
  for (const QString &cls : classesOf(*e)) {
    if (cls == u"linenumber" || cls == u"line-number" || cls == u"lineno" || cls == u"gutter" ||
        cls == u"react-syntax-highlighter-line-number")
      return true;
  }
  return false;
}

bool hasMathClass(const HtmlNode *e) {
  return hasClassName(*e, u"katex") || hasClassName(*e, u"katex-display") || hasClassName(*e, u"mwe-math-element") ||
         hasClassName(*e, u"MathJax_Display");
}

// Reads the TeX source from the JSON in data-mw, at body.extsrc. An absent attribute, malformed
// JSON or a blank source gives nullopt, and convertMath goes on to its next source.
std::optional<QString> wikiTexSource(const HtmlNode *math) {
  const QString raw = math->attribute(u"data-mw");
  if (raw.isEmpty()) return std::nullopt;
  try {
    const json::Value v = json::parse(raw);
    const QString src = v[u"body"][u"extsrc"].toString();
    if (v.isObject() && v[u"body"].isObject() && !text::isBlank(src)) return src;
  } catch (const json::ParseError &) {
  }
  return std::nullopt;
}

// The whole trimmed string must be a number: "700" gives 700, while "bold" and "12px" give
// nullopt.
std::optional<qint64> intValue(const QString &s) {
  bool ok = false;
  const qint64 v = s.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Without a slash lastIndexOf gives -1, so the whole path is returned.
QString lastPathSegment(const QUrl &url) {
  const QString path = url.path();
  return path.mid(path.lastIndexOf(u'/') + 1);
}

// Compares the full host name, so a subdomain does not match its parent.
bool hostIs(const QString &host, const QString &name) {
  return host.compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool isMathElement(const HtmlNode *e) {
  const QString &tag = e->tagName();
  if (tag == u"math" || tag == u"mjx-container") return true;
  if (hasMathClass(e)) return true;
  // These class names are not enough alone; the element must also carry its TeX in a data
  // attribute.
  if ((hasClassName(*e, u"math-display") || hasClassName(*e, u"math-block") || hasClassName(*e, u"math-inline")) &&
      (e->hasAttribute(u"data-latex") || e->hasAttribute(u"data-math")))
    return true;
  return false;
}

bool isLanguageLabel(QStringView text) { return isLanguageName(text); }

QString normaliseCodeLanguage(QStringView text) { return codeLanguageAlias(text); }

// Explicit attributes are asked before the class. The result is nullopt when neither names a
// language.
std::optional<QString> htmlCodeLanguage(const HtmlNode &e) {
  for (const char16_t *name : {u"data-language", u"data-lang", u"lang"}) {
    if (!e.hasAttribute(QStringView(name))) continue;
    const QString value = e.attribute(QStringView(name));
    if (isLanguageLabel(value)) return value.toLower();
    // The first attribute present settles the matter: if data-language holds something unknown,
    // lang is not consulted, and only the class is left to try.
    break;
  }
  // The prefix must start a class name. "language-cpp" gives cpp and "highlight-source-python"
  // gives python, each then passed through the alias lookup.
  static const Regex kClass(uR"((?:^|\s)(?:language|lang|highlight-source|brush:?)-?([A-Za-z0-9_+#.-]+))");
  const RegexMatch m = kClass.match(e.attribute(u"class"));
  if (m.hasMatch()) return normaliseCodeLanguage(m.captured(1));
  return std::nullopt;
}

// Reads a plain length as pixels: "12pt" gives 16, "2em" gives 32 with a font size of 16 assumed,
// and a bare number is taken as pixels. Percentages, negative numbers and empty input give
// nullopt.
std::optional<double> cssPixels(QStringView value) {
  static const Regex kPixels(uR"(^\s*([0-9.]+)\s*(px|pt|r?em)?\s*$)");
  const RegexMatch m = kPixels.match(value);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const double n = m.captured(1).toDouble(&ok);
  // The pattern lets "1.2.3" through; the conversion refuses it.
  if (!ok) return std::nullopt;
  const QString unit = m.captured(2);
  if (unit == u"pt") return n * 4 / 3;
  if (unit == u"em" || unit == u"rem") return n * 16;
  return n;
}

// Strips the style command that wraps or leads a formula: both "{\displaystyle x^2}" and
// "\displaystyle x^2" give "x^2".
QString cleanTex(QStringView tex) {
  static const Regex kWrapped(uR"(^\{\\(?:displaystyle|textstyle)\s*(.*)\}$)", Regex::DotAll);
  // The lookahead keeps a longer command that merely begins with the same letters intact.
  static const Regex kLeading(uR"(^\\(?:displaystyle|textstyle)(?![A-Za-z])\s*)");
  QString t = text::trim(tex);
  const RegexMatch m = kWrapped.match(t);
  if (m.hasMatch()) t = text::trim(m.captured(1));
  return kLeading.replace(t, u"");
}

std::optional<DataUri> decodeDataUri(QStringView uri) {
  const qsizetype comma = uri.indexOf(u',');
  if (comma < 0) return std::nullopt;
  const qsizetype headerStart = uri.startsWith(u"data:", Qt::CaseInsensitive) ? 5 : 0;
  if (comma < headerStart) return std::nullopt;
  const QStringView header = uri.sliced(headerStart, comma - headerStart);
  // The type ends at the first semicolon, so "image/png;base64" gives image/png. Other types than
  // images are refused.
  const QString mime = header.first(header.indexOf(u';') < 0 ? header.size() : header.indexOf(u';')).toString().toLower();
  if (!mime.startsWith(u"image/")) return std::nullopt;
  const QStringView data = uri.sliced(comma + 1);
  QByteArray bytes;
  if (header.contains(u";base64")) {
    QByteArray compact;
    compact.reserve(data.size());
    for (const QChar c : data) {
      // Whitespace from wrapped data has to go, because the strict decoding below stops at it.
      // Non-ASCII characters become a question mark, which is not in the Base64 alphabet, so such
      // data is refused and not silently altered.
      if (!text::isWhiteSpace(c.unicode())) compact += char(c.unicode() < 128 ? c.unicode() : '?');
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    bytes = *decoded;
  } else {
    bytes = QByteArray::fromPercentEncoding(data.toUtf8());
  }
  // An image without bytes is refused, which lets convertImage fall back to the alt text.
  if (bytes.isEmpty()) return std::nullopt;
  return DataUri{bytes, mime};
}

// Returns an absolute address, or nullopt when the text is empty, malformed, of a scheme not
// listed here, or relative with no base to resolve it against.
std::optional<QString> HtmlImporter::resolveUrl(const QString &raw) const {
  const QString trimmed = text::trim(raw);
  const QUrl url(trimmed, QUrl::StrictMode);
  if (trimmed.isEmpty() || !url.isValid()) return std::nullopt;
  static const char16_t *const kSchemes[] = {u"http", u"https", u"mailto", u"tel", u"file", u"ftp"};
  if (!url.scheme().isEmpty()) {
    const QString scheme = url.scheme().toLower();
    for (const char16_t *s : kSchemes) {
      if (scheme == QStringView(s)) return url.toString();
    }
    // An unlisted scheme ends here. That includes data, so images embedded that way must be
    // handled before this method is called.
    return std::nullopt;
  }
  if (!m_baseUrl) return std::nullopt;
  return m_baseUrl->resolved(url).toString();
}

std::optional<QString> HtmlImporter::safeLink(const QString &href) const {
  const QString trimmed = text::trim(href);
  // A bare fragment points into the source page, which the imported text no longer has around it.
  if (trimmed.isEmpty() || trimmed.startsWith(u'#')) return std::nullopt;
  const QString lower = trimmed.toLower();
  if (lower.startsWith(u"javascript:") || lower.startsWith(u"data:") || lower.startsWith(u"vbscript:"))
    return std::nullopt;
  const auto resolved = resolveUrl(trimmed);
  if (!resolved) return std::nullopt;
  const QUrl url(*resolved);
  const bool searchHost = std::any_of(m_hosts.searchRedirect.begin(), m_hosts.searchRedirect.end(),
                                      [&](const QString &h) { return hostIs(url.host(), h); });
  // A search result link leads through a redirect page; its real target sits in the query, and
  // that is what the reader should get.
  if (searchHost && url.path() == u"/url") {
    const QUrlQuery query(url);
    for (const char16_t *key : {u"q", u"url"}) {
      const QString target = query.queryItemValue(QString::fromUtf16(key), QUrl::FullyDecoded);
      if (!target.isEmpty()) {
        if (target.startsWith(u"http")) return target;
        // A target that does not begin with http ends the search, and the redirect address itself
        // is kept.
        break;
      }
    }
  }
  return resolved;
}

// Works on a copy of the parent's context, so siblings are unaffected. The tag is applied first
// and the style after it, which lets CSS undo a tag: a b element with font-weight normal ends up
// not bold.
InlineContext HtmlWalk::inlineContext(const HtmlNode *e, const formats::CssDeclarations &style,
                                      const InlineContext &ctx) {
  InlineContext c = ctx;
  const QString &tag = e->tagName();
  if (tag == u"b" || tag == u"strong") c.styles = c.styles.with(PasteStyle::bold);
  else if (tag == u"i" || tag == u"em" || tag == u"cite" || tag == u"var" || tag == u"dfn")
    c.styles = c.styles.with(PasteStyle::italic);
  else if (tag == u"u" || tag == u"ins") c.styles = c.styles.with(PasteStyle::underline);
  else if (tag == u"s" || tag == u"strike" || tag == u"del") c.styles = c.styles.with(PasteStyle::strike);
  else if (tag == u"sup") c.styles = c.styles.with(PasteStyle::superscript);
  else if (tag == u"sub") c.styles = c.styles.with(PasteStyle::subscript);

  // An a element replaces the inherited link even when its own address is refused, in which case
  // its text has no link.
  if (tag == u"a") c.link = im.safeLink(e->attribute(u"href"));
  if (style.isEmpty()) {
    // This early return must drop the underline just as the full path below does.
    if (c.link) c.styles = c.styles.without(PasteStyle::underline);
    return c;
  }
  const QString weight = formats::declarationValue(style, u"font-weight");
  if (!weight.isEmpty()) {
    const auto n = intValue(weight);
    // 600 is the lowest bold weight. At 500 the branch below removes bold, even bold inherited
    // from a parent.
    if (weight == u"bold" || weight == u"bolder" || (n && *n > 599)) c.styles = c.styles.with(PasteStyle::bold);
    else if (weight == u"normal" || weight == u"lighter" || (n && *n < 600))
      c.styles = c.styles.without(PasteStyle::bold);
  }
  const QString fontStyle = formats::declarationValue(style, u"font-style");
  if (fontStyle == u"italic" || fontStyle == u"oblique") c.styles = c.styles.with(PasteStyle::italic);
  else if (fontStyle == u"normal") c.styles = c.styles.without(PasteStyle::italic);
  // Both properties are searched as one string. They can add an underline or strike but not remove
  // one, so "none" changes nothing here.
  const QString decoration = formats::declarationValue(style, u"text-decoration") + u' ' +
                             formats::declarationValue(style, u"text-decoration-line");
  if (decoration.contains(u"underline")) c.styles = c.styles.with(PasteStyle::underline);
  if (decoration.contains(u"line-through")) c.styles = c.styles.with(PasteStyle::strike);
  const QString valign = formats::declarationValue(style, u"vertical-align");
  if (valign == u"super") c.styles = c.styles.with(PasteStyle::superscript);
  else if (valign == u"sub") c.styles = c.styles.with(PasteStyle::subscript);

  // Has to follow the decoration step, or a link styled with an underline would get it back.
  if (c.link) c.styles = c.styles.without(PasteStyle::underline);

  // When the property is absent both flags stay as inherited. Otherwise at most one is set: pre,
  // pre-wrap and break-spaces keep the text preformatted, pre-line sets its own flag, and normal
  // or nowrap clears both.
  const QString ws = formats::declarationValue(style, u"white-space");
  if (!ws.isEmpty()) {
    if (ws == u"pre-line") {
      c.preLine = true;
      c.preformatted = false;
    } else {
      c.preLine = false;
      c.preformatted = ws.startsWith(u"pre") || ws == u"break-spaces";
    }
  }
  return c;
}

// Writes a citation as a space and a linked label. Without a usable address or label nothing is
// written, not even the space.
void HtmlWalk::convertCitation(HtmlNode *e, const InlineContext &ctx, HtmlBlockSink &sink) {
  static const Regex kCount(uR"(\s*\+\d+\s*$)");
  const auto link = im.safeLink(e->attribute(u"data-pplx-citation-url"));
  // The trailing count of further sources is cut, so "example +2" becomes "example".
  const QString label = text::trim(kCount.replace(e->textContent(), u""));
  if (label.isEmpty() || !link) return;
  InlineContext plain = ctx;
  plain.preformatted = false;
  plain.preLine = false;
  // The space goes in before the link is set, so it does not become part of the citation's link.
  appendTextRun(sink.runs, QStringLiteral(" "), plain);
  plain.link = link;
  appendTextRun(sink.runs, label, plain);
}

// Collects code text with line breaks where the markup implies them: two divs holding a and b give
// "a\nb\n". Callers that need the outer breaks gone pass the result to trimCodeText.
QString HtmlWalk::codeTextOf(const HtmlNode *element) {
  QString out;
  // Explicit stack of (node, leaving) so that deep markup cannot exhaust the stack.
  std::vector<std::pair<const HtmlNode *, bool>> stack;
  // Children are pushed last to first, so they are popped in document order.
  for (auto it = element->children().rbegin(); it != element->children().rend(); ++it) stack.push_back({*it, false});
  while (!stack.empty()) {
    // The entry is copied before the pop, which would destroy it.
    auto [n, leaving] = stack.back();
    stack.pop_back();
    if (leaving) {
      if (!out.endsWith(u'\n')) out += u'\n';
      continue;
    }
    if (n->type() == formats::HtmlNodeType::Text) {
      out += n->data();
      continue;
    }
    if (!n->isElement()) continue;
    const QString &tag = n->tagName();
    if (tag == u"br") {
      out += u'\n';
      continue;
    }
    // Skipping here drops the whole subtree, as its children are never pushed.
    if (isDroppedTag(tag) || isPageChrome(n) || isHidden(n) || isLineNumberGutter(n)) continue;
    // A code element adds no line breaks of its own even when it counts as a block.
    if (tag != u"code" && isBlockElement(n)) {
      if (!out.isEmpty() && !out.endsWith(u'\n')) out += u'\n';
      // The leaving entry goes in below the children, so it is reached once all of them are done
      // and closes the block's last line.
      stack.push_back({n, true});
    }
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back({*it, false});
  }
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // No-break spaces become ordinary ones, since in code they would look the same but not compile.
  out.replace(QChar(0xA0), u' ');
  return out;
}

void HtmlWalk::convertInlineCode(HtmlNode *e, const InlineContext &ctx, HtmlBlockSink &sink) {
  const QString code = codeTextOf(e);
  // Code with a line break becomes a block of its own. Pending inline text is flushed first so
  // that it stays ahead of the block.
  if (code.contains(u'\n') && !text::isBlank(code)) {
    sink.flush();
    sink.blocks.append(Block::codeBlock(trimCodeText(code), htmlCodeLanguage(*e)));
    return;
  }
  if (code.isEmpty()) return;
  sink.runs.runs.append(InlineRun::codeRun(code, ctx.styles, ctx.link));
}

std::optional<Block> HtmlWalk::preToCodeBlock(HtmlNode *pre) {
  const QList<HtmlNode *> codes = pre->querySelectorAll(u"code");
  // A single code element is read alone, leaving out whatever else the pre holds. With several,
  // such as one per line, the whole pre is read.
  HtmlNode *inner = codes.size() == 1 ? codes.front() : nullptr;
  const QString textValue = codeTextOf(inner ? inner : pre);
  if (text::isBlank(textValue)) return std::nullopt;
  const QString code = trimCodeText(textValue);
  std::optional<QString> language;
  if (inner) language = htmlCodeLanguage(*inner);
  if (!language) language = htmlCodeLanguage(*pre);
  HtmlNode *up = pre->parent();
  // The language may be set on a wrapper, so up to three ancestors are asked, nearest first.
  for (int i = 0; i < 3 && !language && up && up->isElement(); ++i, up = up->parent()) language = htmlCodeLanguage(*up);
  if (!language) {
    // As a last resort a visible caption may name the language. The search widens to the parent
    // only if this is the sole pre in it, so that another block's caption is not picked up.
    HtmlNode *container = pre;
    HtmlNode *parent = pre->parent();
    if (inner && parent && parent->isElement() && parent->tagName() != u"body" &&
        parent->querySelectorAll(u"pre").size() == 1)
      container = parent;
    for (HtmlNode *label : container->querySelectorAll(u"div, span")) {
      // Elements inside or around the code are no captions: a code token such as "python" must not
      // name the language.
      if (inner && (label == inner || inner->isDescendantOf(label) || label->isDescendantOf(inner))) continue;
      // Only leaf elements are read, so a toolbar is not taken as one long caption.
      if (!label->childElements().isEmpty()) continue;
      const QString caption = text::trim(label->textContent());
      if (isLanguageLabel(caption)) {
        language = normaliseCodeLanguage(caption);
        break;
      }
    }
  }
  return Block::codeBlock(code, language);
}

// Returns whether the formula is shown as a block, and its TeX. Sources are tried from the most
// exact to the least: data attributes, a TeX annotation, alttext, the wiki data, an image's alt,
// converted MathML, and finally the bare text.
std::optional<std::pair<bool, QString>> HtmlWalk::convertMath(HtmlNode *e) {
  QString data = e->attribute(u"data-latex");
  if (text::isBlank(data)) data = e->attribute(u"data-math");
  if (!text::isBlank(data))
    return std::pair{hasClassName(*e, u"math-display") || hasClassName(*e, u"math-block"), text::trim(data)};

  bool display = false;
  if (hasClassName(*e, u"katex-display") || findDescendant(*e, [](const HtmlNode &n) { return hasClassName(n, u"katex-display"); })) display = true;
  else if (e->attribute(u"display") == u"true") display = true;
  else if (e->attribute(u"display") == u"block") display = true;
  else if ((e->tagName() == u"math" && e->attribute(u"display") == u"block") ||
           e->querySelector(uR"(math[display="block"])") || findDescendant(*e, [](const HtmlNode &n) { return hasClassName(n, u"mwe-math-fallback-image-display"); }))
    display = true;
  else if (hasClassName(*e, u"MathJax_Display")) display = true;

  // An annotation holds the TeX the formula was rendered from, so it goes before anything rebuilt
  // from the rendering.
  if (HtmlNode *annotation =
          e->querySelector(uR"(annotation[encoding="application/x-tex"], annotation[encoding="TeX"])")) {
    const QString tex = annotation->textContent();
    if (!text::isBlank(tex)) return std::pair{display, cleanTex(tex)};
  }
  HtmlNode *math = e->tagName() == u"math" ? e : e->querySelector(u"math");
  if (math) {
    const QString alt = math->attribute(u"alttext");
    if (!text::isBlank(alt)) return std::pair{display, cleanTex(alt)};
    if (auto wiki = wikiTexSource(math)) return std::pair{display, cleanTex(*wiki)};
  }
  if (HtmlNode *img = e->querySelector(u"img[alt]")) {
    const QString alt = img->attribute(u"alt");
    if (!text::isBlank(alt)) return std::pair{display, cleanTex(alt)};
  }
  if (math) {
    // Conversion is tried only after each written source has come up blank.
    const QString tex = mathmlToTex(*math).trimmed();
    if (!tex.isEmpty()) return std::pair{display, tex};
  }
  static const Regex kSpaces(uR"(\s+)", Regex::Global);
  const QString flat = text::trim(kSpaces.replace(e->textContent(), u" "));
  // With no text either, there is no formula to return.
  if (flat.isEmpty()) return std::nullopt;
  return std::pair{display, flat};
}

// Sorts an image into one of four outcomes: text for emoji, nothing for small icons and avatars,
// alt text for badges and unusable sources, or an image run. The order matters, because emoji are
// often small enough for the size test to drop them.
void HtmlWalk::convertImage(HtmlNode *img, const InlineContext &ctx, HtmlBlockSink &sink) {
  const QString alt = text::trim(img->attribute(u"alt"));
  const QString cls = img->attribute(u"class").toLower();
  const QString src = img->attribute(u"src");

  // Emoji images become their character.
  bool emoji = false;
  if (cls.contains(u"emoji") || img->hasAttribute(u"data-stringify-emoji")) {
    emoji = !alt.isEmpty();
  } else {
    static const Regex kShortCode(uR"(^:[a-z0-9_+\-]+:$)");
    // A short code such as ":smile:" counts as emoji without any class on the image.
    if (kShortCode.test(alt)) {
      emoji = true;
    } else if (!alt.isEmpty() && text::codePointCount(alt) <= 2) {
      emoji = true;
      for (qsizetype i = 0; i < alt.size();) {
        const auto cp = text::codePointAt(alt, i);
        if (cp.codePoint <= 0x218F) emoji = false;
        // Steps by the units of the code point, as many emoji take two.
        i += cp.units;
      }
    }
  }
  if (emoji) {
    QString textValue = alt;
    // The file name may spell the character: "1f600.png" stands for U+1F600, and parts joined by
    // hyphens form a sequence.
    static const Regex kCodePoints(uR"(^([0-9a-f]{2,6}(?:-[0-9a-f]{2,6})*)(?:@\dx)?\.(?:png|svg|gif|webp)$)",
                                   Regex::CaseInsensitive);
    const RegexMatch m = kCodePoints.match(lastPathSegment(QUrl(src)));
    if (m.hasMatch()) {
      QString chars;
      bool wide = false;
      for (const QString &hex : m.captured(1).split(u'-')) {
        const uint cp = hex.toUInt(nullptr, 16);
        if (cp > 0x10FFFF) continue;
        // At least one code point must be 0x2000 or above. A name such as "12-34.png" fits the
        // pattern too, but has none, so the alt text is kept.
        if (cp >= 0x2000) wide = true;
        const char32_t c = cp;
        chars += QString::fromUcs4(&c, 1);
      }
      if (wide) textValue = chars;
    }
    appendTextRun(sink.runs, textValue, ctx);
    return;
  }

  const formats::CssDeclarations style = styleOf(img);
  auto width = cssPixels(img->attribute(u"width"));
  if (!width) width = cssPixels(formats::declarationValue(style, u"width"));
  auto height = cssPixels(img->attribute(u"height"));
  if (!height) height = cssPixels(formats::declarationValue(style, u"height"));
  // One small side is enough to drop the image: 200 by 20 goes, alt text included. An unknown side
  // does not count as small.
  if ((width && *width <= 24) || (height && *height <= 24)) return;

  // The source: a lazy-loading attribute wins over a placeholder "src".
  QString source;
  QString lazy;
  for (const char16_t *name : {u"data-src", u"data-original", u"data-lazy-src"}) {
    lazy = img->attribute(QStringView(name));
    if (!lazy.isEmpty()) break;
  }
  if (!lazy.isEmpty() && (src.isEmpty() || src.startsWith(u"data:image/gif"))) source = lazy;
  else if (!src.isEmpty()) source = src;
  else if (const QString srcset = img->attribute(u"srcset"); !srcset.isEmpty())
    source = text::trim(srcset.section(u',', -1)).section(u' ', 0, 0);
  if (source.isEmpty()) {
    if (!alt.isEmpty()) appendTextRun(sink.runs, alt, ctx);
    return;
  }
  if (source.contains(u"favicon")) return;

  const QUrl sourceUrl(source);
  const QString host = sourceUrl.host().toLower();
  const QString avatarHost = im.m_hosts.avatarService.toLower();
  const bool avatar = alt.toLower().contains(u"avatar") || cls.contains(u"avatar") ||
                      (!host.isEmpty() && (host == avatarHost || host.endsWith(u'.' + avatarHost)));
  // A missing size counts as 0 here, so an avatar without dimensions is dropped, while one larger
  // than 64 on either side is kept.
  if (avatar && width.value_or(0) <= 64 && height.value_or(0) <= 64) return;

  // Badges (build status, version shields) carry their meaning in the alt text.
  bool badge = source.toLower().startsWith(u"data:image/svg");
  if (!badge && sourceUrl.isValid()) {
    QUrl examined = sourceUrl;
    // The proxy carries the original address as hex in its last path segment, where "68747470"
    // reads "http". The badge tests below need that inner address, not the proxy's.
    if (hostIs(examined.host(), im.m_hosts.imageProxy)) {
      static const Regex kHexPairs(uR"(^(?:[0-9a-f]{2})+$)");
      const QString last = lastPathSegment(examined);
      if (kHexPairs.test(last)) {
        const QUrl inner(QString::fromUtf8(QByteArray::fromHex(last.toLatin1())));
        if (inner.isValid()) examined = inner;
      }
    }
    const QString path = examined.path().toLower();
    // Any path ending in .svg counts as a badge, as does one with a segment that is exactly
    // "badge".
    badge = path.endsWith(u".svg") ||
            std::any_of(im.m_hosts.badgeServices.begin(), im.m_hosts.badgeServices.end(),
                        [&](const QString &h) { return hostIs(examined.host(), h); }) ||
            examined.path().split(u'/').contains(u"badge");
  }
  if (badge) {
    if (!alt.isEmpty()) appendTextRun(sink.runs, alt, ctx);
    return;
  }

  ImageRef image;
  if (source.startsWith(u"data:")) {
    // Embedded data that cannot be decoded leaves just the alt text.
    const auto data = decodeDataUri(source);
    if (!data) {
      if (!alt.isEmpty()) appendTextRun(sink.runs, alt, ctx);
      return;
    }
    image.bytes = data->bytes;
    image.mime = data->mime;
  } else {
    const auto resolved = im.resolveUrl(source);
    auto resource = im.m_resources.constFind(source);
    // Resources are looked up by the source as written, then by its resolved form, since they may
    // be stored under either.
    if (resource == im.m_resources.constEnd() && resolved) resource = im.m_resources.constFind(*resolved);
    if (resource != im.m_resources.constEnd()) {
      // The address may be empty when the resource was found under its written name; the bytes
      // then carry the image alone.
      image.url = resolved;
      image.bytes = resource->bytes;
      image.mime = resource->mime;
    } else if (!resolved) {
      if (!alt.isEmpty()) appendTextRun(sink.runs, alt, ctx);
      return;
    } else {
      // Known only by its address, with no bytes set here.
      image.url = resolved;
    }
  }
  image.alt = alt;
  image.width = width;
  image.height = height;
  // The image keeps the link around it, so a linked picture stays linked.
  sink.runs.runs.append(InlineRun::imageRun(std::move(image), ctx.link));
}

}  // namespace tuvo
