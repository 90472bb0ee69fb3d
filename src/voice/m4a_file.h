#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tuvo {

struct BoxRange {
  qsizetype start = 0;  // first payload byte
  qsizetype end = 0;    // one past the box
};

// Wraps an ADTS stream (raw AAC) into an M4A file. Frames after the first unusable one
// are dropped; none when the input starts with no usable frame. Pure; fit for a worker.
[[nodiscard]] std::optional<QByteArray> writeM4a(QByteArrayView adts);

// Length of an MP4/M4A file from its movie header, in whole milliseconds.
[[nodiscard]] std::optional<qint64> readM4aDuration(QByteArrayView file);

// The first box of `type` among the sibling boxes in [start, end).
[[nodiscard]] std::optional<BoxRange> findBox(QByteArrayView bytes, qsizetype start, qsizetype end,
                                              const char (&type)[5]);

}  // namespace tuvo
