/*
 * Computes the value of a parsed calculator line by walking its tree, operands before the
 * operation that uses them. Failures are thrown as CalcError and end the evaluation of the line.
 * The sheet is the shared state: it supplies variables, the previous result and totals, and
 * assignments are written back to it. Whatever reads the clock or draws a random number also marks
 * the sheet uncacheable, since a stored result would go stale.
 */
#include "calc/eval/calc_evaluator.h"

#include "calc/calc_words.h"
#include "calc/eval/zone_time.h"
#include "calc/sheet/calc_sheet.h"
#include "calc/units/unit_table.h"

#include <cmath>
#include <limits>

namespace tuvo {
namespace {

using Kind = CalcNode::Kind;

const char *const kNeedIntegers = "bitwise operations need integers";

// Refuses fractions such as 1.5, and numbers outside the 64-bit range such as 1e30, with the
// message above.
qint64 integerOf(const CalcValue &v) {
  return toInt64(toNumber(v), kNeedIntegers);
}

// A double holds integers exactly only up to 2^53, so larger results are rounded: 2^53 + 1 comes
// back as 2^53.
CalcValue integerResult(qint64 n) {
  return number(static_cast<double>(n));
}

}  // namespace

CalcEvaluator::CalcEvaluator(const UnitTable &catalogue, CalcSheet &sheet, CalcClock clock,
                             std::optional<QString> timeZone)
    : m_catalogue(catalogue), m_sheet(sheet), m_clock(std::move(clock)), m_timeZone(std::move(timeZone)) {}

CalcValue CalcEvaluator::evaluate(const CalcNodePtr &node) {
  const CalcNode &n = *node;
  switch (n.kind) {
    case Kind::Number:
      // The literal's own decimals are passed as both the decimals and the minimum, which is why
      // "2.50" is shown as 2.50 and not as 2.5.
      return number(n.value, n.decimals, n.decimals);
    case Kind::Name:
      return resolveName(n.text);
    case Kind::Unit: {
      const CompoundUnit unit = adjustTypographicUnits(n.unit);
      const CalcValue v = evaluate(n.a());
      // A value that already has a unit gets the new one multiplied in; a plain value simply takes
      // the unit. Decimals carry over in both cases, so formatting survives.
      if (auto q = v.get<Quantity>())
        return Quantity{q->value, CompoundUnit::times(q->unit, unit), q->decimals, q->minDecimals};
      const double x = toNumber(v);
      auto plain = v.get<NumberValue>();
      return Quantity{x, unit, plain ? plain->decimals : 0, plain ? plain->minDecimals : 0};
    }
    case Kind::Percent:
      return PercentValue{toNumber(evaluate(n.a())) / 100};
    case Kind::Unary: {
      const CalcValue v = evaluate(n.a());
      if (n.text == u"not") return BooleanValue{!isTruthy(v)};
      return negateValue(v);
    }
    // Both sides are evaluated before the operator is looked at. There is no short circuit: an
    // error on the right fails the line even if the left side alone would settle an "or".
    case Kind::Binary: {
      const CalcValue left = evaluate(n.a());
      const CalcValue right = evaluate(n.b());
      return binary(n.text, left, right);
    }
    case Kind::Call: {
      QList<CalcValue> args;
      for (const CalcNodePtr &c : n.children) args.append(evaluate(c));
      return callFunction(n.text, args);
    }
    // The value is computed first, so a failing right side leaves the variable as it was.
    // Returning it lets an assignment sit inside an expression: "(x = 5) + 1" gives 6.
    case Kind::Assign: {
      const CalcValue v = evaluate(n.a());
      m_sheet.setVariable(n.text, v);
      return v;
    }
    case Kind::ToUnit:
      return toUnit(n);
    case Kind::ToNotation:
      return toNotation(n);
    case Kind::AsPercent:
      return asPercent(n);
    case Kind::PercentOfWhat:
      return percentOfWhat(n);
  }
  throw CalcError(u"unknown node"_qs);
}

CalcValue CalcEvaluator::binary(const QString &op, const CalcValue &left, const CalcValue &right) {
  // The right side is the base. "20% off 50" takes the part 50 * 0.2 = 10 and gives 40, and "on"
  // gives 60. Without a percentage the left side is a plain factor, so "5 off 50" is 50 - 250 =
  // -200.
  if (op == u"off" || op == u"on") {
    auto p = left.get<PercentValue>();
    const CalcValue part = p ? scaleValue(right, p->fraction) : multiplyValues(right, left);
    return addValues(right, part, op == u"off" ? -1 : 1);
  }
  if (op == u"of" || op == u"*") return multiplyValues(left, right);
  if (op == u"+") return addValues(left, right, 1);
  if (op == u"-") return addValues(left, right, -1);
  if (op == u"/") return divideValues(left, right);
  if (op == u"^") return powerValues(left, right);
  if (op == u"mod") return moduloValues(left, right);
  auto lb = left.get<BooleanValue>();
  auto rb = right.get<BooleanValue>();
  // Logical only when both sides are booleans. Otherwise it reads as "plus", so "5 and 3" is 8.
  if (op == u"and") {
    if (lb && rb) return BooleanValue{lb->value && rb->value};
    return addValues(left, right, 1);
  }
  if (op == u"or") return BooleanValue{isTruthy(left) || isTruthy(right)};
  if (op == u"xor") {
    if (lb && rb) return BooleanValue{lb->value != rb->value};
    return integerResult(integerOf(left) ^ integerOf(right));
  }
  if (op == u"&") return integerResult(integerOf(left) & integerOf(right));
  if (op == u"|") return integerResult(integerOf(left) | integerOf(right));
  if (op == u"<<" || op == u">>") {
    const qint64 value = integerOf(left);
    const qint64 shift = integerOf(right);
    if (shift < 0 || shift > 63) throw CalcError(u"shift must be between 0 and 63"_qs);
    // Shifting as unsigned lets bits move into the sign position without signed overflow: 1 << 63
    // becomes the smallest 64-bit integer. The range check above is needed because a shift by 64
    // or more is undefined.
    if (op == u"<<") return integerResult(static_cast<qint64>(static_cast<quint64>(value) << shift));
    return integerResult(value >> shift);
  }
  if (op == u"==" || op == u"!=" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
    return compareValues(op, left, right);
  throw CalcError(u"unknown operator "_qs + op);
}

CalcValue CalcEvaluator::toUnit(const CalcNode &node) {
  const CalcValue value = evaluate(node.a());
  const CompoundUnit target = adjustTypographicUnits(node.unit);
  const CalcNode &operand = *node.a();
  // A plain total has no currency to convert from, so "total in GBP" just labels it: 12.50 becomes
  // 12.50 GBP, with no rate applied. A user variable with the same name is excluded and goes
  // through the normal conversion, which refuses plain numbers.
  if (operand.is(Kind::Name) && calcwords::isAggregateWord(operand.text.toLower()) && value.is<NumberValue>() &&
      target.isCurrency() && !m_sheet.hasVariable(operand.text)) {
    const auto &n = value.as<NumberValue>();
    return Quantity{n.value, target, n.decimals, n.minDecimals};
  }
  if (UnitPtr single = target.singleUnit(); single && !single->known)
    throw CalcError(u"no exchange rate for "_qs + single->symbol);
  return convertToUnit(value, target);
}

CalcValue CalcEvaluator::toNotation(const CalcNode &node) {
  const CalcValue value = evaluate(node.a());
  if (value.is<BooleanValue>() || value.is<Quantity>()) throw CalcError(u"numeric notation needs a plain number"_qs);
  const double x = toNumber(value);
  if (node.notation != NumericNotation::Scientific && (!std::isfinite(x) || x != std::trunc(x)))
    throw CalcError(u"base notation needs an integer"_qs);
  // Called only for its range check, the result is dropped. 2^70 is a whole number and passes the
  // test above, but fails here.
  if (node.notation == NumericNotation::Binary || node.notation == NumericNotation::Octal ||
      node.notation == NumericNotation::Hexadecimal)
    (void)toInt64(x, "base notation needs an integer");
  return NotationValue{x, node.notation};
}

// "30 as % of 120" is 30 / 120, so 25. "120 as % on 100" measures the increase, (120 - 100) / 100,
// so 20, and "80 as % off 100" the decrease, (100 - 80) / 100, also 20.
CalcValue CalcEvaluator::asPercent(const CalcNode &node) {
  const CalcValue a = evaluate(node.a());
  const CalcValue b = evaluate(node.b());
  CalcValue ratio;
  if (node.text == u"of") {
    ratio = divideValues(a, b);
  } else if (node.text == u"on") {
    ratio = divideValues(addValues(a, b, -1), b);
  } else if (node.text == u"off") {
    ratio = divideValues(addValues(b, a, -1), b);
  } else {
    throw CalcError(u"unknown percentage relationship "_qs + node.text);
  }
  return number(toNumber(ratio) * 100);
}

// Solves for the base by dividing the known result by d. For 20% that is 50 / 0.2 = 250 with "of",
// 120 / 1.2 = 100 with "on" and 80 / 0.8 = 100 with "off". "100% off" and "0% of" make d zero and
// have no answer.
CalcValue CalcEvaluator::percentOfWhat(const CalcNode &node) {
  const CalcValue percent = evaluate(node.a());
  auto p = percent.get<PercentValue>();
  if (!p) throw CalcError(u"a percentage is required before \"what\""_qs);
  double d = 0;
  if (node.text == u"of") {
    d = p->fraction;
  } else if (node.text == u"on") {
    d = 1 + p->fraction;
  } else if (node.text == u"off") {
    d = 1 - p->fraction;
  } else {
    throw CalcError(u"unknown percentage operation "_qs + node.text);
  }
  if (d == 0) throw CalcError(u"percentage does not have a finite base"_qs);
  return scaleValue(evaluate(node.b()), 1 / d);
}

// Lets the variables ppi and em set the size of px and em. A pixel is an inch, 0.0254 m, divided
// by ppi, so ppi = 96 gives about 0.000265 m. A ppi that is not a positive finite number, or an em
// that is not a length, is ignored and the unit keeps its usual factor.
CompoundUnit CalcEvaluator::adjustTypographicUnits(const CompoundUnit &unit) {
  std::optional<double> ppi;
  if (auto v = m_sheet.variable(u"ppi"_qs)) {
    try {
      const double x = toNumber(*v);
      if (std::isfinite(x) && x > 0) ppi = x;
    } catch (const CalcError &) {
    }
  }
  std::optional<double> em;
  if (auto v = m_sheet.variable(u"em"_qs)) {
    auto q = v->get<Quantity>();
    if (q && q->unit.dimension() == Dimension::base(Dimension::Length)) em = q->value * q->unit.factor();
  }
  if (!ppi && !em) return unit;
  QList<UnitPower> terms;
  bool changed = false;
  for (const UnitPower &t : unit.terms()) {
    std::optional<double> factor;
    if (t.unit->symbol == u"px" && ppi) factor = 0.0254 / *ppi;
    if (t.unit->symbol == u"em" && em) factor = *em;
    if (factor && *factor != t.unit->factor) {
      // Units are held by shared pointers, so the factor is changed on a copy; editing the unit in
      // place would change it for every other holder.
      auto copy = std::make_shared<Unit>(*t.unit);
      copy->factor = *factor;
      copy->known = true;
      terms.append({copy, t.exponent});
      changed = true;
    } else {
      terms.append(t);
    }
  }
  return changed ? CompoundUnit::normalized(terms) : unit;
}

// Takes the calendar date in the chosen zone, moves it by whole days and only then turns midnight
// back into an instant. Adding 24 hours instead would miss midnight across a daylight-saving
// change.
CalcValue CalcEvaluator::dayFromToday(int offsetDays) {
  m_sheet.makeUncacheable();
  const QDate today = timeInZone(m_clock().micros(), m_timeZone).date();
  const qint64 micros = instantOfWallClock(today.addDays(offsetDays), QTime(0, 0), m_timeZone);
  return DateTimeValue{micros, m_timeZone, TemporalDisplay::Date};
}

// The order decides what a name means. Variables come first, looked up as typed, so they can hide
// any built-in word; units come last, so "km" alone is 1 km. The built-in words match in any case.
CalcValue CalcEvaluator::resolveName(const QString &name) {
  if (auto v = m_sheet.variable(name)) return *v;
  const QString lower = name.toLower();
  if (lower == u"prev") {
    if (auto v = m_sheet.previous()) return *v;
    throw CalcError(u"no previous result"_qs);
  }
  if (lower == u"sum" || lower == u"total") {
    if (auto v = m_sheet.total()) return *v;
    throw CalcError(u"nothing to total"_qs);
  }
  if (lower == u"avg" || lower == u"average") {
    if (auto v = m_sheet.average()) return *v;
    throw CalcError(u"nothing to average"_qs);
  }
  if (lower == u"pi") return number(3.141592653589793);
  if (lower == u"e") return number(2.718281828459045);
  if (lower == u"tau") return number(6.283185307179586);
  if (lower == u"phi") return number((std::sqrt(5.0) + 1) / 2);
  if (lower == u"inf" || lower == u"infinity") return number(std::numeric_limits<double>::infinity());
  if (lower == u"true") return BooleanValue{true};
  if (lower == u"false") return BooleanValue{false};
  if (lower == u"now" || lower == u"time") {
    m_sheet.makeUncacheable();
    return DateTimeValue{m_clock().micros(), m_timeZone, lower == u"now" ? TemporalDisplay::DateTime : TemporalDisplay::Time};
  }
  if (lower == u"today") return dayFromToday(0);
  if (lower == u"tomorrow") return dayFromToday(1);
  if (lower == u"yesterday") return dayFromToday(-1);
  if (UnitPtr unit = m_catalogue.lookup(name)) return Quantity{1, CompoundUnit(unit), 0, 0};
  throw CalcError(u"unknown name \""_qs + name + u'"');
}

double CalcEvaluator::nextRandom() {
  m_sheet.makeUncacheable();
  // 53 random bits: uniform on [0, 1) and never 1.
  thread_local std::mt19937_64 shared{std::random_device{}()};
  std::mt19937_64 &generator = m_seeded ? *m_seeded : shared;
  return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

}  // namespace tuvo
