/*
 * Cuts a prefix off the remaining text until what is left fits the limit.
 */
#include "core/text/long_text.h"

#include "core/text/text.h"

namespace tuvo {

QStringList splitLongText(QStringView text, qsizetype maxUnits) {
  QStringList pieces;
  QString rest = text.toString();
  while (rest.size() > maxUnits) {
    qsizetype cut = rest.lastIndexOf(u' ', maxUnits);
    qsizetype restFrom = cut + 1;
    // Also true when no space was found, as lastIndexOf then gives −1. A space at maxUnits itself
    // still counts, since it stays out of the piece.
    if (cut < maxUnits / 2) {
      cut = rest.at(maxUnits).isLowSurrogate() ? maxUnits - 1 : maxUnits;
      restFrom = cut;
    }
    pieces.append(text::trimEnd(QStringView(rest).first(cut)));
    rest = text::trimStart(QStringView(rest).sliced(restFrom));
  }
  if (!rest.isEmpty()) pieces.append(rest);
  return pieces;
}

}  // namespace tuvo
