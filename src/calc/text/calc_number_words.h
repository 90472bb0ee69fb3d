#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace tuvo {

// Amounts written in words ("five dollars", "दो लाख रुपये") and the test that decides
// whether a line is worth evaluating at all. Pure functions of the text.

// U+0958…U+095F to their base letter and nukta, so both spellings compare equal.
[[nodiscard]] QString decomposeNukta(QStringView text);
// "one hundred and twenty-five" → 125; nothing when the words form no number.
[[nodiscard]] std::optional<qint64> parseNumberWords(QStringView phrase);
// Number and money words to digits and codes; nothing when the text stays the same.
[[nodiscard]] std::optional<QString> normalizeNumberWords(QStringView text);
[[nodiscard]] bool hasMoneyWords(QStringView text);
// Compiles the patterns of the two above now, on any thread, so that the first line with
// such words does not wait for them.
void prepareNumberWords();

// Shortest digits that read back, always with a decimal point in 1e-6 … 1e21.
[[nodiscard]] QString doubleText(double x);

using CalcVariableTest = std::function<bool(const QString &)>;
[[nodiscard]] bool looksLikeCalculation(QStringView text, const CalcVariableTest &isVariable);

}  // namespace tuvo
