// The function table: a fixed chain of names tested in order.
#include "calc/eval/calc_evaluator.h"

#include <cmath>

namespace tuvo {
namespace {

// Reads one call's arguments and names the function in the error when too few are given. It holds
// references only, so the name and the list must outlive it; callFunction() builds it on the stack
// from its own parameters.
class Args {
public:
  Args(const QString &name, const QList<CalcValue> &values) : m_name(name), m_values(values) {}

  // x() and at() index the list directly, so this check has to run first. It tests the lower bound
  // only, so surplus arguments are ignored: sqrt(9, 5) gives 3.
  void need(int count) const {
    if (m_values.size() < count) throw CalcError(m_name + u" needs more arguments"_qs);
  }
  [[nodiscard]] double x(int i) const { return toNumber(m_values.at(i)); }
  [[nodiscard]] const CalcValue &at(int i) const { return m_values.at(i); }
  [[nodiscard]] qsizetype size() const { return m_values.size(); }
  [[nodiscard]] const QList<CalcValue> &all() const { return m_values; }

  // abs, round, floor, ceil, trunc keep the first argument's unit or percentage.
  [[nodiscard]] CalcValue keep(double computed) const {
    const CalcValue &first = m_values.at(0);
    // The number is wrapped in the argument's own unit without rescaling, so callers have to
    // compute in that unit.
    if (auto q = first.get<Quantity>()) return Quantity{computed, q->unit, q->decimals, 0};
    if (first.is<PercentValue>()) return PercentValue{computed};
    return number(computed);
  }
  // A quantity of angle is taken to radians; anything else is radians already.
  [[nodiscard]] double angle() const {
    // The trigonometric branches call angle() without need(), so an empty list has to be caught
    // here.
    if (m_values.isEmpty()) throw CalcError(u"missing argument"_qs);
    const CalcValue &v = m_values.front();
    // The unit's factor scales the value: with a factor of about 0.0174533 per degree, 180 becomes
    // about 3.14159.
    if (auto q = v.get<Quantity>(); q && q->unit.dimension() == Dimension::base(Dimension::Angle))
      return q->value * q->unit.factor();
    return toNumber(v);
  }

private:
  const QString &m_name;
  const QList<CalcValue> &m_values;
};

// Rounded half away from zero; |n| ≥ 2^63 and non-finite values are refused.
qint64 roundedInteger(double x) {
  return toInt64(std::round(x), "integer out of range");
}

// Negating in unsigned arithmetic avoids signed overflow, so even the lowest qint64, whose
// magnitude 2^63 has no signed form, comes out right.
quint64 magnitude(qint64 n) {
  return n < 0 ? quint64{0} - static_cast<quint64>(n) : static_cast<quint64>(n);
}

// Euclid's algorithm: (12, 18) steps through (18, 12), (12, 6) and (6, 0) and returns 6. With one
// zero it returns the other number, and with two zeros it returns 0.
quint64 gcdOf(quint64 a, quint64 b) {
  while (b != 0) {
    const quint64 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

// Names are matched exactly and in lower case, which is how the parser stores them in Call nodes.
// In the one-line branches the comma operator fixes the order: need() throws before an argument is
// read. Results made by plain() carry no unit, unlike those made by keep().
CalcValue CalcEvaluator::callFunction(const QString &name, const QList<CalcValue> &values) {
  const Args a(name, values);
  auto plain = [](double x) { return CalcValue(number(x)); };
  if (name == u"sqrt") return a.need(1), plain(std::sqrt(a.x(0)));
  if (name == u"root") {
    a.need(2);
    const double n = a.x(0);
    const double x = a.x(1);
    if (n == 0) throw CalcError(u"root degree cannot be zero"_qs);
    // std::pow yields NaN for a negative base with a fractional exponent, so odd whole degrees
    // take the root of |x| and put the sign back: root(3, -8) is -(8^(1/3)) = -2. root(2, -4)
    // falls through to the next line and yields NaN.
    if (x < 0 && n == std::trunc(n) && std::fabs(std::fmod(n, 2)) == 1) return plain(-std::pow(-x, 1 / n));
    return plain(std::pow(x, 1 / n));
  }
  if (name == u"cbrt") {
    a.need(1);
    const double x = a.x(0);
    if (x < 0) return plain(-std::pow(-x, 1.0 / 3));
    if (x == 1) return plain(1);
    return plain(std::pow(x, 1.0 / 3));
  }
  if (name == u"abs") return a.need(1), a.keep(std::fabs(a.x(0)));
  if (name == u"round") {
    a.need(1);
    // The optional second argument is a count of decimal places and may be negative: round(1234,
    // -2) uses p = 0.01, rounds 12.34 to 12 and divides back to 1200.
    const double n = a.size() > 1 ? std::trunc(a.x(1)) : 0;
    const double p = std::pow(10.0, n);
    return a.keep(std::round(a.x(0) * p) / p);
  }
  if (name == u"floor") return a.need(1), a.keep(std::floor(a.x(0)));
  if (name == u"ceil") return a.need(1), a.keep(std::ceil(a.x(0)));
  if (name == u"trunc") return a.need(1), a.keep(std::trunc(a.x(0)));
  if (name == u"sign") {
    a.need(1);
    const double x = a.x(0);
    // Returning x itself in the last case lets NaN stay NaN instead of becoming 0.
    return plain(x > 0 ? 1 : x < 0 ? -1 : x);
  }
  if (name == u"min" || name == u"max") {
    if (values.isEmpty()) throw CalcError(u"needs at least one value"_qs);
    CalcValue best = values.front();
    for (qsizetype i = 1; i < values.size(); ++i) {
      // Both comparisons are strict, so on a tie the earlier argument survives, unit included.
      const bool replace =
          name == u"min" ? compareValues(u"<", values[i], best).value : compareValues(u"<", best, values[i]).value;
      if (replace) best = values[i];
    }
    return best;
  }
  if (name == u"sum" || name == u"avg" || name == u"mean") {
    a.need(1);
    CalcValue total = values.front();
    // The fold starts from the first value, not from a bare 0, so the total begins with that
    // value's own unit.
    for (qsizetype i = 1; i < values.size(); ++i) total = addValues(total, values[i], 1);
    return name == u"sum" ? total : scaleValue(total, 1.0 / static_cast<double>(values.size()));
  }
  if (name == u"median") {
    if (values.isEmpty()) throw CalcError(u"median needs values"_qs);
    QList<CalcValue> sorted = values;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CalcValue &l, const CalcValue &r) { return compareOrder(l, r) < 0; });
    const qsizetype mid = sorted.size() / 2;
    if (sorted.size() % 2 == 1) return sorted[mid];
    // An even count averages the two middle values: median(1, 2, 3, 10) has mid = 2 and gives (2 +
    // 3) * 0.5 = 2.5.
    return scaleValue(addValues(sorted[mid - 1], sorted[mid], 1), 0.5);
  }
  if (name == u"log") {
    a.need(1);
    if (a.size() == 1) return plain(std::log(a.x(0)));
    // The base comes second: log(8, 2) is 3.
    return plain(std::log(a.x(0)) / std::log(a.x(1)));
  }
  if (name == u"ln") return a.need(1), plain(std::log(a.x(0)));
  if (name == u"log10") return a.need(1), plain(std::log(a.x(0)) / 2.302585092994046);
  if (name == u"log2") return a.need(1), plain(std::log(a.x(0)) / 0.6931471805599453);
  if (name == u"exp") return a.need(1), plain(std::exp(a.x(0)));
  if (name == u"pow") return a.need(2), powerValues(values[0], values[1]);
  if (name == u"mod") return a.need(2), plain(euclideanMod(a.x(0), a.x(1)));
  if (name == u"sin") return plain(std::sin(a.angle()));
  if (name == u"cos") return plain(std::cos(a.angle()));
  if (name == u"tan") return plain(std::tan(a.angle()));
  if (name == u"asin" || name == u"arcsin") return a.need(1), plain(std::asin(a.x(0)));
  if (name == u"acos" || name == u"arccos") return a.need(1), plain(std::acos(a.x(0)));
  if (name == u"atan" || name == u"arctan") return a.need(1), plain(std::atan(a.x(0)));
  if (name == u"atan2") return a.need(2), plain(std::atan2(a.x(0), a.x(1)));
  if (name == u"sinh") return a.need(1), plain((std::exp(a.x(0)) - std::exp(-a.x(0))) / 2);
  if (name == u"cosh") return a.need(1), plain((std::exp(a.x(0)) + std::exp(-a.x(0))) / 2);
  if (name == u"tanh") {
    a.need(1);
    const double e2 = std::exp(2 * a.x(0));
    return plain((e2 - 1) / (e2 + 1));
  }
  if (name == u"cot") return plain(1 / std::tan(a.angle()));
  if (name == u"csc") return plain(1 / std::sin(a.angle()));
  if (name == u"sec") return plain(1 / std::cos(a.angle()));
  if (name == u"coth") {
    a.need(1);
    const double e2 = std::exp(2 * a.x(0));
    return plain((e2 + 1) / (e2 - 1));
  }
  if (name == u"csch") return a.need(1), plain(2 / (std::exp(a.x(0)) - std::exp(-a.x(0))));
  if (name == u"sech") return a.need(1), plain(2 / (std::exp(a.x(0)) + std::exp(-a.x(0))));
  if (name == u"asinh") {
    a.need(1);
    const double x = a.x(0);
    return plain(std::log(x + std::sqrt(x * x + 1)));
  }
  if (name == u"acosh") {
    a.need(1);
    const double x = a.x(0);
    return plain(std::log(x + std::sqrt(x * x - 1)));
  }
  if (name == u"atanh") {
    a.need(1);
    const double x = a.x(0);
    return plain(0.5 * std::log((1 + x) / (1 - x)));
  }
  if (name == u"hypot") {
    a.need(2);
    return plain(std::sqrt(a.x(0) * a.x(0) + a.x(1) * a.x(1)));
  }
  if (name == u"gcd" || name == u"lcm") {
    a.need(2);
    const qint64 x = roundedInteger(a.x(0));
    const qint64 y = roundedInteger(a.x(1));
    const quint64 g = gcdOf(magnitude(x), magnitude(y));
    if (name == u"gcd") return plain(static_cast<double>(g));
    // Zero has to leave before the division below, because gcd(0, 0) is 0 and would be the
    // divisor.
    if (x == 0 || y == 0) return plain(0);
    // The product wraps in 64 bits, as the signed integers it stands for would.
    const qint64 product = static_cast<qint64>(static_cast<quint64>(x) * static_cast<quint64>(y));
    return plain(static_cast<double>(magnitude(product / static_cast<qint64>(g))));
  }
  if (name == u"fact") {
    a.need(1);
    const double n = std::round(a.x(0));
    // 170! is the largest factorial a double can hold. Writing the test as a negated range also
    // refuses NaN, which fails both comparisons.
    if (!(n >= 0 && n <= 170)) throw CalcError(u"factorial out of range"_qs);
    double r = 1;
    for (int i = 2; i <= static_cast<int>(n); ++i) r *= i;
    return plain(r);
  }
  if (name == u"random") {
    if (values.size() > 2) throw CalcError(u"random accepts zero, one, or two values"_qs);
    const double low = values.size() == 2 ? a.x(0) : 0;
    const double high = values.size() == 2 ? a.x(1) : values.size() == 1 ? a.x(0) : 1;
    // A single argument is the upper bound over a lower bound of 0, so random(5) is accepted and
    // random(-3) is refused. Equal bounds pass and return that value.
    if (!std::isfinite(low) || !std::isfinite(high) || low > high)
      throw CalcError(u"random needs a valid ascending range"_qs);
    return plain(low + nextRandom() * (high - low));
  }
  if (name == u"fromunix") {
    a.need(1);
    // Seconds are rounded to whole milliseconds and then stored in microseconds: 1.5 becomes 1500
    // and then 1500000.
    const double millis = std::round(a.x(0) * 1000);
    // The limit keeps the later multiplication by 1000 at or below 8.64e18, which fits a qint64.
    // The negated test refuses NaN as well.
    if (!(std::fabs(millis) <= 8640000000000000.0)) throw CalcError(u"date out of range"_qs);
    return DateTimeValue{static_cast<qint64>(millis) * 1000, m_timeZone, TemporalDisplay::DateTime};
  }
  throw CalcError(u"unknown function "_qs + name);
}

}  // namespace tuvo
