/*
 * Checks the conversions between UTC instants and wall-clock dates and times against tables of
 * worked cases, looping over each table and naming the zone when a case fails. Expected instants
 * are built from UTC fields, so they do not depend on the zone code being tested. Many cases sit
 * right beside offset changes, day borders or the epoch, where a wrong offset or a division that
 * truncates toward zero shows first. The zones come from the machine's time zone data, so the
 * results also rely on it knowing the 2024 rules.
 */
#include "core/time/zones.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

Instant utc(int y, int mo, int d, int h, int mi) {
  return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC));
}

TEST(ZonesTest, KnownZoneNames) {
  struct Case {
    const char *id;
    bool known;
  };
  const Case cases[] = {
      {"UTC", true},
      {"Europe/Berlin", true},
      {"America/New_York", true},
      {"Asia/Kolkata", true},
      {"Asia/Calcutta", true},
      {"US/Eastern", true},
      {"Etc/GMT+5", true},
      {"Mars/Base", false},
      {"", false},
      {"europe/nowhere", false},
  };
  for (const Case &c : cases) EXPECT_EQ(zones::isKnownZone(QString::fromUtf8(c.id)), c.known) << c.id;
  // The fallback is compared with whatever zone the machine runs in, so no fixed name is expected.
  // The UTC line then shows that a known name is kept.
  EXPECT_EQ(zones::zoneOrSystem(QStringLiteral("Mars/Base")), QTimeZone::systemTimeZone());
  EXPECT_EQ(zones::zoneOrSystem(QStringLiteral("UTC")).id(), QByteArray("UTC"));
}

TEST(ZonesTest, LocalToInstant) {
  struct Case {
    const char *zone;
    QDate date;
    QTime time;
    Instant expected;
  };
  // In the first case the offsets found around the wall time are 3600 and 7200. They give 01:30
  // and 00:30 UTC, but neither instant has the offset it was computed with, so the earlier offset
  // decides and 01:30 UTC results.
  const Case cases[] = {
      // Berlin spring gap: 02:30 does not exist and becomes 03:30 CEST.
      {"Europe/Berlin", {2024, 3, 31}, {2, 30}, utc(2024, 3, 31, 1, 30)},
      {"Europe/Berlin", {2024, 3, 31}, {2, 0}, utc(2024, 3, 31, 1, 0)},
      {"Europe/Berlin", {2024, 3, 31}, {1, 59}, utc(2024, 3, 31, 0, 59)},
      {"Europe/Berlin", {2024, 3, 31}, {3, 0}, utc(2024, 3, 31, 1, 0)},
      // Berlin autumn overlap: 02:30 happens twice; the earlier (CEST) one is taken.
      {"Europe/Berlin", {2024, 10, 27}, {2, 30}, utc(2024, 10, 27, 0, 30)},
      {"Europe/Berlin", {2024, 10, 27}, {3, 0}, utc(2024, 10, 27, 2, 0)},
      {"America/New_York", {2024, 3, 10}, {2, 15}, utc(2024, 3, 10, 7, 15)},
      {"America/New_York", {2024, 11, 3}, {1, 30}, utc(2024, 11, 3, 5, 30)},
      {"America/New_York", {2024, 7, 1}, {6, 0}, utc(2024, 7, 1, 10, 0)},
      {"Asia/Kolkata", {2024, 1, 1}, {0, 0}, utc(2023, 12, 31, 18, 30)},
      // Lord Howe moves by half an hour: +10:30 standard, +11 summer.
      {"Australia/Lord_Howe", {2024, 10, 6}, {2, 15}, utc(2024, 10, 5, 15, 45)},
      {"Australia/Lord_Howe", {2024, 4, 7}, {1, 45}, utc(2024, 4, 6, 14, 45)},
      {"Australia/Lord_Howe", {2024, 7, 1}, {12, 0}, utc(2024, 7, 1, 1, 30)},
      {"UTC", {1969, 12, 31}, {23, 59}, utc(1969, 12, 31, 23, 59)},
  };
  for (const Case &c : cases) {
    const QTimeZone zone(c.zone);
    // An invalid zone would be treated as offset 0 and yield misleading times, so the test stops
    // here instead.
    ASSERT_TRUE(zone.isValid()) << c.zone;
    EXPECT_EQ(zones::fromLocal(c.date, c.time, zone), c.expected)
        << c.zone << " " << c.date.toString(Qt::ISODate).toStdString() << " " << c.time.toString().toStdString();
  }
}

TEST(ZonesTest, CalendarOfAnInstant) {
  struct Case {
    const char *zone;
    Instant at;
    QDate date;
    QTime time;
    int offset;
  };
  // The last case is one microsecond before the epoch. Rounding down puts it in day -1 with
  // 86,399,999,999 micros elapsed, hence 23:59:59.999; truncation would have given 1 January 1970.
  const Case cases[] = {
      {"Europe/Berlin", utc(2024, 3, 31, 0, 59), {2024, 3, 31}, {1, 59}, 3600},
      {"Europe/Berlin", utc(2024, 3, 31, 1, 0), {2024, 3, 31}, {3, 0}, 7200},
      {"America/New_York", utc(2024, 7, 1, 3, 59), {2024, 6, 30}, {23, 59}, -14400},
      {"Asia/Kolkata", utc(2024, 1, 1, 18, 29), {2024, 1, 1}, {23, 59}, 19800},
      {"Asia/Kolkata", utc(2024, 1, 1, 18, 30), {2024, 1, 2}, {0, 0}, 19800},
      {"Australia/Lord_Howe", utc(2024, 1, 1, 13, 0), {2024, 1, 2}, {0, 0}, 39600},
      {"Australia/Lord_Howe", utc(2024, 7, 1, 13, 30), {2024, 7, 2}, {0, 0}, 37800},
      {"UTC", Instant::fromMicros(-1), {1969, 12, 31}, {23, 59, 59, 999}, 0},
  };
  for (const Case &c : cases) {
    const QTimeZone zone(c.zone);
    EXPECT_EQ(zones::dateAt(c.at, zone), c.date) << c.zone;
    EXPECT_EQ(zones::timeAt(c.at, zone), c.time) << c.zone;
    EXPECT_EQ(zones::offsetSeconds(c.at, zone), c.offset) << c.zone;
  }
}

TEST(ZonesTest, StartOfDay) {
  // Berlin's 31 March still begins at +1, so midnight is 23:00 UTC; 1 April begins at +2, so it is
  // 22:00 UTC.
  EXPECT_EQ(zones::startOfDay({2024, 3, 31}, QTimeZone("Europe/Berlin")), utc(2024, 3, 30, 23, 0));
  EXPECT_EQ(zones::startOfDay({2024, 4, 1}, QTimeZone("Europe/Berlin")), utc(2024, 3, 31, 22, 0));
  EXPECT_EQ(zones::startOfDay({2024, 1, 2}, QTimeZone("Asia/Kolkata")), utc(2024, 1, 1, 18, 30));
  // Santiago springs forward at midnight: the day starts at 01:00.
  EXPECT_EQ(zones::startOfDay({2024, 9, 8}, QTimeZone("America/Santiago")), utc(2024, 9, 8, 4, 0));
  // A day is 23 h long across the spring gap and 25 h across the autumn overlap.
  const QTimeZone berlin("Europe/Berlin");
  EXPECT_EQ(zones::startOfDay({2024, 4, 1}, berlin) - zones::startOfDay({2024, 3, 31}, berlin), std::chrono::hours(23));
  EXPECT_EQ(zones::startOfDay({2024, 10, 28}, berlin) - zones::startOfDay({2024, 10, 27}, berlin),
            std::chrono::hours(25));
}

}  // namespace
}  // namespace tuvo
