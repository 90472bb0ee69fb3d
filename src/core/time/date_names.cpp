/*
 * Builds English day, date and range labels from fixed name tables. The four name functions share
 * one bounds-checked lookup, and the label functions join its results with numbers taken from the
 * QDate.
 */
#include "core/time/date_names.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday to 7 for Sunday; the
// order of the entries is the mapping.
constexpr std::array<const char16_t *, 7> kShortWeekdays{u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
constexpr std::array<const char16_t *, 7> kLongWeekdays{u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                                        u"Friday", u"Saturday", u"Sunday"};
constexpr std::array<const char16_t *, 12> kShortMonths{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                        u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::array<const char16_t *, 12> kLongMonths{u"January", u"February", u"March",     u"April",
                                                       u"May",     u"June",     u"July",      u"August",
                                                       u"September", u"October", u"November", u"December"};

template <std::size_t N>
QString pick(const std::array<const char16_t *, N> &names, int oneBased) {
  // An invalid QDate reports 0 for its weekday and month, so it ends here with an empty name
  // instead of reading before the table.
  if (oneBased < 1 || oneBased > int(N)) return {};
  return QString::fromUtf16(names[std::size_t(oneBased - 1)]);
}

}  // namespace

QString shortWeekdayName(int weekday) { return pick(kShortWeekdays, weekday); }
QString longWeekdayName(int weekday) { return pick(kLongWeekdays, weekday); }
QString shortMonthName(int month) { return pick(kShortMonths, month); }
QString longMonthName(int month) { return pick(kLongMonths, month); }

QString shortDayLabel(QDate day) { return shortWeekdayName(day.dayOfWeek()) + u' ' + QString::number(day.day()); }

QString longDayLabel(QDate day) {
  return longWeekdayName(day.dayOfWeek()) + u", "_s + QString::number(day.day()) + u' ' + longMonthName(day.month());
}

QString shortDateLabel(QDate day) {
  return QString::number(day.day()) + u' ' + shortMonthName(day.month()) + u' ' + QString::number(day.year());
}

// The days are used as given, without sorting, so `first` has to be the earlier one for the label
// to read forwards. Equal days still give a range, such as "5–5 Jan".
QString dayRangeLabel(QDate first, QDate last) {
  if (first.month() == last.month())
    return QString::number(first.day()) + u'\u2013' + QString::number(last.day()) + u' ' + shortMonthName(last.month());
  // Here each side contains a space itself, and the dash is spaced too, unlike the tight one
  // between bare day numbers.
  return QString::number(first.day()) + u' ' + shortMonthName(first.month()) + u" \u2013 "_s +
         QString::number(last.day()) + u' ' + shortMonthName(last.month());
}

}  // namespace tuvo
