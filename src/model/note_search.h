#pragma once

#include "model/note.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

// One line of a note's searchable text.
struct SearchLine {
  QString text;     // normalised: lower case, white-space runs as one space, trimmed
  QString display;  // as a result row shows it
  int weight = 0;   // worth of a match here for the snippet, 10 to 60
};

[[nodiscard]] QString normalizeSearchText(QStringView text);
// Body lines, then per voice attachment its summary, transcript and written posts.
[[nodiscard]] QList<SearchLine> noteSearchText(const Note &note);
// Visits the same lines without building them all; the visitor returns false to stop.
void forEachSearchLine(const Note &note, const std::function<bool(const SearchLine &)> &visit);
// Every query word or quoted phrase within one line; words may be on different lines.
[[nodiscard]] bool noteMatchesQuery(const Note &note, QStringView query);
[[nodiscard]] std::optional<QString> searchSnippet(const Note &note, QStringView query);
// The display texts joined with "\n", the text of a note for the assistant's retrieval.
[[nodiscard]] QString noteSearchLines(const Note &note);

}  // namespace tuvo
