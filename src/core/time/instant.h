/*
 * Wraps one signed 64-bit microsecond count whose two extreme values serve as sentinels. Durations
 * of any chrono unit are cast to microseconds and then go through two clamping helpers, which the
 * compound operators reach by way of the plain ones. Ordering is that of the count, so min() sorts
 * first and max() last.
 */
#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <compare>
#include <cstdint>
#include <limits>

namespace tuvo {

// A moment as whole microseconds since 1970-01-01T00:00Z. QDateTime stops at milliseconds,
// while record times compare to the microsecond. Arithmetic saturates at the sentinels so
// that "never" plus a delay stays "never".
class Instant {
public:
  // The default is the epoch, not a sentinel.
  constexpr Instant() = default;

  [[nodiscard]] static constexpr Instant fromMicros(std::int64_t micros) { return Instant(micros); }
  [[nodiscard]] static constexpr Instant fromMillis(std::int64_t millis) {
    // The bound is the last value whose product still fits: 9'223'372'036'854'775 ms converts
    // exactly, one more becomes max().
    if (millis > kMax / 1000) return max();
    if (millis < kMin / 1000) return min();
    return Instant(millis * 1000);
  }
  [[nodiscard]] static Instant fromDateTime(const QDateTime &dateTime);
  [[nodiscard]] static constexpr Instant min() { return Instant(kMin); }
  [[nodiscard]] static constexpr Instant max() { return Instant(kMax); }

  [[nodiscard]] constexpr std::int64_t micros() const { return m_micros; }
  // Whole milliseconds for JSON, rounded towards the past (floor) also before 1970.
  [[nodiscard]] constexpr std::int64_t toMillis() const {
    // Division truncates towards zero, so a negative remainder means the quotient is one too high:
    // -1001 gives -1 with remainder -1, corrected to -2.
    const std::int64_t q = m_micros / 1000;
    return (m_micros % 1000 < 0) ? q - 1 : q;
  }
  // Millisecond precision (floor); UTC unless a zone is given.
  [[nodiscard]] QDateTime toDateTime() const;
  [[nodiscard]] QDateTime toDateTime(const QTimeZone &zone) const;

  friend constexpr auto operator<=>(Instant, Instant) = default;
  friend constexpr bool operator==(Instant, Instant) = default;

  template <typename Rep, typename Period>
  friend constexpr Instant operator+(Instant at, std::chrono::duration<Rep, Period> d) {
    // The cast drops anything finer than a microsecond. Clamping begins only at the addition, so
    // the duration itself must fit the microsecond count.
    return Instant(saturatingAdd(at.m_micros, std::chrono::duration_cast<std::chrono::microseconds>(d).count()));
  }
  template <typename Rep, typename Period>
  friend constexpr Instant operator-(Instant at, std::chrono::duration<Rep, Period> d) {
    // Clamping does not make a sentinel sticky: max() minus one hour is an ordinary instant.
    return Instant(saturatingSub(at.m_micros, std::chrono::duration_cast<std::chrono::microseconds>(d).count()));
  }
  template <typename Rep, typename Period>
  constexpr Instant &operator+=(std::chrono::duration<Rep, Period> d) {
    return *this = *this + d;
  }
  template <typename Rep, typename Period>
  constexpr Instant &operator-=(std::chrono::duration<Rep, Period> d) {
    return *this = *this - d;
  }
  friend constexpr std::chrono::microseconds operator-(Instant a, Instant b) {
    return std::chrono::microseconds(saturatingSub(a.m_micros, b.m_micros));
  }

private:
  static constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

  constexpr explicit Instant(std::int64_t micros) : m_micros(micros) {}

  static constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    // A sum overflows only when both operands have the same sign, so the sign of `b` tells which
    // end was passed.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
    return r;
  }
  static constexpr std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    // A difference overflows only when the signs differ; subtracting a negative `b` pushes
    // upwards, hence kMax.
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
    return r;
  }

  std::int64_t m_micros = 0;
};

}  // namespace tuvo
