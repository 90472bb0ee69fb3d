#pragma once

#include "editor/highlight/grammar_set.h"

#include <QString>

#include <functional>
#include <optional>

namespace tuvo::highlight {

// A group of a match: nullopt when the group took no part.
using MatchGroup = std::optional<QString>;

struct CallbackMatch {
  qsizetype index = 0;  // where the match starts in the input
  QString text;         // the whole match
  const QString &input;
  std::function<MatchGroup(int)> group;
};

// Runs one hand-ported grammar callback; true when the match is to be ignored. `data` is
// the mode's own memory between its begin and its end.
[[nodiscard]] bool grammarCallbackIgnores(GrammarCallback callback, const CallbackMatch &match, MatchGroup &data);

}  // namespace tuvo::highlight
