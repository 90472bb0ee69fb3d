/*
 * Answers a calculation keyword with a help sentence, from a hash that is filled out of a constant
 * list of rows. Words that share a row share its sentence. Both public functions go through the
 * same hash, which is built on the first call of either and only read after that.
 */
#include "editor/note/calculation_help.h"

#include <QHash>

namespace tuvo {
namespace {

// Plain character pointers let the whole list be a compile-time constant; strings are made from
// them only when the hash is filled.
struct HelpRow {
  // Lower-case words with exactly one space between them. A capital letter would make a word
  // unreachable, as lookups are lowered first, and a double space would add an empty keyword.
  const char *keywords;
  const char *text;
};

// A word belongs in one row only: on a repeat, the later row's sentence would replace the earlier
// one.
constexpr HelpRow kHelpRows[] = {
    {"to into", "Converts the value to another unit or currency."},
    {"of", "Multiplies by the value or amount that follows."},
    {"off", "Subtracts a percentage from the value that follows."},
    {"on", "Adds a percentage to the value that follows."},
    {"as", "Expresses a value in another form, such as a percentage."},
    {"in", "Converts a value to another unit. It can also mean inches."},
    {"per divide divided over", "Divides the value on the left by the value on the right."},
    {"mod", "Returns the remainder after division."},
    {"and", "Adds numbers, or requires both true/false values to be true."},
    {"or", "Is true when either value is true."},
    {"xor", "Applies integer XOR, or compares two true/false values."},
    {"not", "Reverses a true or false value."},
    {"a an", "Connects natural-language percentage expressions."},
    {"plus with", "Adds the value on the right to the value on the left."},
    {"minus subtract without", "Subtracts the value on the right from the value on the left."},
    {"times multiply multiplied mul", "Multiplies the value on the left by the value on the right."},
    {"by", "Completes a written multiplication or division phrase."},
    {"vat", "Finds the tax inside a price that already includes it: 20% vat in 120."},
    {"split", "Divides the result between a number of people: 25% off 60 split 3."},
    {"decrease", "Takes a percentage off the value that follows from: 15% decrease from 813."},
    {"increase", "Adds a percentage to the value that follows from: 15% increase from 813."},
    {"from", "Names the starting value, or the first time of a span: from 1700000000 to 1700003600."},
    {"until", "Counts the days from today to a date: days until 31 Mar."},
    {"since", "Counts the days from a date to today: days since march."},
    {"left", "Counts what remains of this month: days left in this month."},
    {"week", "Gives the dates of a numbered week: week 44 2026."},
    {"timespan", "Writes a duration in days, hours, minutes and seconds: 145 mins to timespan."},
    {"mixed", "Writes a value as whole parts and a remainder: 90 seconds to mixed, 7/4 as mixed."},
    {"fraction", "Writes a decimal as a whole number and a fraction: 1.75 as fraction."},
    {"improper", "Writes a decimal as a single fraction: 1.75 as improper."},
    {"power", "Raises the value on the left to the power on the right: 2 power 10."},
    {"root square", "Takes the square root of the value that follows: square root of 625."},
    {"percent pct", "Treats the number as a percentage."},
    {"binary bin", "Writes the result in base 2."},
    {"octal oct", "Writes the result in base 8."},
    {"hexadecimal hex", "Writes the result in base 16."},
    {"decimal dec", "Writes the result in base 10."},
    {"scientific sci", "Writes the result in scientific notation."},
    {"thousand thousands", "Scales the number by one thousand."},
    {"million millions", "Scales the number by one million."},
    {"billion billions", "Scales the number by one billion."},
    {"trillion trillions", "Scales the number by one trillion."},
    {"lakh lakhs lac lacs", "Scales the number by one lakh."},
    {"crore crores", "Scales the number by one crore."},
};

// The local static is initialised once, even when several threads make the first call together,
// and the reference stays valid for later calls.
const QHash<QString, QString> &helpTable() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> out;
    for (const HelpRow &row : kHelpRows) {
      // Made once for each row, so its keywords share one string's data instead of holding copies.
      const QString text = QString::fromUtf8(row.text);
      // The row "per divide divided over" becomes four entries with the same sentence.
      for (const QString &k : QString::fromLatin1(row.keywords).split(u' ')) out.insert(k, text);
    }
    return out;
  }();
  return table;
}

}  // namespace

// Takes a single word: "Over" finds the entry for "over", but "square root" finds nothing, since
// "square" and "root" are separate keys. Spaces around the word are not trimmed.
std::optional<QString> calculationHelpText(const QString &keyword) {
  const auto &table = helpTable();
  const auto it = table.constFind(keyword.toLower());
  if (it == table.cend()) return std::nullopt;
  return *it;
}

// Counts words and not rows, so "thousand thousands" adds two.
int calculationHelpKeywordCount() { return int(helpTable().size()); }

}  // namespace tuvo
