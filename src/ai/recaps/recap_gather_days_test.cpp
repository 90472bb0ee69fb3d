// The days worked out from a zone's offsets are the days QDateTime gives, across summer-time
// changes, odd offsets, a skipped day and the ends of the stretches the offsets are kept in.
#include "ai/recaps/recap_gather_days.h"
#include "ai/recaps/recap_material.h"
#include "ai/recaps/testdata/recap_fixtures.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

namespace tuvo {
namespace {

using namespace recap_test;

qint64 utcMs(QDate day, QTime time) {
  return QDateTime(day, time, QTimeZone::utc()).toMSecsSinceEpoch();
}

QDate zoneDay(qint64 ms, const QTimeZone &zone) {
  return QDateTime::fromMSecsSinceEpoch(ms, zone).date();
}

TEST(RecapZoneDays, GivesTheDaysQDateTimeGives) {
  const QList<QTimeZone> zones{QTimeZone::utc(),
                               QTimeZone("Europe/Berlin"),
                               QTimeZone("America/New_York"),
                               QTimeZone("Australia/Lord_Howe"),  // half an hour of summer time
                               QTimeZone("Asia/Kathmandu"),       // +05:45
                               QTimeZone("Pacific/Apia"),         // 30 December 2011 skipped
                               QTimeZone("America/St_Johns"),
                               QTimeZone(-9000)};
  const qint64 from = utcMs(QDate(1968, 6, 1), QTime(0, 0)), to = utcMs(QDate(2031, 1, 1), QTime(0, 0));
  for (const QTimeZone &zone : zones) {
    ASSERT_TRUE(zone.isValid());
    ASSERT_TRUE(RecapZoneDays::canRead(zone)) << zone.id().toStdString();
    RecapZoneDays days(zone);
    // Every 97 minutes and a few odd milliseconds, in both directions so that the kept
    // stretches are met out of order.
    for (qint64 ms = from; ms < to; ms += 97 * 60'000 + 7) {
      ASSERT_EQ(days.dayOf(Instant::fromMillis(ms)), zoneDay(ms, zone)) << zone.id().toStdString() << " " << ms;
      const qint64 back = to - (ms - from);
      ASSERT_EQ(days.dayOf(Instant::fromMillis(back)), zoneDay(back, zone)) << zone.id().toStdString() << " " << back;
    }
    // Right at each change and a millisecond either side.
    for (const QTimeZone::OffsetData &change : zone.transitions(QDateTime::fromMSecsSinceEpoch(from, QTimeZone::utc()),
                                                                QDateTime::fromMSecsSinceEpoch(to, QTimeZone::utc()))) {
      const qint64 at = change.atUtc.toMSecsSinceEpoch();
      for (const qint64 ms : {at - 1, at, at + 1})
        ASSERT_EQ(days.dayOf(Instant::fromMillis(ms)), zoneDay(ms, zone)) << zone.id().toStdString() << " " << ms;
    }
    // The edges of a stretch, and moments far off.
    for (const qint64 ms : {qint64(1) << 35, (qint64(1) << 35) - 1, -(qint64(1) << 35), qint64(0), qint64(-1),
                            utcMs(QDate(2200, 7, 1), QTime(12, 0)), utcMs(QDate(1600, 1, 1), QTime(0, 0))})
      EXPECT_EQ(days.dayOf(Instant::fromMillis(ms)), zoneDay(ms, zone)) << zone.id().toStdString() << " " << ms;
    // Microseconds before the epoch fall on the millisecond before.
    EXPECT_EQ(days.dayOf(Instant::fromMicros(-1)), zoneDay(-1, zone)) << zone.id().toStdString();
  }
  EXPECT_FALSE(RecapZoneDays::canRead(QTimeZone()));
}

// A month in Berlin, which changes to summer time on its 29th: notes and done tasks either side
// of its first and last midnight and of the change, gathered with the zone and with the day
// function alone.
TEST(RecapZoneDays, PlacesTheEdgesOfAPeriodAsTheDayFunctionDoes) {
  const QTimeZone berlin("Europe/Berlin");
  const RecapPeriod march{RecapKind::month, QDate(2026, 3, 1)};
  struct Case {
    QDate utcDay;
    QTime utcTime;
    std::optional<QDate> day;  // none: outside March
  };
  const Case cases[] = {
      {QDate(2026, 2, 28), QTime(22, 59, 59, 999), std::nullopt},  // 23:59:59.999 on 28 February
      {QDate(2026, 2, 28), QTime(23, 0), QDate(2026, 3, 1)},       // midnight, the first day
      {QDate(2026, 3, 28), QTime(22, 59, 59, 999), QDate(2026, 3, 28)},
      {QDate(2026, 3, 28), QTime(23, 0), QDate(2026, 3, 29)},
      {QDate(2026, 3, 29), QTime(0, 59, 59, 999), QDate(2026, 3, 29)},  // 01:59:59.999, before the change
      {QDate(2026, 3, 29), QTime(1, 0), QDate(2026, 3, 29)},            // 03:00 summer time
      {QDate(2026, 3, 29), QTime(21, 59, 59, 999), QDate(2026, 3, 29)},
      {QDate(2026, 3, 29), QTime(22, 0), QDate(2026, 3, 30)},
      {QDate(2026, 3, 31), QTime(21, 59, 59, 999), QDate(2026, 3, 31)},  // the last day's last moment
      {QDate(2026, 3, 31), QTime(22, 0), std::nullopt},                  // midnight of 1 April
  };
  QList<Note> notes;
  RecapInputs in;
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    const Instant when = Instant::fromMillis(utcMs(cases[i].utcDay, cases[i].utcTime));
    const QString id = u"n"_s + QString::number(i);
    in.notes.append(note({id, u"Note "_s + QString::number(i), when}));
    in.doneTasks.append({u"d"_s + QString::number(i), id, u"Done"_s, when.toMillis()});
    in.openTasks.append({u"o"_s + QString::number(i), id, u"Open"_s, std::nullopt});
  }
  in.dayOf = [berlin](Instant when) { return when.toDateTime(berlin).date(); };
  RecapInputs zoned = in;
  zoned.zone = berlin;
  zoned.zoneKey = u"Europe/Berlin"_s;

  const RecapMaterial plain = RecapMaterial::gather(march, in);
  const RecapMaterial material = RecapMaterial::gather(march, zoned);
  EXPECT_EQ(material.items, plain.items);
  EXPECT_EQ(material.noteUpdates, plain.noteUpdates);
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    const QString id = u"n"_s + QString::number(i);
    QList<QDate> days;
    for (const RecapItem &item : material.items)
      if (item.note.noteId == id) days.append(item.day);
    const QList<QDate> expected = cases[i].day ? QList<QDate>(3, *cases[i].day) : QList<QDate>();
    EXPECT_EQ(days, expected) << "case " << i;
  }
}

TEST(RecapZoneDays, KeysKeepEveryDigitOfTheTimes) {
  const QDate day(2026, 1, 5);
  RecapInputs in = inputs({note({u"n"_s, u"Text"_s, at(day)})});
  const qint64 smallest = std::numeric_limits<qint64>::min();
  in.openTasks = {{u"open"_s, u"n"_s, u"Open"_s, smallest}, {u"plain"_s, u"n"_s, u"Open"_s, std::nullopt}};
  in.doneTasks = {{u"done"_s, u"n"_s, u"Done"_s, at(day).toMillis()}};
  QStringList keys;
  for (const RecapItem &item : RecapMaterial::gather(RecapPeriod{RecapKind::day, day}, in).items) keys.append(item.key);
  const QString ms = QString::number(at(day).toMillis());
  EXPECT_EQ(keys,
            (QStringList{u"n:n:"_s + ms, u"d:done:"_s + ms, u"o:open:"_s + QString::number(smallest), u"o:plain:"_s}));
}

}  // namespace
}  // namespace tuvo
