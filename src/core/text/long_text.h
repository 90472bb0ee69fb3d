#pragma once

#include <QStringList>
#include <QStringView>

namespace tuvo {

// A long text cut into pieces of at most `maxUnits` UTF-16 units: at the last space in the
// second half of the window, else at the window's end (one unit earlier rather than inside a
// surrogate pair); each piece loses its trailing white space and the rest its leading one.
[[nodiscard]] QStringList splitLongText(QStringView text, qsizetype maxUnits = 3000);

}  // namespace tuvo
