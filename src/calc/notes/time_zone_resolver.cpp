/*
 * Answers typed questions about clock times and places by trying three readings in turn: a
 * difference between two places, the time at one place, and a clock time with optional places.
 * Place names go through zoneForName, which reduces them to a bare key and looks that up first
 * among abbreviations and then among names built from Qt's zone database. The lookup tables are
 * built on first use and then kept. Text that fits no reading gives an empty result, so the caller
 * can treat it as something else.
 */
#include "calc/notes/time_zone_resolver.h"

#include "calc/eval/zone_time.h"
#include "calc/notes/calc_rewriter.h"
#include "calc/units/unit_table.h"
#include "core/regex/regex.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace tuvo {
namespace {

// Only a–z and 0–9 survive, so "New York", "NEW-YORK" and "new_york" share the key "newyork". Text
// without such characters gives an empty key.
QString placeKey(QStringView text) {
  static const Regex other(uR"([^a-z0-9]+)", Regex::Global);
  return other.replace(text.trimmed().toString().toLower(), QString());
}

// Keys must already be in placeKey form. Standard and summer abbreviations lead to the same zone,
// so the date decides the offset: "pdt" in December still gives winter time. Where an abbreviation
// is used in several countries, the table fixes one reading, such as Asia/Kolkata for "ist".
const QHash<QString, QString> &zoneAbbreviations() {
  static const QHash<QString, QString> table = {
      {u"utc"_qs, u"UTC"_qs},
      {u"gmt"_qs, u"UTC"_qs},
      {u"pst"_qs, u"America/Los_Angeles"_qs},
      {u"pdt"_qs, u"America/Los_Angeles"_qs},
      {u"pt"_qs, u"America/Los_Angeles"_qs},
      {u"mst"_qs, u"America/Denver"_qs},
      {u"mdt"_qs, u"America/Denver"_qs},
      {u"mt"_qs, u"America/Denver"_qs},
      {u"cst"_qs, u"America/Chicago"_qs},
      {u"cdt"_qs, u"America/Chicago"_qs},
      {u"ct"_qs, u"America/Chicago"_qs},
      {u"est"_qs, u"America/New_York"_qs},
      {u"edt"_qs, u"America/New_York"_qs},
      {u"et"_qs, u"America/New_York"_qs},
      {u"ist"_qs, u"Asia/Kolkata"_qs},
      {u"hkt"_qs, u"Asia/Hong_Kong"_qs},
      {u"jst"_qs, u"Asia/Tokyo"_qs},
      {u"kst"_qs, u"Asia/Seoul"_qs},
      {u"cet"_qs, u"Europe/Berlin"_qs},
      {u"cest"_qs, u"Europe/Berlin"_qs},
      {u"bst"_qs, u"Europe/London"_qs},
      {u"aest"_qs, u"Australia/Sydney"_qs},
      {u"aedt"_qs, u"Australia/Sydney"_qs},
      {u"nzst"_qs, u"Pacific/Auckland"_qs},
      {u"nzdt"_qs, u"Pacific/Auckland"_qs},
  };
  return table;
}

const QHash<QString, QString> &cityZones() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> keys;
    QSet<QString> ambiguous;
    for (const QString &zone : timeZoneNames()) {
      QString spaced = zone;
      spaced.replace(u'_', u' ').replace(u'/', u' ');
      // The full name gets a key as well, so "America/New York" is found even if its city part
      // turns out to be ambiguous.
      keys.insert(placeKey(spaced), zone);
      // The last part is the city, also in names with three parts:
      // "America/Argentina/Buenos_Aires" gives "buenosaires".
      QString city = zone.section(u'/', -1);
      city.replace(u'_', u' ');
      const QString cityKey = placeKey(city);
      // The key may already belong to this same zone, as with "UTC", whose full name and last part
      // are equal. Only a different zone makes it ambiguous.
      const auto it = keys.constFind(cityKey);
      if (it == keys.cend())
        keys.insert(cityKey, zone);
      else if (*it != zone)
        ambiguous.insert(cityKey);
    }
    // Ambiguous keys are removed after the loop. Removing them on the spot would free the key for
    // a third zone with the same city name, which would then be taken as the only one.
    for (const QString &key : ambiguous) keys.remove(key);
    return keys;
  }();
  return table;
}

const UnitPtr &hourOfDifferences() { return hourUnit(); }

}  // namespace

const QStringList &timeZoneNames() {
  static const QStringList names = [] {
    static const QStringList areas = {u"Africa"_qs,   u"America"_qs,   u"Antarctica"_qs, u"Arctic"_qs, u"Asia"_qs,
                                      u"Atlantic"_qs, u"Australia"_qs, u"Europe"_qs,     u"Indian"_qs, u"Pacific"_qs};
    QStringList out;
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
      const QString name = QString::fromUtf8(id);
      const qsizetype slash = name.indexOf(u'/');
      // Only names under a geographic area pass, which leaves out ids such as "EST" or
      // "Etc/GMT+5".
      if (slash > 0 && areas.contains(name.left(slash))) out.append(name);
    }
    std::sort(out.begin(), out.end());
    out.removeDuplicates();
    // Added after sorting so that it stays first; only the rest of the list is in order.
    out.prepend(u"UTC"_qs);
    return out;
  }();
  return names;
}

std::optional<QString> zoneForName(QStringView name) {
  const QString key = placeKey(name);
  // Blank text, or text with no Latin letters or digits, leaves no key to look up.
  if (key.isEmpty()) return std::nullopt;
  // Abbreviations win over a place with the same key.
  if (auto it = zoneAbbreviations().constFind(key); it != zoneAbbreviations().cend()) return *it;
  if (auto it = cityZones().constFind(key); it != cityZones().cend()) return *it;
  return std::nullopt;
}

std::optional<CalcValue> TimeZoneResolver::resolve(QStringView text) const {
  // Blank runs collapsed: the lazy place patterns would otherwise go quadratic on a line of
  // blanks, and place keys ignore blanks anyway.
  const QString trimmed = collapseBlanks(text);
  if (trimmed.isEmpty()) return std::nullopt;
  // The clock is read once and passed on, so both sides of a difference refer to the same instant.
  const qint64 now = m_clock().micros();
  // "5 - 3" has the shape of a difference, but neither side is a place time, so it falls through.
  // clockTime rejects it too, which leaves it to ordinary arithmetic.
  if (auto v = zoneDifference(trimmed, now)) return v;
  if (auto v = placeTime(trimmed, now)) return CalcValue(*v);
  return clockTime(trimmed, now);
}

std::optional<DateTimeValue> TimeZoneResolver::placeTime(const QString &text, qint64 now) const {
  static const Regex before(uR"(^(time|now)\s+(?:in|at)\s+(.+)$)", Regex::CaseInsensitive);
  static const Regex after(uR"(^(.+?)\s+(time|now)$)", Regex::CaseInsensitive);
  QString word;
  QString place;
  if (RegexMatch m = before.match(text); m.hasMatch()) {
    word = m.captured(1);
    place = m.captured(2);
  } else if (RegexMatch n = after.match(text); n.hasMatch()) {
    word = n.captured(2);
    place = n.captured(1);
  } else {
    return std::nullopt;
  }
  const auto zone = zoneForName(place);
  if (!zone) return std::nullopt;
  // The instant is the same for every place; the zone changes only how it is shown. "time" shows
  // the clock alone, "now" the date as well.
  return DateTimeValue{now, zone, word.toLower() == u"time" ? TemporalDisplay::Time : TemporalDisplay::DateTime};
}

std::optional<CalcValue> TimeZoneResolver::zoneDifference(const QString &text, qint64 now) const {
  // Blanks are required around the hyphen, so a place written "New-York" is not cut in two.
  static const Regex re(uR"(^(.+?)\s+-\s+(.+)$)");
  const RegexMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const auto left = placeTime(m.captured(1), now);
  const auto right = placeTime(m.captured(2), now);
  if (!left || !right) return std::nullopt;
  // Reading each wall clock as if it were UTC turns the gap between them into the difference of
  // the offsets, daylight saving included. Tokyo at 19:00 against London at 10:00 gives 9 hours.
  const auto wallAsUtc = [now](const std::optional<QString> &zone) {
    const QDateTime wall = timeInZone(now, zone);
    return QDateTime(wall.date(), wall.time(), QTimeZone::utc()).toMSecsSinceEpoch();
  };
  // Dividing as double keeps part hours: Kolkata against London in winter is 5.5.
  const double hours = double(wallAsUtc(left->zone) - wallAsUtc(right->zone)) / 3600000.0;
  return CalcValue(Quantity{hours, CompoundUnit(hourOfDifferences()), 0, 0});
}

std::optional<CalcValue> TimeZoneResolver::clockTime(const QString &text, qint64 now) const {
  static const Regex re(uR"(^(\d{1,2})(?::(\d{2})(?::(\d{2}))?)?\s*(am|pm)?(?:\s+(.+))?$)", Regex::CaseInsensitive);
  const RegexMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // A bare number is not a time: minutes or am/pm are needed, or "5 kg" would be read as five
  // o'clock at a place called "kg".
  if (!m.hasCaptured(2) && !m.hasCaptured(4)) return std::nullopt;
  int h = m.captured(1).toInt();
  const int minutes = m.hasCaptured(2) ? m.captured(2).toInt() : 0;
  const int seconds = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
  if (minutes > 59 || seconds >= 60) return std::nullopt;
  if (m.hasCaptured(4)) {
    if (h < 1 || h > 12) return std::nullopt;
    h = h % 12 + (m.captured(4).toLower() == u"pm" ? 12 : 0);
  } else if (h > 23) {
    return std::nullopt;
  }
  const QString rest = m.captured(5).trimmed();
  std::optional<QString> sourcePlace;
  std::optional<QString> targetPlace;
  if (!rest.isEmpty()) {
    static const Regex toOnly(uR"(^(?:in|to)\s+(.+)$)", Regex::CaseInsensitive);
    static const Regex fromTo(uR"(^(.+?)\s+(?:in|to)\s+(.+)$)", Regex::CaseInsensitive);
    // A leading "in" or "to" names only the target, as in "9am in Tokyo". Otherwise the words
    // split into source and target, and with no such word between them the whole rest is the
    // source.
    if (RegexMatch t = toOnly.match(rest); t.hasMatch()) {
      targetPlace = t.captured(1).trimmed();
    } else if (RegexMatch f = fromTo.match(rest); f.hasMatch()) {
      sourcePlace = f.captured(1).trimmed();
      targetPlace = f.captured(2).trimmed();
    } else {
      sourcePlace = rest;
    }
  }
  std::optional<QString> sourceZone;
  std::optional<QString> targetZone;
  // An unknown place rejects the whole line; falling back to the calculator's zone would give a
  // plausible but wrong time.
  if (sourcePlace && !(sourceZone = zoneForName(*sourcePlace))) return std::nullopt;
  if (targetPlace && !(targetZone = zoneForName(*targetPlace))) return std::nullopt;
  // A side that was not named borrows the other one, so "9am in Tokyo" is 9:00 AM there without
  // conversion. The calculator's zone is used only when no place is given.
  const std::optional<QString> source = sourceZone ? sourceZone : targetZone ? targetZone : m_timeZone;
  const std::optional<QString> target = targetZone ? targetZone : sourceZone ? sourceZone : m_timeZone;
  // The day is today's date in the source zone, which can differ from the target's. It also picks
  // the offset: 3pm in London in winter is 15:00 UTC, shown in Tokyo as 12:00 AM.
  const QDate date = timeInZone(now, source).date();
  const qint64 instant = instantOfWallClock(date, QTime(h, minutes, seconds), source);
  return CalcValue(DateTimeValue{instant, target, TemporalDisplay::Time});
}

}  // namespace tuvo
