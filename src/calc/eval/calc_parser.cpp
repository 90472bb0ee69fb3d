/*
 * Turns one line of a note into a syntax tree by recursive descent over a token list. Each level
 * of precedence has its own method, which calls the next tighter one: or, and, comparison,
 * bitwise, conversion, sum, adjacent quantities, of, product, unary, power, postfix, primary. They
 * share one cursor, m_position: looking ahead leaves it alone, taking a token moves it, and a
 * trial parse that fails has to put it back. Variables are asked about while parsing, so the same
 * text can give another tree once a name is defined. Syntax errors are thrown as CalcError.
 */
#include "calc/eval/calc_parser.h"

#include "calc/calc_words.h"
#include "calc/units/currencies.h"
#include "calc/units/unit_table.h"

#include <cmath>

namespace tuvo {
namespace {

using Kind = CalcNode::Kind;

// The comparison is exact, so the caller lower-cases the word first. An empty result lets the
// caller go on to try a unit.
std::optional<NumericNotation> notationOf(QStringView lower) {
  if (lower == u"binary" || lower == u"bin") return NumericNotation::Binary;
  if (lower == u"octal" || lower == u"oct") return NumericNotation::Octal;
  if (lower == u"hexadecimal" || lower == u"hex") return NumericNotation::Hexadecimal;
  if (lower == u"decimal" || lower == u"dec") return NumericNotation::Decimal;
  if (lower == u"scientific" || lower == u"sci") return NumericNotation::Scientific;
  return std::nullopt;
}

// Digits after the last "." when the literal ends in "." and digits ("1.50" → 2).
int literalDecimals(const QString &text) {
  const qsizetype dot = text.lastIndexOf(u'.');
  if (dot < 0 || dot == text.size() - 1) return 0;
  // isDigit() accepts digits of other scripts, so the code point test narrows it to ASCII. An
  // exponent also ends the count: "1.5e3" meets the e and gives 0.
  for (qsizetype i = dot + 1; i < text.size(); ++i)
    if (!text[i].isDigit() || text[i].unicode() > u'9') return 0;
  return static_cast<int>(text.size() - dot - 1);
}

QString lower(const CalcToken &t) {
  return t.text.toLower();
}

// Counts nesting on the way down and back up, whatever leaves the scope.
class NestingGuard {
public:
  explicit NestingGuard(int &nesting) : m_nesting(nesting) {
    if (++m_nesting > CalcParser::kMaxNesting) {
      // The destructor does not run when the constructor throws, so the count is taken back by
      // hand. Otherwise parseImplicitSum() and parseRootOrLog(), which catch the error and carry
      // on, would leave the counter one too high.
      --m_nesting;
      throw CalcError(u"too deeply nested"_qs);
    }
  }
  ~NestingGuard() { --m_nesting; }
  NestingGuard(const NestingGuard &) = delete;
  NestingGuard &operator=(const NestingGuard &) = delete;

private:
  int &m_nesting;
};

}  // namespace

// Works from syntax alone, without evaluating: "5 km + 300 m" is a length because both sides
// agree. A product, a name or a plain number gives nothing, and callers then look for units
// without a hint.
std::optional<Dimension> expressionDimension(const CalcNodePtr &node) {
  if (node->is(Kind::Unit) || node->is(Kind::ToUnit)) return node->unit.dimension();
  if (node->is(Kind::Binary) && (node->text == u"+" || node->text == u"-")) {
    auto l = expressionDimension(node->a());
    auto r = expressionDimension(node->b());
    if (l && r && *l == *r) return l;
  }
  return std::nullopt;
}

CalcParser::CalcParser(QStringView text, const UnitTable &catalogue, VariableTest isVariable)
    : m_catalogue(catalogue), m_isVariable(std::move(isVariable)) {
  // Whitespace and comments are dropped here, so the offset in tok(k) counts meaningful tokens
  // only.
  for (CalcToken &t : tokenize(text)) {
    if (t.type != TokenType::Whitespace && t.type != TokenType::Comment) m_tokens.append(std::move(t));
  }
}

// Clamps to the last token, so looking past the end keeps returning it and callers need no bounds
// check. The list must hold at least one token.
const CalcToken &CalcParser::tok(int k) const {
  const qsizetype i = std::min<qsizetype>(m_position + k, m_tokens.size() - 1);
  return m_tokens.at(i);
}

// Staying put on Eof keeps m_position inside the list however often a caller advances.
void CalcParser::advance() {
  if (tok().type != TokenType::Eof) ++m_position;
}

// The word must be passed in lower case, while the variable test sees the spelling as typed. A
// variable named "per" therefore stops acting as a keyword here.
bool CalcParser::isWordAt(QStringView word, int k) const {
  const CalcToken &t = tok(k);
  return t.type == TokenType::Identifier && lower(t) == word && !m_isVariable(t.text);
}

bool CalcParser::isFreeIdentifier(int k) const {
  const CalcToken &t = tok(k);
  return t.type == TokenType::Identifier && !m_isVariable(t.text);
}

bool CalcParser::isOperatorAt(QStringView op, int k) const {
  const CalcToken &t = tok(k);
  return t.type == TokenType::Operator && t.text == op;
}

void CalcParser::failUnexpected() const {
  throw CalcError(u"unexpected \""_qs + tok().text + u'"');
}

// parseStatement() stops at the first token it cannot use, so leftovers have to be refused here;
// otherwise "2 + 3 )" would pass as 5.
CalcNodePtr CalcParser::parseLine() {
  if (tok().type == TokenType::Eof) throw CalcError(u"empty"_qs);
  CalcNodePtr node = parseStatement();
  if (tok().type != TokenType::Eof) failUnexpected();
  return node;
}

CalcNodePtr CalcParser::parseStatement() {
  NestingGuard guard(m_nesting);
  // The name and the operator after it are both needed to tell an assignment from an ordinary
  // expression. Parentheses and call arguments also come through here, so an assignment can stand
  // inside them.
  if (tok(0).type == TokenType::Identifier && tok(1).type == TokenType::Operator &&
      calcwords::isAssignmentStart(tok(0).text, tok(1).text)) {
    const QString name = tok(0).text;
    advance();
    advance();
    if (tok().type == TokenType::Eof) throw CalcError(u"assignment has no value"_qs);
    return makeNode(Kind::Assign, name, {parseOr()});
  }
  return parseOr();
}

// Like the other binary levels, this folds to the left: "a or b or c" becomes (or (or a b) c).
CalcNodePtr CalcParser::parseOr() {
  CalcNodePtr left = parseAnd();
  while (isWordAt(u"or")) {
    advance();
    left = makeNode(Kind::Binary, u"or"_qs, {left, parseAnd()});
  }
  return left;
}

CalcNodePtr CalcParser::parseAnd() {
  CalcNodePtr left = parseEquality();
  while (isWordAt(u"and")) {
    advance();
    left = makeNode(Kind::Binary, u"and"_qs, {left, parseEquality()});
  }
  return left;
}

CalcNodePtr CalcParser::parseEquality() {
  CalcNodePtr left = parseBitwise();
  while (tok().type == TokenType::Operator) {
    const QString op = tok().text;
    if (op != u"=" && op != u"==" && op != u"!=" && op != u"<" && op != u">" && op != u"<=" && op != u">=") break;
    advance();
    // An = that did not start an assignment is stored as ==, so the tree has one spelling for
    // equality. Chains group to the left: "1 < 2 < 3" compares the result of 1 < 2 with 3.
    left = makeNode(Kind::Binary, op == u"=" ? u"=="_qs : op, {left, parseBitwise()});
  }
  return left;
}

// Binds looser than sums and conversions, so "1 + 2 << 3" shifts 3, not 2.
CalcNodePtr CalcParser::parseBitwise() {
  CalcNodePtr left = parseConversion();
  while (true) {
    QString op;
    if (tok().type == TokenType::Operator &&
        (tok().text == u"&" || tok().text == u"|" || tok().text == u"<<" || tok().text == u">>")) {
      op = tok().text;
    } else if (isWordAt(u"xor")) {
      op = u"xor"_qs;
    } else {
      break;
    }
    advance();
    left = makeNode(Kind::Binary, op, {left, parseConversion()});
  }
  return left;
}

// Tries a percentage phrase, then a notation, then a unit, and loops after each success, so "5 km
// to m to ft" converts twice. The order matters: "as" can open all three forms, and the unit form
// throws when nothing fits after "to".
CalcNodePtr CalcParser::parseConversion() {
  CalcNodePtr left = parseAdditive();
  while (true) {
    // as-percent-of: "as" [a|an] (% | percent | pct) (of | on | off)
    if (isWordAt(u"as")) {
      int k = 1;
      // The article is tested by spelling, not through isWordAt(), so a variable named "a" does
      // not break "as a % of".
      if (tok(k).type == TokenType::Identifier && (lower(tok(k)) == u"a" || lower(tok(k)) == u"an")) ++k;
      const bool percent =
          tok(k).type == TokenType::Percent ||
          (tok(k).type == TokenType::Identifier && (lower(tok(k)) == u"percent" || lower(tok(k)) == u"pct"));
      if (percent) {
        const QString word = lower(tok(k + 1));
        if (word == u"of" || word == u"on" || word == u"off") {
          // Takes the connector, the optional article, the percent word and the final word: in "3
          // as a % of 12", k is 2 and four tokens go.
          for (int i = 0; i <= k + 1; ++i) advance();
          left = makeNode(Kind::AsPercent, word, {left, parseAdditive()});
          continue;
        }
      }
    }
    const bool connector =
        isOperatorAt(u"->") || isWordAt(u"to") || isWordAt(u"into") || isWordAt(u"in") || isWordAt(u"as");
    if (connector && tok(1).type == TokenType::Identifier) {
      if (auto notation = notationOf(lower(tok(1)))) {
        advance();
        advance();
        left = notationNode(left, *notation);
        continue;
      }
    }
    if (!isConversionConnector(left)) break;
    const QString connectorText = tok().text;
    advance();
    const auto dimension = expressionDimension(left);
    // A spelling shared by several units is first looked up with the left side's dimension. If
    // that finds nothing, a unit of another dimension is accepted too, and the node is built even
    // though the two differ.
    auto match = compoundUnitAt(0, dimension, false);
    if (!match && dimension) match = compoundUnitAt(0, std::nullopt, false);
    if (match) {
      for (int i = 0; i < match->tokens; ++i) advance();
      left = makeNode(Kind::ToUnit, {}, {left}, match->unit);
      continue;
    }
    // For an aggregate word, a code that looks like a currency but has no catalogue entry still
    // becomes a unit instead of an error.
    if (isAggregateTarget(left, 0)) {
      const QString code = tok().text.toUpper();
      advance();
      left = makeNode(Kind::ToUnit, {}, {left}, CompoundUnit(unknownCurrencyUnit(code)));
      continue;
    }
    throw CalcError(u"expected a unit after \""_qs + connectorText + u'"');
  }
  return left;
}

CalcNodePtr CalcParser::parseAdditive() {
  CalcNodePtr left = parseImplicitSum();
  while (true) {
    QString op;
    if (isOperatorAt(u"+") || isWordAt(u"plus") || isWordAt(u"with")) {
      op = u"+"_qs;
    } else if (isOperatorAt(u"-") || isOperatorAt(u"−") || isWordAt(u"minus") || isWordAt(u"subtract") ||
               isWordAt(u"without")) {
      op = u"-"_qs;
    } else {
      break;
    }
    advance();
    left = makeNode(Kind::Binary, op, {left, parseImplicitSum()});
  }
  return left;
}

// Joins quantities written side by side: "5 ft 3 in" becomes 5 ft + 3 in. This binds tighter than
// + and -, so "5 ft 3 in - 1 ft" subtracts from the whole length.
CalcNodePtr CalcParser::parseImplicitSum() {
  CalcNodePtr sum = parseOf();
  if (!sum->is(Kind::Unit)) return sum;
  const Dimension dimension = sum->unit.dimension();
  while (tok().type == TokenType::Number || tok().type == TokenType::CurrencySymbol) {
    // The next term is only a trial. If it throws or has another dimension, the cursor returns
    // here and the tokens stay for the caller; the nesting count needs no such care, as the guards
    // restore it while unwinding.
    const int saved = m_position;
    CalcNodePtr next;
    try {
      next = parseOf();
    } catch (const CalcError &) {
      m_position = saved;
      break;
    }
    if (!next->is(Kind::Unit) || !(next->unit.dimension() == dimension)) {
      m_position = saved;
      break;
    }
    sum = makeNode(Kind::Binary, u"+"_qs, {sum, next});
  }
  return sum;
}

// Sits between sums and products: "20% of 50 + 5" is (20% of 50) + 5, while "20% of 2 * 50" takes
// the product 100 as its whole.
CalcNodePtr CalcParser::parseOf() {
  CalcNodePtr left = parseMultiplicative();
  while (isWordAt(u"of") || isWordAt(u"off") || isWordAt(u"on")) {
    const QString word = lower(tok());
    advance();
    if (isWordAt(u"what") && isWordAt(u"is", 1)) {
      advance();
      advance();
      left = makeNode(Kind::PercentOfWhat, word, {left, parseMultiplicative()});
    } else {
      left = makeNode(Kind::Binary, word, {left, parseMultiplicative()});
    }
  }
  return left;
}

CalcNodePtr CalcParser::parseMultiplicative() {
  CalcNodePtr left = parseUnary();
  while (true) {
    QString op;
    const CalcToken &t = tok();
    if (isOperatorAt(u"*") || isOperatorAt(u"×")) {
      op = u"*"_qs;
      advance();
    } else if (isOperatorAt(u"/") || isOperatorAt(u"÷")) {
      op = u"/"_qs;
      advance();
    } else if (isWordAt(u"times") || isWordAt(u"mul")) {
      op = u"*"_qs;
      advance();
    } else if (isFreeIdentifier(0) && lower(t) == u"x" &&
               (tok(1).type == TokenType::Number || tok(1).type == TokenType::CurrencySymbol ||
                tok(1).type == TokenType::LParen)) {
      // The letter multiplies only before a number, a currency symbol or a parenthesis, and only
      // while no variable has that name. Elsewhere it stays an ordinary word.
      op = u"*"_qs;
      advance();
    } else if (isWordAt(u"multiply") || isWordAt(u"multiplied")) {
      op = u"*"_qs;
      advance();
      if (isWordAt(u"by")) advance();
    } else if (isWordAt(u"over") || isWordAt(u"per")) {
      op = u"/"_qs;
      advance();
    } else if (isWordAt(u"divide") || isWordAt(u"divided")) {
      op = u"/"_qs;
      advance();
      if (isWordAt(u"by")) advance();
    } else if (isWordAt(u"mod")) {
      op = u"mod"_qs;
      advance();
    } else if (t.type == TokenType::LParen) {
      op = u"*"_qs;  // implicit: 2(3 + 4); the parenthesis stays for the operand
    } else {
      break;
    }
    // An implicit product ranks with * and /, so "12 / 2(3)" folds to (12 / 2) * 3 = 18.
    left = makeNode(Kind::Binary, op, {left, parseUnary()});
  }
  return left;
}

CalcNodePtr CalcParser::parseUnary() {
  // Signs, "not" and prefix functions recurse straight back into this method, so a long run of
  // minus signs has to count as nesting even without parentheses.
  NestingGuard guard(m_nesting);
  if (isOperatorAt(u"-") || isOperatorAt(u"−")) {
    advance();
    // The operand reaches parsePower() before the sign is applied, so "-2 ^ 2" is -(2 ^ 2) = -4.
    return makeNode(Kind::Unary, u"-"_qs, {parseUnary()});
  }
  if (isOperatorAt(u"+")) {
    advance();
    return parseUnary();
  }
  if (isWordAt(u"not")) {
    advance();
    return makeNode(Kind::Unary, u"not"_qs, {parseUnary()});
  }
  // Comes before the prefix functions so that a word followed by a degree and a parenthesis is not
  // taken as a call with one operand.
  if (CalcNodePtr call = parseRootOrLog()) return call;
  // Without a parenthesis the function takes one unary operand, so for such a name f, "f 16 + 9"
  // is f(16) + 9. With one, parsePrimary() reads a normal argument list.
  if (isFreeIdentifier(0) && calcwords::isPrefixFunction(lower(tok())) && tok(1).type != TokenType::LParen) {
    const QString name = lower(tok());
    advance();
    return makeNode(Kind::Call, name, {parseUnary()});
  }
  return parsePower();
}

// Reads "root 3 (27)" and "log 2 (8)". It returns null with the cursor back in place when the form
// is not met: in "log(8)" the parenthesis is consumed as the degree and none follows, so the text
// is read again as an ordinary call.
CalcNodePtr CalcParser::parseRootOrLog() {
  if (!isWordAt(u"root") && !isWordAt(u"log")) return {};
  const int saved = m_position;
  if (m_noRootOrLogAt.contains(saved)) return {};
  const bool root = lower(tok()) == u"root";
  advance();
  CalcNodePtr degree;
  try {
    // parsePower() stops in front of a parenthesis. parseMultiplicative() would take "2 (8)" as an
    // implicit product and leave no argument.
    degree = parsePower();
  } catch (const CalcError &) {
    degree = nullptr;
  }
  if (!degree || tok().type != TokenType::LParen) {
    // The same attempt at the same place always ends the same way; remembering it keeps
    // nested "log (log (…" lines linear.
    m_noRootOrLogAt.insert(saved);
    m_position = saved;
    return {};
  }
  CalcNodePtr argument = parsePrimary();
  // The argument order is the one callFunction() expects: the degree comes first for root, the
  // base second for log, so "log 2 (8)" is log(8, 2) = 3.
  if (root) return makeNode(Kind::Call, u"root"_qs, {degree, argument});
  return makeNode(Kind::Call, u"log"_qs, {argument, degree});
}

CalcNodePtr CalcParser::parsePower() {
  CalcNodePtr base = parsePostfix();
  if (isOperatorAt(u"^") || isOperatorAt(u"**")) {
    advance();
    // Reading the exponent with parseUnary() allows "2^-3" and groups to the right: "2^3^2" is
    // 2^(3^2) = 512.
    return makeNode(Kind::Binary, u"^"_qs, {base, parseUnary()});
  }
  return base;
}

// Suffixes pile up from left to right, each wrapping the node built so far, so "3!%" is the
// percentage of a factorial.
CalcNodePtr CalcParser::parsePostfix() {
  CalcNodePtr node = parsePrimary();
  while (true) {
    if (tok().type == TokenType::Percent) {
      advance();
      node = makeNode(Kind::Percent, {}, {node});
    } else if (isOperatorAt(u"!")) {
      advance();
      node = makeNode(Kind::Call, u"fact"_qs, {node});
    } else if (isWordAt(u"percent") || isWordAt(u"pct")) {
      advance();
      node = makeNode(Kind::Percent, {}, {node});
    } else if (isFreeIdentifier(0) && calcwords::scaleWordFactor(lower(tok())) > 0) {
      const double factor = calcwords::scaleWordFactor(lower(tok()));
      advance();
      if (node->is(Kind::Number)) {
        // A scale word folds into a literal and resets its decimals: 2.5 with a factor of 1000
        // becomes the literal 2500 with 0 decimals. Other operands get a product node instead.
        node = numberNode(node->value * factor, 0);
      } else {
        node = makeNode(Kind::Binary, u"*"_qs, {node, numberNode(factor, 0)});
      }
    } else if (node->is(Kind::Name) && (node->text.toLower() == u"a" || node->text.toLower() == u"an")) {
      // A name spelled "a" or "an" takes no unit, though the suffixes tested above still apply to
      // it.
      break;
    } else if (auto unit = unitSuffix(node)) {
      node = makeNode(Kind::Unit, {}, {node}, *unit);
    } else {
      break;
    }
  }
  return node;
}

UnitPtr CalcParser::currencyOfSymbol(const CalcToken &token) const {
  const QString code = currencyCodeOfSymbol(token.text.at(0).unicode());
  if (code.isEmpty()) return {};
  return m_catalogue.lookup(code, Dimension::base(Dimension::Currency));
}

CalcNodePtr CalcParser::parsePrimary() {
  const CalcToken t = tok();
  switch (t.type) {
    case TokenType::Number: {
      advance();
      if (!t.value) throw CalcError(u"bad number"_qs);
      return numberNode(*t.value, literalDecimals(t.text));
    }
    case TokenType::CurrencySymbol: {
      UnitPtr currency = currencyOfSymbol(t);
      if (!currency) throw CalcError(u"unknown currency "_qs + t.text);
      advance();
      const CalcToken &next = tok();
      CalcNodePtr operand;
      if (next.type == TokenType::Number || next.type == TokenType::LParen || isOperatorAt(u"-")) {
        // Powers and suffixes bind inside the currency, so "$5^2" is 25 dollars, not a squared
        // unit. A symbol with no operand after it counts as 1.
        operand = parseUnary();
      } else {
        operand = numberNode(1, 0);
      }
      return makeNode(Kind::Unit, {}, {operand}, CompoundUnit(currency));
    }
    case TokenType::LParen: {
      advance();
      CalcNodePtr inner = parseStatement();
      if (tok().type != TokenType::RParen) throw CalcError(u"missing \")\""_qs);
      advance();
      return inner;
    }
    case TokenType::Identifier: {
      // A keyword cannot start an operand unless a variable has that name; leaving the switch
      // leads to the error for an unexpected token.
      if (calcwords::isKeyword(lower(t)) && !m_isVariable(t.text)) break;
      advance();
      // Whether the name is known is not asked here; any word that gets this far becomes a Name
      // node.
      if (tok().type != TokenType::LParen) return nameNode(t.text);
      advance();
      NestingGuard guard(m_nesting);
      QList<CalcNodePtr> args;
      // Empty parentheses give a call with no arguments, as random() allows. After a comma another
      // argument has to follow.
      if (tok().type != TokenType::RParen) {
        while (true) {
          args.append(parseStatement());
          if (tok().type != TokenType::Comma) break;
          advance();
        }
      }
      if (tok().type != TokenType::RParen) throw CalcError(u"missing \")\""_qs);
      advance();
      return makeNode(Kind::Call, lower(t), args);
    }
    default:
      break;
  }
  failUnexpected();
}

bool CalcParser::isAggregateTarget(const CalcNodePtr &left, int k) const {
  if (!left->is(Kind::Name) || !calcwords::isAggregateWord(left->text.toLower())) return false;
  return isFreeIdentifier(k) && looksLikeCurrencyCode(tok(k).text);
}

// The arrow, "to" and "into" always announce a conversion, so a missing unit after them is an
// error. "in" and "as" count only when a fitting target follows; otherwise parseConversion() stops
// in front of them.
bool CalcParser::isConversionConnector(const CalcNodePtr &left) const {
  if (isOperatorAt(u"->") || isWordAt(u"to") || isWordAt(u"into")) return true;
  if (!isWordAt(u"in") && !isWordAt(u"as")) return false;
  const auto dimension = expressionDimension(left);
  if (unitWordAt(1, dimension, false)) return true;
  // The first word alone can have the wrong dimension where the whole unit has the right one: when
  // converting a speed, the "km" of "km/h" is a length.
  if (dimension) {
    auto match = compoundUnitAt(1, std::nullopt, false);
    if (match && match->unit.dimension() == *dimension) return true;
  }
  return isAggregateTarget(left, 1);
}

std::optional<CompoundUnit> CalcParser::unitSuffix(const CalcNodePtr &left) {
  const CalcToken &t = tok();
  if (t.type == TokenType::CurrencySymbol) {
    if (UnitPtr currency = currencyOfSymbol(t)) {
      advance();
      return CompoundUnit(currency);
    }
    return std::nullopt;
  }
  bool allowIn = false;
  if (t.type == TokenType::Identifier) {
    if (m_isVariable(t.text)) return std::nullopt;
    const QString word = lower(t);
    if (word == u"in") {
      // "in" is a connector when a unit follows and a unit itself otherwise. In "5 in in cm" the
      // first "in" is followed by a keyword and becomes the unit, and the second is followed by cm
      // and is left for parseConversion().
      if (unitWordAt(1, expressionDimension(left), false) || isAggregateTarget(left, 1)) return std::nullopt;
      // Leaves "255 in hex" to parseConversion(); otherwise "in" would be taken as the unit of
      // 255.
      if (tok(1).type == TokenType::Identifier && notationOf(lower(tok(1)))) return std::nullopt;
      allowIn = true;
    } else if (calcwords::isKeyword(word)) {
      return std::nullopt;
    } else if (word == u"am" || word == u"pm") {
      // "am" and "pm" are read as units only when a conversion follows, as in "5 pm to m". In a
      // plain "5 pm" the word is left in place.
      const bool timeConversion = isOperatorAt(u"->", 1) || isWordAt(u"to", 1) || isWordAt(u"into", 1) ||
                                  ((isWordAt(u"in", 1) || isWordAt(u"as", 1)) && unitWordAt(2, std::nullopt, false));
      if (!timeConversion) return std::nullopt;
    }
  }
  // A word right before a parenthesis looks like a call, so it is not taken as a unit.
  if (tok(1).type == TokenType::LParen) return std::nullopt;
  auto match = compoundUnitAt(0, std::nullopt, allowIn);
  if (!match) return std::nullopt;
  for (int i = 0; i < match->tokens; ++i) advance();
  return match->unit;
}

std::optional<CalcParser::UnitMatch> CalcParser::unitWordAt(int k, std::optional<Dimension> expected,
                                                            bool allowIn) const {
  const CalcToken &t = tok(k);
  if (t.type == TokenType::CurrencySymbol) {
    const QString code = currencyCodeOfSymbol(t.text.at(0).unicode());
    if (code.isEmpty()) return std::nullopt;
    if (UnitPtr u = m_catalogue.lookup(code, expected)) return UnitMatch{CompoundUnit(u), 1};
    return std::nullopt;
  }
  if (t.type != TokenType::Identifier) return std::nullopt;
  int power = 1;
  int start = k;
  const QString first = lower(t);
  if (first == u"sq" || first == u"square") {
    power = 2;
    ++start;
  } else if (first == u"cu" || first == u"cubic" || first == u"cb") {
    power = 3;
    ++start;
  }
  const CalcToken &head = tok(start);
  if (head.type != TokenType::Identifier || m_isVariable(head.text)) return std::nullopt;
  const QString headWord = lower(head);
  if (calcwords::isKeyword(headWord) && !(headWord == u"in" && allowIn)) return std::nullopt;
  // A run of words never reaches across a keyword: "2 m in ft" is metres to feet,
  // not "min" followed by ft.
  int run = 1;
  while (run < 3) {
    const CalcToken &next = tok(start + run);
    if (next.type != TokenType::Identifier || m_isVariable(next.text) || calcwords::isKeyword(lower(next))) break;
    ++run;
  }
  // The longest run is tried first, so a unit written as several words wins over a shorter one
  // with the same beginning. The words are joined without spaces for the lookup.
  for (int len = run; len >= 1; --len) {
    QString joined;
    for (int i = 0; i < len; ++i) joined += tok(start + i).text;
    // After a square or cubic prefix the expected dimension describes the powered unit, not the
    // word: for an area, "sq ft" has to find ft as a length, so the hint is dropped.
    UnitPtr u = m_catalogue.lookup(joined, power == 1 ? expected : std::nullopt);
    // The token count includes the prefix: "sq ft" has start - k = 1 and len = 1, which makes 2.
    if (u) return UnitMatch{CompoundUnit(u, power), start - k + len};
  }
  return std::nullopt;
}

std::optional<CalcParser::UnitMatch> CalcParser::unitPowerAt(int k, std::optional<Dimension> expected,
                                                             bool allowIn) const {
  auto match = unitWordAt(k, expected, allowIn);
  if (!match) return std::nullopt;
  const int after = k + match->tokens;
  if (isOperatorAt(u"^", after) && tok(after + 1).type == TokenType::Number && tok(after + 1).value) {
    const double n = *tok(after + 1).value;
    // Larger exponents are no unit powers anyone writes; they stay arithmetic.
    if (n == std::trunc(n) && std::fabs(n) <= 1000) {
      match->unit = match->unit.raisedTo(static_cast<int>(n));
      match->tokens += 2;
    }
  }
  return match;
}

std::optional<CalcParser::UnitMatch> CalcParser::compoundUnitAt(int k, std::optional<Dimension> expected,
                                                                bool allowIn) const {
  auto first = unitPowerAt(k, expected, allowIn);
  if (!first) return std::nullopt;
  UnitMatch out = *first;
  while (true) {
    const int at = k + out.tokens;
    const bool divide = isOperatorAt(u"/", at) || isWordAt(u"per", at);
    const bool multiply = isOperatorAt(u"*", at);
    if (!divide && !multiply) break;
    // The operator is taken only if a unit stands behind it. In "6 m / 2" the match ends at m, and
    // the division is left to parseMultiplicative().
    auto next = unitPowerAt(at + 1, std::nullopt, false);
    if (!next) break;
    // Factors apply from left to right: "m/s/s" is (m/s)/s, and its token count grows from 1 to 3
    // to 5.
    out.unit = divide ? CompoundUnit::over(out.unit, next->unit) : CompoundUnit::times(out.unit, next->unit);
    out.tokens += 1 + next->tokens;
  }
  return out;
}

}  // namespace tuvo
