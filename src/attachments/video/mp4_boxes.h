#pragma once

// The one reader of ISO base-media boxes (MP4, M4A, MOV). Every walk stays inside the range
// it is given: a truncated or malformed box ends the walk of that range.
#include <QByteArrayView>

#include <functional>
#include <optional>

namespace tuvo {

struct BoxRange {
  qsizetype start = 0;  // first payload byte
  qsizetype end = 0;    // one past the box
  friend bool operator==(const BoxRange &, const BoxRange &) = default;
};

// Durations past this are refused: a record keeps them as JSON numbers, exact only to 2^53.
inline constexpr qint64 kMaxMediaDurationMs = (qint64(1) << 53) - 1;

// Calls `visit` with the content range of every box of `type` among the siblings in
// [start, end), in file order, until it returns false.
void forEachBox(QByteArrayView bytes, qsizetype start, qsizetype end, const char (&type)[5],
                const std::function<bool(BoxRange)> &visit);

// The first box of `type` among the sibling boxes in [start, end).
[[nodiscard]] std::optional<BoxRange> findBox(QByteArrayView bytes, qsizetype start, qsizetype end,
                                              const char (&type)[5]);

// Length of an MP4/M4A file from its movie header, in whole milliseconds.
[[nodiscard]] std::optional<qint64> readM4aDuration(QByteArrayView file);

// Big-endian integers at `at`; the caller has checked the range.
[[nodiscard]] quint16 boxRead16(QByteArrayView b, qsizetype at);
[[nodiscard]] quint32 boxRead32(QByteArrayView b, qsizetype at);
[[nodiscard]] quint64 boxRead64(QByteArrayView b, qsizetype at);

}  // namespace tuvo
