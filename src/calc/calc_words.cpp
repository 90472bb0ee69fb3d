/*
 * Classifies single words of a calculator line and maps scale words to their factors. The longer
 * lists are sets built on the first call and kept for the life of the program, the short ones
 * plain comparisons. A word may be in several lists: "mod" is both a keyword and a function name,
 * "sum" both a function name and an aggregate.
 */
#include "calc/calc_words.h"

#include "calc/text/text_key.h"

#include <QSet>
#include <QString>

namespace tuvo::calcwords {
namespace {

// Splits on single spaces, so each piece of a literal continued on the next line must end in a
// space, or the two words at the seam become one.
QSet<TextKey> setOf(const char16_t *words) {
  QSet<TextKey> out;
  for (const QString &w : QString::fromUtf16(words).split(u' ')) out.insert(w);
  return out;
}

bool in(const QSet<TextKey> &set, QStringView word) {
  return set.contains(word.toString());
}

}  // namespace

bool isKeyword(QStringView lower) {
  static const QSet<TextKey> kWords = setOf(
      u"to of off on as in per mod and or xor not a an plus with minus subtract without times multiply multiplied "
      u"mul divide divided by over into percent pct binary bin octal oct hexadecimal hex decimal dec scientific sci "
      u"thousand thousands million millions billion billions trillion trillions lakh lakhs lac lacs crore crores");
  return in(kWords, lower);
}

bool isFunctionName(QStringView lower) {
  static const QSet<TextKey> kWords = setOf(
      u"sqrt root cbrt abs round floor ceil trunc sign min max sum avg mean median log log10 log2 ln exp pow mod "
      u"sin cos tan asin arcsin acos arccos atan arctan atan2 sinh cosh tanh cot csc sec coth csch sech asinh acosh "
      u"atanh hypot gcd lcm fact random fromunix");
  return in(kWords, lower);
}

bool isAggregateWord(QStringView lower) {
  return lower == u"prev" || lower == u"sum" || lower == u"total" || lower == u"avg" || lower == u"average";
}

bool isTotalWord(QStringView lower) {
  return lower == u"sum" || lower == u"total";
}

// These are the constants that CalcEvaluator::resolveName gives a value to, so a new one has to be
// added in both places.
bool isConstantWord(QStringView lower) {
  return lower == u"pi" || lower == u"e" || lower == u"tau" || lower == u"phi" || lower == u"inf" ||
         lower == u"infinity";
}

bool isDateWord(QStringView lower) {
  return lower == u"now" || lower == u"time" || lower == u"today" || lower == u"tomorrow" || lower == u"yesterday";
}

bool isBooleanWord(QStringView lower) {
  return lower == u"true" || lower == u"false";
}

bool isTypographicName(QStringView lower) {
  return lower == u"ppi" || lower == u"em";
}

// A subset of isFunctionName. root and log are absent because their forms without a comma, such as
// "root 3 (27)", take two arguments.
bool isPrefixFunction(QStringView lower) {
  static const QSet<TextKey> kWords = setOf(
      u"sqrt cbrt abs round floor ceil trunc sign log10 log2 ln exp sin cos tan asin arcsin acos arccos atan arctan "
      u"sinh cosh tanh cot csc sec coth csch sech asinh acosh atanh fact fromunix");
  return in(kWords, lower);
}

double scaleWordFactor(QStringView lower) {
  if (lower == u"thousand" || lower == u"thousands") return 1e3;
  if (lower == u"million" || lower == u"millions") return 1e6;
  if (lower == u"billion" || lower == u"billions") return 1e9;
  if (lower == u"trillion" || lower == u"trillions") return 1e12;
  if (lower == u"lakh" || lower == u"lakhs" || lower == u"lac" || lower == u"lacs") return 1e5;
  if (lower == u"crore" || lower == u"crores") return 1e7;
  return 0;
}

bool isAssignmentStart(QStringView identifier, QStringView op) {
  if (op == u"=") return true;
  if (op != u":") return false;
  // Lowers the case itself, so the identifier may come as typed. "y: 5" and "total: 5" assign, but
  // "Sum: 5" does not, since sum is a function name.
  const QString lower = identifier.toString().toLower();
  return !isKeyword(lower) && !isFunctionName(lower);
}

}  // namespace tuvo::calcwords
