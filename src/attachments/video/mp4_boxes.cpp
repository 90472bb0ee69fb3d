/*
 * Walks size-prefixed boxes in a byte view and works out a movie's length from them. forEachBox
 * does the walking and checks each box against the range, findBox is that walk stopped at its
 * first match, and readM4aDuration goes down two levels, moov and then mvhd. The boxRead helpers
 * check no bounds, so their callers compare lengths first.
 */
#include "attachments/video/mp4_boxes.h"

#include <cstring>
#include <limits>

namespace tuvo {

quint16 boxRead16(QByteArrayView b, qsizetype at) {
  const auto *p = reinterpret_cast<const quint8 *>(b.data()) + at;
  return quint16((quint32(p[0]) << 8) | quint32(p[1]));
}

quint32 boxRead32(QByteArrayView b, qsizetype at) {
  const auto *p = reinterpret_cast<const quint8 *>(b.data()) + at;
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint64 boxRead64(QByteArrayView b, qsizetype at) {
  return (quint64(boxRead32(b, at)) << 32) | boxRead32(b, at + 4);
}

void forEachBox(QByteArrayView bytes, qsizetype start, qsizetype end, const char (&type)[5],
                const std::function<bool(BoxRange)> &visit) {
  if (start < 0 || end > bytes.size() || start > end) return;
  qsizetype pos = start;
  // A plain header takes 8 bytes, size and then type; a shorter tail ends the walk.
  while (end - pos >= 8) {
    quint64 size = boxRead32(bytes, pos);
    qsizetype header = 8;
    if (size == 1) {
      if (end - pos < 16) return;
      size = boxRead64(bytes, pos + 8);
      header = 16;
      // No file is that long; refused before it is ever turned into an offset.
      if (size >= (quint64(1) << 63)) return;
    } else if (size == 0) {
      // Size 0 stands for a box that fills the rest of the range, so it is also the last one
      // visited.
      size = quint64(end - pos);
    }
    // Compared against what remains, never added to the position: no overflow.
    if (size < quint64(header) || size > quint64(end - pos)) return;
    if (std::memcmp(bytes.data() + pos + 4, type, 4) == 0) {
      if (!visit(BoxRange{pos + header, pos + qsizetype(size)})) return;
    }
    // The size is at least the header length by now, so the position moves on by 8 or more and the
    // loop must end.
    pos += qsizetype(size);
  }
}

std::optional<BoxRange> findBox(QByteArrayView bytes, qsizetype start, qsizetype end, const char (&type)[5]) {
  std::optional<BoxRange> found;
  forEachBox(bytes, start, end, type, [&found](BoxRange r) {
    found = r;
    return false;
  });
  return found;
}

std::optional<qint64> readM4aDuration(QByteArrayView file) {
  const auto moov = findBox(file, 0, file.size(), "moov");
  if (!moov) return std::nullopt;
  const auto mvhd = findBox(file, moov->start, moov->end, "mvhd");
  if (!mvhd || mvhd->end - mvhd->start < 1) return std::nullopt;
  const qsizetype p = mvhd->start;
  const auto version = quint8(file[p]);
  quint64 timescale = 0;
  quint64 duration = 0;
  if (version == 1) {
    // Version 1 stores its two times in 8 bytes each, which moves the time scale to offset 20 and
    // the duration to 24.
    if (mvhd->end - p < 32) return std::nullopt;
    timescale = boxRead32(file, p + 20);
    duration = boxRead64(file, p + 24);
  } else if (version == 0) {
    if (mvhd->end - p < 20) return std::nullopt;
    timescale = boxRead32(file, p + 12);
    duration = boxRead32(file, p + 16);
    // All ones marks an unknown length in a version 0 header.
    if (duration == 0xFFFFFFFFu) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // A 64-bit duration is signed in practice: values past int64 are as unusable as 0.
  if (timescale == 0 || duration == 0 || duration > quint64(std::numeric_limits<qint64>::max())) {
    return std::nullopt;
  }
  // duration * 1000 / timescale without a 64-bit overflow.
  const quint64 whole = duration / timescale;
  // Bounding the whole seconds first keeps whole * 1000 from overflowing. For duration 1 and time
  // scale 3, whole is 0 and the remainder gives 1000 / 3, so 333 ms, rounded down.
  if (whole > quint64(kMaxMediaDurationMs) / 1000) return std::nullopt;
  const quint64 ms = whole * 1000 + (duration % timescale) * 1000 / timescale;
  if (ms > quint64(kMaxMediaDurationMs)) return std::nullopt;
  return qint64(ms);
}

}  // namespace tuvo
