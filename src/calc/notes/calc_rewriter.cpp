/*
 * Turns a calculator line typed as a phrase into an expression to evaluate, or into finished text.
 * The line is trimmed and its blanks collapsed, then tried against the compiled patterns in order;
 * a pattern's position plus one is the rule number that picks the branch. A branch either builds
 * an expression from the captured pieces for the caller's evaluator, or evaluates one piece and
 * formats the value as a percentage, fraction or time span. Rules past 11 go to the date phrases.
 * The separate yes-or-no test puts a cheap word check before the patterns; rewriting does not.
 */
#include "calc/notes/calc_rewriter.h"

#include "calc/units/unit_table.h"
#include "core/regex/regex.h"
#include "core/text/number_text.h"

#include <cmath>
#include <string>
#include <string_view>

namespace tuvo {
namespace {

// Only text with a decimal point is trimmed: "2500.000000" becomes "2500" and "12.500000" becomes
// "12.5", while a plain "100" would shrink to "1" without that check.
QString trimTrailingZeros(QString s) {
  static const Regex re(uR"(\.?0+$)");
  if (s.contains(u'.')) s = re.replace(s, QString());
  return s;
}

double nearest(double y) { return std::round(y); }  // halves away from zero

// The whole dimension has to be time, so a speed such as km/h does not count.
bool isTimeQuantity(const CalcValue &v) {
  const Quantity *q = v.get<Quantity>();
  return q && !q->unit.isEmpty() && q->unit.dimension() == Dimension::base(Dimension::Time);
}

// Callers check isTimeQuantity first, since the value is taken as a Quantity outright. The factor
// brings it to seconds: 90 min gives 90 × 60 = 5400.
double secondsOf(const CalcValue &v) {
  const Quantity &q = v.as<Quantity>();
  return q.value * q.unit.factor();
}

// A Quantity gives nothing here, which is why "5 km as %" has no answer.
std::optional<double> plainNumber(const std::optional<CalcValue> &v) {
  if (!v) return std::nullopt;
  if (const auto *n = v->get<NumberValue>()) return n->value;
  if (const auto *n = v->get<NotationValue>()) return n->value;
  return std::nullopt;
}

}  // namespace

// The order carries meaning: rewrite() switches on position plus one, so a phrase inserted or
// removed in the middle shifts every later rule number, and the earlier phrase wins where two fit
// the same line.
const QList<Regex> &rewritePatterns() {
  static const QList<Regex> patterns = [] {
    const QString month =
        uR"((jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?))"_qs;
    const QString clock = uR"((\d{1,2}(?::\d{2})?\s*(?:am|pm)|\d{1,2}:\d{2}))"_qs;
    const QStringList phrases = {
        uR"((\d+(?:\.\d+)?)\s*%\s*vat\s+in\s+(.+))"_qs,
        uR"((\d+(?:\.\d+)?)\s*%\s*off\s+(.+?)\s+split\s+(.+))"_qs,
        uR"((\d+(?:\.\d+)?)\s*%\s*(decrease|increase)\s+from\s+(.+))"_qs,
        uR"((.+?)\s+(?:as|is\s+what)\s+%)"_qs,
        uR"(([$€£¥₹])?\s*(\d+(?:\.\d+)?)K)"_qs,
        QString(),  // rule 6, held whole below
        uR"(square\s+root\s+of\s+(.+))"_qs,
        uR"((.+?)\s+power\s+(.+))"_qs,
        uR"((.+?)\s+(?:as|to|in)\s+(fraction|improper|mixed))"_qs,
        uR"((.+?)\s+(?:as|to|in)\s+timespan)"_qs,
        uR"((.+?)\s+(?:as|to|in)\s+years\s+and\s+months)"_qs,
        uR"(days\s+(until|since)\s+(.+))"_qs,
        uR"((work)?days\s+left\s+in\s+(?:this|the)\s+month)"_qs,
        uR"(week\s+(\d{1,2})\s+(\d{4}))"_qs,
        uR"((mon|tue|wed|thu|fri|sat|sun)[a-z]*\s+in\s+(\d+)\s+weeks?)"_qs,
        month + uR"(\s+(\d{1,2})\s*\+\s*(\d+))"_qs,
        clock + uR"(\s+to\s+)"_qs + clock,
        uR"(from\s+(\d{9,})\s+to\s+(\d{9,}))"_qs,
    };
    QList<Regex> out;
    // The anchors go around the phrase as a whole, so "total 20% vat in 120" matches nothing.
    for (qsizetype i = 0; i < phrases.size(); ++i) {
      // Rule 6 stays case-sensitive, unlike the others: "EUR 1.5M" is taken and "usd 5" is not.
      // The empty entry in the list holds its place so that later rules keep their numbers.
      if (i == 5)
        out.append(Regex(uR"(^(?:([A-Z]{3})\s*(\d+(?:\.\d+)?)\s*([KM])?)$)"));
      else
        out.append(Regex(u"^(?:"_qs + phrases[i] + u")$"_qs, Regex::CaseInsensitive));
    }
    return out;
  }();
  return patterns;
}

QString collapseBlanks(QStringView text) {
  // Collapsing first keeps every phrase test linear: "\s+" runs next to lazy groups
  // backtrack badly over long stretches of blanks.
  static const Regex blanks(uR"(\s+)", Regex::Global);
  return blanks.replace(text.trimmed(), u" ");
}

namespace {

// Every phrase needs a digit, a percent sign or one of these words, so a line with none of
// them is turned away before the patterns run over it. Only plain ASCII is judged here: other
// letters may fold to ASCII ones under the patterns' case rules, so they go to the patterns.
bool mayHoldPhrase(QStringView text) {
  std::string lower;
  lower.reserve(size_t(text.size()));
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x80 || (u >= u'0' && u <= u'9') || u == u'%') return true;
    lower.push_back(char(u >= u'A' && u <= u'Z' ? u + (u'a' - u'A') : u));
  }
  // The words are sought anywhere in the text: "workdays" gets through by "days", and "powerful"
  // gets through too, to be turned away by the patterns. A new phrase that needs neither a digit
  // nor a percent sign must have a word here, or it would never be tested.
  static constexpr std::string_view words[] = {"square", "power", "fraction", "improper",
                                               "mixed",  "timespan", "years", "days"};
  for (const std::string_view w : words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

}  // namespace

// True says only that the form fits: "foo as %" matches, although rewrite() answers nothing when
// foo has no value.
bool matchesRewritePhrase(QStringView text) {
  if (!mayHoldPhrase(text)) return false;
  const QString collapsed = collapseBlanks(text);
  for (const Regex &re : rewritePatterns())
    if (re.test(collapsed)) return true;
  return false;
}

QString trimmedNumber(double x) { return trimTrailingZeros(numbertext::fixed(x, 6)); }

std::optional<QString> fractionText(bool improper, double x) {
  if (!std::isfinite(x)) return std::nullopt;
  const double a = std::fabs(x);
  double num = nearest(a);
  double den = 1;
  double best = std::fabs(num - a);
  // Only a strictly smaller error replaces the best so far, so of equally good fractions the one
  // with the smallest denominator stays. For 0.75 the start is 1/1, off by 0.25; 2/2 is no better,
  // 2/3 is off by 0.083, and 3/4 is exact and ends the search.
  for (int j = 2; j <= 1000 && best > 1e-9; ++j) {
    const double r = nearest(a * j);
    const double err = std::fabs(r / j - a);
    if (err < best) {
      best = err;
      num = r;
      den = j;
    }
  }
  // The tolerance grows with the value. 0.0001 is refused, as its closest candidate is 0, off by
  // 1e-4 against a limit of about 1e-6; 0.0000001 is near enough to 0 and reads "0".
  if (best > (a + 1) * 1e-6) return std::nullopt;
  const QString sign = x < 0 ? u"-"_qs : QString();
  const auto whole = [](double v) { return QString::number(static_cast<qint64>(v)); };
  if (den == 1) return sign + whole(num);
  if (improper) return sign + whole(num) + u'/' + whole(den);
  static const QHash<QString, QString> glyphs = {
      {u"1/2"_qs, u"½"_qs}, {u"1/3"_qs, u"⅓"_qs}, {u"2/3"_qs, u"⅔"_qs}, {u"1/4"_qs, u"¼"_qs}, {u"3/4"_qs, u"¾"_qs},
      {u"1/9"_qs, u"⅑"_qs}, {u"1/5"_qs, u"⅕"_qs}, {u"2/5"_qs, u"⅖"_qs}, {u"3/5"_qs, u"⅗"_qs}, {u"4/5"_qs, u"⅘"_qs},
      {u"1/6"_qs, u"⅙"_qs}, {u"5/6"_qs, u"⅚"_qs}, {u"1/7"_qs, u"⅐"_qs}, {u"1/8"_qs, u"⅛"_qs}, {u"3/8"_qs, u"⅜"_qs},
      {u"5/8"_qs, u"⅝"_qs}, {u"7/8"_qs, u"⅞"_qs}, {u"1/10"_qs, u"⅒"_qs}};
  // For 3.14159 the search gives 355/113, split here into 3 and 16/113. A remainder without a
  // glyph of its own keeps its plain digits.
  const double w = std::floor(num / den);
  const QString rest = whole(std::fmod(num, den)) + u'/' + whole(den);
  const QString f = glyphs.value(rest, rest);
  return w == 0 ? sign + f : sign + whole(w) + u' ' + f;
}

// Rounds to whole seconds, then takes out the largest units first and skips those that come to
// zero: 90061 s is 1 d, 1 h, 1 min and 1 s. Since shorter spans return early, n is at least 1 and
// there is at least one part to join.
QString timespanText(double seconds) {
  if (std::fabs(seconds) < 1) return trimmedNumber(seconds) + u" s"_qs;
  double n = nearest(std::fabs(seconds));
  QStringList parts;
  static const QList<std::pair<QString, double>> units = {
      {u"d"_qs, 86400.0}, {u"h"_qs, 3600.0}, {u"min"_qs, 60.0}, {u"s"_qs, 1.0}};
  for (const auto &[unit, size] : units) {
    if (n >= size) {
      const double q = std::floor(n / size);
      parts.append(QString::number(static_cast<qint64>(q)) + u' ' + unit);
      n -= q * size;
    }
  }
  return (seconds < 0 ? u"-"_qs : QString()) + parts.join(u' ');
}

// The unit table is held by reference and has to outlive the rewriter.
CalcRewriter::CalcRewriter(const UnitTable &units, CalcClock clock, std::optional<QString> timeZone)
    : m_units(units), m_clock(std::move(clock)), m_timeZone(std::move(timeZone)) {}

std::optional<CalcValue> CalcRewriter::hours(double value) const {
  const UnitPtr h = m_units.lookup(u"h");
  if (!h) return std::nullopt;
  return Quantity{value, CompoundUnit(h), 0, 0};
}

// Each branch returns, even with nothing, so a line that fits a phrase but cannot be answered is
// not offered to the later rules.
std::optional<CalcValue> CalcRewriter::rewrite(QStringView text, const EvaluateText &evaluateText,
                                               const MakeUncacheable &makeUncacheable) const {
  const QString line = collapseBlanks(text);
  const QList<Regex> &patterns = rewritePatterns();
  for (int rule = 1; rule <= patterns.size(); ++rule) {
    const RegexMatch m = patterns[rule - 1].match(line);
    if (!m.hasMatch()) continue;
    const QString p = m.captured(1);
    switch (rule) {
    case 1: {
      const QString x = m.captured(2);
      // The tax contained in a gross amount: for 20% in 120 this is 120 - 120 / 1.2 = 20. The
      // parentheses keep an amount such as "100 + 20" together.
      return evaluateText(u"("_qs + x + u") - ("_qs + x + u") / (1 + "_qs + p + u"%)"_qs);
    }
    case 2:
      // "20% off 100 split 4" becomes ((100) - 20%) / (4), which is 80 / 4 = 20.
      return evaluateText(u"(("_qs + m.captured(2) + u") - "_qs + p + u"%) / ("_qs + m.captured(3) + u")"_qs);
    case 3: {
      const QString sign = m.captured(2).toLower() == u"decrease" ? u"-"_qs : u"+"_qs;
      return evaluateText(u"("_qs + m.captured(3) + u") "_qs + sign + u' ' + p + u'%');
    }
    case 4: {
      const auto x = plainNumber(evaluateText(p));
      if (!x) return std::nullopt;
      return TextValue{trimmedNumber(*x * 100) + u'%'};
    }
    case 5:
      // The currency symbol, if there is one, goes back in front: "$2.5k" is evaluated as "$2500".
      return evaluateText(m.captured(1) + trimmedNumber(m.captured(2).toDouble() * 1000));
    case 6: {
      const QString scale = m.captured(3);
      const double f = scale == u"K" ? 1000 : scale == u"M" ? 1000000 : 1;
      auto v = evaluateText(trimmedNumber(m.captured(2).toDouble() * f) + u' ' + p);
      // Any three capitals fit the pattern, so the result has to prove to be money: "EUR 1.5M" is
      // evaluated as "1500000 EUR" and kept, "ABC 5" is dropped.
      if (v && v->is<Quantity>() && v->as<Quantity>().unit.isCurrency()) return v;
      return std::nullopt;
    }
    case 7:
      return evaluateText(u"sqrt("_qs + p + u')');
    case 8:
      return evaluateText(u"("_qs + p + u") ^ ("_qs + m.captured(2) + u')');
    case 9: {
      const auto v = evaluateText(p);
      const QString k = m.captured(2).toLower();
      if (!v) return std::nullopt;
      // "mixed" has two readings: 90 min becomes "1 h 30 min", while the bare number 2.5 goes on
      // to become "2 ½".
      if (isTimeQuantity(*v) && k == u"mixed") return TextValue{timespanText(secondsOf(*v))};
      const auto x = plainNumber(v);
      if (!x) return std::nullopt;
      const auto f = fractionText(k == u"improper", *x);
      if (!f) return std::nullopt;
      return TextValue{*f};
    }
    case 10: {
      const auto v = evaluateText(p);
      if (!v || !isTimeQuantity(*v)) return std::nullopt;
      return TextValue{timespanText(secondsOf(*v))};
    }
    case 11: {
      const auto v = evaluateText(p);
      const UnitPtr month = m_units.lookup(u"month");
      if (!v || !isTimeQuantity(*v) || !month) return std::nullopt;
      const CalcValue months = convertToUnit(*v, CompoundUnit(month));
      const auto n = static_cast<qint64>(nearest(toNumber(months)));
      const qint64 y = n / 12;
      qint64 mo = n % 12;
      if (mo < 0) mo += 12;  // a non-negative remainder: −14 months reads "-1 years 10 months"
      QStringList parts;
      if (y != 0) parts.append(QString::number(y) + (y == 1 ? u" year"_qs : u" years"_qs));
      // Months are left out only beside a year count: 12 months reads "1 year", but 2 weeks, which
      // round to no months, still read "0 months".
      if (mo != 0 || y == 0) parts.append(QString::number(mo) + (mo == 1 ? u" month"_qs : u" months"_qs));
      return TextValue{parts.join(u' ')};
    }
    default:
      return datePhrase(rule, m, makeUncacheable);
    }
  }
  return std::nullopt;
}

}  // namespace tuvo
