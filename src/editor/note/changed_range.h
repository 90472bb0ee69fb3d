#pragma once

#include "model/diff_edit_range.h"

namespace tuvo {

// The one replaced range between two texts, from their longest common prefix and then
// suffix; a hint is used only when it is consistent with both texts.
[[nodiscard]] inline ChangedRange changedRange(QStringView oldText, QStringView newText,
                                               std::optional<ChangedRange> hint = std::nullopt) {
  return diffEditRange(oldText, newText, hint);
}

}  // namespace tuvo
