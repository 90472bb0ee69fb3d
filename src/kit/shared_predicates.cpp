/*
 * Small helpers for a panel's top margin, a first-letter test and a search for terms in a line.
 */
#include "kit/shared_predicates.h"

#include "core/regex/regex.h"

#include <algorithm>

namespace tuvo {

double paletteTopMargin(QSizeF windowSize) {
  return std::clamp(windowSize.height() * 0.1, 16.0, 88.0);
}

const Regex &firstLetterPattern() {
  static const Regex kPattern(u"^\\p{L}", Regex::Unicode);
  return kPattern;
}

bool lineMentionsAny(QStringView line, const QStringList &terms) {
  // Only the line is lower-cased, so a term with a capital letter can't match; callers pass
  // lower-case terms.
  const QString lower = line.toString().toLower();
  return std::any_of(terms.begin(), terms.end(),
                     [&lower](const QString &term) { return !term.isEmpty() && lower.contains(term); });
}

}  // namespace tuvo
