#pragma once

#include "editor/markdown/styling/code_highlighter.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo::highlight {

class HighlightTree;

// The token kind of a highlighter class name ("title.class.inherited", "string", ...);
// none for a null name or a class the table does not colour.
[[nodiscard]] std::optional<markdown::CodeTokenKind> tokenKindFor(const QString &className);

// Walks the tree in order: each leaf takes the innermost kind around it, and neighbouring
// leaves of one kind make one run. Offsets are in the code; when the leaves do not add up
// to `codeLength` the tree does not describe this code and the answer is empty.
[[nodiscard]] QList<markdown::CodeRun> codeRunsFromTree(const HighlightTree &tree, qsizetype codeLength);

}  // namespace tuvo::highlight
