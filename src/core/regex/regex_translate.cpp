/*
 * Turns a JavaScript regular expression into an equivalent pattern for ICU, with a table that maps
 * source group numbers to ICU group numbers. A quick scan first counts the groups and notes
 * whether references occur, because the text written for a group depends on that. A
 * recursive-descent parser then reads the source once and appends ICU text to one output string as
 * it goes. Character sets, case variants, anchors and word boundaries are spelled out in full, so
 * ICU's own definitions of them play no part. A syntax error is thrown from whatever depth it is
 * found at and becomes an error message in the result.
 */
#include "core/regex/regex_translate.h"

#include "core/regex/regex_case.h"
#include "core/text/text.h"

#include <unicode/uniset.h>

#include <vector>

namespace tuvo::regex_detail {
namespace {

using icu::UnicodeSet;
using namespace Qt::StringLiterals;

// Bounds the native stack used by the recursion through parseDisjunction and parseGroup. The whole
// pattern counts as the first level, so 199 nested groups pass and the 200th fails.
constexpr int kMaxNesting = 200;

// Thrown by fail and caught in run, which adds the offset.
struct SyntaxError {
  QString message;
};

// The braces end the number, so a digit that follows in the output cannot be read as part of it.
void appendHex(QString &out, UChar32 c) {
  out += u"\\x{"_s;
  out += QString::number(static_cast<uint>(c), 16).toUpper();
  out += u'}';
}

// Only ASCII letters and digits are written as themselves. Any other character goes out as hex, so
// no ICU operator can arise from a literal: "-" becomes \x{2D}.
void appendCodePoint(QString &out, UChar32 c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
    out += QChar(static_cast<char16_t>(c));
  else
    appendHex(out, c);
}

void appendRanges(QString &out, const UnicodeSet &set) {
  for (int32_t r = 0; r < set.getRangeCount(); ++r) {
    const UChar32 a = set.getRangeStart(r);
    const UChar32 b = set.getRangeEnd(r);
    appendHex(out, a);
    if (b != a) {
      // Two neighbours need no hyphen: U+2028 to U+2029 is written \x{2028}\x{2029}, while 0 to 9
      // becomes \x{30}-\x{39}.
      if (b != a + 1) out += u'-';
      appendHex(out, b);
    }
  }
}

// Whatever the set, the text written is a single ICU atom, so a quantifier appended after it
// applies to the whole set.
void appendSet(QString &out, const UnicodeSet &set) {
  if (set.isEmpty()) {
    // The complement of all code points matches nothing, which is what an empty JavaScript class
    // "[]" means.
    out += u"[^\\x{0}-\\x{10FFFF}]"_s;
    return;
  }
  if (set.size() == 1) {
    appendCodePoint(out, set.charAt(0));
    return;
  }
  UnicodeSet complement(set);
  complement.complement();
  // Picks the form with fewer ranges. A "." without dotAll has four ranges but its complement
  // three, so it is written as [^...] over the line terminators. A full set has an empty
  // complement and must take the plain form.
  if (!complement.isEmpty() && complement.getRangeCount() < set.getRangeCount()) {
    out += u"[^"_s;
    appendRanges(out, complement);
  } else {
    out += u'[';
    appendRanges(out, set);
  }
  out += u']';
}

UnicodeSet digitSet() {
  return UnicodeSet(u'0', u'9');
}

// The same four code points are spelled out in the "^" and "$" translations in parseTerm; the two
// places must agree.
UnicodeSet lineTerminators() {
  UnicodeSet s;
  s.add(0x0A).add(0x0D).add(0x2028).add(0x2029);
  return s;
}

bool isSyntaxCharacter(char16_t c) {
  return QStringView(u"^$\\.*+?()[]{}|/").contains(QChar(c));
}

// Gives -1 for a character that is not a hex digit, so callers test for >= 0 before using the
// value.
int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A class atom is either one code point or a whole set (\d, \p{L}, ...).
struct ClassAtom {
  bool isSet = false;
  UChar32 codePoint = 0;
  UnicodeSet set;
};

class Translator {
public:
  // The pattern is only viewed, so its text must outlive the translator. An instance serves for
  // one run, which moves its results out.
  Translator(QStringView pattern, TranslateOptions options) : m_p(pattern), m_o(options) {}

  Translation run() {
    Translation t;
    try {
      prescan();
      // Groups count from 1, hence the extra entry; prescan must come first because it supplies
      // the size.
      m_state.assign(static_cast<size_t>(m_totalGroups) + 1, GroupState::Unseen);
      m_icuIndex.fill(0, m_totalGroups + 1);
      std::vector<int> top = parseDisjunction();
      // The top-level parse stops only at the end or at a ")" that no group has claimed.
      if (m_pos < m_p.size()) fail(u"unmatched ')'"_s);
      t.pattern = std::move(m_out);
      t.captureCount = m_totalGroups;
      t.groupNames = std::move(m_names);
      t.icuGroups = std::move(m_icuIndex);
    } catch (const SyntaxError &e) {
      // m_pos still stands where parsing failed, counted in UTF-16 units. The other fields of the
      // result are filled only after the last possible failure, so they keep their defaults here.
      t.error = e.message + u" at offset "_s + QString::number(m_pos);
    }
    return t;
  }

private:
  // A group goes from Unseen to Open at its "(" and to Closed at its ")". OtherBranch marks it
  // while a later alternative is being parsed. Only Closed lets emitBackReference write a real
  // reference.
  enum class GroupState { Unseen, Open, Closed, OtherBranch };

  [[noreturn]] void fail(const QString &message) { throw SyntaxError{message}; }
  [[nodiscard]] bool atEnd() const { return m_pos >= m_p.size(); }
  [[nodiscard]] QChar cur() const { return m_p[m_pos]; }
  [[nodiscard]] bool peekIs(qsizetype ahead, char16_t c) const {
    return m_pos + ahead < m_p.size() && m_p[m_pos + ahead] == c;
  }
  [[nodiscard]] bool startsWith(QStringView s) const { return m_p.mid(m_pos).startsWith(s); }

  // Group numbers decide whether "\12" is a back-reference, and "\k" means a named
  // reference only when the pattern has named groups, so count them first.
  void prescan() {
    // Brackets and escapes are tracked so that a "(" inside a class or after a backslash is not
    // counted: (a)(?<n>b)(?:c)[(] has two groups. The count sizes m_state and m_icuIndex, so it
    // must cover each group that openGroup will open.
    bool inClass = false;
    for (qsizetype i = 0; i < m_p.size(); ++i) {
      const QChar c = m_p[i];
      if (c == u'\\') {
        // Errs on the side of yes: "\8" sets the flag even if it turns out to be a literal. The
        // cost is only some unneeded sentinel groups.
        if (!inClass && i + 1 < m_p.size() && ((m_p[i + 1] >= u'1' && m_p[i + 1] <= u'9') || m_p[i + 1] == u'k'))
          m_hasBackReferences = true;
        ++i;
      } else if (inClass) {
        if (c == u']') inClass = false;
      } else if (c == u'[') {
        inClass = true;
      } else if (c == u'(') {
        if (i + 1 < m_p.size() && m_p[i + 1] == u'?') {
          if (i + 2 < m_p.size() && m_p[i + 2] == u'<' && i + 3 < m_p.size() && m_p[i + 3] != u'=' &&
              m_p[i + 3] != u'!') {
            ++m_totalGroups;
            m_hasNamedGroups = true;
          }
        } else {
          ++m_totalGroups;
        }
      }
    }
  }

  // Returns the numbers of the groups opened inside, nested ones included, so that the enclosing
  // level can mark them when it moves on to its next alternative.
  std::vector<int> parseDisjunction() {
    if (++m_nesting > kMaxNesting) fail(u"pattern nested too deeply"_s);
    std::vector<int> groups;
    m_levels.push_back(&groups);
    parseAlternative();
    while (!atEnd() && cur() == u'|') {
      ++m_pos;
      m_out += u'|';
      // A group of an earlier alternative never holds a value in a later one.
      for (int g : groups) m_state[static_cast<size_t>(g)] = GroupState::OtherBranch;
      parseAlternative();
    }
    // After the whole disjunction a group from any alternative may hold a value. In (?:(a)|b\1)\1
    // the first \1 is written as empty, the second as a real reference.
    for (int g : groups)
      if (m_state[static_cast<size_t>(g)] == GroupState::OtherBranch)
        m_state[static_cast<size_t>(g)] = GroupState::Closed;
    m_levels.pop_back();
    --m_nesting;
    return groups;
  }

  void parseAlternative() {
    while (!atEnd() && cur() != u'|' && cur() != u')') parseTerm();
  }

  void parseTerm() {
    const QChar c = cur();
    if (c == u'^') {
      ++m_pos;
      // ICU's own "^" would depend on the compile flags and on a wider list of line ends, so the
      // JavaScript rule is written out.
      m_out += m_o.multiline ? u"(?:\\A|(?<=[\\x{A}\\x{D}\\x{2028}\\x{2029}]))"_s : u"\\A"_s;
      rejectQuantifier();
      return;
    }
    if (c == u'$') {
      ++m_pos;
      // \z matches only at the very end, whereas ICU's "$" also matches before a final line
      // terminator.
      m_out += m_o.multiline ? u"(?=[\\x{A}\\x{D}\\x{2028}\\x{2029}]|\\z)"_s : u"\\z"_s;
      rejectQuantifier();
      return;
    }
    // ICU's \b has its own notion of a word character, so the boundary is built from look-arounds
    // on wordSet: word on exactly one side for \b, on both or neither for \B.
    if (c == u'\\' && (peekIs(1, u'b') || peekIs(1, u'B'))) {
      const bool boundary = m_p[m_pos + 1] == u'b';
      m_pos += 2;
      QString w;
      appendSet(w, wordSet());
      if (boundary)
        m_out += u"(?:(?<="_s + w + u")(?!"_s + w + u")|(?<!"_s + w + u")(?="_s + w + u"))"_s;
      else
        m_out += u"(?:(?<="_s + w + u")(?="_s + w + u")|(?<!"_s + w + u")(?!"_s + w + u"))"_s;
      rejectQuantifier();
      return;
    }
    // Remembers where the assertion's text starts, since its quantifier is known only after that
    // text has been written.
    const qsizetype atomStart = m_out.size();
    if (c == u'(' && (startsWith(u"(?=") || startsWith(u"(?!"))) {
      parseGroup();
      int min = 0, max = 0;
      bool lazy = false;
      if (!readQuantifier(min, max, lazy)) return;
      if (m_o.unicode) fail(u"a look-ahead cannot be repeated"_s);
      // Repeating an assertion tests it once, or never when the minimum is zero (an
      // iteration that consumes nothing ends the loop, keeping no captures).
      if (min == 0) {
        // (?=a)* becomes (?:(?!)(?=a)|), with the "a" standing for itself: (?!) always fails, so
        // the empty branch is taken. The assertion stays in the text because its groups already
        // have ICU numbers. With a minimum above zero, as in (?=a)+, the quantifier is simply
        // dropped.
        m_out.insert(atomStart, u"(?:(?!)"_s);
        m_out += u"|)"_s;
      }
      return;
    }
    if (c == u'(' && (startsWith(u"(?<=") || startsWith(u"(?<!"))) {
      parseGroup();
      rejectQuantifier();
      return;
    }
    parseAtom();
    int min = 0, max = 0;
    bool lazy = false;
    if (!readQuantifier(min, max, lazy)) return;
    // ICU needs a look-behind of bounded length, so an open-ended repeat gets an upper limit
    // there: "a+" becomes a{1,m} with m = 1 + kLookBehindSlack. Repeats beyond that limit are not
    // tried.
    if (m_lookBehind > 0 && max < 0) max = min + kLookBehindSlack;
    // Quantifiers are written from their numbers, not copied: {0,} comes out as "*", {1,} as "+",
    // {0,1} as "?", {3,3} as {3}.
    if (min == 0 && max < 0) {
      m_out += u'*';
    } else if (min == 1 && max < 0) {
      m_out += u'+';
    } else if (min == 0 && max == 1) {
      m_out += u'?';
    } else {
      m_out += u'{';
      m_out += QString::number(min);
      if (max < 0) {
        m_out += u',';
      } else if (max != min) {
        m_out += u',';
        m_out += QString::number(max);
      }
      m_out += u'}';
    }
    if (lazy) m_out += u'?';
  }

  // Called after an assertion that may not be repeated. Restoring m_pos makes the reported offset
  // point at the quantifier, not past it.
  void rejectQuantifier() {
    int min = 0, max = 0;
    bool lazy = false;
    const qsizetype at = m_pos;
    if (readQuantifier(min, max, lazy)) {
      m_pos = at;
      fail(u"nothing to repeat"_s);
    }
  }

  // Reads "*", "+", "?", "{n}", "{n,}" or "{n,m}" with an optional lazy "?"; max < 0
  // means unbounded. A "{" that does not form a quantifier is left for the atom parser.
  bool readQuantifier(int &min, int &max, bool &lazy) {
    if (atEnd()) return false;
    const QChar c = cur();
    if (c == u'*') {
      min = 0, max = -1;
    } else if (c == u'+') {
      min = 1, max = -1;
    } else if (c == u'?') {
      min = 0, max = 1;
    } else if (c == u'{') {
      qsizetype i = m_pos + 1;
      // Reads digits at i and returns whether there were any. The clamp inside the loop keeps v *
      // 10 from overflowing however long the number is; the final cap of 100000000 makes it fit an
      // int.
      auto number = [&](int &value) {
        const qsizetype from = i;
        qint64 v = 0;
        while (i < m_p.size() && m_p[i] >= u'0' && m_p[i] <= u'9') {
          v = std::min<qint64>(v * 10 + (m_p[i].unicode() - u'0'), qint64(1) << 40);
          ++i;
        }
        value = static_cast<int>(std::min<qint64>(v, 100000000));
        return i > from;
      };
      if (!number(min)) return false;
      max = min;
      if (i < m_p.size() && m_p[i] == u',') {
        ++i;
        // For {2,} the call has set max to 0 before reporting that no digits came, so -1 must be
        // stored here.
        if (!number(max)) max = -1;
      }
      // m_pos has not moved yet, so the caller still finds the "{" in place.
      if (i >= m_p.size() || m_p[i] != u'}') return false;
      if (max >= 0 && max < min) fail(u"numbers out of order in {} quantifier"_s);
      // Leaves m_pos on the "}", so the shared increment below steps over the last character in
      // each of the four forms.
      m_pos = i;
    } else {
      return false;
    }
    ++m_pos;
    lazy = !atEnd() && cur() == u'?';
    if (lazy) ++m_pos;
    return true;
  }

  void parseAtom() {
    const QChar c = cur();
    switch (c.unicode()) {
      case u'.': {
        ++m_pos;
        UnicodeSet any(0, kMaxCodePoint);
        if (!m_o.dotAll) any.removeAll(lineTerminators());
        appendSet(m_out, any);
        return;
      }
      case u'[':
        parseClass();
        return;
      case u'(':
        parseGroup();
        return;
      case u'\\':
        parseAtomEscape();
        return;
      case u'*':
      case u'+':
      case u'?':
        // This also stops "a++", which ICU would otherwise read as a possessive quantifier.
        fail(u"nothing to repeat"_s);
      case u'{': {
        if (m_o.unicode) fail(u"lone '{'"_s);
        int min = 0, max = 0;
        bool lazy = false;
        // Without the u flag "{a" is literal text, but "{2}" with nothing before it is an error.
        if (readQuantifier(min, max, lazy)) fail(u"nothing to repeat"_s);
        break;
      }
      case u'}':
      case u']':
        if (m_o.unicode) fail(u"lone bracket"_s);
        break;
      default:
        break;
    }
    emitLiteral(readSourceCodePoint());
  }

  // A surrogate pair of the source is one literal also without the u flag: ICU reads
  // the subject by code points, so the pair must be matched as one.
  UChar32 readSourceCodePoint() {
    const char16_t a = cur().unicode();
    ++m_pos;
    if (QChar::isHighSurrogate(a) && !atEnd() && cur().isLowSurrogate()) {
      const char16_t b = cur().unicode();
      ++m_pos;
      return QChar::surrogateToUcs4(a, b);
    }
    return a;
  }

  // Case-insensitivity is written into the pattern: the character is widened to the set of its
  // case variants.
  void emitLiteral(UChar32 c) {
    if (m_o.ignoreCase) {
      UnicodeSet s(c, c);
      appendSet(m_out, caseClosure(s, m_o.unicode));
    } else {
      appendCodePoint(m_out, c);
    }
  }

  // The set is taken as it stands, so for \D or \W the complement has been made before the case
  // closure is applied.
  void emitSet(UnicodeSet set) {
    if (m_o.ignoreCase) set = caseClosure(set, m_o.unicode);
    appendSet(m_out, set);
  }

  // Each branch writes the opening text for its kind of group; the body, the closing bracket and
  // the bookkeeping are shared.
  void parseGroup() {
    ++m_pos;  // '('
    int group = 0;
    bool lookBehind = false;
    if (!atEnd() && cur() == u'?') {
      if (startsWith(u"?:")) {
        m_out += u"(?:"_s;
        m_pos += 2;
      } else if (startsWith(u"?=") || startsWith(u"?!")) {
        m_out += u"(?"_s + m_p[m_pos + 1];
        m_pos += 2;
      } else if (startsWith(u"?<=") || startsWith(u"?<!")) {
        m_out += u"(?<"_s + m_p[m_pos + 2];
        m_pos += 3;
        lookBehind = true;
      } else if (startsWith(u"?<")) {
        m_pos += 2;
        const qsizetype close = m_p.indexOf(u'>', m_pos);
        if (close < 0) fail(u"invalid group name"_s);
        const QString name = m_p.mid(m_pos, close - m_pos).toString();
        if (!isGroupName(name)) fail(u"invalid group name"_s);
        for (const auto &entry : m_names)
          if (entry.first == name) fail(u"duplicate group name"_s);
        m_pos = close + 1;
        group = openGroup();
        // The name goes on record before the body is parsed, so a reference inside the group finds
        // it, still Open, and is written as empty. The name itself never reaches ICU, whose group
        // names allow only ASCII letters and digits; g plus the number is used instead.
        m_names.append({name, group});
      } else {
        fail(u"invalid group"_s);
      }
    } else {
      group = openGroup();
    }
    // A counter, not a flag, since look-behinds can nest and the limit on repeats holds until the
    // outermost one ends.
    if (lookBehind) ++m_lookBehind;
    std::vector<int> inner = parseDisjunction();
    if (lookBehind) --m_lookBehind;
    if (atEnd() || cur() != u')') fail(u"unterminated group"_s);
    ++m_pos;
    m_out += u')';
    if (group > 0 && m_hasBackReferences) {
      // Adds the empty sentinel: (a) becomes (?:(?<g1>a)(?<s1>)). It takes part in the match
      // exactly when the group does, and emitBackReference tests it. It also uses up an ICU
      // number, so in (a)(b)\1 the source groups 1 and 2 are ICU groups 1 and 3.
      m_out += u"(?<s"_s + QString::number(group) + u">))"_s;
      ++m_icuGroups;
    }
    if (group > 0) m_state[static_cast<size_t>(group)] = GroupState::Closed;
    // parseDisjunction has already popped its own level, so back() is the list of the enclosing
    // one.
    m_levels.back()->insert(m_levels.back()->end(), inner.begin(), inner.end());
  }

  // Must run when the "(" is met, before the body, because both source and ICU groups are numbered
  // by their opening brackets.
  int openGroup() {
    const int group = ++m_openedGroups;
    m_state[static_cast<size_t>(group)] = GroupState::Open;
    m_levels.back()->push_back(group);
    if (m_hasBackReferences) m_out += u"(?:"_s;  // the group and its sentinel repeat together
    m_out += u"(?<g"_s + QString::number(group) + u'>';
    m_icuIndex[group] = ++m_icuGroups;
    return group;
  }

  // Works on single UTF-16 units, so the halves of a surrogate pair are let through unexamined.
  // Digits and marks may not come first: "a1" passes, "1a" does not.
  static bool isGroupName(const QString &name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
      const QChar c = name[i];
      const bool ok =
          c == u'$' || c == u'_' || c.isLetter() || c.isSurrogate() || (i > 0 && (c.isDigit() || c.isMark()));
      if (!ok) return false;
    }
    return true;
  }

  void emitBackReference(int group) {
    // JavaScript reads a reference to a group that holds no value yet (a later group,
    // an enclosing one, one in another alternative) as empty; ICU would fail there.
    if (m_state[static_cast<size_t>(group)] != GroupState::Closed) {
      m_out += u"(?:)"_s;
      return;
    }
    // A group before the reference may still hold no value (an optional group): the
    // empty group "s" after it tells, as ICU fails a reference to a group without value.
    const QString n = QString::number(group);
    // With a value, either \k<g1> matches its text or the whole fails, because \k<s1> succeeds and
    // (?!...) rejects it. Without a value both references fail, so (?!...) succeeds and matches
    // empty. The (?i:...) is needed because the text is known only at match time and cannot be
    // widened beforehand.
    m_out += (m_o.ignoreCase ? u"(?:(?i:\\k<g"_s : u"(?:(?:\\k<g"_s) + n + u">)|(?!\\k<s"_s + n + u">))"_s;
  }

  void parseAtomEscape() {
    ++m_pos;  // '\'
    if (atEnd()) fail(u"\\ at end of pattern"_s);
    const QChar c = cur();
    if (c >= u'1' && c <= u'9') {
      const qsizetype start = m_pos;
      qint64 n = 0;
      while (!atEnd() && cur() >= u'0' && cur() <= u'9' && n < 100000) n = n * 10 + (m_p[m_pos++].unicode() - u'0');
      // "\12" is a reference if the pattern has at least 12 groups, counting later ones.
      if (n <= m_totalGroups) {
        emitBackReference(static_cast<int>(n));
        return;
      }
      if (m_o.unicode) fail(u"invalid escape"_s);
      // Rereads the digits as legacy octal: with three groups "\12" is U+000A, and with one group
      // "\18" is U+0001 followed by a literal "8". "\8" and "\9" stand for the digit.
      m_pos = start;
      emitLiteral(c >= u'8' ? (++m_pos, c.unicode()) : readLegacyOctal());
      return;
    }
    // Without the u flag and without named groups, "\k" falls through and is the letter k.
    if (c == u'k' && (m_o.unicode || m_hasNamedGroups)) {
      if (!peekIs(1, u'<')) fail(u"invalid named reference"_s);
      const qsizetype close = m_p.indexOf(u'>', m_pos + 2);
      if (close < 0) fail(u"invalid named reference"_s);
      const QStringView name = m_p.mid(m_pos + 2, close - m_pos - 2);
      int group = 0;
      for (const auto &entry : m_names)
        if (entry.first == name) group = entry.second;
      if (group == 0) {
        // A reference may precede its group; it is then always empty.
        if (!hasNameAhead(name)) fail(u"invalid named capture referenced"_s);
        m_pos = close + 1;
        m_out += u"(?:)"_s;
        return;
      }
      m_pos = close + 1;
      emitBackReference(group);
      return;
    }
    ClassAtom atom = parseCharacterEscape(false);
    if (atom.isSet)
      emitSet(atom.set);
    else
      emitLiteral(atom.codePoint);
  }

  bool hasNameAhead(QStringView name) const { return m_p.mid(m_pos).contains(u"(?<"_s + name.toString() + u'>'); }

  UChar32 readLegacyOctal() {
    int value = 0;
    int digits = 0;
    while (!atEnd() && cur() >= u'0' && cur() <= u'7' && digits < 3) {
      const int next = value * 8 + (cur().unicode() - u'0');
      // Stops before the value passes 255: "\400" gives U+0020 from "\40" and leaves the "0" as a
      // literal.
      if (next > 0377) break;
      value = next;
      ++digits;
      ++m_pos;
    }
    return value;
  }

  // The escapes shared by atoms and classes; m_pos is just after the backslash.
  ClassAtom parseCharacterEscape(bool inClass) {
    ClassAtom a;
    const QChar c = cur();
    ++m_pos;
    switch (c.unicode()) {
      case u'd':
      case u'D':
      case u's':
      case u'S':
      case u'w':
      case u'W': {
        a.isSet = true;
        const char16_t lower = QChar(c).toLower().unicode();
        a.set = lower == u'd' ? digitSet() : lower == u's' ? whiteSpaceSet() : wordSet();
        if (c.isUpper()) a.set.complement();
        return a;
      }
      case u'p':
      case u'P':
        // Without the u flag "\p" is just the letter p, handled by the shared code after the
        // switch.
        if (!m_o.unicode) break;
        a.isSet = true;
        a.set = propertySet();
        if (c == u'P') a.set.complement();
        return a;
      case u'f':
        a.codePoint = 0x0C;
        return a;
      case u'n':
        a.codePoint = 0x0A;
        return a;
      case u'r':
        a.codePoint = 0x0D;
        return a;
      case u't':
        a.codePoint = 0x09;
        return a;
      case u'v':
        a.codePoint = 0x0B;
        return a;
      case u'c':
        if (!atEnd() && (isAsciiLetter(cur()) || (inClass && !m_o.unicode && (cur().isDigit() || cur() == u'_')))) {
          // Keeps the low five bits: "\cJ" is 74 % 32 = 10, a line feed, and "\cj" gives the same.
          a.codePoint = cur().unicode() % 32;
          ++m_pos;
          return a;
        }
        if (m_o.unicode) fail(u"invalid unicode escape"_s);
        // "\c" without a letter is a backslash; the "c" is read again as itself.
        --m_pos;
        a.codePoint = u'\\';
        return a;
      case u'0':
        if (atEnd() || cur() < u'0' || cur() > u'9') {
          a.codePoint = 0;
          return a;
        }
        if (m_o.unicode) fail(u"invalid decimal escape"_s);
        // Steps back so the octal reader sees the leading zero as well: "\012" yields 10.
        --m_pos;
        a.codePoint = readLegacyOctal();
        return a;
      case u'x':
        if (m_pos + 1 < m_p.size() && hexValue(m_p[m_pos]) >= 0 && hexValue(m_p[m_pos + 1]) >= 0) {
          a.codePoint = hexValue(m_p[m_pos]) * 16 + hexValue(m_p[m_pos + 1]);
          m_pos += 2;
          return a;
        }
        if (m_o.unicode) fail(u"invalid escape"_s);
        break;
      case u'u': {
        const qsizetype at = m_pos;
        if (readUnicodeEscape(a.codePoint)) return a;
        m_pos = at;
        if (m_o.unicode) fail(u"invalid unicode escape"_s);
        break;
      }
      case u'b':
        if (inClass) {
          a.codePoint = 0x08;
          return a;
        }
        break;
      case u'-':
        if (inClass) {
          a.codePoint = u'-';
          return a;
        }
        break;
      default:
        // A class has no back-references, so digits are always octal or literal here.
        if ((c >= u'1' && c <= u'9') && inClass) {
          if (m_o.unicode) fail(u"invalid class escape"_s);
          --m_pos;
          a.codePoint = c >= u'8' ? (++m_pos, c.unicode()) : readLegacyOctal();
          return a;
        }
        break;
    }
    if (m_o.unicode && !isSyntaxCharacter(c.unicode())) fail(u"invalid escape"_s);
    --m_pos;
    a.codePoint = readSourceCodePoint();
    return a;
  }

  // After "\u": XXXX (joining an escaped surrogate pair) or, with the u flag, {X...}.
  bool readUnicodeEscape(UChar32 &out) {
    if (m_o.unicode && !atEnd() && cur() == u'{') {
      qsizetype i = m_pos + 1;
      qint64 v = 0;
      while (i < m_p.size() && hexValue(m_p[i]) >= 0) {
        v = v * 16 + hexValue(m_p[i]);
        // Checked on each digit, so v cannot overflow and leading zeros remain allowed.
        if (v > kMaxCodePoint) return false;
        ++i;
      }
      if (i == m_pos + 1 || i >= m_p.size() || m_p[i] != u'}') return false;
      m_pos = i + 1;
      out = static_cast<UChar32>(v);
      return true;
    }
    auto four = [&](qsizetype at, UChar32 &v) {
      if (at + 4 > m_p.size()) return false;
      v = 0;
      for (qsizetype i = at; i < at + 4; ++i) {
        const int h = hexValue(m_p[i]);
        if (h < 0) return false;
        v = v * 16 + h;
      }
      return true;
    };
    UChar32 v = 0;
    if (!four(m_pos, v)) return false;
    m_pos += 4;
    UChar32 low = 0;
    if (U16_IS_LEAD(v) && m_pos + 1 < m_p.size() && m_p[m_pos] == u'\\' && m_p[m_pos + 1] == u'u' &&
        four(m_pos + 2, low) && U16_IS_TRAIL(low)) {
      m_pos += 6;
      v = U16_GET_SUPPLEMENTARY(v, low);
    }
    out = v;
    return true;
  }

  UnicodeSet propertySet() {
    if (atEnd() || cur() != u'{') fail(u"invalid property name"_s);
    const qsizetype close = m_p.indexOf(u'}', m_pos);
    if (close < 0) fail(u"invalid property name"_s);
    const QStringView name = m_p.mid(m_pos + 1, close - m_pos - 1);
    bool ok = !name.isEmpty();
    // Restricting the characters keeps the name from closing the brace and adding set syntax of
    // its own to the text given to ICU. "=" is needed for forms such as Script=Greek.
    for (QChar ch : name)
      if (!(isAsciiLetter(ch) || (ch >= u'0' && ch <= u'9') || ch == u'_' || ch == u'=')) ok = false;
    if (!ok) fail(u"invalid property name"_s);
    m_pos = close + 1;
    const QString text = u"[\\p{"_s + name.toString() + u"}]"_s;
    UErrorCode status = U_ZERO_ERROR;
    // The UnicodeString only aliases the buffer of text, so text must live until the set has been
    // built.
    UnicodeSet set(icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size())),
                   status);
    if (U_FAILURE(status)) fail(u"invalid property name"_s);
    return set;
  }

  ClassAtom parseClassAtom() {
    if (cur() == u'\\') {
      ++m_pos;
      if (atEnd()) fail(u"\\ at end of pattern"_s);
      return parseCharacterEscape(true);
    }
    ClassAtom a;
    // With the u flag a raw surrogate pair is one atom; without it each UTF-16 unit is an atom of
    // its own.
    if (m_o.unicode) {
      a.codePoint = readSourceCodePoint();
    } else {
      a.codePoint = cur().unicode();
      ++m_pos;
    }
    return a;
  }

  void parseClass() {
    ++m_pos;  // '['
    const bool negated = !atEnd() && cur() == u'^';
    if (negated) ++m_pos;
    UnicodeSet set;
    auto add = [&set](const ClassAtom &a) {
      if (a.isSet)
        set.addAll(a.set);
      else
        set.add(a.codePoint);
    };
    for (;;) {
      if (atEnd()) fail(u"unterminated character class"_s);
      // A "]" closes the class even in first place, so "[]" matches nothing and "[^]" matches any
      // code point.
      if (cur() == u']') {
        ++m_pos;
        break;
      }
      const ClassAtom first = parseClassAtom();
      // A hyphen makes a range only when another atom follows; in "[a-]" it is a literal.
      if (!atEnd() && cur() == u'-' && m_pos + 1 < m_p.size() && m_p[m_pos + 1] != u']') {
        ++m_pos;
        const ClassAtom last = parseClassAtom();
        if (first.isSet || last.isSet) {
          if (m_o.unicode) fail(u"invalid character class range"_s);
          // Without the u flag "[\w-z]" is not a range but the union of \w, "-" and "z".
          add(first);
          set.add(u'-');
          add(last);
        } else {
          if (first.codePoint > last.codePoint) fail(u"range out of order in character class"_s);
          set.add(first.codePoint, last.codePoint);
        }
      } else {
        add(first);
      }
    }
    // The closure must come before the complement. For [^a] with ignoreCase, {a} grows to include
    // "A" and both are then excluded; the other way round, "A" in the complement would bring "a"
    // back.
    if (m_o.ignoreCase) set = caseClosure(set, m_o.unicode);
    if (negated) set.complement();
    appendSet(m_out, set);
  }

  // Shared by \w, \W and the word boundaries, which therefore agree on what a word character is.
  UnicodeSet wordSet() const {
    UnicodeSet s;
    s.add(u'a', u'z').add(u'A', u'Z').add(u'0', u'9').add(u'_');
    // With both i and u, \w also takes what folds onto a word character (U+017F, U+212A).
    if (m_o.ignoreCase && m_o.unicode) s = caseClosure(s, true);
    return s;
  }

  static UnicodeSet whiteSpaceSet() {
    // Built once, on first use. The class body may hold only single characters and ranges, since
    // isSet is not looked at; a \s in it would re-enter this initialisation, and a trailing "-"
    // would read past the end.
    static const UnicodeSet set = [] {
      // The conventions' class body, read by this translator so that it means here
      // exactly what it means to a JavaScript engine.
      Translator body(QStringView(static_cast<const char16_t *>(text::kWhiteSpaceClassBody)), {});
      body.m_state.assign(1, GroupState::Unseen);
      UnicodeSet s;
      while (!body.atEnd()) {
        const ClassAtom a = body.parseClassAtom();
        if (!body.atEnd() && body.cur() == u'-') {
          ++body.m_pos;
          const ClassAtom b = body.parseClassAtom();
          s.add(a.codePoint, b.codePoint);
        } else {
          s.add(a.codePoint);
        }
      }
      return s;  // not frozen: a copy of a frozen set stays frozen and ignores edits
    }();
    return set;
  }

  QStringView m_p;
  TranslateOptions m_o;
  qsizetype m_pos = 0;
  QString m_out;
  int m_totalGroups = 0;
  // Groups opened so far; the latest value is the number of the newest group.
  int m_openedGroups = 0;
  bool m_hasNamedGroups = false;
  bool m_hasBackReferences = false;
  // ICU groups written so far, sentinels included.
  int m_icuGroups = 0;
  // Indexed by source group number; entry 0 stays 0, the whole match in both numberings.
  QList<int> m_icuIndex;
  int m_lookBehind = 0;
  int m_nesting = 0;
  QList<std::pair<QString, int>> m_names;
  std::vector<GroupState> m_state;
  // Points to the local lists of the parseDisjunction calls now running, innermost last; an entry
  // is valid only while its call lasts.
  std::vector<std::vector<int> *> m_levels;
};

}  // namespace

// Syntax errors are reported in the error field of the result, not thrown.
Translation translate(QStringView pattern, TranslateOptions options) {
  return Translator(pattern, options).run();
}

}  // namespace tuvo::regex_detail
