#pragma once

#include "settings/settings_enums.h"

#include <QString>

#include <optional>

namespace tuvo {

// The digit grouping a region (or, without one, the locale) customarily uses: indian for
// the South Asian regions and languages, international for everything else.
[[nodiscard]] DigitGrouping defaultNumberSystem(const QString &languageCode, const QString &countryCode,
                                                const std::optional<QString> &region);

}  // namespace tuvo
