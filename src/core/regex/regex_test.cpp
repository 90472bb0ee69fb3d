/*
 * Runs tables of regex cases and compares each outcome as one line of text. A row goes through
 * run(), which compiles the pattern, performs the operation and formats the result, so that
 * expectTable only compares strings. The rows that are meant to agree with JavaScript are also
 * written to a JSON file and run by node, which checks the expected column itself and not the C++
 * result. The tests at the end call the API directly for what a row cannot express, such as
 * callbacks, null against empty captures, threads and lazy iteration.
 */
#include "core/regex/regex.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/text/text.h"
#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

// One case: the regex (pattern and JavaScript flags), the operation and its expected result
// in a compact text form that the node script prints too:
//   exec/all  "start-end" per group joined by ",", "-" for a group without value, then
//             " name=start-end" per named group; matches of "all" joined by ";"; "none";
//   replace   the result text; split: the pieces joined by "|" ("<u>" for no value);
//   texts escape control characters, "\", "|", "<" and everything past "~" as \uXXXX;
//   "invalid" when the pattern does not compile.
enum class Op { Exec, All, Replace, Split };

// The helpers below fill this by position, so a field that is added or moved has to be changed in
// each of them. run() reads `from` only for Exec, `replacement` only for Replace and `limit` only
// for Split; the other operations ignore them.
struct Row {
  QString pattern;
  QString flags;
  QString subject;
  QString expected;
  Op op = Op::Exec;
  qsizetype from = 0;
  QString replacement;
  qsizetype limit = -1;
  bool oracle = true;  // false: a known difference from JavaScript, pinned to what ICU does
};

// The start offset comes last with a default, so that only rows about starting later need to name
// it. With `^a` on "aa" and offset 1 the result is "none", because "^" means the start of the
// subject and not the offset.
Row exec(QString p, QString f, QString s, QString expected, qsizetype from = 0) {
  return {std::move(p), std::move(f), std::move(s), std::move(expected), Op::Exec, from, {}, -1, true};
}
// Takes no start offset, because matchAll begins at the start of the subject.
Row all(QString p, QString f, QString s, QString expected) {
  return {std::move(p), std::move(f), std::move(s), std::move(expected), Op::All, 0, {}, -1, true};
}
Row repl(QString p, QString f, QString s, QString r, QString expected) {
  return {std::move(p), std::move(f), std::move(s), std::move(expected), Op::Replace, 0, std::move(r), -1, true};
}
// A limit of 2 on "a,b,c" split at "," yields "a|b": the rest is dropped, not kept in the last
// piece.
Row split(QString p, QString f, QString s, QString expected, qsizetype limit = -1) {
  return {std::move(p), std::move(f), std::move(s), std::move(expected), Op::Split, 0, {}, limit, true};
}
// Lone surrogates cannot be written in a string literal.
QString s16(std::initializer_list<char16_t> units) {
  // Appending unit by unit keeps the units exactly as listed, so {0xD800, u'b'} becomes a string
  // of size 2 with an unpaired high surrogate in front.
  QString s;
  for (char16_t u : units) s += QChar(u);
  return s;
}

// Clearing the flag only takes the row out of the node comparison. KnownDifferencesFromJavaScript
// still runs it and holds the layer to the expected value.
Row differsFromJs(Row r) {
  r.oracle = false;
  return r;
}

QString esc(QStringView s) {
  QString out;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u > 0x7E || u == u'\\' || u == u'|' || u == u'<')
      out += u"\\u"_s + QString::number(u, 16).rightJustified(4, u'0');
    else
      out += c;
  }
  return out;
}

// The test is whether the group took part, not whether it has text: an empty group at offset 2
// prints "2-2", and only a group without a value prints "-".
QString span(const RegexMatch &m, int g) {
  return m.hasCaptured(g) ? QString::number(m.capturedStart(g)) + u'-' + QString::number(m.capturedEnd(g)) : u"-"_s;
}

// Gives one match as its spans followed by its names. `(?<year>\d{4})-(?<m>\d\d)` on "on 2024-05"
// becomes "3-10,3-7,8-10 year=3-7 m=8-10". The loop includes groupCount() itself, because that
// count leaves out group 0.
QString formatMatch(const Regex &re, const RegexMatch &m) {
  QStringList groups;
  for (int g = 0; g <= m.groupCount(); ++g) groups.append(span(m, g));
  QString out = groups.join(u',');
  // Names in the order of their groups, as JavaScript lists them.
  QList<std::pair<int, QString>> names;
  // The names are read from the pattern text. Splitting the pattern above at "(?<" gives "",
  // "year>\d{4})-" and "m>\d\d)"; mid(1) drops what stands before the first separator, which can
  // never be a name.
  for (const QString &name : re.pattern().split(u"(?<"_s).mid(1)) {
    const qsizetype close = name.indexOf(u'>');
    // "=" and "!" mark look-behinds, which share the "(?<" opening. A `close` of -1 means there is
    // no ">" at all, and 0 an empty name.
    if (close <= 0 || name.startsWith(u'=') || name.startsWith(u'!')) continue;
    const QString n = name.left(close);
    // The regex has the last word: text that merely looks like a group name has index -1 and is
    // left out.
    if (re.groupIndex(n) > 0) names.append({re.groupIndex(n), n});
  }
  for (const auto &[g, n] : names) out += u' ' + n + u'=' + span(m, g);
  return out;
}

// Turns a row into the text that its expected column holds. A pattern that does not compile ends
// here with "invalid" whatever the operation, which is why such rows can leave the subject empty.
QString run(const Row &row) {
  const Regex re = Regex::withFlags(row.pattern, row.flags);
  if (!re.isValid()) return u"invalid"_s;
  switch (row.op) {
    case Op::Exec: {
      // The only operation that uses the row's start offset; a sticky regex has to match exactly
      // there, so `a` with "y" on "bab" matches from 1 and not from 0.
      const RegexMatch m = re.match(row.subject, row.from);
      return m.hasMatch() ? formatMatch(re, m) : u"none"_s;
    }
    case Op::All: {
      QStringList out;
      // matchAll goes through the whole subject with or without the g flag, so the rows need not
      // set it: `[^]` on "a\n" gives "0-1;1-2" with no flags.
      for (const RegexMatch &m : re.matchAll(row.subject)) out.append(formatMatch(re, m));
      return out.isEmpty() ? u"none"_s : out.join(u';');
    }
    case Op::Replace:
      return esc(re.replace(row.subject, row.replacement));
    case Op::Split: {
      QStringList out;
      // A null piece stands for a group that took no part, while an empty piece is real text.
      // `(-)|x` on "a-bxc" gives "a|-|b|<u>|c": group 1 holds "-" at the first separator and
      // nothing at the second.
      for (const QString &piece : re.split(row.subject, row.limit)) out.append(piece.isNull() ? u"<u>"_s : esc(piece));
      return out.join(u'|');
    }
  }
  // Each enumerator returns inside the switch, so this is reached only with a value outside Op.
  return {};
}

// ---- the tables

// What the layer rewrites for ICU, one rule after another.
std::vector<Row> translationRows() {
  // A row is easiest to check by walking its offsets. `x*` on "axb" gives "0-0;1-2;2-2;3-3": it
  // matches empty at 0, moves on one unit and takes the "x", matches empty at 2, moves on again
  // and matches empty at the end. With u the step is a code point, so an empty pattern on U+1F600
  // and "a" gives 0, 2 and 3 but never 1, which lies inside the pair.
  return {
      // \s and \S are the conventions' white space, also inside classes.
      exec(u"\\s+"_s, u""_s, u"a\u00A0\uFEFF\u2029b"_s, u"1-4"_s),
      exec(u"\\S+"_s, u""_s, u"\u3000ab\u2028"_s, u"1-3"_s),
      exec(u"[\\S]+"_s, u""_s, u" ab "_s, u"1-3"_s),
      exec(u"[^\\S\\n]+"_s, u""_s, u"a \t\nb"_s, u"1-3"_s),
      exec(u"[\\s\\d]+"_s, u""_s, u"x 1\u00A02y"_s, u"1-5"_s),
      all(u"\\s"_s, u""_s, u"\u180E\u200B "_s, u"2-3"_s),
      // "$" and "^" without m: the very end and the very start.
      exec(u"b$"_s, u""_s, u"ab\n"_s, u"none"_s),
      exec(u"b$"_s, u"m"_s, u"ab\nc"_s, u"1-2"_s),
      exec(u"^a"_s, u""_s, u"aa"_s, u"none"_s, 1),
      all(u"x$|^y"_s, u""_s, u"y\nx\n"_s, u"0-1"_s),
      // With m: after and before \n, \r, U+2028 and U+2029 only (not U+0085, and \r\n is two).
      all(u"^x"_s, u"m"_s, u"x\rx\r\nx\u2028x\u0085x"_s, u"0-1;2-3;5-6;7-8"_s),
      all(u"$"_s, u"m"_s, u"a\r\nb"_s, u"1-1;2-2;4-4"_s),
      // Escapes.
      exec(u"\\u0041\\x42\\u{43}"_s, u"u"_s, u"ABC"_s, u"0-3"_s),
      exec(u"\\u{2}"_s, u""_s, u"xuuu"_s, u"1-3"_s),
      exec(u"\\u{1F600}"_s, u"u"_s, u"a\U0001F600"_s, u"1-3"_s),
      exec(u"\\uD83D\\uDE00"_s, u""_s, u"a\U0001F600"_s, u"1-3"_s),
      exec(u"\\cJ[\\cj]"_s, u""_s, u"a\n\nb"_s, u"1-3"_s),
      exec(u"\\x4g"_s, u""_s, u"x4g"_s, u"0-3"_s),
      exec(u"\\c1"_s, u""_s, u"\\c1"_s, u"0-3"_s),
      exec(u"\\0"_s, u""_s, QString(u"a\0"_s), u"1-2"_s),
      exec(u"[\\-\\]]+"_s, u"u"_s, u"a-]"_s, u"1-3"_s),
      // [^] is any unit, [] nothing.
      all(u"[^]"_s, u""_s, u"a\n"_s, u"0-1;1-2"_s),
      exec(u"[]"_s, u""_s, u"abc"_s, u"none"_s),
      exec(u"a[]?b"_s, u""_s, u"ab"_s, u"0-2"_s),
      exec(u"[^]*"_s, u""_s, u"a\nb"_s, u"0-3"_s),
      // \d, \w, \b: ASCII only.
      exec(u"\\d+"_s, u""_s, u"\u0661\u06623"_s, u"2-3"_s),
      exec(u"[^\\d]+"_s, u""_s, u"\u06612"_s, u"0-1"_s),
      exec(u"\\w+"_s, u""_s, u"\u00E9a_1\u00E9"_s, u"1-4"_s),
      all(u"\\b"_s, u""_s, u"ab \u00E9"_s, u"0-0;2-2"_s),
      all(u"\\B"_s, u""_s, u"ab"_s, u"1-1"_s),
      exec(u"[\\b]"_s, u""_s, u"a\bb"_s, u"1-2"_s),
      exec(u"\\w+"_s, u"iu"_s, u"\u017F\u212A!"_s, u"0-2"_s),
      exec(u"\\w+"_s, u"i"_s, u"\u017F\u212A!"_s, u"none"_s),
      // Case folding by the language's rules, not ICU's full folding.
      exec(u"k"_s, u"i"_s, u"\u212A"_s, u"none"_s),
      exec(u"k"_s, u"iu"_s, u"\u212A"_s, u"0-1"_s),
      all(u"\u00DF"_s, u"i"_s, u"SS \u1E9E"_s, u"none"_s),
      all(u"\u00DF"_s, u"iu"_s, u"SS \u1E9E"_s, u"3-4"_s),
      all(u"\u03C3"_s, u"i"_s, u"\u03A3\u03C2"_s, u"0-1;1-2"_s),
      exec(u"[a-z]+"_s, u"i"_s, u"\u00C0bC"_s, u"1-3"_s),
      exec(u"[^a-z]+"_s, u"i"_s, u"AB12c"_s, u"2-4"_s),
      exec(u"\\u{10400}"_s, u"iu"_s, u"\U00010428"_s, u"0-2"_s),
      exec(u"\U00010400"_s, u"i"_s, u"\U00010428"_s, u"none"_s),
      exec(u"(a)\\1"_s, u"i"_s, u"aA"_s, u"0-2,0-1"_s),
      exec(u"\\p{Lu}+"_s, u"iu"_s, u"abC"_s, u"0-3"_s),
      // "." leaves out the four line terminators only, unless s.
      exec(u".+"_s, u""_s, u"a\rb"_s, u"0-1"_s),
      exec(u".+"_s, u"s"_s, u"a\r\u2028b"_s, u"0-4"_s),
      exec(u"."_s, u""_s, u"\u0085"_s, u"0-1"_s),
      // Named groups and back-references.
      exec(u"(?<year>\\d{4})-(?<m>\\d\\d)"_s, u""_s, u"on 2024-05"_s, u"3-10,3-7,8-10 year=3-7 m=8-10"_s),
      exec(u"(?<q>['\"]).*?\\k<q>"_s, u""_s, u"say \"hi\" ok"_s, u"4-8,4-5 q=4-5"_s),
      exec(u"\\k<q>(?<q>a)"_s, u""_s, u"a"_s, u"0-1,0-1 q=0-1"_s),
      exec(u"(a)|\\1b"_s, u""_s, u"b"_s, u"0-1,-"_s),
      exec(u"(a)?\\1b"_s, u""_s, u"b"_s, u"0-1,-"_s),
      exec(u"(?:(a)|b)\\1c"_s, u""_s, u"bc"_s, u"0-2,-"_s),
      exec(u"(a)?\\1b"_s, u""_s, u"aab ab"_s, u"0-3,0-1"_s),
      exec(u"\\1(a)"_s, u""_s, u"aa"_s, u"0-1,0-1"_s),
      exec(u"(a\\1)"_s, u""_s, u"aa"_s, u"0-1,0-1"_s),
      exec(u"(?:(a)|b)\\1c"_s, u""_s, u"aac"_s, u"0-3,0-1"_s),
      exec(u"\\2(a)"_s, u""_s, u"\u0002a"_s, u"0-2,1-2"_s),
      exec(u"\\8"_s, u""_s, u"8"_s, u"0-1"_s),
      exec(u"\\k<x>"_s, u""_s, u"k<x>"_s, u"0-4"_s),
      exec(u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10"_s, u""_s, u"abcdefghijj"_s,
           u"0-11,0-1,1-2,2-3,3-4,4-5,5-6,6-7,7-8,8-9,9-10"_s),
      // Lazy quantifiers.
      exec(u"a+?"_s, u""_s, u"aaa"_s, u"0-1"_s),
      exec(u"a{2,}?"_s, u""_s, u"aaa"_s, u"0-2"_s),
      exec(u"<.*?>"_s, u""_s, u"<a><b>"_s, u"0-3"_s),
      // Look-ahead and look-behind, unbounded look-behind included.
      exec(u"(?<=\\$)\\d+"_s, u""_s, u"5 $12"_s, u"3-5"_s),
      exec(u"(?<!\\$)\\b\\d+"_s, u""_s, u"$5 7"_s, u"3-4"_s),
      exec(u"(?<=a+)b"_s, u""_s, u"aaab"_s, u"3-4"_s),
      exec(u"(?<=^|,)\\s*x"_s, u""_s, u"y, x"_s, u"2-4"_s),
      exec(u"(?<=[$\u20AC\u00A3\u00A5\u20B9]\\s*)\\d+"_s, u"u"_s, u"\u20B9  50"_s, u"3-5"_s),
      exec(u"(?<!\\p{N}[\\s-]*)five"_s, u"u"_s, u"5 - five five"_s, u"9-13"_s),
      exec(u"(?=a)*a"_s, u""_s, u"a"_s, u"0-1"_s),
      exec(u"(?=(a))?a"_s, u""_s, u"a"_s, u"0-1,-"_s),
      exec(u"(?=(a))+a"_s, u""_s, u"a"_s, u"0-1,0-1"_s),
      // Properties need u; without it "\p" is a "p".
      all(u"\\p{Lu}"_s, u"u"_s, u"a\u00C4b\U0001D400"_s, u"1-2;3-5"_s),
      exec(u"\\p{L}"_s, u""_s, u"p{L}"_s, u"0-4"_s),
      exec(u"\\P{L}+"_s, u"u"_s, u"ab12c"_s, u"2-4"_s),
      exec(u"\\p{Script=Greek}+"_s, u"u"_s, u"a\u03B1\u03B2"_s, u"1-3"_s),
      all(u"\\p{L}+"_s, u"u"_s, u"\U0001F600a\U0001F600b Gr\u00FC\u00DFe \U00010400\U00010428 \u0661"_s,
          u"2-3;5-6;7-12;13-17"_s),
      // Lone surrogates: in the subject they are characters of their own, and the rest
      // still matches; offsets stay in units.
      all(u"b"_s, u""_s, s16({0xD800, u'b', 0xDC00, u'b'}), u"1-2;3-4"_s),
      all(u"."_s, u"u"_s, s16({0xD800, 0xD83D, 0xDE00, 0xDC00}), u"0-1;1-3;3-4"_s),
      exec(u"\\uD800"_s, u""_s, s16({u'a', 0xD800, u'b'}), u"1-2"_s),
      exec(u"[\\uD800-\\uDBFF]"_s, u"u"_s, s16({u'a', 0xD83D, 0xDE00, 0xD801}), u"3-4"_s),
      // Empty matches advance by a unit, or by a code point with u.
      all(u""_s, u"u"_s, u"\U0001F600a"_s, u"0-0;2-2;3-3"_s),
      all(u"x*"_s, u""_s, u"axb"_s, u"0-0;1-2;2-2;3-3"_s),
      all(u""_s, u""_s, u"\U0001F600"_s, u"0-0;1-1;2-2"_s),
      // Sticky: only at the start offset.
      exec(u"a"_s, u"y"_s, u"bab"_s, u"1-2"_s, 1),
      exec(u"a"_s, u"y"_s, u"bab"_s, u"none"_s, 0),
      all(u"a"_s, u"gy"_s, u"aaba"_s, u"0-1;1-2"_s),
      exec(u"a"_s, u""_s, u"a"_s, u"none"_s, 2),
      // Syntax: what the language refuses, and what it reads literally without u.
      exec(u"a**"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"(a"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"a)"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"[b-a]"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"\\p{Nope}"_s, u"u"_s, u""_s, u"invalid"_s),
      exec(u"{1}"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"a{2,1}"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"^*"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"(?<=a)?"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"(?<n>a)(?<n>b)"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"\\k<x>(?<y>a)"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"]"_s, u"u"_s, u""_s, u"invalid"_s),
      exec(u"\\-"_s, u"u"_s, u""_s, u"invalid"_s),
      exec(u"\\1"_s, u"u"_s, u""_s, u"invalid"_s),
      exec(u"(?=a)*"_s, u"u"_s, u""_s, u"invalid"_s),
      exec(u"\\"_s, u""_s, u""_s, u"invalid"_s),
      exec(u"a"_s, u"gg"_s, u""_s, u"invalid"_s),
      exec(u"a"_s, u"x"_s, u""_s, u"invalid"_s),
      exec(u"a{|]}"_s, u""_s, u"a{"_s, u"0-2"_s),
      exec(u"a{1"_s, u""_s, u"a{1"_s, u"0-3"_s),
      exec(u"x{1,}y{,2}"_s, u""_s, u"xxy{,2}"_s, u"0-7"_s),
  };
}

// Known differences, pinned so that a change is noticed.
std::vector<Row> limitRows() {
  // Here the expected column holds what this layer returns, so each row has to stay wrapped or the
  // node comparison fails. In the last row 70 spaces stand between "$" and "1"; `\s*` in the
  // look-behind reaches over at most 64 of them, never gets to the "$", and the result is "none".
  // In the "1053" row the second group holds only "3", where JavaScript, reading the look-behind
  // backwards, gives it "053".
  return {
      // The conventions' white space includes U+0085, which JavaScript's \s leaves out.
      differsFromJs(exec(u"\\s+"_s, u""_s, u"a\u0085b"_s, u"1-2"_s)),
      // A back-reference makes a look-behind unbounded, which ICU refuses.
      differsFromJs(exec(u"(?<=(a)\\1)b"_s, u""_s, u"aab"_s, u"invalid"_s)),
      // Look-behind runs forwards: greedy groups inside it split the text differently.
      differsFromJs(exec(u"(?<=(\\d+)(\\d+))$"_s, u""_s, u"1053"_s, u"4-4,2-3,3-4"_s)),
      // Groups keep their value from an earlier iteration of a quantifier.
      differsFromJs(exec(u"(?:(a)|b)+"_s, u""_s, u"ab"_s, u"0-2,0-1"_s)),
      differsFromJs(exec(u"(?:(a)|(b))+\\2"_s, u"i"_s, u"aba"_s, u"0-1,0-1,-"_s)),
      // Without u a surrogate pair is still one character.
      differsFromJs(exec(u"^.$"_s, u""_s, u"\U0001F600"_s, u"0-2"_s)),
      differsFromJs(exec(u"\\uD83D"_s, u""_s, u"\U0001F600"_s, u"none"_s)),
      // An unbounded look-behind sees at most 64 repetitions.
      differsFromJs(exec(u"(?<=\\$\\s*)1"_s, u""_s, u"$"_s + QString(70, u' ') + u"1"_s, u"none"_s)),
  };
}

// The operations built on matching.
std::vector<Row> replaceAndSplitRows() {
  // In the long replacement row the pattern has two groups, so $10 is read as $1 followed by "0"
  // and gives "ab0", $01 is group 1, and $3 and $0 stay as text. $<nope> vanishes because the
  // pattern has a named group; in the next row there is none, so $<x> is kept literally. With "gy"
  // on "aaba" the replacing stops at the first offset that fails, which leaves the last "a" alone:
  // "--ba".
  return {
      repl(u"(\\\\)?\\|"_s, u"g"_s, u"a|b\\|c"_s, u"[$1]"_s, u"a[]b[\\u005c]c"_s),
      repl(u"\\s+"_s, u"g"_s, u" a  \u00A0b "_s, u" "_s, u" a b "_s),
      repl(u"\\.?0+$"_s, u""_s, u"12.500000"_s, u""_s, u"12.5"_s),
      repl(u"\\.?0+$"_s, u""_s, u"2500.000000"_s, u""_s, u"2500"_s),
      repl(u"\\.?0+$"_s, u""_s, u"0.000000"_s, u""_s, u"0"_s),
      repl(u"(?<w>\\w+) (\\w+)"_s, u""_s, u"ab cd ef"_s, u"$2 $<w> $$ $& [$`] [$'] $3 $10 $01 $<nope> $0 $"_s,
           u"cd ab $ ab cd [] [ ef] $3 ab0 ab  $0 $ ef"_s),
      repl(u"(a)"_s, u""_s, u"a"_s, u"$<x>"_s, u"$\\u003cx>"_s),
      repl(u"x*"_s, u"g"_s, u"abc"_s, u"-"_s, u"-a-b-c-"_s),
      repl(u""_s, u"gu"_s, u"\U0001F600"_s, u"-"_s, u"-\\ud83d\\ude00-"_s),
      repl(u"a"_s, u"gy"_s, u"aaba"_s, u"-"_s, u"--ba"_s),
      repl(u"a"_s, u"y"_s, u"ba"_s, u"-"_s, u"ba"_s),
      split(u"[\\s-]+"_s, u""_s, u"twenty-one  thousand"_s, u"twenty|one|thousand"_s),
      split(u"(-)|x"_s, u""_s, u"a-bxc"_s, u"a|-|b|<u>|c"_s),
      split(u""_s, u""_s, u"ab"_s, u"a|b"_s),
      split(u""_s, u""_s, u""_s, u""_s),
      split(u"x"_s, u""_s, u""_s, u""_s),
      split(u"\\n{2,}"_s, u""_s, u"a\n\n\nb\n\nc\n"_s, u"a|b|c\\u000a"_s),
      split(u"x*"_s, u""_s, u"axb"_s, u"a|b"_s),
      split(u","_s, u""_s, u"a,b,c"_s, u"a|b"_s, 2),
  };
}

// Joins words into an alternation that prefers the longest one. The engine takes the first branch
// that lets the match succeed, so with "rs" ahead of "rs." the text "five rs." would match without
// its dot.
QString wordAlternation(QStringList words) {
  // Words of equal length keep the order in which they were given, so the pattern text is the same
  // on every run.
  std::stable_sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
  QStringList escaped;
  // Escaping comes before joining, so that the dot of "rs." is a plain dot while the "|" added
  // below keeps its meaning.
  for (const QString &w : words) escaped.append(Regex::escape(w));
  return escaped.join(u'|');
}

// Every pattern shape the note model, link detection and the calculator use.
std::vector<Row> featurePatternRows() {
  // Many rows come in pairs, one just inside a limit and one just outside. `^#{1,6}(\s|$)` takes
  // "###" with an empty group at 3, but on "#######" six signs are followed by a seventh, which is
  // neither white space nor the end. A repeated group reports its last round: in "* * *  " group 2
  // is 3-5, the second repetition of `\s*\1`.
  std::vector<Row> rows = {
      // Markdown writer: line starts and inline escaping.
      exec(u"^#{1,6}(\\s|$)"_s, u""_s, u"## x"_s, u"0-3,2-3"_s),
      exec(u"^#{1,6}(\\s|$)"_s, u""_s, u"###"_s, u"0-3,3-3"_s),
      exec(u"^#{1,6}(\\s|$)"_s, u""_s, u"#######"_s, u"none"_s),
      exec(u"^[-+*](\\s|$)"_s, u""_s, u"+\u00A0a"_s, u"0-2,1-2"_s),
      exec(u"^([-*_])(\\s*\\1){2,}\\s*$"_s, u""_s, u"* * *  "_s, u"0-7,0-1,3-5"_s),
      exec(u"^([-*_])(\\s*\\1){2,}\\s*$"_s, u""_s, u"-*-"_s, u"none"_s),
      exec(u"^(=+|-+)\\s*$"_s, u""_s, u"=== "_s, u"0-4,0-3"_s),
      exec(u"^(=+|-+)\\s*$"_s, u""_s, u"=-"_s, u"none"_s),
      exec(u"^(\\d{1,9})([.)])(\\s|$)"_s, u""_s, u"12) x"_s, u"0-4,0-2,2-3,3-4"_s),
      exec(u"^(\\d{1,9})([.)])(\\s|$)"_s, u""_s, u"1234567890. x"_s, u"none"_s),
      exec(u"\\$(?![\\s$])[^$]*?(?<![\\s$\\\\])\\$(?!\\d)"_s, u""_s, u"cost $x^2$ here"_s, u"5-10"_s),
      exec(u"\\$(?![\\s$])[^$]*?(?<![\\s$\\\\])\\$(?!\\d)"_s, u""_s, u"$5 and $6"_s, u"none"_s),
      exec(u"\\$(?![\\s$])[^$]*?(?<![\\s$\\\\])\\$(?!\\d)"_s, u""_s, u"$a\\$ b$"_s, u"none"_s),
      all(u"[!-/:-@\\[-`{-~]"_s, u""_s, u"a!/0:@[`{~\u00A1"_s, u"1-2;2-3;4-5;5-6;6-7;7-8;8-9;9-10"_s),
      exec(u"^\\[[^\\]]*\\]\\s*[(\\[]"_s, u""_s, u"[a b] (x)"_s, u"0-7"_s),
      exec(u"^\\[[ xX]\\]"_s, u""_s, u"[X] done"_s, u"0-3"_s),
      exec(u"[A-Za-z/!?]"_s, u""_s, u"1?"_s, u"1-2"_s),
      exec(u"^&(?:#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});"_s, u""_s, u"&#x1F600; x"_s, u"0-9"_s),
      exec(u"^&(?:#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});"_s, u""_s, u"&a;"_s, u"none"_s),
      all(u"[\\p{L}\\p{N}]"_s, u"u"_s, u"a\u00E9\u0661\U0001D7D8-"_s, u"0-1;1-2;2-3;3-5"_s),
      // Markdown reader.
      all(u"\\n(?=</?(?:p|ul|ol|li|h[1-6]|blockquote|pre|table|thead|tbody|tr|th|td|hr)\\b)"_s, u"g"_s,
          u"<p>a</p>\n<p>b\n<pre>\n<tr>\n</td>\n<tbodyx>\n<h7>"_s, u"8-9;13-14;19-20;24-25"_s),
      split(u"\\n{2,}"_s, u""_s, u"one\n\ntwo\n\n\n\nthree"_s, u"one|two|three"_s),
      exec(u"^(?:([-*+])|\\d{1,9}[.)])(?:[ \\t]|$)"_s, u""_s, u"-\tx"_s, u"0-2,0-1"_s),
      exec(u"^(?:([-*+])|\\d{1,9}[.)])(?:[ \\t]|$)"_s, u""_s, u"3)"_s, u"0-2,-"_s),
      exec(u"^(`{3,}|~{3,})"_s, u""_s, u"````js"_s, u"0-4,0-4"_s),
      exec(u"\\$\\$([\\s\\S]{1,4000}?)\\$\\$"_s, u""_s, u"a $$x\n+y$$ b $$z$$"_s, u"2-10,4-8"_s),
      exec(u"\\$\\$([\\s\\S]{1,4000}?)\\$\\$"_s, u""_s, u"$$"_s + QString(4001, u'x') + u"$$"_s, u"none"_s),
      all(u"(?<![\\\\$])\\$(?![\\s$])([^\\n$]{0,999}?[^\\s\\\\$])\\$(?![$\\d])"_s, u"g"_s, u"$x$ \\$y$ $ z$ $a$5 $b$"_s,
          u"0-3,1-2;19-22,20-21"_s),
      all(u"\uE000(\\d+)\uE001"_s, u"g"_s, u"a\uE0000\uE001b\uE00012\uE001"_s, u"1-4,2-3;5-9,6-8"_s),
      // Markdown signals and paste planning.
      all(u"^ {0,3}(`{3,}|~{3,})"_s, u"m"_s, u"x\n   ~~~\n    ```"_s, u"2-8,5-8"_s),
      exec(u"^ {0,3}\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)+\\|?\\s*$"_s, u"m"_s, u"| a | b |\n|---|:---:|\nx"_s,
           u"10-21,14-20"_s),
      exec(u"^ {0,3}\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)+\\|?\\s*$"_s, u"m"_s, u"|---|"_s, u"none"_s),
      exec(u"!\\[[^\\]\\n]*\\]\\([^)\\s]+\\)"_s, u""_s, u"see ![a](b.png)"_s, u"4-15"_s),
      all(u"^#{1,6} \\S"_s, u"m"_s, u"# a\n#b\n###### c"_s, u"0-3;7-15"_s),
      all(u"^ {0,8}([-*+]|\\d{1,3}[.)]) \\S"_s, u"m"_s, u"        - a\n         - b\n123. c\n1234. d"_s,
          u"0-11,8-9;25-31,25-29"_s),
      all(u"^ {0,3}> "_s, u"m"_s, u"> a\n   > b\n    > c"_s, u"0-2;4-9"_s),
      all(u"(\\*\\*|__)\\S[^*\\n]*?\\S?\\1"_s, u""_s, u"**bold** and __x__ ** no**"_s, u"0-8,0-2;13-18,13-15"_s),
      all(u"\\[[^\\]\\n]+\\]\\((https?://|mailto:|/|#)[^)\\s]*\\)"_s, u""_s,
          u"[a](https://x.y) [b](file.md) [c](#top)"_s, u"0-16,4-12;30-39,34-35"_s),
      all(u"`[^`\\n]+`"_s, u""_s, u"`a` `` `b\nc`"_s, u"0-3;5-8"_s),
      all(u"\\$\\$|\\\\\\[|\\\\\\("_s, u""_s, u"$$ \\[ \\( $"_s, u"0-2;3-5;6-8"_s),
      exec(u"^[ \\t]*((>[ \\t]?)+)?([-*+][ \\t]+|\\d{1,9}[.)][ \\t]+)?(\\[[ xX]\\][ \\t]+)?(#{1,6}[ \\t]+)?"_s, u""_s,
           u"  > > - [x] ## t"_s, u"0-15,2-6,4-6,6-8,8-12,12-15"_s),
      exec(u"^[ \\t]*((>[ \\t]?)+)?([-*+][ \\t]+|\\d{1,9}[.)][ \\t]+)?(\\[[ xX]\\][ \\t]+)?(#{1,6}[ \\t]+)?"_s, u""_s,
           u"plain"_s, u"0-0,-,-,-,-,-"_s),
      exec(u"^(https?://|mailto:)\\S+$"_s, u""_s, u"https://a.b/c"_s, u"0-13,0-8"_s),
      exec(u"^(https?://|mailto:)\\S+$"_s, u""_s, u"https://a.b c"_s, u"none"_s),
      exec(u"^\\s*(`{3,}|~{3,})"_s, u""_s, u"\u00A0 ~~~"_s, u"0-5,2-5"_s),
      // Calculator: digit groups (tried exactly at a comma), line clean-up, nukta letters.
      exec(u",\\d{3}(?!\\d)|(?:,\\d{2})+,\\d{3}(?!\\d)"_s, u"y"_s, u"1,234.50"_s, u"1-5"_s, 1),
      exec(u",\\d{3}(?!\\d)|(?:,\\d{2})+,\\d{3}(?!\\d)"_s, u"y"_s, u"12,34,567"_s, u"2-9"_s, 2),
      exec(u",\\d{3}(?!\\d)|(?:,\\d{2})+,\\d{3}(?!\\d)"_s, u"y"_s, u"1,2345"_s, u"none"_s, 1),
      exec(u",\\d{3}(?!\\d)|(?:,\\d{2})+,\\d{3}(?!\\d)"_s, u"y"_s, u"1,23"_s, u"none"_s, 1),
      repl(u"\\s+"_s, u"g"_s, u"20 %\u2009\u2009VAT\tin 120"_s, u" "_s, u"20 % VAT in 120"_s),
      repl(u"\\.?0+$"_s, u""_s, u"0.333333"_s, u""_s, u"0.333333"_s),
      all(u"[\u0958-\u095F]"_s, u""_s, u"\u0915\u0958\u095F\u0960"_s, u"1-2;2-3"_s),
  };

  // The natural-language phrases, each anchored to the whole line and case-insensitive.
  const QString phrases[] = {
      u"(\\d+(?:\\.\\d+)?)\\s*%\\s*vat\\s+in\\s+(.+)"_s,
      u"(\\d+(?:\\.\\d+)?)\\s*%\\s*off\\s+(.+?)\\s+split\\s+(.+)"_s,
      u"(\\d+(?:\\.\\d+)?)\\s*%\\s*(decrease|increase)\\s+from\\s+(.+)"_s,
      u"(.+?)\\s+(?:as|is\\s+what)\\s+%"_s,
      u"([$\u20AC\u00A3\u00A5\u20B9])?\\s*(\\d+(?:\\.\\d+)?)K"_s,
      u"square\\s+root\\s+of\\s+(.+)"_s,
      u"(.+?)\\s+power\\s+(.+)"_s,
      u"(.+?)\\s+(?:as|to|in)\\s+(fraction|improper|mixed)"_s,
      u"(.+?)\\s+(?:as|to|in)\\s+timespan"_s,
      u"(.+?)\\s+(?:as|to|in)\\s+years\\s+and\\s+months"_s,
      u"days\\s+(until|since)\\s+(.+)"_s,
      u"(work)?days\\s+left\\s+in\\s+(?:this|the)\\s+month"_s,
      u"week\\s+(\\d{1,2})\\s+(\\d{4})"_s,
      u"(mon|tue|wed|thu|fri|sat|sun)[a-z]*\\s+in\\s+(\\d+)\\s+weeks?"_s,
      u"(jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|"
      u"oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\\s+(\\d{1,2})\\s*\\+\\s*(\\d+)"_s,
      u"(\\d{1,2}(?::\\d{2})?\\s*(?:am|pm)|\\d{1,2}:\\d{2})\\s+to\\s+(\\d{1,2}(?::\\d{2})?\\s*(?:am|pm)|\\d{1,2}:\\d{2})"_s,
      u"from\\s+(\\d{9,})\\s+to\\s+(\\d{9,})"_s,
  };
  // Wraps a phrase so that it has to cover the whole line. The added group does not capture, so
  // the groups keep the numbers they have in the phrase itself. The argument is the position in
  // `phrases`, so a phrase inserted in the middle shifts every call after it.
  auto phrase = [&](int i) { return u"^(?:"_s + phrases[i] + u")$"_s; };
  // The anchors show in the second row: "total 20% vat in 120" contains phrase 0 but does not
  // start with it. Group spans can be shorter than the word they come from: on "Friday in 2 weeks"
  // group 1 is 0-3, "Fri", and `[a-z]*` takes the rest outside the group. On "10K" the optional
  // currency sign is missing, which gives "-" for group 1.
  const std::vector<Row> phraseRows = {
      exec(phrase(0), u"i"_s, u"20 % VAT in 120"_s, u"0-15,0-2,12-15"_s),
      exec(phrase(0), u"i"_s, u"total 20% vat in 120"_s, u"none"_s),
      exec(phrase(1), u"i"_s, u"20% off 100 split 4"_s, u"0-19,0-2,8-11,18-19"_s),
      exec(phrase(2), u"i"_s, u"10% Increase from 50"_s, u"0-20,0-2,4-12,18-20"_s),
      exec(phrase(3), u"i"_s, u"12.5 is what %"_s, u"0-14,0-4"_s),
      exec(phrase(4), u"i"_s, u"\u00A3 3k"_s, u"0-4,0-1,2-3"_s),
      exec(phrase(4), u"i"_s, u"10K"_s, u"0-3,-,0-2"_s),
      exec(u"^(?:([A-Z]{3})\\s*(\\d+(?:\\.\\d+)?)\\s*([KM])?)$"_s, u""_s, u"EUR 1.5M"_s, u"0-8,0-3,4-7,7-8"_s),
      exec(u"^(?:([A-Z]{3})\\s*(\\d+(?:\\.\\d+)?)\\s*([KM])?)$"_s, u""_s, u"usd 5"_s, u"none"_s),
      exec(phrase(5), u"i"_s, u"Square root of 81"_s, u"0-17,15-17"_s),
      exec(phrase(6), u"i"_s, u"2 power 10"_s, u"0-10,0-1,8-10"_s),
      exec(phrase(7), u"i"_s, u"1.5 as Improper"_s, u"0-15,0-3,7-15"_s),
      exec(phrase(8), u"i"_s, u"3.5 h as timespan"_s, u"0-17,0-5"_s),
      exec(phrase(9), u"i"_s, u"14 months as years and months"_s, u"0-29,0-9"_s),
      exec(phrase(10), u"i"_s, u"days until 25 dec"_s, u"0-17,5-10,11-17"_s),
      exec(phrase(11), u"i"_s, u"workdays left in this month"_s, u"0-27,0-4"_s),
      exec(phrase(12), u"i"_s, u"week 1 2025"_s, u"0-11,5-6,7-11"_s),
      exec(phrase(13), u"i"_s, u"Friday in 2 weeks"_s, u"0-17,0-3,10-11"_s),
      exec(phrase(14), u"i"_s, u"Sept 3 + 30"_s, u"0-11,0-4,5-6,9-11"_s),
      exec(phrase(15), u"i"_s, u"9am to 5:30PM"_s, u"0-13,0-3,7-13"_s),
      exec(phrase(16), u"i"_s, u"from 1700000000 to 1700003600"_s, u"0-29,5-15,19-29"_s),
  };
  // The phrase rows join the same table, so they are also part of the comparison with node.
  rows.insert(rows.end(), phraseRows.begin(), phraseRows.end());

  // Number and money words: case-insensitive Unicode patterns with long alternations.
  const QString numberWords =
      wordAlternation({u"one"_s, u"two"_s, u"five"_s, u"twenty"_s, u"fifty"_s, u"hundred"_s, u"thousand"_s, u"lakh"_s,
                       u"\u090F\u0915"_s, u"\u092A\u093E\u0901\u091A"_s, u"\u092C\u0940\u0938"_s, u"\u0938\u094C"_s,
                       u"\u0939\u091C\u093C\u093E\u0930"_s});
  // Serves as the right-hand word boundary. `\b` knows only ASCII letters here and could not end a
  // Devanagari word; the marks in `\p{M}` are listed so that a word is not cut off in front of a
  // vowel sign. It is what turns "five dollarsx" into "none".
  const QString after = u"(?![\\p{L}\\p{M}\\p{N}])"_s;
  // The same boundary on the left: it keeps "five" from being found inside "afive".
  const QString before = u"(?<![\\p{L}\\p{M}\\p{N}])"_s;
  // The group confines the alternation, so that the boundary applies to each word and not just to
  // the last one in the list.
  const QString word = u"(?:"_s + numberWords + u")"_s + after;
  // A run of number words joined by white space, hyphens or a connective. The second look-behind
  // refuses a word that continues a digit, even across separators, so in "One hundred and
  // twenty-five, 5 five, x5 five, afive" only 0-27 is found. The comma ends the run because it is
  // not among the separators, and "and" counts only when another number word follows it.
  const QString numberWordPattern =
      before + u"(?<!\\p{N}[\\s-]*)"_s + word + u"(?:[\\s-]+(?:(?:and|\u0914\u0930)\\s+)?"_s + word + u")*"_s;
  // Singular, plural and dotted forms can be listed in any order, as wordAlternation sorts them by
  // length.
  const QString money = wordAlternation({u"dollars"_s, u"dollar"_s, u"bucks"_s, u"rupees"_s, u"rs."_s, u"rs"_s,
                                         u"\u0930\u0941\u092A\u092F\u0947"_s, u"\u0930\u0941."_s, u"\u0930\u0941"_s,
                                         u"cents"_s, u"cent"_s, u"paise"_s});
  // The number pattern contains no capturing group, so group 1 is the whole number phrase and
  // group 2 the money word: 4-10 and 11-18 in "pay Twenty Dollars now".
  const QString moneyWords = u"("_s + numberWordPattern + u")\\s*("_s + money + u")"_s + after;
  const QString multipliers = wordAlternation({u"lakhs"_s, u"lakh"_s, u"crore"_s, u"\u0932\u093E\u0916"_s});
  // Holds one capturing group, so each use adds a number to the groups of the pattern built from
  // it.
  const QString amount = u"(\\d+(?:\\.\\d+)?)"_s;
  const QString indian = u"(?:(?<=[$\u20AC\u00A3\u00A5\u20B9]\\s*)|(?=\\d+(?:\\.\\d+)?\\s*(?:"_s + multipliers +
                         u")"_s + after + u"\\s*(?:"_s + money + u"|usd|inr|eur)"_s + after + u"))"_s + amount +
                         u"\\s*("_s + multipliers + u")"_s + after;
  // The two-word form stands outside wordAlternation because that would escape its `\s+`; as it
  // is, "50 Euro  Cent" matches with two spaces.
  const QString cents =
      amount + u"\\s*(euro\\s+cents?|"_s + wordAlternation({u"cents"_s, u"cent"_s, u"paise"_s}) + u")"_s + after;
  // Uses `amount` twice and so has four groups: on "5 dollars and 50 cents" they are 0-1, 2-9,
  // 14-16 and 17-22. The connective between the two parts is optional and does not capture.
  const QString andCents = amount + u"\\s*("_s + money + u")"_s + after + u"\\s*(?:(?:and|\u0914\u0930)\\s+)?"_s +
                           amount + u"\\s*("_s + wordAlternation({u"cents"_s, u"cent"_s, u"paise"_s}) + u")"_s + after;
  // In "5 -  five" four separators lie between the digit and the word, and the look-behind still
  // sees the digit. The rows ending in `\s+$` look for a connective at the end of a text: "six or
  // " matches from 4, while in "nor " the "or" follows a letter and is refused.
  const std::vector<Row> wordRows = {
      all(numberWordPattern, u"iu"_s, u"One hundred and twenty-five, 5 five, x5 five, afive"_s, u"0-27"_s),
      exec(numberWordPattern, u"iu"_s, u"5 -  five"_s, u"none"_s),
      exec(moneyWords, u"iu"_s, u"pay Twenty Dollars now"_s, u"4-18,4-10,11-18"_s),
      exec(moneyWords, u"iu"_s, u"\u092A\u093E\u0901\u091A \u0938\u094C \u0930\u0941\u092A\u092F\u0947"_s,
           u"0-13,0-7,8-13"_s),
      exec(moneyWords, u"iu"_s, u"\u092C\u0940\u0938 \u0930\u0941."_s, u"0-7,0-3,4-7"_s),
      exec(moneyWords, u"iu"_s, u"five rs."_s, u"0-8,0-4,5-8"_s),
      exec(moneyWords, u"iu"_s, u"five dollarsx"_s, u"none"_s),
      exec(indian, u"iu"_s, u"\u20B9 5 lakh"_s, u"2-8,2-3,4-8"_s),
      exec(indian, u"iu"_s, u"2.5 crore INR"_s, u"0-9,0-3,4-9"_s),
      exec(indian, u"iu"_s, u"5 lakh people"_s, u"none"_s),
      exec(indian, u"iu"_s, u"5 lakhs rupees"_s, u"0-7,0-1,2-7"_s),
      exec(cents, u"iu"_s, u"50 Euro  Cent"_s, u"0-13,0-2,3-13"_s),
      exec(cents, u"iu"_s, u"75 paise"_s, u"0-8,0-2,3-8"_s),
      exec(andCents, u"iu"_s, u"5 dollars and 50 cents"_s, u"0-22,0-1,2-9,14-16,17-22"_s),
      exec(before + u"(?:and|\u0914\u0930)\\s+$"_s, u"iu"_s, u"x and "_s, u"2-6"_s),
      exec(before + u"(?:not|or|\u0928\u0939\u0940\u0902|\u092F\u093E)\\s+$"_s, u"iu"_s, u"six or "_s, u"4-7"_s),
      exec(before + u"(?:not|or|\u0928\u0939\u0940\u0902|\u092F\u093E)\\s+$"_s, u"iu"_s, u"nor "_s, u"none"_s),
      split(u"[\\s-]+"_s, u""_s, u"ONE hundred-and\u00A0five"_s, u"ONE|hundred|and|five"_s),
  };
  rows.insert(rows.end(), wordRows.begin(), wordRows.end());

  // Link detection: three alternatives, case-insensitive, run over the whole text.
  const QString stop = u"[^\\s<>\"'\u2018\u2019\u201C\u201D]"_s;
  const QString link = u"https?://"_s + stop + u"+|www\\."_s + stop +
                       u"+|(?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\\.)+[a-z]{2,63}(?::\\d{1,5})?(?:[/?#]"_s + stop +
                       u"*)?"_s;
  const std::vector<Row> linkRows = {
      all(link, u"gi"_s, u"see example.com. and HTTPS://X.ORG/a?b \u201Cwww.q.de\u201D"_s, u"4-15;21-38;40-48"_s),
      all(link, u"gi"_s, u"a@b.co my-site.io:8080/x"_s, u"2-6;7-24"_s),
      all(link, u"gi"_s, u"ftp://f.org/p"_s, u"6-13"_s),
      all(link, u"gi"_s, u"ex\u212Ample.com"_s, u"3-11"_s),
  };
  rows.insert(rows.end(), linkRows.begin(), linkRows.end());
  return rows;
}

// Collects the tables for the node comparison only; the C++ checks call each table from its own
// test. A new table therefore needs both an entry here and a test of its own.
std::vector<Row> allRows() {
  std::vector<Row> rows;
  for (auto table : {translationRows, limitRows, replaceAndSplitRows, featurePatternRows}) {
    std::vector<Row> part = table();
    rows.insert(rows.end(), part.begin(), part.end());
  }
  return rows;
}

// Labels a failing row. Pattern and subject are escaped, so that control characters and look-alike
// letters can be told apart in the log.
QString describe(const Row &row) {
  // Indexed by the value of Op, so the names have to follow the order of the enumerators.
  static const char *const ops[] = {"exec", "all", "replace", "split"};
  return u"/"_s + esc(row.pattern) + u"/"_s + row.flags + u' ' + QLatin1String(ops[int(row.op)]) + u" on \""_s +
         esc(row.subject) + u"\" from "_s + QString::number(row.from);
}

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row of the
// table.
void expectTable(const std::vector<Row> &rows) {
  for (const Row &row : rows) EXPECT_EQ(run(row), row.expected) << describe(row).toStdString();
}

TEST(RegexTable, TranslationRules) {
  expectTable(translationRows());
}
// A failure here means that a pinned difference has changed. If the new result is what JavaScript
// gives, the row can lose its wrapper and join the node comparison.
TEST(RegexTable, KnownDifferencesFromJavaScript) {
  expectTable(limitRows());
}
TEST(RegexTable, ReplaceAndSplit) {
  expectTable(replaceAndSplitRows());
}
TEST(RegexTable, FeaturePatterns) {
  expectTable(featurePatternRows());
}

QString jsonString(QStringView s) {
  QString out = u"\""_s;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u > 0x7E || u == u'"' || u == u'\\')
      out += u"\\u"_s + QString::number(u, 16).rightJustified(4, u'0');
    else
      out += c;
  }
  return out + u'"';
}

// The same rows through node's RegExp: the expected column must be what JavaScript says.
TEST(RegexTable, AgreesWithJavaScript) {
  // Node is optional: without it this test is skipped, and the tables are still checked against
  // their expected column by the tests above.
  const QString node = QStandardPaths::findExecutable(u"node"_s);
  if (node.isEmpty()) GTEST_SKIP() << "node is not on PATH; the JavaScript comparison is skipped";
  // The rows are filtered before anything is written, so that index i means the same row in this
  // vector, in the JSON array and in the lines node prints.
  std::vector<Row> rows;
  for (const Row &row : allRows())
    if (row.oracle) rows.push_back(row);
  // These names go into the file as "op", so the script has to know the same four words.
  static const char *const ops[] = {"exec", "all", "replace", "split"};
  QStringList json;
  for (const Row &row : rows) {
    // Strings go through jsonString, while "from" and "limit" are written as bare numbers; a limit
    // of -1 stands for no limit and is passed on as it is.
    json.append(u"{\"p\":"_s + jsonString(row.pattern) + u",\"f\":"_s + jsonString(row.flags) + u",\"s\":"_s +
                jsonString(row.subject) + u",\"op\":\""_s + QLatin1String(ops[int(row.op)]) + u"\",\"from\":"_s +
                QString::number(row.from) + u",\"r\":"_s + jsonString(row.replacement) + u",\"limit\":"_s +
                QString::number(row.limit) + u'}');
  }
  // The directory is deleted together with this object, so it has to stay in scope until node has
  // read the file.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(u"rows.json"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write((u'[' + json.join(u",\n"_s) + u']').toUtf8());
  // Closing flushes the buffered rows to disk before the child process opens the file.
  file.close();

  QProcess process;
  // TUVO_REGEX_TESTDATA has to be defined by the build as a string literal, because it is joined
  // to the script name at compile time. The script gets the path of the row file as its argument.
  process.start(node, {QStringLiteral(TUVO_REGEX_TESTDATA "/regex_oracle.js"), file.fileName()});
  // Also false when the process could not be started, so a broken node ends the test here or after
  // a minute at the latest.
  ASSERT_TRUE(process.waitForFinished(60000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
  // An ASSERT, because the loop below indexes `lines` by row and must not run past its end. It is
  // not a test for equality since a final newline adds one empty element to the split.
  ASSERT_GE(lines.size(), qsizetype(rows.size()));
  // Compares node's answer with the expected column and not with run(): together with the table
  // tests this shows that the layer and JavaScript agree.
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(lines[qsizetype(i)], rows[i].expected) << "node disagrees: " << describe(rows[i]).toStdString();
}

// ---- behaviour outside the tables

TEST(Regex, NamedGroupsAndCapturedText) {
  static const Regex re(u"(?<key>\\w+)=(?<value>[^;]*)(;)?");
  // The leading "x" is followed by a space and not by "=", so the match starts at 2: key is "a",
  // value starts at 4 and the ";" at 5 is group 3.
  const RegexMatch m = re.match(u"x a=1;b=");
  ASSERT_TRUE(m.hasMatch());
  EXPECT_EQ(m.captured(u"key"), u"a"_s);
  EXPECT_EQ(m.capturedStart(u"value"), 4);
  EXPECT_EQ(m.lastCapturedIndex(), 3);
  EXPECT_EQ(re.groupIndex(u"value"), 2);
  EXPECT_EQ(re.groupIndex(u"nope"), -1);
  // Starts again at 6, right behind the ";", and finds "b=" with nothing after it.
  const RegexMatch second = re.match(u"x a=1;b=", m.capturedEnd());
  EXPECT_EQ(second.captured(u"value"), u""_s);
  // The value group took part and matched nothing, so its text is empty but not null. Group 3 took
  // no part, and its text is null; callers can rely on the difference.
  EXPECT_FALSE(second.captured(u"value").isNull());
  EXPECT_TRUE(second.captured(3).isNull());
  // Group 3 did not capture this time, so the index drops from 3 to 2 although the pattern still
  // has three groups.
  EXPECT_EQ(second.lastCapturedIndex(), 2);
}

TEST(Regex, FunctionReplacementSeesEveryMatch) {
  // The shape of the math placeholders and the pipe escaping of table cells.
  const Regex placeholder(u"\uE000(\\d+)\uE001", Regex::Global);
  // The function is called for each match and builds its text from group 1, so the two
  // placeholders get their own numbers 0 and 1.
  const QString html = placeholder.replace(
      u"a\uE0000\uE001b\uE0001\uE001", [](const RegexMatch &m) { return u"<span n=\""_s + m.captured(1) + u"\">"_s; });
  EXPECT_EQ(html, u"a<span n=\"0\">b<span n=\"1\">"_s);
  // The optional backslash belongs to the match, so a pipe that is already escaped is taken as a
  // whole.
  const Regex pipe(u"(\\\\)?\\|", Regex::Global);
  // The first pipe of "a|b\|c" has no group 1 and becomes "\|"; the second has one and is returned
  // as it was, which keeps it from being escaped twice.
  EXPECT_EQ(pipe.replace(u"a|b\\|c", [](const RegexMatch &m) { return m.hasCaptured(1) ? m.captured() : u"\\|"_s; }),
            u"a\\|b\\|c"_s);
}

// Callers may use an invalid regex without asking isValid() first: nothing matches, replace()
// returns the subject unchanged, split() returns it as the only piece, and the iterator is at its
// end from the start.
TEST(Regex, InvalidPatternNeverMatches) {
  const Regex re(u"(unclosed");
  EXPECT_FALSE(re.isValid());
  EXPECT_FALSE(re.errorString().isEmpty());
  EXPECT_FALSE(re.test(u"(unclosed"));
  EXPECT_EQ(re.replace(u"abc", u"x"), u"abc"_s);
  EXPECT_EQ(re.split(u"a,b"), QStringList{u"a,b"_s});
  EXPECT_FALSE(re.globalMatch(u"x").hasNext());
}

TEST(Regex, EscapeMakesWordsLiteral) {
  const QString words = Regex::escape(u"rs.") + u'|' + Regex::escape(u"a+b(c)");
  // The u flag makes the syntax strict, so an escape in front of a character that needs none would
  // make the pattern invalid. isValid() therefore also shows that escape() adds no needless
  // backslash here.
  const Regex re(words, Regex::Unicode);
  ASSERT_TRUE(re.isValid());
  // With an unescaped dot "rsx" would match.
  EXPECT_FALSE(re.test(u"rsx"));
  EXPECT_TRUE(re.test(u"a+b(c)"));
}

TEST(Regex, WhiteSpaceIsTheConventionSet) {
  // Two ways to the same set: `\s` on its own, and `\S` inside a class with the u flag. For each
  // unit they have to give opposite answers.
  static const Regex space(u"^\\s$");
  static const Regex notSpace(u"^[\\S]$", Regex::Unicode);
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    // A lone surrogate is not a character by itself, so it is left out of the comparison.
    if (QChar::isSurrogate(c)) continue;
    const QString s(QChar(static_cast<char16_t>(c)));
    const bool white = text::isWhiteSpace(static_cast<char16_t>(c));
    // ASSERT stops at the first wrong unit, as a broken set could otherwise print thousands of
    // failures. The unit is shown in hex.
    ASSERT_EQ(space.test(s), white) << std::hex << unsigned(c);
    ASSERT_EQ(notSpace.test(s), !white) << std::hex << unsigned(c);
  }
}

TEST(Regex, ConcurrentMatchingOnOneSharedPattern) {
  // One static regex is shared by all the threads, and its look-behind makes the matching do more
  // than step through digits.
  static const Regex re(u"(?<=\\s*)(\\d+)(?:,\\d{3})*", Regex::Global);
  QString subject;
  // Each repetition contributes one match, "12,345", where `,\d{3}` takes the second half. That is
  // where the 200 expected below comes from.
  for (int i = 0; i < 200; ++i) subject += u"x 12,345 "_s;
  std::vector<std::thread> threads;
  // Several threads may count at once. They only add to this number, and the check itself is made
  // on the main thread after they have finished.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 20; ++k)
        if (re.matchAll(subject).size() != 200) ++wrong;
    });
  // The threads hold references to `subject` and `wrong`, so they have to end before this function
  // does.
  for (auto &th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Regex, IteratorIsLazyAndStopsAtTheEnd) {
  // The second branch matches empty in front of a "b", so the matches alternate between one unit
  // and none. On "abab" they are 0-1, 1-1, 2-3 and 3-3; after the empty one at 1 the search goes
  // on at 2, and without that step it would find the same match forever.
  const Regex re(u"a|(?=b)");
  // A named variable and not a temporary, because the iterator keeps reading the subject until the
  // loop is done.
  const QString subject = u"abab"_s;
  RegexMatchIterator it = re.globalMatch(subject);
  QList<qsizetype> starts;
  while (it.hasNext()) starts.append(it.next().capturedStart());
  EXPECT_EQ(starts, (QList<qsizetype>{0, 1, 2, 3}));
  // Calling next() past the end is allowed and returns a match for which hasMatch() is false.
  EXPECT_FALSE(it.next().hasMatch());
}

}  // namespace
}  // namespace tuvo
