#pragma once

#include "calc/text/text_key.h"
#include "calc/units/unit.h"

#include <QHash>
#include <QList>
#include <QStringView>

#include <optional>
#include <utility>

namespace tuvo {

// Exchange rates: currency code → units of that currency one US dollar buys, in the
// order the rates service keeps them.
using CurrencyRates = QList<std::pair<QString, double>>;

// The registry through which every word reaches a unit: the built-in units, SI
// prefixes made on demand, and the currencies of the rates.
class UnitTable {
public:
  void registerUnit(const UnitPtr &unit);
  // Appends to the exact map only (currency codes that are English words).
  void registerExact(const QString &alias, const UnitPtr &unit);

  // Never fails; a prefixed unit is made on each call and not kept.
  [[nodiscard]] UnitPtr lookup(QStringView name, std::optional<Dimension> dimension = std::nullopt) const;

  [[nodiscard]] static const QList<UnitPtr> &builtinUnits();

private:
  [[nodiscard]] UnitPtr withPrefixSymbol(QStringView word, const std::optional<Dimension> &dimension) const;
  [[nodiscard]] UnitPtr withPrefixName(QStringView word, const std::optional<Dimension> &dimension) const;

  QHash<TextKey, QList<UnitPtr>> m_exact;
  QHash<TextKey, QList<UnitPtr>> m_folded;
};

[[nodiscard]] UnitTable buildUnitTable(const CurrencyRates &rates);

// The hour of date differences and clock differences, made once and not taken from a table.
[[nodiscard]] const UnitPtr &hourUnit();

}  // namespace tuvo
