#pragma once

#include <QStringView>

namespace tuvo::calcwords {

// The word lists shared by the driver, parser, salvage and scanner; all take the word in
// lower case.
[[nodiscard]] bool isKeyword(QStringView lower);
[[nodiscard]] bool isFunctionName(QStringView lower);
[[nodiscard]] bool isAggregateWord(QStringView lower);  // prev, sum, total, avg, average
[[nodiscard]] bool isTotalWord(QStringView lower);      // sum, total
[[nodiscard]] bool isConstantWord(QStringView lower);
[[nodiscard]] bool isDateWord(QStringView lower);
[[nodiscard]] bool isBooleanWord(QStringView lower);
[[nodiscard]] bool isTypographicName(QStringView lower);  // ppi, em: never variables

// Functions that may be written without parentheses ("sqrt 16").
[[nodiscard]] bool isPrefixFunction(QStringView lower);
// thousand … crore; 0 for any other word.
[[nodiscard]] double scaleWordFactor(QStringView lower);

// An identifier followed by "=" always assigns; by ":" only when the word is neither a
// keyword nor a function name.
[[nodiscard]] bool isAssignmentStart(QStringView identifier, QStringView op);

}  // namespace tuvo::calcwords
