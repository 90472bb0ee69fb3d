// Any bytes as an avatar's data URL and as the picture inside one: no crash, no unbounded
// allocation, and the cache answers the same twice.
#include "ui/sidebar/avatar_picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static tuvo::AvatarPictureCache cache;
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  (void)tuvo::decodeAvatarBytes(bytes);
  const QString url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
  const bool first = cache.picture(url).has_value();
  if (cache.picture(url).has_value() != first) std::abort();
  (void)cache.picture(QString::fromUtf8(bytes));
  (void)tuvo::initialOf(QString::fromUtf8(bytes));
  return 0;
}
