/*
 * Turns style sheet text and style attributes into lists of property and value, and works out
 * which of them apply to an element. addStylesheet strips comments, finds each innermost block and
 * files its declarations under ".class" or "tag.class"; other selectors are passed over. styleOf
 * then merges the rules for an element's classes with its style attribute, later values replacing
 * earlier ones, and caches the result by node. Adding a sheet clears that cache, so sheets may
 * come at any time, but results handed out before do not change.
 */
#include "formats/html_import/css_rules.h"

#include "formats/html_dom.h"
#include "formats/html_import/html_reading_rules.h"

namespace tuvo::formats {
namespace {

// Office exports carry style sheets of hundreds of kilobytes; beyond this the rest is
// ignored so that one paste cannot make the reader crawl.
constexpr qsizetype kMaxStylesheetUnits = 1 << 20;
// These two bound a single declaration block. merge() searches its list linearly for each
// property, so a block without limits would cost time quadratic in its length.
constexpr qsizetype kMaxDeclarationUnits = 64 * 1024;
constexpr qsizetype kMaxDeclarations = 256;

// A property already present keeps its place and takes the new value, so a list never holds a
// property twice. Merging "color: blue" into "color: red; width: 1px" gives color blue, then
// width.
void merge(CssDeclarations &into, const CssDeclarations &from) {
  for (const auto &[property, value] : from) {
    bool replaced = false;
    for (auto &existing : into) {
      if (existing.first == property) {
        existing.second = value;
        replaced = true;
        break;
      }
    }
    if (!replaced) into.append({property, value});
  }
}

bool isSelectorClassChar(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'-';
}

// "^([a-zA-Z0-9]*)\.([A-Za-z0-9_-]+)$"
bool splitClassSelector(QStringView selector, QString *tag, QString *cls) {
  // The split is at the first dot, and class names may not hold one, so "p.note" gives p and note,
  // ".note" gives an empty tag, and "p.a.b", "div p.a" and "p.a:hover" are all refused.
  const qsizetype dot = selector.indexOf(u'.');
  if (dot < 0) return false;
  for (qsizetype i = 0; i < dot; ++i) {
    const QChar c = selector[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
  }
  const QStringView name = selector.sliced(dot + 1);
  if (name.isEmpty()) return false;
  for (const QChar c : name) {
    if (!isSelectorClassChar(c)) return false;
  }
  *tag = selector.first(dot).toString().toLower();
  *cls = name.toString();
  return true;
}

}  // namespace

// Names and values come out in lower case and trimmed, so callers can compare them with plain
// lower-case literals.
CssDeclarations parseDeclarations(QStringView text) {
  if (text.size() > kMaxDeclarationUnits) text = text.first(kMaxDeclarationUnits);
  CssDeclarations out;
  for (QStringView part : text.split(u';')) {
    const qsizetype colon = part.indexOf(u':');
    // A part without a colon, or with nothing before it, is no declaration.
    if (colon < 1) continue;
    const QString property = part.first(colon).trimmed().toString().toLower();
    QString value = part.sliced(colon + 1).toString().toLower();
    // The mark is dropped and gives no precedence: a later value for the same property still
    // replaces this one.
    value.remove(QStringLiteral("!important"));
    value = value.trimmed();
    if (property.isEmpty() || value.isEmpty()) continue;
    merge(out, {{property, value}});
    // The limit counts distinct properties, as repeated ones are merged in place.
    if (out.size() >= kMaxDeclarations) break;
  }
  return out;
}

// An absent property gives an empty string. parseDeclarations drops empty values, so the two cases
// cannot be confused.
QString declarationValue(const CssDeclarations &declarations, QStringView property) {
  for (const auto &[p, v] : declarations) {
    if (p == property) return v;
  }
  return {};
}

void CssRules::addStylesheet(QStringView css) {
  if (css.size() > kMaxStylesheetUnits) css = css.first(kMaxStylesheetUnits);
  QString text;
  text.reserve(css.size());
  for (qsizetype i = 0; i < css.size(); ++i) {
    if (css[i] == u'/' && i + 1 < css.size() && css[i + 1] == u'*') {
      const qsizetype end = css.indexOf(u"*/", i + 2);
      if (end < 0) {
        // An unclosed comment is no comment: the pattern needs its close.
        text += css[i];
        continue;
      }
      // Stops on the closing slash; the loop's own step then moves past it.
      i = end + 1;
      continue;
    }
    text += css[i];
  }
  // "([^{}]+)\{([^}]*)\}": the selector is the text since the last brace.
  qsizetype selectorStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'}') {
      selectorStart = i + 1;
      continue;
    }
    if (text[i] != u'{') continue;
    const qsizetype close = text.indexOf(u'}', i + 1);
    // A block that never closes ends the reading, and the rules before it are kept.
    if (close < 0) break;
    const qsizetype nested = text.indexOf(u'{', i + 1);
    if (nested >= 0 && nested < close) {
      // An at-rule block: its inner rules are read on their own.
      selectorStart = i + 1;
      continue;
    }
    const QStringView selectors = QStringView(text).sliced(selectorStart, i - selectorStart);
    const CssDeclarations declarations = parseDeclarations(QStringView(text).sliced(i + 1, close - i - 1));
    selectorStart = close + 1;
    const qsizetype next = close;
    if (!declarations.isEmpty() && !selectors.trimmed().isEmpty()) {
      // Each selector in the list stands alone: in "p.a, h1, .b" the h1 is passed over while p.a
      // and .b both receive the declarations.
      for (QStringView selector : selectors.split(u',')) {
        QString tag, cls;
        if (!splitClassSelector(selector.trimmed(), &tag, &cls)) continue;
        if (tag.isEmpty()) merge(m_classRules[cls], declarations);
        else merge(m_tagClassRules[tag + u'.' + cls], declarations);
      }
    }
    i = next;
  }
  // Cached styles were merged from the rules as they stood before this sheet.
  m_cache.clear();
}

CssDeclarations CssRules::styleOf(const HtmlNode *element) {
  // Without style sheets, an element without a style attribute (most of a long document)
  // has no declarations and needs no cache entry.
  if (isEmpty() && (!element || !element->isElement() || !element->hasAttribute(u"style"))) return {};
  // The key is the node's address, so a cached style holds only while that node lives and keeps
  // its class and style attributes.
  if (auto it = m_cache.constFind(element); it != m_cache.constEnd()) return *it;
  CssDeclarations style;
  if (element && element->isElement()) {
    if (!isEmpty()) {
      // Classes are taken one at a time, the plain rule before the tagged one. For a p with class
      // "a b" the order is .a, p.a, .b, p.b, so .b can override p.a.
      for (const QString &cls : classesOf(*element)) {
        if (auto c = m_classRules.constFind(cls); c != m_classRules.constEnd()) merge(style, *c);
        if (auto t = m_tagClassRules.constFind(element->tagName() + u'.' + cls); t != m_tagClassRules.constEnd())
          merge(style, *t);
      }
    }
    // Merged last, so the element's own style attribute wins over the sheets.
    const QString inlineStyle = element->attribute(u"style");
    if (!inlineStyle.isEmpty()) merge(style, parseDeclarations(inlineStyle));
  }
  return *m_cache.insert(element, std::move(style));
}

}  // namespace tuvo::formats
