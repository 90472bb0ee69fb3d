/*
 * Cuts a calculation text into tokens from left to right. tokenize() calls nextToken() until the
 * cursor reaches the end of the text, then adds an empty Eof token. nextToken() picks the kind
 * from the current character and a little lookahead, in a fixed order of tests, and hands numbers
 * to decimalNumber() or basedNumber(). Tokens of the text are built by make(), which also moves
 * the cursor to the token's end, so neighbouring tokens touch without gap or overlap.
 */
#include "calc/text/calc_lexer.h"

#include "calc/text/calc_number_text.h"
#include "calc/units/currencies.h"

namespace tuvo {
namespace {

bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// 99 is above each base in use, so isBaseDigit() turns down a non-digit with the same comparison
// that turns down a digit too large for the base.
int digitValue(char16_t c) {
  if (isDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 99;
}

bool isBaseDigit(char16_t c, int base) {
  return c != 0 && digitValue(c) < base;
}

constexpr const char16_t *kTwoCharOperators[] = {u"**", u"==", u"!=", u"<=", u">=", u"<<", u">>", u"->"};

}  // namespace

QString tokenTypeName(TokenType type) {
  // Indexed by the enum value, so the order must match TokenType; a new kind needs its name at the
  // same place.
  static const char *const kNames[] = {"number", "identifier", "currencySymbol", "operator",   "percent", "lparen",
                                       "rparen", "comma",      "comment",        "whitespace", "unknown", "eof"};
  return u"TokenType."_qs + QString::fromLatin1(kNames[static_cast<int>(type)]);
}

bool isCalcBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x2009;
}

bool isCalcOperatorChar(char16_t c) {
  return QStringView(u"+-*/^<>=!:&|×÷−").contains(QChar(c));
}

bool isCalcIdentifierChar(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == 0x00B0) return true;
  // Other non-ASCII characters count as letters, which makes "km²" one word. Currency and operator
  // signs are held out, or "a−b" would be a single identifier.
  return c > 0x7F && !isCurrencySymbol(c) && !isCalcOperatorChar(c);
}

// The end is exclusive. Scanners call this once they know where the token stops and fill in its
// value afterwards.
CalcToken CalcLexer::make(TokenType type, qsizetype start, qsizetype end) {
  m_position = end;
  return CalcToken{type, m_source.mid(start, end - start).toString(), start, end, std::nullopt};
}

// ",\d{3}(?!\d)|(?:,\d{2})+,\d{3}(?!\d)" anchored at the comma.
bool CalcLexer::groupPatternAt(qsizetype comma) const {
  // The last look rejects a fourth digit, so "1,2345" is 1, a comma and 2345.
  auto threeThenEnd = [&](qsizetype i) {
    return at(i) == u',' && isDigit(at(i + 1)) && isDigit(at(i + 2)) && isDigit(at(i + 3)) && !isDigit(at(i + 4));
  };
  if (threeThenEnd(comma)) return true;
  qsizetype i = comma;
  bool pairs = false;
  // Steps over groups of two digits. In "12,34,567" it takes ",34" and lands on the second comma,
  // where ",567" closes the number. "1,23" has a pair but no closing three, so its comma stays a
  // separator.
  while (at(i) == u',' && isDigit(at(i + 1)) && isDigit(at(i + 2)) && !isDigit(at(i + 3))) {
    pairs = true;
    i += 3;
  }
  // (?:,\d{2})+ backtracks, but a pair group followed by a digit never fits, so greedy is exact.
  return pairs && threeThenEnd(i);
}

CalcToken CalcLexer::nextToken() {
  const qsizetype p = m_position;
  const qsizetype size = m_source.size();
  const char16_t c = at(p);
  const char16_t n = p + 1 < size ? at(p + 1) : 0;
  if (isCalcBlank(c)) {
    qsizetype e = p + 1;
    while (e < size && isCalcBlank(at(e))) ++e;
    return make(TokenType::Whitespace, p, e);
  }
  // Tested before the operators, or the slashes would come out as two divisions.
  if (c == u'/' && n == u'/') return make(TokenType::Comment, p, size);
  // "2 # note" holds a comment, while the # in "a#b" and "#12" becomes an Unknown token.
  if (c == u'#' && (p == 0 || isCalcBlank(at(p - 1))) && !isDigit(n)) return make(TokenType::Comment, p, size);
  if (c == u'"') {
    // Without a closing quote the comment runs to the end of the text.
    qsizetype close = m_source.indexOf(u'"', p + 1);
    return make(TokenType::Comment, p, close < 0 ? size : close + 1);
  }
  if (isCurrencySymbol(c)) return make(TokenType::CurrencySymbol, p, p + 1);
  if (c == u'0' && p + 2 < size) {
    const char16_t letter = QChar::toLower(n);
    const int base = letter == u'b' ? 2 : letter == u'o' ? 8 : letter == u'x' ? 16 : 0;
    // A valid digit must follow the prefix; "0x" alone goes on to decimalNumber() and gives 0,
    // then the word x.
    if (base != 0 && isBaseDigit(at(p + 2), base)) return basedNumber(p, base);
  }
  if (isDigit(c) || (c == u'.' && isDigit(n))) return decimalNumber(p);
  if (isCalcIdentifierChar(c)) {
    qsizetype e = p + 1;
    while (e < size && (isCalcIdentifierChar(at(e)) || isDigit(at(e)))) ++e;
    return make(TokenType::Identifier, p, e);
  }
  if (c == u'%') return make(TokenType::Percent, p, p + 1);
  if (c == u'(' || c == u'[') return make(TokenType::LParen, p, p + 1);
  if (c == u')' || c == u']') return make(TokenType::RParen, p, p + 1);
  if (c == u',' || c == u';') return make(TokenType::Comma, p, p + 1);
  // Pairs come before single signs, so "<=>" is "<=" and ">".
  for (const char16_t *op : kTwoCharOperators) {
    if (c == op[0] && n == op[1]) return make(TokenType::Operator, p, p + 2);
  }
  if (isCalcOperatorChar(c)) return make(TokenType::Operator, p, p + 1);
  return make(TokenType::Unknown, p, p + 1);
}

CalcToken CalcLexer::decimalNumber(qsizetype start) {
  QString digits;
  qsizetype i = start;
  while (true) {
    const char16_t c = at(i);
    if (isDigit(c)) {
      digits += QChar(c);
      ++i;
    } else if (c == u'_' && isDigit(at(i + 1))) {
      ++i;
    } else if (c == u',' && i > 0 && isDigit(at(i - 1)) && groupPatternAt(i)) {
      ++i;
    } else {
      break;
    }
  }
  if (at(i) == u'.' && isDigit(at(i + 1))) {
    digits += u'.';
    ++i;
    while (isDigit(at(i))) digits += QChar(at(i++));
  }
  if (at(i) == u'e' || at(i) == u'E') {
    // j looks ahead while i stays at the e, so "2e+" leaves the e and the sign to be tokens of
    // their own.
    qsizetype j = i + 1;
    const char16_t sign = at(j);
    if (sign == u'+' || sign == u'-') ++j;
    if (isDigit(at(j))) {
      digits += u'e';
      if (sign == u'+' || sign == u'-') digits += QChar(sign);
      while (isDigit(at(j))) digits += QChar(at(j++));
      i = j;
    }
  }
  double factor = 1;
  const char16_t m = at(i);
  if ((m == u'k' || m == u'm' || m == u'M') && i < m_source.size()) {
    const char16_t after = at(i + 1);
    // The suffix must end the word: "5k)" is 5000, but "5km" is 5 and the word km.
    const bool free = i + 1 >= m_source.size() || !(isCalcIdentifierChar(after) || isDigit(after));
    if (free) {
      factor = m == u'k' ? 1000 : 1000000;
      ++i;
    }
  }
  CalcToken token = make(TokenType::Number, start, i);
  // "1.5M" is 1.5 * 1000000 = 1500000; the token's text keeps the suffix.
  if (auto v = readDecimal(digits)) token.value = *v * factor;
  return token;
}

CalcToken CalcLexer::basedNumber(qsizetype start, int base) {
  QString digits;
  // Skips the prefix. Reading stops at a digit too large for the base, so "0b102" gives 2 from
  // "10" and then a second number, 2.
  qsizetype i = start + 2;
  while (true) {
    const char16_t c = at(i);
    if (isBaseDigit(c, base)) {
      digits += QChar(c);
      ++i;
    } else if (c == u'_' && isBaseDigit(at(i + 1), base)) {
      ++i;
    } else {
      break;
    }
  }
  CalcToken token = make(TokenType::Number, start, i);
  token.value = readBasedInteger(digits, base);
  return token;
}

QList<CalcToken> tokenize(QStringView text) {
  QList<CalcToken> tokens;
  CalcLexer lexer(text);
  while (lexer.position() < text.size()) {
    CalcToken t = lexer.nextToken();
    // An empty token would leave the cursor in place and the loop would not end.
    if (t.end <= t.start) break;
    tokens.append(std::move(t));
  }
  tokens.append(CalcToken{TokenType::Eof, QString(), text.size(), text.size(), std::nullopt});
  return tokens;
}

}  // namespace tuvo
