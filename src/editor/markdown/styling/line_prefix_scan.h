#pragma once

#include <QString>

namespace tuvo::markdown {

// Where the content of the line starting at `lineStart` begins, after its indentation,
// quote markers, list marker and task box: what wrapped lines hang under.
[[nodiscard]] qsizetype lineContentStart(const QString &text, qsizetype lineStart);

}  // namespace tuvo::markdown
