#pragma once

#include <QString>
#include <QStringView>

namespace tuvo::markdown {

// The text with every "*" of a run standing between word characters (a letter or digit,
// or "%", ")", "]" before and "(", "[" after) replaced by `replacement`, so that stars in
// "a*b" or "2**3" are never read as emphasis. Length and offsets are unchanged.
[[nodiscard]] QString scanInlineMarkers(QStringView text, char16_t replacement = u'\uE000');

}  // namespace tuvo::markdown
