#pragma once

#include "calc/units/unit_table.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tuvo {

// Adds the US dollar and one currency per usable rate (finite, above 0) to the table.
void registerCurrencies(UnitTable &table, const CurrencyRates &rates);

// Further names of a currency after its lower-cased code; empty for most codes.
[[nodiscard]] QStringList currencyAliases(QStringView code);

// The code of one of the 18 currency symbol characters, or an empty text.
[[nodiscard]] QString currencyCodeOfSymbol(char16_t symbol);
[[nodiscard]] bool isCurrencySymbol(char16_t c);

// The 154 codes accepted as a total's target without a rate.
[[nodiscard]] bool isIsoCurrencyCode(QStringView upperCode);
// "ALL", "TRY", … count as codes only when written in capitals.
[[nodiscard]] bool isEnglishWordCode(QStringView upperCode);
// A word that reads as a currency code as written (English-word codes only in capitals).
[[nodiscard]] bool looksLikeCurrencyCode(QStringView word);

// The currency unit made for a code without a rate: never convertible.
[[nodiscard]] UnitPtr unknownCurrencyUnit(const QString &upperCode);

}  // namespace tuvo
