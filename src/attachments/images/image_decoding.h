#pragma once

// Reading images that arrive from outside (files, the clipboard, other devices) within fixed
// bounds: the encoded size, the pixel count and the memory a decode may take. Pure; fit for
// a worker.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace tuvo {

inline constexpr qint64 kMaxImageInputBytes = 83886080;  // 80 MiB
// Larger pictures than any camera makes; a small file declaring more is a decoding bomb.
inline constexpr qint64 kMaxImagePixels = 100'000'000;
inline constexpr int kImageAllocationLimitMiB = int((kMaxImagePixels * 4 + (1 << 20) - 1) >> 20);
// A JPEG is decoded at the smallest scale of 1/2, 1/4 or 1/8 that still covers this side.
inline constexpr int kLongestStoredSide = 3200;

struct ImageHeader {
  QSize size;
  int frameCount = 1;
  bool platform = false;  // only the platform decoder (HEIF) reads it
};

// Width, height and frames from the header alone; nothing for bytes no decoder knows, for an
// empty size and for more than kMaxImagePixels.
[[nodiscard]] std::optional<ImageHeader> readImageHeaderInfo(const QByteArray &bytes);

struct DecodedImage {
  QImage image;          // in a working format (image_resize.h), possibly reduced while decoding
  QSize sourceSize;      // the size the header declares
  int frameCount = 1;
};

// The first frame through the image codec library, within the bounds. `fitSide` > 0 lets a
// JPEG decode at a reduced scale whose longest side is still at least `fitSide`.
[[nodiscard]] std::optional<DecodedImage> decodeFirstFrame(const QByteArray &bytes, int fitSide = 0);

// The same picture decoded with at most `target` pixels (each side), for display.
[[nodiscard]] std::optional<QImage> decodeForDisplay(const QByteArray &bytes, std::optional<QSize> target);

// RGBA pixels from the platform decoder (HEIC/HEIF), within the bounds.
struct PlatformPixels {
  QByteArray rgba;  // rows of width × 4 bytes, one after the other
  int width = 0;
  int height = 0;
  int frameCount = 1;
};
[[nodiscard]] std::optional<PlatformPixels> platformDecode(const QByteArray &bytes);
// Width and height from the platform decoder's header, without decoding.
[[nodiscard]] std::optional<QSize> platformImageSize(const QByteArray &bytes);

}  // namespace tuvo
