#pragma once

#include "calc/eval/calc_node.h"
#include "core/time/instant.h"

#include <functional>
#include <optional>
#include <random>

namespace tuvo {

class CalcSheet;
class UnitTable;

// Carries an Instant, not a bare count, so that a clock in the wrong unit does not compile.
using CalcClock = std::function<Instant()>;

// Walks one line's tree to a value, reading and writing the evaluation's sheet. One
// evaluator serves every line of one evaluation of a note.
class CalcEvaluator {
public:
  CalcEvaluator(const UnitTable &catalogue, CalcSheet &sheet, CalcClock clock, std::optional<QString> timeZone);

  [[nodiscard]] CalcValue evaluate(const CalcNodePtr &node);
  [[nodiscard]] CalcValue resolveName(const QString &name);
  [[nodiscard]] CompoundUnit adjustTypographicUnits(const CompoundUnit &unit);
  [[nodiscard]] CalcValue callFunction(const QString &name, const QList<CalcValue> &args);

  // random() draws from a generator shared by the thread, seeded once from the system;
  // a seed given here makes this evaluator's draws repeatable instead.
  void setRandomSeed(quint64 seed) { m_seeded.emplace(seed); }

private:
  [[nodiscard]] CalcValue binary(const QString &op, const CalcValue &left, const CalcValue &right);
  [[nodiscard]] CalcValue toUnit(const CalcNode &node);
  [[nodiscard]] CalcValue toNotation(const CalcNode &node);
  [[nodiscard]] CalcValue asPercent(const CalcNode &node);
  [[nodiscard]] CalcValue percentOfWhat(const CalcNode &node);
  [[nodiscard]] CalcValue dayFromToday(int offsetDays);
  [[nodiscard]] double nextRandom();

  const UnitTable &m_catalogue;
  CalcSheet &m_sheet;
  CalcClock m_clock;
  std::optional<QString> m_timeZone;
  std::optional<std::mt19937_64> m_seeded;
};

}  // namespace tuvo
