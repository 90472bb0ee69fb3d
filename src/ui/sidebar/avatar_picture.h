#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>

namespace tuvo {

// The letter an avatar shows without a picture: the first grapheme of the first word that does
// not begin with punctuation, upper-cased; "?" when there is none.
[[nodiscard]] QString initialOf(const QString &name);

// Pictures come from other devices: the text is refused before decoding beyond 1 MiB, the image
// beyond 4096 × 4096 px by its header, before any pixel is allocated.
inline constexpr qsizetype kMaxAvatarUrlChars = 1024 * 1024;
inline constexpr int kMaxAvatarSide = 4096;
// Decoded pictures are kept no larger than this (avatars are drawn at 64 px at most).
inline constexpr int kKeptAvatarSide = 256;

// The bytes after the first "base64,"; none without it, for a malformed payload, or for a text
// over the bound.
[[nodiscard]] std::optional<QByteArray> decodeDataUrlBase64(const QString &text);
// The picture in the bytes, or none when they are not an image or it is too large.
[[nodiscard]] std::optional<QImage> decodeAvatarBytes(const QByteArray &bytes);

// Decoded pictures by their data URL, failures too, the least recently used leaving first.
class AvatarPictureCache {
public:
  static constexpr int kCapacity = 64;

  // None for anything but a "data:image/" URL (not remembered) or a picture that failed.
  [[nodiscard]] std::optional<QImage> picture(const std::optional<QString> &url);
  [[nodiscard]] qsizetype size() const { return qsizetype(m_order.size()); }
  // How many URLs were decoded, for tests of reuse.
  [[nodiscard]] int decodes() const { return m_decodes; }
  // The one cache of the application.
  static AvatarPictureCache &shared();

private:
  struct Entry {
    std::optional<QImage> image;
    std::list<QByteArray>::iterator order;
  };
  // Keyed by a digest of the URL: equal texts, without holding 64 pictures' text twice.
  QHash<QByteArray, Entry> m_entries;
  std::list<QByteArray> m_order;  // most recently used first
  int m_decodes = 0;
};

// The geometry of an overlapping row of avatars ending in a "+N" chip.
struct AvatarStackLayout {
  int avatars = 0;   // faces drawn
  int overflow = 0;  // N of the "+N" chip; 0: no chip
  double step = 0;
  double width = 0;  // 0: the row takes no space
};
// `available` none: unbounded. `freeWidth` is kept empty at the row's end.
[[nodiscard]] AvatarStackLayout avatarStackLayout(int entries, double size, int maxItems, bool fit,
                                                  std::optional<double> available, double freeWidth = 0);

// The "+N" circle's text: 0.44 × the size below four characters, else 0.36 × the size.
[[nodiscard]] double overflowCountFontSize(double size, const QString &text);

}  // namespace tuvo
