#pragma once

#include "calc/notes/calc_line_outcome.h"
#include "calc/text/calc_lexer.h"

#include <optional>

namespace tuvo {

class Calculator;

// Second chances for lines the parser rejects because words surround the amounts
// ("Coffee $3.50", "Groceries at the shop: 45 + 12", "5 apples × 2"). Each attempt cuts
// the line to a part that reads as a calculation; a failed attempt leaves the sheet as it was.
class CalcSalvage {
public:
  explicit CalcSalvage(Calculator &calculator) : m_calc(calculator) {}

  [[nodiscard]] std::optional<LineOutcome> assignment(const QString &text);
  [[nodiscard]] std::optional<LineOutcome> separator(const QString &text);
  [[nodiscard]] std::optional<LineOutcome> strayWords(const QString &text, const QString &prefix);
  [[nodiscard]] std::optional<LineOutcome> trailingAmount(const QString &text, const QString &prefix, Cover cover);

private:
  [[nodiscard]] bool isKnownWord(const QString &lower) const;
  [[nodiscard]] bool isPlainWord(const CalcToken &t);
  [[nodiscard]] bool isLabelWord(const CalcToken &t);
  [[nodiscard]] bool isDescriptivePrefix(const QList<CalcToken> &tokens, qsizetype end);
  [[nodiscard]] bool acceptsPlainAmount(const QList<CalcToken> &tokens, qsizetype j, bool top);

  Calculator &m_calc;
};

}  // namespace tuvo
