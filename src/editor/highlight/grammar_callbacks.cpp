/*
 * Decides whether a grammar match is to be dropped. The two store cases keep a group of the match
 * in the caller's data and let the match stand; the compare case drops a match whose first group
 * differs from what is stored, so both must be given the same data. The other cases judge by the
 * match's position or the text around it.
 */
#include "editor/highlight/grammar_callbacks.h"

namespace tuvo::highlight {

namespace {

// White space as JavaScript's \s sees it.
bool isJsSpace(QChar c) {
  switch (c.unicode()) {
  case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x20: case 0xa0: case 0x1680:
  case 0x2028: case 0x2029: case 0x202f: case 0x205f: case 0x3000: case 0xfeff:
    return true;
  default:
    return c.unicode() >= 0x2000 && c.unicode() <= 0x200a;
  }
}

// "<Name" followed by what reads as a generic type parameter list rather than markup.
bool jsxIgnores(const CallbackMatch &match) {
  const qsizetype after = match.index + match.text.size();
  const QString &input = match.input;
  const QChar next = after < input.size() ? input[after] : QChar();
  if (next == u'<' || next == u',') return true;
  bool ignore = false;
  if (next == u'>') {
    // For a match of "<T" this looks for "</T" further on; when there is none, "<T>" is taken for
    // a type parameter.
    const QString closing = QStringLiteral("</") + match.text.mid(1);
    if (input.indexOf(closing, after) < 0) ignore = true;
  }
  qsizetype i = after;
  while (i < input.size() && isJsSpace(input[i])) ++i;
  if (i < input.size() && input[i] == u'=') return true;
  // "\s+extends\s+"
  if (i > after && QStringView(input).mid(i).startsWith(u"extends")) {
    // 7 is the length of "extends". The white space required after it keeps a longer word such as
    // "extendsFoo" from counting.
    const qsizetype j = i + 7;
    if (j < input.size() && isJsSpace(input[j])) return true;
  }
  return ignore;
}

}  // namespace

bool grammarCallbackIgnores(GrammarCallback callback, const CallbackMatch &match, MatchGroup &data) {
  switch (callback) {
  case GrammarCallback::none: return false;
  case GrammarCallback::beginMatchStore: data = match.group(1); return false;
  case GrammarCallback::beginMatchStoreEither: {
    const MatchGroup first = match.group(1);
    data = first && !first->isEmpty() ? first : match.group(2);
    return false;
  }
  // Two groups that took no part compare equal, so such a match is kept.
  case GrammarCallback::beginMatchCompare: return data != match.group(1);
  case GrammarCallback::atStartOnly: return match.index != 0;
  case GrammarCallback::skipIfHasPrecedingDot: return match.index > 0 && match.input[match.index - 1] == u'.';
  case GrammarCallback::jsxOpeningTag: return jsxIgnores(match);
  }
  return false;
}

}  // namespace tuvo::highlight
