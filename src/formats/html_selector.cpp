/*
 * Parses a small subset of CSS selectors once and then tests elements against the result. The
 * constructor reads the text from left to right into compounds, joins them into complex selectors
 * and collects those in m_list, one for each comma-separated part. Matching goes the other way:
 * the last compound is tested on the element itself, and the earlier ones on its ancestors. A
 * syntax error anywhere empties the whole list, so an invalid selector matches nothing.
 */
#include "formats/html_selector.h"

#include "formats/html_dom.h"

namespace tuvo::formats {
namespace {

// Everything beyond ASCII counts as part of a name, which also lets both halves of a surrogate
// pair through.
bool isNameChar(QChar c) {
  return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() > 0x7F;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

}  // namespace

HtmlSelector::HtmlSelector(QStringView text) {
  // The position p is shared by the lambdas below and only moves forward. readName() returns an
  // empty string when no name character is next, and callers treat that as an error where a name
  // is required.
  qsizetype p = 0;
  const qsizetype n = text.size();
  auto skipBlanks = [&] {
    while (p < n && isBlank(text[p])) ++p;
  };
  auto readName = [&] {
    const qsizetype start = p;
    while (p < n && isNameChar(text[p])) ++p;
    return text.mid(start, p - start).toString();
  };
  Complex complex;
  // Set when ">" has been read and handed to the next compound. If it is still set at the end, as
  // in "div >", the selector is invalid.
  bool child = false;
  skipBlanks();
  while (p < n && m_valid) {
    Compound c;
    c.childOfPrevious = child;
    child = false;
    // Tells whether this compound consumed anything. Without it a stray character such as "+"
    // would leave p where it is and the outer loop would never end.
    bool any = false;
    // The star leaves the tag empty, which matchesCompound() takes as any tag.
    if (text[p] == u'*') {
      ++p;
      any = true;
    } else if (isNameChar(text[p])) {
      c.tag = readName().toLower();
      any = true;
    }
    for (;;) {
      if (p >= n) break;
      const QChar ch = text[p];
      if (ch == u'.') {
        ++p;
        const QString name = readName();
        if (name.isEmpty()) m_valid = false;
        c.classes.push_back(name);
      } else if (ch == u'#') {
        ++p;
        c.id = readName();
        if (c.id.isEmpty()) m_valid = false;
      } else if (ch == u'[') {
        ++p;
        skipBlanks();
        Attribute a;
        a.name = readName().toLower();
        skipBlanks();
        if (a.name.isEmpty()) m_valid = false;
        if (p < n && text[p] == u'=') {
          ++p;
          skipBlanks();
          a.hasValue = true;
          if (p < n && (text[p] == u'"' || text[p] == u'\'')) {
            const QChar quote = text[p];
            // For "ab" in quotes with p on the opening quote, the closing one is at p + 3, so the
            // value is the 2 characters from p + 1. Escapes are not interpreted.
            const qsizetype close = text.indexOf(quote, p + 1);
            if (close < 0) {
              m_valid = false;
              break;
            }
            a.value = text.mid(p + 1, close - p - 1).toString();
            p = close + 1;
          } else {
            // An unquoted value ends at the first character that can't be in a name, so [a=1.5]
            // stops at the dot and fails the bracket check below.
            a.value = readName();
          }
          skipBlanks();
        }
        if (p >= n || text[p] != u']') {
          m_valid = false;
          break;
        }
        ++p;
        c.attributes.push_back(a);
      } else {
        break;
      }
      any = true;
    }
    if (!any) {
      m_valid = false;
      break;
    }
    complex.push_back(std::move(c));
    skipBlanks();
    if (p >= n) break;
    if (text[p] == u',') {
      ++p;
      m_list.push_back(std::move(complex));
      // A moved-from vector has no guaranteed content, so it is reset before the next part is
      // collected.
      complex = {};
      skipBlanks();
      // Rejects a trailing comma, as in "a,".
      if (p >= n) m_valid = false;
    } else if (text[p] == u'>') {
      ++p;
      child = true;
      skipBlanks();
    }
  }
  if (!complex.empty()) m_list.push_back(std::move(complex));
  if (child || m_list.empty()) m_valid = false;
  if (!m_valid) m_list.clear();
}

bool HtmlSelector::matchesCompound(const Compound &c, const HtmlNode *e) {
  if (!e || !e->isElement()) return false;
  if (!c.tag.isEmpty() && c.tag != e->tagName()) return false;
  if (!c.id.isEmpty() && e->attribute(u"id") != c.id) return false;
  for (const QString &cls : c.classes)
    if (!e->hasClass(cls)) return false;
  for (const Attribute &a : c.attributes) {
    if (!e->hasAttribute(a.name)) return false;
    if (a.hasValue && e->attribute(a.name) != a.value) return false;
  }
  return true;
}

// Searches with an explicit stack of partial matches. For "a > b c" a matching c may have several
// b ancestors, and only an outer one may have a as its parent, so those other candidates have to
// stay available.
bool HtmlSelector::matchesComplex(const Complex &complex, const HtmlNode *element) {
  if (complex.empty() || !matchesCompound(complex.back(), element)) return false;
  // Right to left; the nearest matching ancestor is always the best choice for the
  // descendant combinator, but a child combinator needs the exact parent, so try each
  // candidate (selectors here are short, trees shallow enough).
  struct State {
    const HtmlNode *node;
    size_t index;  // compound already matched by node
  };
  std::vector<State> stack{{element, complex.size() - 1}};
  while (!stack.empty()) {
    const State s = stack.back();
    stack.pop_back();
    // The leftmost compound has matched, so the whole chain holds.
    if (s.index == 0) return true;
    const Compound &current = complex[s.index];
    const Compound &previous = complex[s.index - 1];
    if (current.childOfPrevious) {
      const HtmlNode *p = s.node->parent();
      if (matchesCompound(previous, p)) stack.push_back({p, s.index - 1});
    } else {
      for (const HtmlNode *p = s.node->parent(); p; p = p->parent()) {
        if (matchesCompound(previous, p)) {
          stack.push_back({p, s.index - 1});
          bool onlyDescendants = true;
          // Looks for a child combinator further left. If there is none, any ancestors that would
          // satisfy the rest for an outer candidate are also above the nearest one, and the walk
          // can stop here.
          for (size_t i = 1; i < s.index; ++i) onlyDescendants = onlyDescendants && !complex[i].childOfPrevious;
          if (onlyDescendants) break;
        }
      }
    }
  }
  return false;
}

bool HtmlSelector::matches(const HtmlNode *element) const {
  for (const Complex &c : m_list)
    if (matchesComplex(c, element)) return true;
  return false;
}

}  // namespace tuvo::formats
