#pragma once

#include "app/root_ports.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tuvo {

// Which image of a note to draw and at what size.
struct NoteImageKey {
  QString hash;
  std::optional<QString> fallbackHash;  // the thumbnail's
  std::optional<int> targetWidth;
  std::optional<int> targetHeight;
  bool cover = false;  // cover the target box instead of fitting into it

  friend bool operator==(const NoteImageKey &, const NoteImageKey &) = default;
};

// The decoded size for an image of `intrinsic` size: the smaller (fit) or larger (cover)
// of the target ratios that exist, at most 1, each side at least 1 pixel.
[[nodiscard]] QSize noteImageDecodeSize(const NoteImageKey &key, QSize intrinsic);

// The attachment store as the image loading reads and fills it.
class NoteImageBlobs {
public:
  virtual ~NoteImageBlobs() = default;
  [[nodiscard]] virtual std::optional<QByteArray> readLocal(const QString &hash) = 0;
  virtual void store(const QString &hash, const QByteArray &bytes) = 0;
};

class NoteImageUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The image source for one image of a note: local bytes by hash, else the thumbnail's,
// else (signed in) the attachment transfer; decoded at the key's target size.
class NoteImageProvider {
public:
  // The account's transfer while one exists, null when signed out.
  using TransferHolder = std::function<RootAttachmentTransfer *()>;

  NoteImageProvider(NoteImageBlobs &blobs, TransferHolder transfer, NoteImageKey key);

  [[nodiscard]] const NoteImageKey &key() const { return m_key; }
  [[nodiscard]] QString label() const { return QStringLiteral("note image ") + m_key.hash; }
  QFuture<std::optional<QByteArray>> fetchBytes(const QString &hash);
  // Fails with NoteImageUnavailable ("image <hash> is not available") or when the bytes
  // do not decode.
  QFuture<QImage> decode();

private:
  NoteImageBlobs &m_blobs;
  TransferHolder m_transfer;
  NoteImageKey m_key;
};

// Decodes image bytes; at full size when the key names no target.
[[nodiscard]] QImage decodeNoteImage(const QByteArray &bytes, const NoteImageKey &key);

}  // namespace tuvo
