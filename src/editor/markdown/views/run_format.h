#pragma once

#include "editor/markdown/styling/run_style.h"

#include <QTextCharFormat>

namespace tuvo::markdown {

// The toolkit's character format for a run style, font sizes scaled by textScale. Sizes
// are pixels: a hidden marker's 0.01 stays near zero wide.
[[nodiscard]] QTextCharFormat runFormat(const RunStyle &style, double textScale);

}  // namespace tuvo::markdown
