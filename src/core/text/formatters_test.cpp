/*
 * Pins the formatters to exact strings and hash values, mostly at the points where the output
 * changes form. Cases sit on both sides of the hour and of each size unit. The table loops use
 * EXPECT and print the raw input, so one failing row is identified and the rest still run.
 */
#include "core/text/formatters.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// 3599999999us is one microsecond short of an hour and must be cut to 59:59, not rounded up to
// 1:00:00. The 100h row shows that hours do not wrap at a day.
TEST(FormatDuration, MinutesBelowAnHourHoursFromThen) {
  const struct {
    std::chrono::microseconds duration;
    QString text;
  } cases[] = {
      {0s, u"0:00"_s},    {59900ms, u"0:59"_s},           {61s, u"1:01"_s},           {59min + 59s, u"59:59"_s},
      {1h, u"1:00:00"_s}, {1h + 2min + 3s, u"1:02:03"_s}, {3599999999us, u"59:59"_s}, {100h + 5s, u"100:00:05"_s},
      {-5s, u"0:00"_s},
  };
  for (const auto &c : cases) EXPECT_EQ(formatDuration(c.duration), c.text) << c.duration.count();
}

TEST(FormatClockTime, HourUnpaddedMinutesPadded) {
  EXPECT_EQ(formatClockTime(QTime(0, 0)), u"0:00"_s);
  EXPECT_EQ(formatClockTime(QTime(9, 5)), u"9:05"_s);
  EXPECT_EQ(formatClockTime(QTime(23, 7, 59)), u"23:07"_s);
  EXPECT_EQ(formatClockTime(QTime()), QString());
  // 2024-01-05T13:30Z read in Berlin (UTC+1) and Kolkata (UTC+5:30).
  const Instant at = Instant::fromMillis(1704461400000);
  EXPECT_EQ(formatClockTime(at, QTimeZone("Europe/Berlin")), u"14:30"_s);
  EXPECT_EQ(formatClockTime(at, QTimeZone("Asia/Kolkata")), u"19:00"_s);
}

// 104805171 is just under 99.95 MB and rounds to 99.9, while 104815657 is about 99.96 and rounds
// up to 100. 1073741823 reads "1024 MB" because the unit is picked from the byte count before
// rounding.
TEST(FormatByteSize, UnitsAndRounding) {
  const struct {
    std::int64_t bytes;
    QString text;
  } cases[] = {
      {-3, u"1 B"_s},
      {0, u"1 B"_s},
      {1023, u"1023 B"_s},
      {1024, u"1 KB"_s},
      {1025, u"2 KB"_s},
      {1536, u"2 KB"_s},
      {1048575, u"1024 KB"_s},
      {1048576, u"1 MB"_s},
      {1572864, u"1.5 MB"_s},
      {104857600, u"100 MB"_s},
      {104805171, u"99.9 MB"_s},
      {104815657, u"100 MB"_s},
      {1073741823, u"1024 MB"_s},
      {1073741824, u"1 GB"_s},
      {2147483648, u"2 GB"_s},
      {1288490189, u"1.2 GB"_s},
  };
  for (const auto &c : cases) EXPECT_EQ(formatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(Fnv1aHash, WholeUtf16Units) {
  EXPECT_EQ(fnv1aHash(u""), 0x811c9dc5u);
  EXPECT_EQ(fnv1aHash(u"a"), 0xe40c292cu);
  EXPECT_EQ(fnv1aHash(u"hello"), 0x4f9f2cabu);
  // Differs from FNV-1a over the UTF-8 bytes (0x1e9de8c1 for "é").
  EXPECT_EQ(fnv1aHash(u"é"), 0x6c0b6c44u);
  // The emoji is a surrogate pair, so this text takes four rounds of the hash, not three.
  EXPECT_EQ(fnv1aHash(u"Ω€😀"), 0x42e9c44du);
}

}  // namespace
}  // namespace tuvo
