#pragma once

// Images brought to a sensible size before they are stored: large pictures scaled down to
// 3200 px, photographs as JPEG, drawings and transparent images as PNG, a re-encoding kept
// only when it is smaller, and a 600 px preview beside large stored images.
#include "attachments/attachment.h"
#include "attachments/images/image_decoding.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace tuvo {

class AttachmentStore;

enum class ImageRejection { tooLarge, unreadable, empty };
enum class ImageKind { photo, graphic };

struct EncodedImage {
  QByteArray bytes;
  QString mime;
  int width = 0;
  int height = 0;
  ImageKind kind = ImageKind::graphic;
  bool resized = false;
  bool reencoded = false;
};

struct OptimisedImage {
  QByteArray bytes;
  QString mime;
  int width = 0;
  int height = 0;
  ImageKind kind = ImageKind::graphic;
  bool reencoded = false;
  std::optional<QByteArray> previewBytes;
};

using ImageIntakeResult = std::variant<Attachment, ImageRejection>;

inline constexpr int kStoredJpegQuality = 90;
inline constexpr qint64 kPreviewThresholdBytes = 98304;
inline constexpr int kPreviewSide = 600;
inline constexpr int kPreviewJpegQuality = 82;

// Never fails: an image that cannot be read becomes a rejection. The attachment keeps `key`
// when one is given.
[[nodiscard]] QCoro::Task<ImageIntakeResult> prepareImage(QByteArray bytes, QString mime, AttachmentStore &store,
                                                          std::optional<QByteArray> key = std::nullopt);
// Runs `job` on a worker; a throwing job is logged and gives nothing.
[[nodiscard]] QCoro::Task<std::optional<OptimisedImage>> runImageWork(
    std::function<std::optional<OptimisedImage>()> job);

// The worker's steps; pure.
[[nodiscard]] std::optional<OptimisedImage> decodeAndOptimise(const QByteArray &bytes, const QString &mime);
[[nodiscard]] std::optional<OptimisedImage> platformDecodeAndOptimise(const QByteArray &bytes, const QString &mime);
// `sourceSize` is the size the header declares when the image was decoded reduced.
[[nodiscard]] OptimisedImage optimiseDecoded(const QByteArray &bytes, const QString &mime, const QImage &image,
                                             int frameCount, QSize sourceSize = {});
// `working`, when given, receives the pixels that were encoded (the resized image).
[[nodiscard]] EncodedImage optimiseImage(const QImage &image, int frameCount, const QByteArray &bytes,
                                         const QString &mime, QSize sourceSize = {}, QImage *working = nullptr);
[[nodiscard]] std::optional<EncodedImage> makePreview(const QImage &image, qint64 storedBytes);
[[nodiscard]] ImageKind classifyImage(const QImage &image);
[[nodiscard]] bool hasTransparency(const QImage &image);
// Halves away from zero, at least 1.
[[nodiscard]] int scaledSide(int side, int target, int longest);

}  // namespace tuvo
