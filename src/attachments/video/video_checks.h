#pragma once

// Whether a stored MP4-family file is a video this application can lay out: a movie header
// with a duration and a video track with a display size.
#include "attachments/video/mp4_boxes.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

struct VideoInfo {
  qint64 width = 0;  // display pixels, after rotation
  qint64 height = 0;
  qint64 durationMs = 0;
  friend bool operator==(const VideoInfo &, const VideoInfo &) = default;
};

struct DisplaySize {
  qint64 width = 0;
  qint64 height = 0;
  friend bool operator==(const DisplaySize &, const DisplaySize &) = default;
};

namespace VideoChecks {
// A "trak" whose media handler is "vide".
[[nodiscard]] bool isVideoTrack(QByteArrayView bytes, BoxRange trak);
// From the first "tkhd" of a "trak"; a track turned by a quarter gives its sizes swapped.
[[nodiscard]] std::optional<DisplaySize> trackDisplaySize(QByteArrayView bytes, BoxRange trak);
[[nodiscard]] std::optional<VideoInfo> videoInfoOf(QByteArrayView file);
// The file is mapped, not read, and walked on a worker.
[[nodiscard]] QCoro::Task<std::optional<VideoInfo>> readVideoInfo(QString path);
}  // namespace VideoChecks

}  // namespace tuvo
