#pragma once

// The fast stage of adding an image: only the header is read, so that the picture shows in
// the note at once as a template that is still preparing; image_optimiser.h is the slow stage.
#include "attachments/attachment.h"
#include "attachments/file_attacher.h"
#include "attachments/images/image_optimiser.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace tuvo {

class AttachmentStore;

struct PreparedImage {
  Attachment templateAttachment;  // preparing, carrying the incoming bytes
  QByteArray bytes;
  QString mime;

  // The incoming bytes stored unchanged, for when the slow stage refuses them.
  [[nodiscard]] QCoro::Task<Attachment> storeAsIs(AttachmentStore &store) const;
  // The slow stage; the final attachment keeps the template's key.
  [[nodiscard]] QCoro::Task<ImageIntakeResult> process(AttachmentStore &store) const;
};

using ImageHeaderResult = std::variant<PreparedImage, ImageRejection>;

struct PastedImage {
  QByteArray bytes;
  QString name = QStringLiteral("pasted.png");
};

inline constexpr int kMaxImagesPerAdd = 20;

// "image/png" and the like from a name's extension; "application/octet-stream" otherwise.
[[nodiscard]] QString imageMimeForName(QStringView name);
[[nodiscard]] bool isImageExtension(QStringView extension);

// Never fail: every failure is a rejection, logged.
[[nodiscard]] QCoro::Task<ImageHeaderResult> readImageFile(PickedFile file);
[[nodiscard]] QCoro::Task<ImageHeaderResult> readImageHeader(QByteArray bytes, QString mime);
[[nodiscard]] ImageHeaderResult readImageHeaderNow(const QByteArray &bytes, const QString &mime);

// The image on the system clipboard as encoded bytes (the interface thread only); nothing
// when there is none.
using ClipboardImageSource = std::function<std::optional<QByteArray>()>;
[[nodiscard]] QCoro::Task<std::optional<PastedImage>> readPastedImage(ClipboardImageSource source);
// The application clipboard's image, as PNG.
[[nodiscard]] std::optional<QByteArray> systemClipboardImage();

}  // namespace tuvo
