// The rewriter's date and clock phrases: calendar arithmetic on the date of "today" in the
// calculator's zone, so daylight-saving changes never shift a day.
#include "calc/eval/zone_time.h"
#include "calc/notes/calc_rewriter.h"
#include "calc/units/unit_table.h"
#include "core/regex/regex.h"

namespace tuvo {
namespace {

// The order carries meaning: a month's index plus one is its number. kMonthNames follows the same
// order for output.
const QStringList kMonths = {u"jan"_qs, u"feb"_qs, u"mar"_qs, u"apr"_qs, u"may"_qs, u"jun"_qs,
                             u"jul"_qs, u"aug"_qs, u"sep"_qs, u"oct"_qs, u"nov"_qs, u"dec"_qs};
const QStringList kMonthNames = {u"Jan"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"May"_qs, u"Jun"_qs,
                                 u"Jul"_qs, u"Aug"_qs, u"Sep"_qs, u"Oct"_qs, u"Nov"_qs, u"Dec"_qs};

// The first three letters decide, so "Sept" and "September" both give index 8 and month 9. An
// unknown word gives 0, which makes any QDate built from it invalid.
int monthNumber(const QString &word) { return int(kMonths.indexOf(word.left(3).toLower())) + 1; }

// Only exactly 1 stays singular, so zero reads "0 days".
QString plural(qint64 n, const QString &word) {
  return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_qs);
}

// A run of digits too long for 64 bits yields nothing instead of a wrong number.
std::optional<qint64> readInteger(const QString &digits) {
  bool ok = false;
  const qint64 v = digits.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Minutes after midnight of "9", "9:30", "9pm", "12:15 am"; nothing for impossible times.
std::optional<int> clockMinutes(const QString &text) {
  static const Regex re(uR"(^(\d{1,2})(?::(\d{2}))?\s*(am|pm)?$)", Regex::CaseInsensitive);
  const RegexMatch m = re.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  int h = m.captured(1).toInt();
  const int minutes = m.hasCaptured(2) ? m.captured(2).toInt() : 0;
  if (minutes >= 60) return std::nullopt;
  if (m.hasCaptured(3)) {
    // Checked before the hour is folded below: "13pm" would otherwise become 13 % 12 + 12 = 13 and
    // pass as one o'clock.
    if (h < 1 || h > 12) return std::nullopt;
    // The remainder turns 12 into 0, so 12am is 0, 12pm is 12 and 9pm is 21.
    h = h % 12 + (m.captured(3).toLower() == u"pm" ? 12 : 0);
  } else if (h > 23) {
    return std::nullopt;
  }
  return h * 60 + minutes;
}

}  // namespace

// A date is stored as the instant of its midnight in the calculator's zone, together with that
// zone, so it reads back as the same day.
CalcValue CalcRewriter::dateValue(QDate date) const {
  return DateTimeValue{instantOfWallClock(date, QTime(0, 0), m_timeZone), m_timeZone, TemporalDisplay::Date};
}

// `rule` says which phrase pattern produced `m`, and the meaning of the capture groups depends on
// it. Rules that read the clock call makeUncacheable before anything else, so even a rejected
// phrase is not remembered for another day. An empty result means the phrase has no valid reading.
std::optional<CalcValue> CalcRewriter::datePhrase(int rule, const RegexMatch &m,
                                                  const MakeUncacheable &makeUncacheable) const {
  const auto today = [this] { return timeInZone(m_clock().micros(), m_timeZone).date(); };
  switch (rule) {
  case 12: {
    makeUncacheable();
    const bool until = m.captured(1).toLower() == u"until";
    static const QString month =
        uR"((jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?))"_qs;
    // Three forms share one pattern: "25 dec" fills groups 1 and 2, "dec 25" groups 3 and 4, and
    // "dec" alone group 5, with an optional year in group 6. The month alternatives use
    // non-capturing groups inside; a capturing one would shift these numbers.
    static const Regex dateRe(uR"(^(?:(\d{1,2})\s+)"_qs + month + uR"(|)"_qs + month + uR"(\s+(\d{1,2})|)"_qs + month +
                                  uR"()(?:,?\s+(\d{4}))?$)"_qs,
                              Regex::CaseInsensitive);
    const RegexMatch d = dateRe.match(m.captured(2).trimmed());
    if (!d.hasMatch()) return std::nullopt;
    const QString monthWord = d.hasCaptured(2) ? d.captured(2) : d.hasCaptured(3) ? d.captured(3) : d.captured(5);
    // Without a day the first of the month is meant.
    const int day = d.hasCaptured(1) ? d.captured(1).toInt() : d.hasCaptured(4) ? d.captured(4).toInt() : 1;
    const QDate now = today();
    const int year = d.hasCaptured(6) ? d.captured(6).toInt() : now.year();
    QDate date(year, monthNumber(monthWord), day);
    if (!date.isValid()) return std::nullopt;
    // With no year typed, the date moves to the nearest one in the direction asked for. On 20 Dec
    // 2025, "since 25 dec" goes back to 25 Dec 2024 and gives 360 days.
    if (!d.hasCaptured(6)) {
      if (until && date < now) date = QDate(year + 1, date.month(), date.day());
      if (!until && date > now) date = QDate(year - 1, date.month(), date.day());
      // 29 February moved to a common year: the day after 28 February, as the calendar counts on.
      if (!date.isValid()) date = QDate(until ? year + 1 : year - 1, 3, 1);
    }
    const qint64 n = until ? now.daysTo(date) : date.daysTo(now);
    // A typed year is never shifted, so "until" a past date or "since" a future one comes out
    // negative and gets no result.
    if (n < 0) return std::nullopt;
    return TextValue{plural(n, u"day"_qs)};
  }
  case 13: {
    makeUncacheable();
    const QDate now = today();
    const bool work = m.hasCaptured(1);
    qint64 count = 0;
    // Counting starts tomorrow and stops when the month changes, so the last day of a month gives
    // 0. Days 1 to 5 are Monday to Friday: from 20 Dec 2025 that leaves 22–26 and 29–31, 8
    // workdays.
    for (QDate d = now.addDays(1); d.month() == now.month(); d = d.addDays(1))
      if (!work || d.dayOfWeek() <= 5) ++count;
    return TextValue{plural(count, work ? u"workday"_qs : u"day"_qs)};
  }
  case 14: {
    const int w = m.captured(1).toInt();
    const int y = m.captured(2).toInt();
    if (w < 1 || w > 53) return std::nullopt;
    const QDate jan4(y, 1, 4);
    // 4 January always lies in ISO week 1, so stepping back to its Monday gives the start of that
    // week. In 2026 it is a Sunday, so week 1 starts six days earlier, on 29 Dec 2025.
    const QDate start = jan4.addDays(-(jan4.dayOfWeek() - 1) + (w - 1) * 7);
    const QDate end = start.addDays(6);
    if (end.year() < y || start.year() > y) return std::nullopt;
    const auto md = [](QDate d) { return kMonthNames[d.month() - 1] + u' ' + QString::number(d.day()); };
    QString text;
    // The year is written twice only when the week crosses into a new one. When both ends share a
    // year it must be y, given the check above, so y can be printed for both.
    if (start.year() != end.year())
      text = md(start) + u", "_qs + QString::number(start.year()) + u" – "_qs + md(end) + u", "_qs +
             QString::number(end.year());
    else if (start.month() == end.month())
      text = md(start) + u" – "_qs + QString::number(end.day()) + u", "_qs + QString::number(y);
    else
      text = md(start) + u" – "_qs + md(end) + u", "_qs + QString::number(y);
    return TextValue{text};
  }
  case 15: {
    makeUncacheable();
    static const QStringList days = {u"mon"_qs, u"tue"_qs, u"wed"_qs, u"thu"_qs, u"fri"_qs, u"sat"_qs, u"sun"_qs};
    const int d = int(days.indexOf(m.captured(1).toLower()));
    const auto n = readInteger(m.captured(2));
    if (!n || *n > 100000) return std::nullopt;  // beyond any calendar QDate keeps
    const QDate now = today();
    // Weeks count from the Monday of the current week, not from today. On Saturday 20 Dec 2025,
    // "friday in 2 weeks" is 15 Dec + 4 + 14 days = 2 Jan 2026.
    return dateValue(now.addDays(-(now.dayOfWeek() - 1) + d + 7 * *n));
  }
  case 16: {
    makeUncacheable();
    // The date is taken in the current year, so "feb 28 + 1" is 29 Feb in 2024 and 1 Mar in 2025.
    const QDate date(today().year(), monthNumber(m.captured(1)), m.captured(2).toInt());
    const auto n = readInteger(m.captured(3));
    if (!date.isValid() || !n || *n > 10000000) return std::nullopt;
    return dateValue(date.addDays(*n));
  }
  case 17: {
    const auto start = clockMinutes(m.captured(1));
    const auto end = clockMinutes(m.captured(2));
    if (!start || !end) return std::nullopt;
    int span = *end - *start;
    // An end before the start belongs to the next day: 22:00 to 6:00 is 360 - 1320 + 1440 = 480
    // minutes, or 8 hours. Equal times give 0, not a full day.
    if (*end < *start) span += 1440;
    return hours(span / 60.0);
  }
  case 18: {
    const auto a = readInteger(m.captured(1));
    const auto b = readInteger(m.captured(2));
    if (!a || !b) return std::nullopt;
    // Both counts of seconds become doubles before the subtraction, because the difference of two
    // extreme 64-bit values could overflow.
    return hours((static_cast<double>(*b) - static_cast<double>(*a)) / 3600);
  }
  default:
    return std::nullopt;
  }
}

}  // namespace tuvo
