/*
 * Decides from box headers alone whether a file holds a video, and with what display size and
 * length. videoInfoOf needs a duration first, then goes through the traks of each moov until one
 * is a video track with a usable size. readVideoInfo runs that same check on a worker thread and
 * hands the result back to the awaiting coroutine.
 */
#include "attachments/video/video_checks.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tuvo {

namespace VideoChecks {

bool isVideoTrack(QByteArrayView bytes, BoxRange trak) {
  bool found = false;
  forEachBox(bytes, trak.start, trak.end, "mdia", [&](BoxRange mdia) {
    forEachBox(bytes, mdia.start, mdia.end, "hdlr", [&](BoxRange hdlr) {
      // The handler type sits after 4 bytes of version and flags and 4 more, hence offset 8 and a
      // minimum of 12 bytes.
      found = hdlr.end - hdlr.start >= 12 && bytes.sliced(hdlr.start + 8, 4) == QByteArrayView("vide");
      return !found;
    });
    return !found;
  });
  return found;
}

std::optional<DisplaySize> trackDisplaySize(QByteArrayView bytes, BoxRange trak) {
  const auto tkhd = findBox(bytes, trak.start, trak.end, "tkhd");
  if (!tkhd || tkhd->end - tkhd->start < 1) return std::nullopt;
  const auto version = quint8(bytes[tkhd->start]);
  if (version >= 2) return std::nullopt;
  // Offset of the 36-byte matrix; version 1 has wider time and duration fields, 12 bytes more in
  // all. The 44 checked next is the matrix plus 4 bytes each for width and height.
  const qsizetype m = version == 0 ? 40 : 52;
  if (tkhd->end - tkhd->start < m + 44) return std::nullopt;
  const qsizetype at = tkhd->start + m;
  // Width and height are 16.16 fixed point, so the upper 16 bits are the whole pixels.
  const qint64 w = boxRead16(bytes, at + 36);
  const qint64 h = boxRead16(bytes, at + 40);
  if (w == 0 || h == 0) return std::nullopt;
  // Both diagonal scale terms are 0 after a quarter turn: a stored 1920 by 1080 comes out as 1080
  // by 1920.
  if (boxRead32(bytes, at) == 0 && boxRead32(bytes, at + 16) == 0) return DisplaySize{h, w};
  return DisplaySize{w, h};
}

std::optional<VideoInfo> videoInfoOf(QByteArrayView file) {
  const auto duration = readM4aDuration(file);
  if (!duration || *duration <= 0) return std::nullopt;
  std::optional<VideoInfo> info;
  forEachBox(file, 0, file.size(), "moov", [&](BoxRange moov) {
    forEachBox(file, moov.start, moov.end, "trak", [&](BoxRange trak) {
      if (!isVideoTrack(file, trak)) return true;
      // A video track without a size leaves info empty, so the walk goes on to the next trak.
      if (const auto size = trackDisplaySize(file, trak)) info = VideoInfo{size->width, size->height, *duration};
      return !info;
    });
    return !info;
  });
  return info;
}

QCoro::Task<std::optional<VideoInfo>> readVideoInfo(QString path) {
  QFuture<std::optional<VideoInfo>> work = QtConcurrent::run([path]() -> std::optional<VideoInfo> {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 1) return std::nullopt;
    // Mapped rather than read: a long clip is walked without a copy in memory.
    const uchar *data = file.map(0, file.size());
    if (data) {
      const auto info = videoInfoOf(QByteArrayView(reinterpret_cast<const char *>(data), file.size()));
      // The result holds plain numbers and no view into the mapping, so unmapping before the
      // return is fine.
      file.unmap(const_cast<uchar *>(data));
      return info;
    }
    // Reached when mapping fails; the file is then read whole.
    return videoInfoOf(file.readAll());
  });
  co_return co_await work;
}

}  // namespace VideoChecks

}  // namespace tuvo
