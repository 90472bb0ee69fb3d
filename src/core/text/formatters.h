#pragma once

#include "core/time/instant.h"

#include <QString>
#include <QTime>
#include <QTimeZone>

#include <chrono>
#include <cstdint>

namespace tuvo {

// "m:ss" below one hour, "h:mm:ss" from one hour on; fractions of a second are cut off.
// A negative duration reads as 0:00.
[[nodiscard]] QString formatDuration(std::chrono::microseconds duration);

// The 24-hour clock as "H:MM" (9:05, 14:30).
[[nodiscard]] QString formatClockTime(QTime time);
// The same for a moment, read in the given zone.
[[nodiscard]] QString formatClockTime(Instant at, const QTimeZone &zone);

// "1023 B", "2 KB", "1.5 MB", "2 GB": KB rounded up to a whole number, MB and GB whole from
// 100 on and with one decimal (a trailing ".0" dropped) below. Counts below 1 read "1 B".
[[nodiscard]] QString formatByteSize(std::int64_t bytes);

// 32-bit FNV-1a over the UTF-16 code units (each whole unit is XORed in, not its bytes).
[[nodiscard]] std::uint32_t fnv1aHash(QStringView text) noexcept;

}  // namespace tuvo
