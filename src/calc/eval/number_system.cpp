/*
 * Puts numbers into English words for a result's hover text, and decides between Indian and
 * international digit grouping. describeValue takes the number, unit and precision out of a value
 * and hands the number to numberInWords, which rounds it and turns it into decimal or scientific
 * text. That text is then read out: the whole part through the crore and lakh or the thousand and
 * million helpers, the decimals digit by digit. The helpers each expect a limited range, which
 * their callers ensure by dividing first.
 */
#include "calc/eval/number_system.h"

#include "calc/text/calc_number_text.h"

#include <cmath>

namespace tuvo {
namespace {

// Indexed by the number itself; entries 0 to 9 also serve to read the digits after a decimal
// point.
constexpr const char *kUnits[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                                  "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                                  "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// The first two entries are never read, because numbers below 20 come from kUnits.
constexpr const char *kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr const char *kScales[] = {"", " thousand", " million", " billion", " trillion"};

// Needs n < 100. 42 gives "forty-two" and 40 gives "forty", without a second part.
QString belowHundred(quint64 n) {
  if (n < 20) return QString::fromLatin1(kUnits[n]);
  QString out = QString::fromLatin1(kTens[n / 10]);
  if (n % 10 != 0) out += u'-' + QString::fromLatin1(kUnits[n % 10]);
  return out;
}

// Needs n < 1000, or the index n / 100 would run past the word wanted.
QString belowThousand(quint64 n) {
  if (n < 100) return belowHundred(n);
  QString out = QString::fromLatin1(kUnits[n / 100]) + u" hundred"_qs;
  if (n % 100 != 0) out += u' ' + belowHundred(n % 100);
  return out;
}

// Takes groups of three digits from the right and puts each in front of the earlier ones. 1002000
// yields the groups 0, 2 and 1, and reads "one million two thousand".
QString international(quint64 n) {
  if (n == 0) return u"zero"_qs;
  QStringList parts;
  for (int group = 0; n > 0; ++group, n /= 1000) {
    const quint64 g = n % 1000;
    // An empty group is skipped, yet the loop still advances the scale index.
    if (g == 0) continue;
    // Values here stay below 1e15, so five scale words suffice.
    parts.prepend(belowThousand(g) + QString::fromLatin1(kScales[std::min(group, 4)]));
  }
  return parts.join(u' ');
}

// Needs n < 10000000 and returns an empty text for 0, so callers handle that case. 1234567 splits
// into 12 lakh, 34 thousand and 567.
QString belowCrore(quint64 n) {
  QStringList parts;
  if (n / 100000 > 0) parts << belowThousand(n / 100000) + u" lakh"_qs;
  if ((n % 100000) / 1000 > 0) parts << belowThousand((n % 100000) / 1000) + u" thousand"_qs;
  if (n % 1000 > 0) parts << belowThousand(n % 1000);
  return parts.join(u' ');
}

QString indian(quint64 n) {
  if (n == 0) return u"zero"_qs;
  if (n < 10000000) return belowCrore(n);
  // The number of crores can itself exceed a crore, hence the recursion: 1e14 is 10000000 crore
  // and reads "one crore crore".
  QString out = indian(n / 10000000) + u" crore"_qs;
  if (n % 10000000 != 0) out += u' ' + belowCrore(n % 10000000);
  return out;
}

// Expects ungrouped decimal text: an optional minus, digits, and perhaps a point with more digits.
// A whole part that does not parse is read as zero.
QString readDecimalText(QString t, DigitGrouping grouping) {
  QString prefix;
  if (t.startsWith(u'-')) {
    t.remove(0, 1);
    prefix = u"negative "_qs;
  }
  const qsizetype dot = t.indexOf(u'.');
  const QString whole = dot < 0 ? t : t.left(dot);
  bool ok = false;
  const quint64 n = whole.toULongLong(&ok);
  QString out = prefix + (grouping == DigitGrouping::indian ? indian(ok ? n : 0) : international(ok ? n : 0));
  if (dot >= 0) {
    QStringList digits;
    // The character indexes kUnits directly, so only the digits 0 to 9 may follow the point. 0.05
    // reads "zero point zero five".
    for (QChar c : t.mid(dot + 1)) digits << QString::fromLatin1(kUnits[c.unicode() - u'0']);
    out += u" point "_qs + digits.join(u' ');
  }
  return out;
}

// Splits at the "e": 1.5e20 reads "one point five times ten to the power of twenty". Text without
// an "e" comes back unchanged.
QString scientificReading(const QString &text) {
  const qsizetype e = text.indexOf(u'e');
  if (e < 0) return text;
  const QString mantissa = readDecimalText(text.left(e), DigitGrouping::international);
  const int exponent = text.mid(e + 1).toInt();
  const QString power =
      (exponent < 0 ? u"negative "_qs : QString()) + international(static_cast<quint64>(std::abs(exponent)));
  return mantissa + u" times ten to the power of "_qs + power;
}

}  // namespace

DigitGrouping resolveDigitGrouping(NumberSystem system, const QString &localeLanguage, const QString &localeCountry,
                                   const std::optional<QString> &region) {
  if (system == NumberSystem::indian) return DigitGrouping::indian;
  if (system == NumberSystem::international) return DigitGrouping::international;
  static const QStringList kRegions = {u"IN"_qs, u"PK"_qs, u"BD"_qs, u"NP"_qs, u"LK"_qs, u"BT"_qs};
  static const QStringList kLanguages = {u"as"_qs, u"bn"_qs, u"gu"_qs, u"hi"_qs, u"kn"_qs, u"ml"_qs, u"mr"_qs,
                                         u"ne"_qs, u"or"_qs, u"pa"_qs, u"si"_qs, u"ta"_qs, u"te"_qs, u"ur"_qs};
  // A region that is set but empty counts as not set.
  const QString code = region && !region->isEmpty() ? *region : localeCountry;
  // Once there is a code it decides alone: region US with language hi stays international. The
  // language matters only when no code is known.
  if (!code.isEmpty()) return kRegions.contains(code.toUpper()) ? DigitGrouping::indian : DigitGrouping::international;
  return kLanguages.contains(localeLanguage.toLower()) ? DigitGrouping::indian : DigitGrouping::international;
}

QString numberInWords(int decimals, DigitGrouping grouping, double x) {
  if (std::isnan(x)) return u"not a number"_qs;
  if (std::isinf(x)) return x > 0 ? u"infinity"_qs : u"negative infinity"_qs;
  // Rounding comes before the range check, so the check and the text see the same number.
  x = roundToSignificant(x);
  // Zero is excluded because it would pass the test for tiny values and be read in scientific
  // form.
  if (x != 0 && (std::fabs(x) >= 1e15 || std::fabs(x) < 1e-9)) return scientificReading(scientificText(x));
  QString t = fixedText(x, decimals);
  // Zeros are trimmed only after a point; otherwise 100 would shrink to 1.
  if (t.contains(u'.')) {
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
  }
  // A tiny negative such as -1e-7 comes out as "-0" at six decimals and would be read as "negative
  // zero".
  if (t == u"-0") t = u"0"_qs;
  return readDecimalText(t, grouping);
}

QString describeValue(const CalcValue &value, DigitGrouping grouping) {
  if (value.is<BooleanValue>() || value.is<TextValue>() || value.is<DateTimeValue>()) return u"Copy result"_qs;
  double x = 0;
  QString unit;
  int decimals = 6;
  if (auto q = value.get<Quantity>()) {
    x = q->value;
    unit = unitText(q->unit);
    decimals = quantityDigits(*q);
  } else if (auto p = value.get<PercentValue>()) {
    // A percentage is read as its fraction, so 20% becomes "Zero point two".
    x = p->fraction;
  } else {
    x = toNumber(value);
  }
  auto withUnit = [&](QString s) { return unit.isEmpty() ? s : s + u' ' + unit; };
  QStringList lines;
  QString first = withUnit(numberInWords(decimals, grouping, x));
  if (!first.isEmpty()) first[0] = first[0].toUpper();
  lines << first;
  // NaN and infinity get no magnitude line. The threshold is one million in both systems, so
  // 2500000 gives "2.5 million" or "0.25 crore".
  if (std::isfinite(x) && std::fabs(x) >= 1e6) {
    const bool indianGrouping = grouping == DigitGrouping::indian;
    const double divisor = indianGrouping ? 10000000 : 1000000;
    lines << withUnit(formatNumber(6, x / divisor, {false, grouping, 0, true}) +
                      (indianGrouping ? u" crore"_qs : u" million"_qs));
  }
  lines << u"Click to copy"_qs;
  return lines.join(u'\n');
}

}  // namespace tuvo
