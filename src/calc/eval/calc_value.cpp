/*
 * Carries out the calculator's arithmetic, comparison and unit conversion on CalcValue, choosing a
 * rule by the kinds of the operands. Addition looks for dates first, then percentages, then
 * quantities, and treats what is left as plain numbers through toNumber, which throws for dates
 * and text. Quantities of different units meet through their factors, while CompoundUnit works out
 * the unit of a product, quotient or power. Operands are left untouched and a new value is
 * returned; combinations the rules refuse end in a CalcError.
 */
#include "calc/eval/calc_value.h"

#include "calc/units/unit_table.h"

#include <cmath>

namespace tuvo {
namespace {

const Dimension kTime = Dimension::base(Dimension::Time);

// Kinds without a precision of their own count as 0, so in joined() they never raise the other
// operand's precision.
int decimalsOf(const CalcValue &v) {
  if (auto n = v.get<NumberValue>()) return n->decimals;
  if (auto q = v.get<Quantity>()) return q->decimals;
  return 0;
}

int minDecimalsOf(const CalcValue &v) {
  if (auto n = v.get<NumberValue>()) return n->minDecimals;
  if (auto q = v.get<Quantity>()) return q->minDecimals;
  return 0;
}

// Precision as for addition: the larger of each field.
std::pair<int, int> joined(const CalcValue &a, const CalcValue &b) {
  return {std::max(decimalsOf(a), decimalsOf(b)), std::max(minDecimalsOf(a), minDecimalsOf(b))};
}

// Dates live within ±8.64e15 ms of the epoch, as calendar dates can be shown.
constexpr double kMaxDateMicros = 8.64e18;

// Shifts a date by seconds, rounded to whole microseconds; the copy keeps its zone and display.
DateTimeValue moved(const DateTimeValue &d, double seconds) {
  const double delta = std::round(seconds * 1e6);
  qint64 micros = 0;
  // The negated comparison also catches NaN, which must not reach the cast. Both terms can be near
  // 8.64e18, so their sum may pass the 64-bit limit of about 9.22e18; hence the checked addition
  // before the range test on the result.
  if (!(std::fabs(delta) < kMaxDateMicros) || __builtin_add_overflow(d.micros, static_cast<qint64>(delta), &micros) ||
      std::fabs(static_cast<double>(micros)) > kMaxDateMicros)
    throw CalcError(u"date out of range"_qs);
  DateTimeValue out = d;
  out.micros = micros;
  return out;
}

// Goes by dimension rather than by a particular unit, so a compound unit that reduces to time also
// counts.
bool isDuration(const CalcValue &v) {
  auto q = v.get<Quantity>();
  return q && q->unit.dimension() == kTime;
}

// Stricter than ==: 0 and -0 differ. NaN is not the same as itself, so values holding it never
// compare equal in valuesEqual.
bool sameNumber(double a, double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

NumberValue number(double value, int decimals, int minDecimals) {
  return NumberValue{value, decimals, minDecimals};
}

// The bare number with its unit dropped and not converted: 5 km gives 5, 20% gives 0.2, true gives
// 1.
double toNumber(const CalcValue &v) {
  if (auto b = v.get<BooleanValue>()) return b->value ? 1 : 0;
  if (auto p = v.get<PercentValue>()) return p->fraction;
  if (auto q = v.get<Quantity>()) return q->value;
  if (auto n = v.get<NotationValue>()) return n->value;
  if (auto n = v.get<NumberValue>()) return n->value;
  throw CalcError(u"expected a number"_qs);
}

// NaN is truthy, because NaN != 0 holds. Dates and text throw through toNumber.
bool isTruthy(const CalcValue &v) {
  if (auto b = v.get<BooleanValue>()) return b->value;
  return toNumber(v) != 0;
}

ResultKind kind(const CalcValue &v) {
  if (v.is<NumberValue>() || v.is<PercentValue>() || v.is<NotationValue>()) return ResultKind::Number;
  // Only a single currency to the first power is Currency; a price per hour is a Unit.
  if (auto q = v.get<Quantity>()) return q->unit.isCurrency() ? ResultKind::Currency : ResultKind::Unit;
  if (v.is<BooleanValue>()) return ResultKind::Boolean;
  return ResultKind::Other;
}

CalcValue scaleValue(const CalcValue &v, double f) {
  if (auto q = v.get<Quantity>()) {
    Quantity out = *q;
    out.value *= f;
    return out;
  }
  if (auto p = v.get<PercentValue>()) return PercentValue{p->fraction * f};
  if (auto n = v.get<NumberValue>()) return number(n->value * f, n->decimals, n->minDecimals);
  // A scaled notation or boolean value becomes a plain decimal number; its notation is not carried
  // over.
  if (v.is<NotationValue>() || v.is<BooleanValue>()) return number(toNumber(v) * f);
  throw CalcError(u"expected a number"_qs);
}

// s is +1 for a sum and -1 for a difference, and is multiplied into the right operand.
CalcValue addValues(const CalcValue &a, const CalcValue &b, int s) {
  if (auto da = a.get<DateTimeValue>()) {
    if (auto db = b.get<DateTimeValue>()) {
      if (s > 0) throw CalcError(u"cannot add two dates"_qs);
      // The difference of two dates is in hours: 3.6e9 microseconds make one. Each side is widened
      // to double before subtracting, so the integers cannot overflow.
      return Quantity{(static_cast<double>(da->micros) - static_cast<double>(db->micros)) / 3.6e9,
                      CompoundUnit(hourUnit()), 0, 0};
    }
    if (isDuration(b)) {
      const auto &q = b.as<Quantity>();
      return moved(*da, s * q.value * q.unit.factor());
    }
    throw CalcError(u"dates can only move by a duration"_qs);
  }
  // With the date on the right only "duration + date" has a meaning; subtracting a date from a
  // duration throws.
  if (auto db = b.get<DateTimeValue>()) {
    if (s > 0 && isDuration(a)) {
      const auto &q = a.as<Quantity>();
      return moved(*db, q.value * q.unit.factor());
    }
    throw CalcError(u"invalid date arithmetic"_qs);
  }
  auto pb = b.get<PercentValue>();
  auto pa = a.get<PercentValue>();
  // A percentage on the right is relative to the left side: 200 + 10% is 200 * 1.1 = 220, and 200
  // - 10% is 180. Two percentages add up as they are, so 10% + 5% is 15%.
  if (pb && !pa) return scaleValue(a, 1 + s * pb->fraction);
  if (pa && pb) return PercentValue{pa->fraction + s * pb->fraction};
  auto [dec, minDec] = joined(a, b);
  auto qa = a.get<Quantity>();
  auto qb = b.get<Quantity>();
  if (qa && qb) {
    if (!(qa->unit.dimension() == qb->unit.dimension())) throw CalcError(u"cannot add values with different units"_qs);
    // The right side is brought into the left side's unit, which the result keeps: with factors
    // 1000 and 1, 1 km + 500 m is 1 + 500 * 0.001 = 1.5 km. Taking the ratio of the factors first
    // makes it exactly 1 for equal units, so no rounding creeps in.
    const double v = qa->value + s * (qb->value * (qb->unit.factor() / qa->unit.factor()));
    return Quantity{v, qa->unit, dec, minDec};
  }
  if (qa || qb) {
    // A plain number takes on the unit of the quantity beside it: 5 km + 3 is 8 km.
    return Quantity{toNumber(a) + s * toNumber(b), (qa ? qa : qb)->unit, dec, minDec};
  }
  return number(toNumber(a) + s * toNumber(b), dec, minDec);
}

CalcValue multiplyValues(const CalcValue &a, const CalcValue &b) {
  // Percentages come first so that they scale the other side and leave its unit and precision
  // alone; 50% * 50% stays a percentage, 25%.
  if (auto p = a.get<PercentValue>()) return scaleValue(b, p->fraction);
  if (auto p = b.get<PercentValue>()) return scaleValue(a, p->fraction);
  auto [dec, minDec] = joined(a, b);
  auto qa = a.get<Quantity>();
  auto qb = b.get<Quantity>();
  if (qa && qb) {
    CompoundUnit unit = CompoundUnit::times(qa->unit, qb->unit);
    // The product is formed in base units and then divided by the result's factor. If the
    // dimensions cancel, no unit remains to divide by and the base product itself is the answer.
    const double product = (qa->value * qa->unit.factor()) * (qb->value * qb->unit.factor());
    if (unit.dimension().isDimensionless()) return number(product, dec, minDec);
    return Quantity{product / unit.factor(), unit, dec, minDec};
  }
  if (qa) return Quantity{qa->value * toNumber(b), qa->unit, dec, minDec};
  if (qb) return Quantity{qb->value * toNumber(a), qb->unit, dec, minDec};
  return number(toNumber(a) * toNumber(b), dec, minDec);
}

CalcValue divideValues(const CalcValue &a, const CalcValue &b) {
  if (auto p = b.get<PercentValue>()) return scaleValue(a, 1 / p->fraction);
  auto qa = a.get<Quantity>();
  auto qb = b.get<Quantity>();
  // A percentage over a quantity is left to the reciprocal-unit branch below, as its result needs
  // a unit.
  if (auto p = a.get<PercentValue>(); p && !qb) return number(p->fraction / toNumber(b));
  auto [dec, minDec] = joined(a, b);
  if (qa && qb) {
    CompoundUnit unit = CompoundUnit::over(qa->unit, qb->unit);
    const double quotient = (qa->value * qa->unit.factor()) / (qb->value * qb->unit.factor());
    // Units of one dimension cancel even when their symbols differ: 1 km / 500 m is 1000 / 500 =
    // 2.
    if (unit.dimension().isDimensionless()) return number(quotient, dec, minDec);
    return Quantity{quotient / unit.factor(), unit, dec, minDec};
  }
  if (qa) return Quantity{qa->value / toNumber(b), qa->unit, dec, minDec};
  if (qb) {
    // An empty unit over qb's unit gives its reciprocal: 10 / 2 h is 10 / 7200 / (1/3600) = 5 per
    // hour.
    CompoundUnit unit = CompoundUnit::over(CompoundUnit(), qb->unit);
    return Quantity{toNumber(a) / (qb->value * qb->unit.factor()) / unit.factor(), unit, dec, minDec};
  }
  return number(toNumber(a) / toNumber(b), dec, minDec);
}

// Negative powers invert the finished product: 2^-3 multiplies up to 8 and returns 0.125. A zero
// exponent gives 1 for any x.
double scalarPower(double x, double n) {
  if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1000) {
    double r = 1;
    const int count = static_cast<int>(std::fabs(n));
    for (int i = 0; i < count; ++i) r *= x;
    return n < 0 ? 1 / r : r;
  }
  return std::pow(x, n);
}

CalcValue powerValues(const CalcValue &base, const CalcValue &exponent) {
  const double n = toNumber(exponent);
  auto q = base.get<Quantity>();
  // Whole exponents beyond an int's range cannot be unit powers; they fall to the plain power.
  if (q && std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 1e9) {
    CompoundUnit unit = q->unit.raisedTo(static_cast<int>(n));
    // When no dimension is left, as with exponent 0, the factor goes into the number because there
    // is no unit to carry it. Otherwise the value stays in its own unit: (3 km)^2 is 9 km^2.
    if (unit.dimension().isDimensionless()) return number(scalarPower(q->value * q->unit.factor(), n), q->decimals, 0);
    return Quantity{scalarPower(q->value, n), unit, q->decimals, 0};
  }
  return number(scalarPower(toNumber(base), n), decimalsOf(base), 0);
}

double euclideanMod(double a, double b) {
  if (b == 0) return std::nan("");
  double r = std::fmod(a, b);
  // fmod takes the sign of a, so a negative remainder is lifted by |b|: -7 mod 3 gives -1, then 2.
  if (r < 0) r += std::fabs(b);
  return r;
}

CalcValue moduloValues(const CalcValue &a, const CalcValue &b) {
  const double x = toNumber(a);
  const double y = toNumber(b);
  return number(euclideanMod(x, y), std::max(decimalsOf(a), decimalsOf(b)), 0);
}

CalcValue negateValue(const CalcValue &v) {
  if (auto p = v.get<PercentValue>()) return PercentValue{-p->fraction};
  if (auto q = v.get<Quantity>()) {
    Quantity out = *q;
    out.value = -out.value;
    return out;
  }
  if (auto n = v.get<NumberValue>()) return number(-n->value, n->decimals, n->minDecimals);
  if (v.is<NotationValue>() || v.is<BooleanValue>()) return number(-toNumber(v));
  throw CalcError(u"expected a number"_qs);
}

BooleanValue compareValues(QStringView op, const CalcValue &a, const CalcValue &b) {
  double l = 0;
  double r = 0;
  auto da = a.get<DateTimeValue>();
  auto db = b.get<DateTimeValue>();
  auto qa = a.get<Quantity>();
  auto qb = b.get<Quantity>();
  if (da && db) {
    l = static_cast<double>(da->micros);
    r = static_cast<double>(db->micros);
  } else if (qa && qb) {
    // Quantities compare in base units, offsets included, so 1 km equals 1000 m; different
    // dimensions throw rather than yield false.
    if (!(qa->unit.dimension() == qb->unit.dimension())) throw CalcError(u"incomparable units"_qs);
    l = baseValue(*qa);
    r = baseValue(*qb);
  } else {
    l = toNumber(a);
    r = toNumber(b);
  }
  // With NaN all six operators give false, != included. An unknown operator still falls through to
  // the throw at the end.
  if (std::isnan(l) || std::isnan(r)) {
    if (op == u"==" || op == u"!=" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
      return BooleanValue{false};
  }
  // Equality allows an absolute gap below 1e-12, so 0.1 + 0.2 == 0.3 holds; the ordering operators
  // compare exactly.
  const double d = l - r;
  if (op == u"==") return {std::fabs(d) < 1e-12};
  if (op == u"!=") return {std::fabs(d) >= 1e-12};
  if (op == u"<") return {l < r};
  if (op == u">") return {l > r};
  if (op == u"<=") return {l <= r};
  if (op == u">=") return {l >= r};
  throw CalcError(u"unknown comparison "_qs + op.toString());
}

// Returns 0 when neither side is less, which includes NaN on either side. Incomparable units
// throw.
int compareOrder(const CalcValue &a, const CalcValue &b) {
  if (compareValues(u"<", a, b).value) return -1;
  if (compareValues(u">", a, b).value) return 1;
  return 0;
}

// The offset is nonzero only for a lone unit to the first power. convertToUnit undoes this formula
// with the target's own offset and factor.
double baseValue(const Quantity &q) {
  return q.value * q.unit.factor() + q.unit.offset();
}

CalcValue convertToUnit(const CalcValue &v, const CompoundUnit &target) {
  auto q = v.get<Quantity>();
  if (!q) {
    if (target.dimension().isDimensionless()) return v;
    throw CalcError(u"cannot convert a plain number to a unit"_qs);
  }
  if (!(q->unit.dimension() == target.dimension())) throw CalcError(u"incompatible units"_qs);
  // The quantity goes to base units and back out: from factor 1 and offset 273.15 to a plain base
  // unit, 20 becomes 293.15. minDecimals restarts at 0.
  return Quantity{(baseValue(*q) - target.offset()) / target.factor(), target, q->decimals, 0};
}

// Tells whether two values are identical, not merely equal in amount: precision, notation and the
// unit objects count too, so 1 km and 1000 m differ.
bool valuesEqual(const CalcValue &a, const CalcValue &b) {
  // Equal indexes guarantee that b holds the same kind as a, so the as<>() calls below cannot
  // throw.
  if (a.variant().index() != b.variant().index()) return false;
  if (auto x = a.get<NumberValue>()) {
    const auto &y = b.as<NumberValue>();
    return sameNumber(x->value, y.value) && x->decimals == y.decimals && x->minDecimals == y.minDecimals;
  }
  if (auto x = a.get<NotationValue>()) {
    const auto &y = b.as<NotationValue>();
    return x->notation == y.notation && sameNumber(x->value, y.value);
  }
  if (auto x = a.get<PercentValue>()) return sameNumber(x->fraction, b.as<PercentValue>().fraction);
  if (auto x = a.get<Quantity>()) {
    const auto &y = b.as<Quantity>();
    return sameNumber(x->value, y.value) && x->decimals == y.decimals && x->minDecimals == y.minDecimals &&
           x->unit.sameObjects(y.unit);
  }
  if (auto x = a.get<BooleanValue>()) return x->value == b.as<BooleanValue>().value;
  if (auto x = a.get<TextValue>()) return x->text == b.as<TextValue>().text;
  // The six other kinds have returned by now, so only a date can be left.
  const auto &x = a.as<DateTimeValue>();
  const auto &y = b.as<DateTimeValue>();
  return x.micros == y.micros && x.zone == y.zone && x.display == y.display;
}

// The limit is symmetric, so -2^63 is refused as well although it would fit.
qint64 toInt64(double x, const char *message) {
  // 2^63 itself does not fit; the cast of anything at or beyond it is undefined.
  if (!std::isfinite(x) || x != std::trunc(x) || std::fabs(x) >= 9223372036854775808.0)
    throw CalcError(QString::fromUtf8(message));
  return static_cast<qint64>(x);
}

}  // namespace tuvo
