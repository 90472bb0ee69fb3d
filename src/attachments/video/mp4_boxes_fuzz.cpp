/*
 * Feeds arbitrary bytes to the MP4 readers and traps when a box range leaves the input or an
 * accepted video has a size or duration below 1.
 */
#include "attachments/video/mp4_boxes.h"
#include "attachments/video/video_checks.h"

#include <cstddef>
#include <cstdint>

// Every reader of outside MP4 bytes: the walk must stay inside its range and end.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  (void)tuvo::readM4aDuration(bytes);
  if (const auto info = tuvo::VideoChecks::videoInfoOf(bytes)) {
    if (info->width < 1 || info->height < 1 || info->durationMs < 1) __builtin_trap();
  }
  // Top-level trak boxes are tried as well, which videoInfoOf would not visit, since it looks for
  // them inside a moov.
  tuvo::forEachBox(bytes, 0, bytes.size(), "trak", [&bytes](tuvo::BoxRange r) {
    if (r.start < 0 || r.end > bytes.size() || r.start > r.end) __builtin_trap();
    (void)tuvo::VideoChecks::isVideoTrack(bytes, r);
    (void)tuvo::VideoChecks::trackDisplaySize(bytes, r);
    return true;
  });
  return 0;
}
