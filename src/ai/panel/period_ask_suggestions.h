#pragma once

// The questions offered for a period that has no chat yet.
#include "ai/recaps/recap_material.h"

#include <QDate>
#include <QStringList>

#include <optional>

namespace tuvo {

// At most 40 whole characters of a name, with control and invisible formatting characters as
// blanks, blank runs as one and the ends trimmed; empty when nothing is left.
[[nodiscard]] QString suggestionTopic(QStringView name);

// "What did I get done …?", "What’s still open from …?" and, when one of the period's most
// frequent names survives suggestionTopic, "What did I decide about …?".
[[nodiscard]] QStringList periodAskSuggestions(const RecapPeriod &period, const std::optional<PeriodSummary> &summary,
                                               QDate today);

}  // namespace tuvo
