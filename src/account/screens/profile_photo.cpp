/*
 * Turns the bytes of a picked image into a small square JPEG held in a data address, by decoding,
 * scaling, cropping and encoding in memory.
 */
#include "account/screens/profile_photo.h"

#include "core/log.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace tuvo::accountui {

std::optional<QString> prepareProfilePhoto(const QByteArray &bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxPhotoBytes) return std::nullopt;
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  // Applies the orientation stored in the image; without it, photos from a turned camera would
  // come out sideways.
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull() || image.width() < 1 || image.height() < 1) return std::nullopt;
  // Must be read before the conversion below, which replaces the format. Smoothing is skipped for
  // these images, so no blended colours appear.
  const bool palette = image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
                       image.format() == QImage::Format_MonoLSB;
  image = image.convertToFormat(QImage::Format_RGB32);
  // The shorter side becomes 256: 3000 by 2000 gives 384 by 256, and the crop starts at column 64.
  const QImage scaled = image.scaled(256, 256, Qt::KeepAspectRatioByExpanding,
                                     palette ? Qt::FastTransformation : Qt::SmoothTransformation);
  const QImage square = scaled.copy((scaled.width() - 256) / 2, (scaled.height() - 256) / 2, 256, 256);
  QByteArray jpeg;
  QBuffer out(&jpeg);
  out.open(QIODevice::WriteOnly);
  if (!square.save(&out, "JPEG", 85)) {
    logFailure(QStringLiteral("profile image preparation failed: "), QStringLiteral("could not encode"));
    return std::nullopt;
  }
  return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

}  // namespace tuvo::accountui
