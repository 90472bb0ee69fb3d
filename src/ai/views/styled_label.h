#pragma once

// Small helpers of the assistant's views: a plain-text label in one text style, and a
// scrolling column without frame or background.
#include "kit/theme/text_style.h"

#include <QLabel>

class QScrollArea;
class QVBoxLayout;

namespace tuvo {

[[nodiscard]] QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent, bool wrap = true);

// Gives the area a body that scrolls only up and down, and returns the body's column.
QVBoxLayout *makeScrollColumn(QScrollArea &area, const QString &key);

}  // namespace tuvo
