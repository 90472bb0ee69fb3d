/*
 * Finds an image's bytes by hash and decodes them no larger than the key asks. decode() fetches
 * the main hash and, when that gives nothing, the fallback hash; each fetch tries the local store
 * before the transfer. The continuations hold copies of the key and the transfer holder but a
 * plain pointer to the blob store, so the store must outlive them while the provider need not.
 */
#include "app/note_image_provider.h"

#include "attachments/attachment.h"

#include <QBuffer>
#include <QImageReader>
#include <QPromise>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

bool hashMatches(const QString &hash, const QByteArray &bytes) {
  return sha256Hex(bytes) == hash;
}

}  // namespace

QSize noteImageDecodeSize(const NoteImageKey &key, QSize intrinsic) {
  const int w = intrinsic.width();
  const int h = intrinsic.height();
  // Past this line at least one target exists, so the ratio is set before it is read.
  if (w <= 0 || h <= 0 || (!key.targetWidth && !key.targetHeight)) return intrinsic;
  std::optional<double> ratio;
  auto take = [&](double r) {
    if (!ratio) ratio = r;
    else ratio = key.cover ? std::max(*ratio, r) : std::min(*ratio, r);
  };
  // For a 4000 by 3000 image and a 400 by 400 box the ratios are 0.1 and about 0.133: fitting
  // gives 400 by 300, covering 533 by 400.
  if (key.targetWidth) take(double(*key.targetWidth) / w);
  if (key.targetHeight) take(double(*key.targetHeight) / h);
  const double r = std::clamp(*ratio, 0.0, 1.0);
  // At ratio 0.1 a height of 2 would round to 0; the lower bound makes it 1.
  return {std::clamp(int(std::lround(w * r)), 1, w), std::clamp(int(std::lround(h * r)), 1, h)};
}

QImage decodeNoteImage(const QByteArray &bytes, const NoteImageKey &key) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize intrinsic = reader.size();
  // An image whose size cannot be told before decoding is read at full size.
  if (intrinsic.isValid() && (key.targetWidth || key.targetHeight)) {
    reader.setScaledSize(noteImageDecodeSize(key, intrinsic));
  }
  return reader.read();
}

NoteImageProvider::NoteImageProvider(NoteImageBlobs &blobs, TransferHolder transfer, NoteImageKey key)
    : m_blobs(blobs), m_transfer(std::move(transfer)), m_key(std::move(key)) {}

QFuture<std::optional<QByteArray>> NoteImageProvider::fetchBytes(const QString &hash) {
  if (auto local = m_blobs.readLocal(hash)) return QtFuture::makeReadyFuture(std::move(local));
  RootAttachmentTransfer *transfer = m_transfer ? m_transfer() : nullptr;
  if (!transfer) return QtFuture::makeReadyFuture(std::optional<QByteArray>());
  NoteImageBlobs *blobs = &m_blobs;
  // A failed transfer ends as no bytes, which lets decode() go on to the fallback.
  return transfer->cachedBytes(hash)
      .then([blobs, hash](std::optional<QByteArray> bytes) {
        // The store is content-addressed: bytes from the network that are not what the
        // hash names are shown this once but never kept under that name.
        if (bytes && !bytes->isEmpty() && hashMatches(hash, *bytes)) blobs->store(hash, *bytes);
        return bytes;
      })
      .onFailed([] { return std::optional<QByteArray>(); });
}

QFuture<QImage> NoteImageProvider::decode() {
  // Shared because finish is copied into both continuations, and a QPromise cannot be copied.
  auto promise = std::make_shared<QPromise<QImage>>();
  promise->start();
  QFuture<QImage> result = promise->future();
  const NoteImageKey key = m_key;
  auto finish = [promise, key](const std::optional<QByteArray> &bytes) {
    if (!bytes || bytes->isEmpty()) {
      promise->setException(std::make_exception_ptr(
          NoteImageUnavailable(("image " + key.hash + " is not available").toStdString())));
    } else {
      const QImage image = decodeNoteImage(*bytes, key);
      if (image.isNull()) {
        promise->setException(
            std::make_exception_ptr(std::runtime_error(("image " + key.hash + " could not be decoded").toStdString())));
      } else {
        promise->addResult(image);
      }
    }
    promise->finish();
  };
  // The provider may be gone when the bytes arrive: the fallback step keeps only copies.
  NoteImageBlobs *blobs = &m_blobs;
  const TransferHolder transfer = m_transfer;
  fetchBytes(key.hash).then([blobs, transfer, key, finish](std::optional<QByteArray> bytes) {
    if ((bytes && !bytes->isEmpty()) || !key.fallbackHash) return finish(bytes);
    // This provider dies when the step returns; its fetch captures the store and the hash, not the
    // object.
    NoteImageProvider fallback(*blobs, transfer, key);
    fallback.fetchBytes(*key.fallbackHash).then(finish);
  });
  return result;
}

}  // namespace tuvo
