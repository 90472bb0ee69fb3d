#pragma once

#include "calc/eval/calc_node.h"
#include "calc/text/calc_lexer.h"

#include <QSet>

#include <functional>
#include <optional>

namespace tuvo {

class UnitTable;

// Recursive descent over one line's tokens. Units are known only through the table and
// variables only through the caller's test; a variable is never read as a keyword,
// unit or function word. Nesting is bounded so that no line can exhaust the stack.
class CalcParser {
public:
  using VariableTest = std::function<bool(const QString &)>;

  CalcParser(QStringView text, const UnitTable &catalogue, VariableTest isVariable);

  // Throws CalcError with the parser's messages ("empty", "unexpected \"x\"", …).
  [[nodiscard]] CalcNodePtr parseLine();

  static constexpr int kMaxNesting = 256;

private:
  struct UnitMatch {
    CompoundUnit unit;
    int tokens = 0;
  };

  [[nodiscard]] const CalcToken &tok(int k = 0) const;
  void advance();
  [[nodiscard]] bool isWordAt(QStringView word, int k = 0) const;
  [[nodiscard]] bool isFreeIdentifier(int k) const;
  [[nodiscard]] bool isOperatorAt(QStringView op, int k = 0) const;
  [[noreturn]] void failUnexpected() const;

  CalcNodePtr parseStatement();
  CalcNodePtr parseOr();
  CalcNodePtr parseAnd();
  CalcNodePtr parseEquality();
  CalcNodePtr parseBitwise();
  CalcNodePtr parseConversion();
  CalcNodePtr parseAdditive();
  CalcNodePtr parseImplicitSum();
  CalcNodePtr parseOf();
  CalcNodePtr parseMultiplicative();
  CalcNodePtr parseUnary();
  CalcNodePtr parseRootOrLog();
  CalcNodePtr parsePower();
  CalcNodePtr parsePostfix();
  CalcNodePtr parsePrimary();

  [[nodiscard]] bool isConversionConnector(const CalcNodePtr &left) const;
  [[nodiscard]] bool isAggregateTarget(const CalcNodePtr &left, int k) const;
  [[nodiscard]] std::optional<CompoundUnit> unitSuffix(const CalcNodePtr &left);
  [[nodiscard]] std::optional<UnitMatch> unitWordAt(int k, std::optional<Dimension> expected, bool allowIn) const;
  [[nodiscard]] std::optional<UnitMatch> unitPowerAt(int k, std::optional<Dimension> expected, bool allowIn) const;
  [[nodiscard]] std::optional<UnitMatch> compoundUnitAt(int k, std::optional<Dimension> expected, bool allowIn) const;
  [[nodiscard]] UnitPtr currencyOfSymbol(const CalcToken &token) const;

  QList<CalcToken> m_tokens;
  int m_position = 0;
  const UnitTable &m_catalogue;
  VariableTest m_isVariable;
  int m_nesting = 0;
  QSet<int> m_noRootOrLogAt;  // positions where the "root 3 (27)" form already failed
};

// The dimension an expression has for the parser's expectations, or none.
[[nodiscard]] std::optional<Dimension> expressionDimension(const CalcNodePtr &node);

}  // namespace tuvo
