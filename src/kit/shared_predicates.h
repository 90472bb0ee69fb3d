#pragma once

#include <QSizeF>
#include <QStringList>
#include <QStringView>

namespace tuvo {

class Regex;

// Top margin of window-wide panels: a tenth of the window height, kept within 16..88.
[[nodiscard]] double paletteTopMargin(QSizeF windowSize);

// "^\p{L}" (Unicode, case-sensitive): whether a text starts with a letter of any script.
[[nodiscard]] const Regex &firstLetterPattern();

// Whether the lower-cased line contains one of the non-empty terms (taken as given).
[[nodiscard]] bool lineMentionsAny(QStringView line, const QStringList &terms);

}  // namespace tuvo
