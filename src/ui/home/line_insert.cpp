/*
 * Works out where a new line goes and which line breaks it needs, leaving the text itself
 * unchanged.
 */
#include "ui/home/line_insert.h"

#include <algorithm>

namespace tuvo {

std::optional<LineInsertion> insertLineBelow(const QString &text, qsizetype offset, qsizetype selectionEnd,
                                             const QString &line) {
  if (line.isEmpty()) return std::nullopt;
  qsizetype at = 0;
  if (offset < 0 || offset > text.size()) {
    at = std::clamp<qsizetype>(selectionEnd, 0, text.size());
  } else {
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), offset);
    at = lineBreak < 0 ? text.size() : lineBreak + 1;
  }
  LineInsertion out;
  out.at = at;
  // In "ab\ncd", offset 1 gives position 3, after a break; offset 4 gives the end, 5, so a break
  // is added first.
  if (at == 0 || text[at - 1] != QLatin1Char('\n')) out.piece += QLatin1Char('\n');
  out.piece += line;
  out.piece += QLatin1Char('\n');
  return out;
}

}  // namespace tuvo
