#include "formats/blocks/markdown_patterns.h"

#include "core/regex/regex.h"
#include "core/text/text.h"

#include <algorithm>
#include <iterator>

namespace tuvo {

const Regex &MarkdownPatterns::fence() {
  static const Regex r(u"^ {0,3}(`{3,}|~{3,})", Regex::Multiline);
  return r;
}
const Regex &MarkdownPatterns::tableDelimiter() {
  static const Regex r(uR"(^ {0,3}\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)+\|?\s*$)", Regex::Multiline);
  return r;
}
const Regex &MarkdownPatterns::image() {
  static const Regex r(uR"(!\[[^\]\n]*\]\([^)\s]+\))");
  return r;
}
const Regex &MarkdownPatterns::heading() {
  static const Regex r(uR"(^#{1,6} \S)", Regex::Multiline);
  return r;
}
const Regex &MarkdownPatterns::listItem() {
  static const Regex r(uR"(^ {0,8}([-*+]|\d{1,3}[.)]) \S)", Regex::Multiline);
  return r;
}
const Regex &MarkdownPatterns::quote() {
  static const Regex r(u"^ {0,3}> ", Regex::Multiline);
  return r;
}
const Regex &MarkdownPatterns::strong() {
  static const Regex r(uR"((\*\*|__)\S[^*\n]*?\S?\1)");
  return r;
}
const Regex &MarkdownPatterns::link() {
  static const Regex r(uR"(\[[^\]\n]+\]\((https?://|mailto:|/|#)[^)\s]*\))");
  return r;
}
const Regex &MarkdownPatterns::codeSpan() {
  static const Regex r(u"`[^`\\n]+`");
  return r;
}
const Regex &MarkdownPatterns::mathMarker() {
  static const Regex r(uR"(\$\$|\\\[|\\\()");
  return r;
}
const Regex &MarkdownPatterns::pastedLinePrefix() {
  static const Regex r(uR"(^[ \t]*((>[ \t]?)+)?([-*+][ \t]+|\d{1,9}[.)][ \t]+)?(\[[ xX]\][ \t]+)?(#{1,6}[ \t]+)?)");
  return r;
}
const Regex &MarkdownPatterns::bareAddress() {
  static const Regex r(uR"(^(https?://|mailto:)\S+$)");
  return r;
}
const Regex &MarkdownPatterns::pastedFence() {
  static const Regex r(uR"(^\s*(`{3,}|~{3,}))");
  return r;
}

namespace {

int countUpTo(const Regex &re, QStringView text, int max) {
  int count = 0;
  RegexMatchIterator it = re.globalMatch(text);
  while (count < max && it.hasNext()) {
    it.next();
    ++count;
  }
  return count;
}

bool mdIsLineEnd(QChar c) {
  const char16_t u = c.unicode();
  return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

bool mdIsSpace(QChar c) { return text::isWhiteSpace(c.unicode()); }

// The first "]" or line feed at or after `from` (the end when there is none): where every
// bracket opened before it must close.
qsizetype mdBracketCloser(QStringView text, qsizetype from) {
  while (from < text.size() && text[from] != u']' && text[from] != u'\n') ++from;
  return from;
}

// From `p`, at least `minUnits` units that are neither ")" nor white space, then ")": the
// position after it, or -1.
qsizetype mdTargetEnd(QStringView text, qsizetype p, qsizetype minUnits) {
  const qsizetype start = p;
  while (p < text.size() && text[p] != u')' && !mdIsSpace(text[p])) ++p;
  if (p - start < minUnits || p >= text.size() || text[p] != u')') return -1;
  return p + 1;
}

// ":?-{3,}:?" from `p`: the position after it, or -1.
qsizetype mdDashUnit(QStringView text, qsizetype p) {
  const qsizetype n = text.size();
  if (p < n && text[p] == u':') ++p;
  const qsizetype dashes = p;
  while (p < n && text[p] == u'-') ++p;
  if (p - dashes < 3) return -1;
  if (p < n && text[p] == u':') ++p;
  return p;
}

// White space from `p`: where it stops, and whether a line end (or the text's end) lies in it.
qsizetype mdSpaceRun(QStringView text, qsizetype p, bool &reachesLineEnd) {
  reachesLineEnd = false;
  while (p < text.size() && mdIsSpace(text[p])) {
    if (mdIsLineEnd(text[p])) reachesLineEnd = true;
    ++p;
  }
  if (p == text.size()) reachesLineEnd = true;
  return p;
}

// The delimiter row's pattern from its first dash unit on. Every step is forced (the dashes,
// colons and bars are never white space), so one pass decides it.
bool mdTableRowFrom(QStringView text, qsizetype p) {
  qsizetype end = mdDashUnit(text, p);
  if (end < 0) return false;
  for (int groups = 0;; ++groups) {
    bool lineEnd = false;
    const qsizetype next = mdSpaceRun(text, end, lineEnd);
    const bool bar = next < text.size() && text[next] == u'|';
    if (groups > 0) {
      if (lineEnd) return true;
      bool afterBar = false;
      if (bar && (mdSpaceRun(text, next + 1, afterBar), afterBar)) return true;
    }
    if (!bar) return false;
    bool unused = false;
    end = mdDashUnit(text, mdSpaceRun(text, next + 1, unused));
    if (end < 0) return false;
  }
}

// The first non-white-space position at or after a point, remembering the last run so that
// the line starts inside one run of blank lines share one scan.
struct MdSpaceSkip {
  QStringView text;
  qsizetype from = -1;
  qsizetype at = -1;
  qsizetype operator()(qsizetype p) {
    if (p >= from && p <= at) return at;
    bool unused = false;
    from = p;
    at = mdSpaceRun(text, p, unused);
    return at;
  }
};

}  // namespace

namespace markdown_scan {

bool hasImage(QStringView text) {
  qsizetype i = 0;
  for (;;) {
    i = text.indexOf(u"![", i);
    if (i < 0) return false;
    const qsizetype close = mdBracketCloser(text, i + 2);
    if (close == text.size()) return false;
    if (text[close] == u']' && close + 1 < text.size() && text[close + 1] == u'(' &&
        mdTargetEnd(text, close + 2, 1) >= 0)
      return true;
    i = close;  // every "![" before the closer fails the same way
  }
}

int countLinks(QStringView text, int max) {
  static constexpr QStringView kLinkPrefixes[] = {u"https://", u"http://", u"mailto:", u"/", u"#"};
  int count = 0;
  qsizetype i = 0;
  while (count < max) {
    i = text.indexOf(u'[', i);
    if (i < 0) break;
    const qsizetype close = mdBracketCloser(text, i + 1);
    if (close == text.size()) break;
    if (close > i + 1 && text[close] == u']' && close + 1 < text.size() && text[close + 1] == u'(') {
      const QStringView target = text.sliced(close + 2);
      const bool known = std::any_of(std::begin(kLinkPrefixes), std::end(kLinkPrefixes),
                                     [&](QStringView prefix) { return target.startsWith(prefix); });
      // The prefixes hold no ")" and no white space, so the target's run decides alone.
      const qsizetype end = known ? mdTargetEnd(text, close + 2, 0) : -1;
      if (end >= 0) {
        ++count;
        i = end;
        continue;
      }
    }
    i = close;  // every "[" before the closer fails the same way
  }
  return count;
}

bool hasTableDelimiterRow(QStringView text) {
  const qsizetype n = text.size();
  MdSpaceSkip lineSkip{text};
  qsizetype tried = -1;
  for (qsizetype line = 0; line <= n;) {
    // Without a bar the row's leading spaces, bar and white space all come down to the first
    // non-white-space unit, which the line starts of one blank run share.
    const qsizetype first = lineSkip(line);
    if (first != tried) {
      tried = first;
      if (mdTableRowFrom(text, first)) return true;
    }
    qsizetype spaces = 0;
    while (spaces < 3 && line + spaces < n && text[line + spaces] == u' ') ++spaces;
    if (line + spaces < n && text[line + spaces] == u'|') {
      bool unused = false;
      if (mdTableRowFrom(text, mdSpaceRun(text, line + spaces + 1, unused))) return true;
    }
    while (line < n && !mdIsLineEnd(text[line])) ++line;
    if (line == n) break;
    ++line;
  }
  return false;
}

}  // namespace markdown_scan

bool looksLikeMarkdown(QStringView text) {
  if (text.size() > 200000) text = text.first(200000);
  using P = MarkdownPatterns;
  if (P::fence().test(text) || markdown_scan::hasTableDelimiterRow(text) || markdown_scan::hasImage(text))
    return true;
  const int score = 2 * countUpTo(P::heading(), text, 2) + countUpTo(P::listItem(), text, 3) +
                    countUpTo(P::quote(), text, 2) + 2 * countUpTo(P::strong(), text, 2) +
                    2 * markdown_scan::countLinks(text, 2) + countUpTo(P::codeSpan(), text, 2) +
                    (P::mathMarker().test(text) ? 1 : 0);
  return score >= 3;
}

}  // namespace tuvo
