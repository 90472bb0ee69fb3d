#pragma once

#include "calc/eval/calc_evaluator.h"
#include "calc/eval/calc_value.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class Regex;
class RegexMatch;
class UnitTable;

// Phrases people type instead of expressions ("20% vat in 120", "days until 25 dec"):
// each is turned into an expression or answered directly. The first phrase that matches
// the whole line decides; no match or an incomplete phrase answers nothing.
class CalcRewriter {
public:
  using EvaluateText = std::function<std::optional<CalcValue>(const QString &)>;
  using MakeUncacheable = std::function<void()>;

  CalcRewriter(const UnitTable &units, CalcClock clock, std::optional<QString> timeZone);

  [[nodiscard]] std::optional<CalcValue> rewrite(QStringView text, const EvaluateText &evaluateText,
                                                 const MakeUncacheable &makeUncacheable) const;

private:
  [[nodiscard]] std::optional<CalcValue> datePhrase(int rule, const RegexMatch &m,
                                                    const MakeUncacheable &makeUncacheable) const;
  [[nodiscard]] std::optional<CalcValue> hours(double value) const;
  [[nodiscard]] CalcValue dateValue(QDate date) const;

  const UnitTable &m_units;
  CalcClock m_clock;
  std::optional<QString> m_timeZone;
};

// The compiled phrases in rule order (the list is built once per run).
[[nodiscard]] const QList<Regex> &rewritePatterns();
// The text trimmed with every run of blanks made one blank: what the phrases are tried on.
[[nodiscard]] QString collapseBlanks(QStringView text);
[[nodiscard]] bool matchesRewritePhrase(QStringView text);

[[nodiscard]] QString trimmedNumber(double x);
[[nodiscard]] std::optional<QString> fractionText(bool improper, double x);
[[nodiscard]] QString timespanText(double seconds);

}  // namespace tuvo
