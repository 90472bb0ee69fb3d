#include "formats/blocks/markdown_patterns.h"

#include "core/regex/regex.h"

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

}  // namespace

bool looksLikeMarkdown(QStringView text) {
  if (text.size() > 200000) text = text.first(200000);
  using P = MarkdownPatterns;
  if (P::fence().test(text) || P::tableDelimiter().test(text) || P::image().test(text)) return true;
  const int score = 2 * countUpTo(P::heading(), text, 2) + countUpTo(P::listItem(), text, 3) +
                    countUpTo(P::quote(), text, 2) + 2 * countUpTo(P::strong(), text, 2) +
                    2 * countUpTo(P::link(), text, 2) + countUpTo(P::codeSpan(), text, 2) +
                    (P::mathMarker().test(text) ? 1 : 0);
  return score >= 3;
}

}  // namespace tuvo
