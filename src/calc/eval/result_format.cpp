/*
 * Turns calculator values into text, in a grouped form for display and an ungrouped, more precise
 * form for copying. displayText and plainText pick a formatter by the kind of value, and plain
 * numbers and quantities end up in formatNumber. That function settles special and extreme values
 * first, then trims, pads and groups the decimal text, in that order. Units, base notations and
 * dates have formatters of their own, which give the same text for either form.
 */
#include "calc/eval/result_format.h"

#include "calc/eval/zone_time.h"
#include "calc/text/calc_number_text.h"

#include <QTimeZone>

#include <cmath>

namespace tuvo {

// Takes bare digits without sign or point. The last three always form one group; the rest is cut
// into twos for Indian grouping and threes otherwise, so 123456 gives 1,23,456 or 123,456.
QString groupDigits(const QString &digits, DigitGrouping grouping) {
  if (digits.size() < 4) return digits;
  QStringList groups{digits.right(3)};
  QString rest = digits.chopped(3);
  const int size = grouping == DigitGrouping::indian ? 2 : 3;
  // The strict comparison leaves the leading group in rest, to be added after the loop.
  while (rest.size() > size) {
    groups.prepend(rest.right(size));
    rest.chop(size);
  }
  if (!rest.isEmpty()) groups.prepend(rest);
  return groups.join(u',');
}

// Keeps at most six decimals and drops trailing zeros and the plus sign: -1.234560e+15 becomes
// -1.23456e15.
QString scientificText(double x) {
  if (std::isnan(x)) return u"NaN"_qs;
  if (std::isinf(x)) return x > 0 ? u"∞"_qs : u"-∞"_qs;
  QString s = exponentialText(x, 6);  // -1.234560e+15
  // "^(-?\d)\.(\d*?)0*e": first digit, the digits left after trailing zeros go, then "e".
  const qsizetype e = s.indexOf(u'e');
  const qsizetype dot = s.indexOf(u'.');
  if (e > 0 && dot > 0 && dot < e) {
    QString mantissaDigits = s.mid(dot + 1, e - dot - 1);
    while (mantissaDigits.endsWith(u'0')) mantissaDigits.chop(1);
    // When no decimals are left the point goes too, so 1.000000e+15 becomes 1e15.
    s = s.left(dot) + (mantissaDigits.isEmpty() ? QString() : u'.' + mantissaDigits) + s.mid(e);
  }
  // Only the plus is dropped; a negative exponent keeps its sign, as in 1.5e-10.
  s.replace(u"e+"_qs, u"e"_qs);
  return s;
}

// digits is the largest number of decimals. NaN, infinity and scientific results return early, so
// fixed, minDecimals and grouping do not apply to them.
QString formatNumber(int digits, double x, const NumberFormat &options) {
  if (std::isnan(x)) return u"NaN"_qs;
  if (std::isinf(x)) return x > 0 ? u"∞"_qs : u"-∞"_qs;
  x = roundToSignificant(x);
  // Tests the rounded value. Zero is excluded, as it is below 1e-9 but should read 0. Exactly 1e-9
  // stays in decimal form and shows as 0 at six digits.
  if (x != 0 && (std::fabs(x) >= 1e15 || std::fabs(x) < 1e-9)) return scientificText(x);
  QString s = fixedText(x, digits);
  // Looking for the point first protects whole numbers: 100 must not lose its zeros.
  if (!options.fixed && s.contains(u'.')) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
  }
  // Matches only the bare "-0". With fixed decimals -0.001 at two digits stays "-0.00".
  if (s == u"-0") s = u"0"_qs;
  const qsizetype dot = s.indexOf(u'.');
  const int shown = dot < 0 ? 0 : static_cast<int>(s.size() - dot - 1);
  // Padding never goes beyond digits: with digits 2 and minDecimals 6, the number 2 becomes 2.00.
  const int wanted = std::min(options.minDecimals, digits);
  if (shown < wanted) {
    if (shown == 0) s += u'.';
    s += QString(wanted - shown, u'0');
  }
  if (!options.group) return s;
  const bool negative = s.startsWith(u'-');
  // groupDigits counts characters, so a minus left in place could form a group of its own, as in
  // "-,123,456".
  if (negative) s.remove(0, 1);
  const qsizetype point = s.indexOf(u'.');
  const QString whole = point < 0 ? s : s.left(point);
  const QString rest = point < 0 ? QString() : s.mid(point);
  return (negative ? u"-"_qs : QString()) + groupDigits(whole, options.grouping) + rest;
}

// Factors with positive exponents come first and those with negative ones follow a single slash,
// with the sign dropped. Everything after the slash divides: m/s·kg means m over the product of s
// and kg. Each term must have a unit, because its symbol is read unchecked.
QString unitText(const CompoundUnit &unit) {
  auto term = [](const UnitPower &t, int exponent) {
    if (exponent == 1) return t.unit->symbol;
    if (exponent == 2) return t.unit->symbol + u'²';
    if (exponent == 3) return t.unit->symbol + u'³';
    return t.unit->symbol + u'^' + QString::number(exponent);
  };
  if (unit.isEmpty()) return {};
  QStringList up;
  QStringList down;
  for (const UnitPower &t : unit.terms()) {
    if (t.exponent > 0) up << term(t, t.exponent);
    if (t.exponent < 0) down << term(t, -t.exponent);
  }
  // With nothing above the slash a 1 stands in, giving 1/s.
  QString out = up.isEmpty() ? u"1"_qs : up.join(u"·");
  if (!down.isEmpty()) out += u'/' + down.join(u"·");
  return out;
}

// Scientific and decimal notation return at once; the binary, octal and hexadecimal cases share
// the integer path below.
QString notationText(const NotationValue &value) {
  switch (value.notation) {
    case NumericNotation::Scientific:
      return scientificText(value.value);
    case NumericNotation::Decimal:
      return formatNumber(12, value.value);
    default:
      break;
  }
  // The evaluator refuses what does not fit; a value made elsewhere falls back to decimals.
  qint64 n = 0;
  try {
    n = toInt64(value.value, "base notation needs an integer");
  } catch (const CalcError &) {
    return formatNumber(12, value.value);
  }
  const int base = value.notation == NumericNotation::Binary ? 2 : value.notation == NumericNotation::Octal ? 8 : 16;
  const char16_t *prefix = base == 2 ? u"0b" : base == 8 ? u"0o" : u"0x";
  // The magnitude in unsigned arithmetic: -(INT64_MIN) does not fit a signed integer.
  const quint64 magnitude = n < 0 ? quint64{0} - static_cast<quint64>(n) : static_cast<quint64>(n);
  // The sign goes before the prefix: -10 in binary is -0b1010.
  return (n < 0 ? u"-"_qs : QString()) + QString::fromUtf16(prefix) + QString::number(magnitude, base);
}

QString dateTimeText(const DateTimeValue &value) {
  static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The conversion to the zone comes first, since it can change the day as well as the hour.
  const QDateTime dt = timeInZone(value.micros, value.zone);
  const QDate d = dt.date();
  const QTime t = dt.time();
  const QString date =
      QString::number(d.day()) + u' ' + QString::fromLatin1(kMonths[d.month() - 1]) + u' ' + QString::number(d.year());
  // Twelve-hour clock: hours 0 and 12 both show as 12, and 13 shows as 1. Seconds appear only when
  // they are not zero.
  QString time = QString::number(t.hour() % 12 == 0 ? 12 : t.hour() % 12) + u':' +
                 QString::number(t.minute()).rightJustified(2, u'0');
  if (t.second() != 0) time += u':' + QString::number(t.second()).rightJustified(2, u'0');
  time += t.hour() < 12 ? u" AM"_qs : u" PM"_qs;
  // Asked for this very moment, as a zone's abbreviation can differ between winter and summer
  // time.
  const QString abbreviation = dt.timeZone().abbreviation(dt).trimmed();
  if (!abbreviation.isEmpty()) time += u' ' + abbreviation;
  switch (value.display) {
    case TemporalDisplay::Date:
      return date;
    case TemporalDisplay::Time:
      return time;
    case TemporalDisplay::DateTime:
      break;
  }
  return date + u", "_qs + time;
}

// Decimals for showing a quantity: two for currency, otherwise at least two, and more for values
// below 1 so that small ones do not vanish.
int quantityDigits(const Quantity &q) {
  if (q.unit.isCurrency()) return 2;
  const double a = std::fabs(roundToSignificant(q.value));
  int d0 = 2;
  if (a > 0 && a < 1) {
    // 0.00512 gives k = -3 and so 2 + 3 = 5 decimals, which keeps all three of its leading digits.
    // The cap is 9. Zero never gets here, where its logarithm would be infinite.
    const int k = static_cast<int>(std::floor(std::log(a) / 2.302585092994046));
    d0 = std::min(2 - k, 9);
  }
  // The quantity's own decimals can raise the result, but only up to 6.
  return std::max(d0, std::min(q.decimals, 6));
}

int shownMinDecimals(const CalcValue &value) {
  if (auto n = value.get<NumberValue>()) return std::min(n->minDecimals, 6);
  if (auto q = value.get<Quantity>()) return std::min(q->minDecimals, 6);
  return 0;
}

namespace {

// A quantity whose unit has no text gets no trailing space.
QString withUnit(const QString &number, const CompoundUnit &unit) {
  const QString text = unitText(unit);
  return text.isEmpty() ? number : number + u' ' + text;
}

}  // namespace

QString displayText(const CalcValue &value, DigitGrouping grouping) {
  if (auto b = value.get<BooleanValue>()) return b->value ? u"true"_qs : u"false"_qs;
  if (auto t = value.get<TextValue>()) return t->text;
  if (auto p = value.get<PercentValue>()) return formatNumber(6, p->fraction, {false, grouping, 0, true});
  if (auto q = value.get<Quantity>()) {
    // Currency sets the fixed flag, so 5 shows as 5.00 USD.
    const NumberFormat f{q->unit.isCurrency(), grouping, shownMinDecimals(value), true};
    return withUnit(formatNumber(quantityDigits(*q), q->value, f), q->unit);
  }
  if (auto d = value.get<DateTimeValue>()) return dateTimeText(*d);
  if (auto n = value.get<NotationValue>()) return notationText(*n);
  // Every other kind has returned by now, so the value must be a NumberValue; a new kind needs its
  // branch above this line.
  const auto &n = value.as<NumberValue>();
  return formatNumber(6, n.value, {false, grouping, shownMinDecimals(value), true});
}

// Uses up to 12 decimals and no separators, except that currency stays at two decimals.
QString plainText(const CalcValue &value) {
  if (auto p = value.get<PercentValue>()) return formatNumber(12, p->fraction);
  if (auto q = value.get<Quantity>()) {
    const bool currency = q->unit.isCurrency();
    const NumberFormat f{currency, DigitGrouping::international, shownMinDecimals(value), false};
    return withUnit(formatNumber(currency ? 2 : 12, q->value, f), q->unit);
  }
  if (auto n = value.get<NumberValue>()) return formatNumber(12, n->value, {false, {}, shownMinDecimals(value), false});
  // The kinds left over are booleans, texts, dates and notations, none of which displayText
  // groups, so the grouping passed here has no effect.
  return displayText(value, DigitGrouping::international);
}

}  // namespace tuvo
