#pragma once

#include <QString>

#include <optional>

namespace tuvo {

// The one-sentence help of a calculation keyword, looked up in lower case; none for words
// without an entry.
[[nodiscard]] std::optional<QString> calculationHelpText(const QString &keyword);
[[nodiscard]] int calculationHelpKeywordCount();

}  // namespace tuvo
