#pragma once

#include <QString>

#include <optional>

namespace tuvo {

struct LineInsertion {
  qsizetype at = 0;
  QString piece;  // what goes in at `at`; the caret ends after it
};

// A line put below the line holding `offset` (past the text: below the selection's end),
// with the line breaks it needs; none for an empty line.
[[nodiscard]] std::optional<LineInsertion> insertLineBelow(const QString &text, qsizetype offset,
                                                           qsizetype selectionEnd, const QString &line);

}  // namespace tuvo
