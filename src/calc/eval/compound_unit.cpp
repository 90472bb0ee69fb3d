/*
 * Builds and compares units made of powers of single units, such as km/h, kept as an ordered list
 * of terms. Products, quotients and powers put together raw terms and pass them through
 * normalized, which merges and cancels them. Factor and dimension are then computed from the terms
 * on each call.
 */
#include "calc/eval/compound_unit.h"

#include <QHash>

#include "calc/eval/calc_value.h"

#include <cmath>

namespace tuvo {
namespace {

// Exponents far beyond any real unit only arise from runaway powers; refusing them keeps
// the integer arithmetic defined.
int checkedExponent(qint64 e) {
  if (e > 1000000 || e < -1000000) throw CalcError(u"unit power out of range"_qs);
  return static_cast<int>(e);
}

}  // namespace

// Terms merge by symbol, at the place and with the unit object of the first occurrence; km and m
// stay separate.
CompoundUnit CompoundUnit::normalized(const QList<UnitPower> &terms) {
  CompoundUnit out;
  for (const UnitPower &t : terms) {
    auto same = std::find_if(out.m_terms.begin(), out.m_terms.end(),
                             [&](const UnitPower &o) { return o.unit->symbol == t.unit->symbol; });
    if (same != out.m_terms.end()) {
      same->exponent = checkedExponent(qint64{same->exponent} + t.exponent);
    } else {
      out.m_terms.append(t);
    }
  }
  // Zero exponents go only after all terms are merged. A fully cancelled unit ends with no terms,
  // factor 1 and no dimension.
  out.m_terms.removeIf([](const UnitPower &t) { return t.exponent == 0; });
  return out;
}

CompoundUnit CompoundUnit::times(const CompoundUnit &a, const CompoundUnit &b) {
  return normalized(a.m_terms + b.m_terms);
}

CompoundUnit CompoundUnit::over(const CompoundUnit &a, const CompoundUnit &b) {
  QList<UnitPower> terms = a.m_terms;
  for (const UnitPower &t : b.m_terms) terms.append({t.unit, -t.exponent});
  return normalized(terms);
}

CompoundUnit CompoundUnit::raisedTo(int n) const {
  QList<UnitPower> terms;
  // Widening to 64 bits lets the product be formed before its range is checked. Raising to 0
  // leaves an empty unit.
  for (const UnitPower &t : m_terms) terms.append({t.unit, checkedExponent(qint64{t.exponent} * n)});
  return normalized(terms);
}

double CompoundUnit::factor() const {
  double f = 1;
  // pow(x, 1) is x: most terms are a unit to the first power, and totals ask for every entry.
  for (const UnitPower &t : m_terms) f *= t.exponent == 1 ? t.unit->factor : std::pow(t.unit->factor, t.exponent);
  return f;
}

// Null for an empty unit, for several terms and for a power such as m^2.
UnitPtr CompoundUnit::singleUnit() const {
  if (m_terms.size() == 1 && m_terms.front().exponent == 1) return m_terms.front().unit;
  return {};
}

// An offset makes sense only for a unit standing alone, so compound units and powers report 0.
double CompoundUnit::offset() const {
  UnitPtr u = singleUnit();
  return u ? u->offset : 0;
}

bool CompoundUnit::isCurrency() const {
  UnitPtr u = singleUnit();
  return u && u->isCurrency();
}

// Can be dimensionless while terms remain: km/m keeps both, with a factor of 1000.
Dimension CompoundUnit::dimension() const {
  Dimension d;
  for (const UnitPower &t : m_terms) d = d.plus(t.unit->dimension, t.exponent);
  return d;
}

// Order matters: m·s and s·m are unequal here, though their dimensions agree.
bool CompoundUnit::operator==(const CompoundUnit &other) const {
  if (m_terms.size() != other.m_terms.size()) return false;
  for (qsizetype i = 0; i < m_terms.size(); ++i) {
    if (m_terms[i].unit->symbol != other.m_terms[i].unit->symbol) return false;
    if (m_terms[i].exponent != other.m_terms[i].exponent) return false;
  }
  return true;
}

// Compares the unit pointers, so two objects sharing a symbol but perhaps not a factor are told
// apart.
bool CompoundUnit::sameObjects(const CompoundUnit &other) const {
  if (m_terms.size() != other.m_terms.size()) return false;
  for (qsizetype i = 0; i < m_terms.size(); ++i) {
    if (m_terms[i].unit != other.m_terms[i].unit || m_terms[i].exponent != other.m_terms[i].exponent) return false;
  }
  return true;
}

// Hashes just what operator== compares, symbols and exponents in order, so equal units get equal
// hashes.
size_t qHash(const CompoundUnit &unit, size_t seed) {
  QString key;
  for (const UnitPower &t : unit.terms()) key += t.unit->symbol + u'^' + QString::number(t.exponent);
  return qHash(key, seed);
}

}  // namespace tuvo
