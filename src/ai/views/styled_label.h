#pragma once

// A plain-text label in one text style: font and colour from the style.
#include "kit/theme/text_style.h"

#include <QLabel>

namespace tuvo {

[[nodiscard]] QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent, bool wrap = true);

}  // namespace tuvo
