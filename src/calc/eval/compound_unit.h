#pragma once

#include "calc/units/unit.h"

#include <QList>

namespace tuvo {

struct UnitPower {
  UnitPtr unit;
  int exponent = 1;
};

// An ordered product of unit powers; the empty list is "no unit". Equality compares
// symbols and exponents term by term.
class CompoundUnit {
public:
  CompoundUnit() = default;
  explicit CompoundUnit(const UnitPtr &unit, int exponent = 1) : m_terms{{unit, exponent}} {}

  [[nodiscard]] static CompoundUnit normalized(const QList<UnitPower> &terms);
  [[nodiscard]] static CompoundUnit times(const CompoundUnit &a, const CompoundUnit &b);
  [[nodiscard]] static CompoundUnit over(const CompoundUnit &a, const CompoundUnit &b);
  [[nodiscard]] CompoundUnit raisedTo(int n) const;

  [[nodiscard]] const QList<UnitPower> &terms() const { return m_terms; }
  [[nodiscard]] bool isEmpty() const { return m_terms.isEmpty(); }
  [[nodiscard]] double factor() const;
  [[nodiscard]] double offset() const;
  [[nodiscard]] Dimension dimension() const;
  [[nodiscard]] UnitPtr singleUnit() const;
  [[nodiscard]] bool isCurrency() const;

  bool operator==(const CompoundUnit &other) const;
  // Term by term the very same unit objects: the strict equality of values.
  [[nodiscard]] bool sameObjects(const CompoundUnit &other) const;

private:
  QList<UnitPower> m_terms;
};

size_t qHash(const CompoundUnit &unit, size_t seed = 0);

}  // namespace tuvo
