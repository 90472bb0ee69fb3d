#pragma once

#include <QString>

namespace tuvo {

// What a translation of a recording translates; the names are the translate command's words.
enum class TranslateScope { summary, transcript };

[[nodiscard]] inline QString translateScopeName(TranslateScope scope) {
  return scope == TranslateScope::summary ? QStringLiteral("summary") : QStringLiteral("transcript");
}

}  // namespace tuvo
