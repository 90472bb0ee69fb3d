#pragma once

#include "editor/markdown/markdown_spans.h"

#include <optional>

namespace tuvo::markdown {

// Matches of the query typed in the find bar, on the text as it is shown: hidden ranges
// are left out before matching and table cells are searched on their visible text. Case
// is ignored; matches do not overlap.
[[nodiscard]] QList<TextRange> findMatches(const QString &text, const QString &query, QList<TextRange> hidden);
[[nodiscard]] QList<TextRange> tableCellMatches(const ParsedNote &parsed, const QString &query);
// For each unit of a cell's visible text, its source offset relative to the cell start.
[[nodiscard]] QList<qsizetype> cellSourceOffsets(const ParsedNote &parsed, const TableCellSpan &cell,
                                                 const QString &visible);

// What the find bar shows; lives as long as the note editor once the bar first opens.
struct FindState {
  QString query;
  QList<TextRange> matches;
  int current = -1;
  std::optional<QString> lastText;
  std::optional<QString> lastQuery;
  QList<TextRange> lastHidden;

  // Recomputes the matches when the text, the query or the hidden ranges changed, keeping
  // the current match on the same occurrence where it still exists. True when recomputed.
  bool update(const ParsedNote &parsed, const QList<TextRange> &hidden, qsizetype anchor);
};

}  // namespace tuvo::markdown
