/*
 * Turns durations, clock times and byte counts into short display strings, and hashes text. No
 * state is kept between calls. The Instant overload only finds the local time in the zone and
 * hands it to the QTime one.
 */
#include "core/text/formatters.h"

#include "core/text/number_text.h"
#include "core/time/zones.h"

#include <cmath>
#include <iterator>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

QString twoDigits(std::int64_t n) {
  return QString::number(n).rightJustified(2, u'0');
}

// Whole from 100 on, else one decimal without a trailing ".0".
QString sizeNumber(double v) {
  // The branch is chosen before rounding, so 99.96 takes the one-decimal path, becomes "100.0" and
  // loses its ".0" to read "100".
  if (v >= 100) return numbertext::fixed(v, 0);
  QString s = numbertext::fixed(v, 1);
  if (s.endsWith(u".0")) s.chop(2);
  return s;
}

}  // namespace

QString formatDuration(std::chrono::microseconds duration) {
  const std::int64_t total =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
  const std::int64_t hours = total / 3600;
  const std::int64_t minutes = total / 60 % 60;
  const std::int64_t seconds = total % 60;
  // Written from the end into one buffer: a transcript gives every paragraph its time.
  char16_t text[32];
  // A 64-bit microsecond count reaches at most ten digits of hours, 16 units with the rest, so the
  // buffer cannot run over.
  char16_t *const end = text + std::size(text);
  char16_t *at = end;
  // The do-while writes a digit even for 0, which gives 45 seconds its "0:45". The helper two()
  // needs n below 100, as the % 60 above ensures.
  const auto number = [&at](std::int64_t n) {
    do *--at = char16_t(u'0' + n % 10);
    while (n /= 10);
  };
  const auto two = [&at](std::int64_t n) {
    *--at = char16_t(u'0' + n % 10);
    *--at = char16_t(u'0' + n / 10);
  };
  two(seconds);
  *--at = u':';
  if (hours == 0) {
    number(minutes);
  } else {
    two(minutes);
    *--at = u':';
    number(hours);
  }
  return QString(reinterpret_cast<const QChar *>(at), end - at);
}

QString formatClockTime(QTime time) {
  if (!time.isValid()) return QString();
  return QString::number(time.hour()) + u':' + twoDigits(time.minute());
}

QString formatClockTime(Instant at, const QTimeZone &zone) {
  return formatClockTime(zones::timeAt(at, zone));
}

QString formatByteSize(std::int64_t bytes) {
  constexpr std::int64_t kKiB = 1024;
  constexpr std::int64_t kMiB = kKiB * 1024;
  constexpr std::int64_t kGiB = kMiB * 1024;
  if (bytes < kKiB) return QString::number(std::max<std::int64_t>(bytes, 1)) + u" B"_s;
  // Adding 1023 before dividing rounds up: 1025 becomes 2048 / 1024 = 2, while 1048575 still reads
  // "1024 KB".
  if (bytes < kMiB) return QString::number((bytes + kKiB - 1) / kKiB) + u" KB"_s;
  if (bytes >= kGiB) return sizeNumber(double(bytes) / double(kGiB)) + u" GB"_s;
  return sizeNumber(double(bytes) / double(kMiB)) + u" MB"_s;
}

std::uint32_t fnv1aHash(QStringView text) noexcept {
  std::uint32_t hash = 0x811c9dc5u;
  for (QChar c : text) {
    hash ^= c.unicode();
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace tuvo
