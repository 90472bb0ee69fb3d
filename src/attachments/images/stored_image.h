#pragma once

// Stored images decoded for display at a size bounded by their layout box: the editor's
// image blocks, the image viewer and the task lists draw through a StoredImageProvider.
#include "attachments/attachment_store.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

struct StoredImageKey {
  QString hash;
  std::optional<QString> fallbackHash;
  double scale = 1.0;
  bool cover = false;
  bool hasTransfer = false;
  std::optional<int> widthBound;  // device pixels
  std::optional<int> heightBound;
  friend bool operator==(const StoredImageKey &, const StoredImageKey &) = default;
};

// The target size for an intrinsic w × h within the bounds: fit (or cover), never enlarged.
[[nodiscard]] QSize boundedDecodeSize(std::optional<int> widthBound, std::optional<int> heightBound, bool cover,
                                      int width, int height);

class StoredImageProvider {
public:
  StoredImageProvider(QString hash, std::optional<QString> fallbackHash, AttachmentStore &store,
                      CachedBytesSource transfer = {}, bool cover = false);

  // `logicalSize` is the layout box (a side may be infinite or absent); `devicePixelRatio`
  // is 1.0 when the configuration has none.
  [[nodiscard]] StoredImageKey obtainKey(std::optional<QSizeF> logicalSize,
                                         std::optional<double> devicePixelRatio = std::nullopt) const;
  // The picture for the key; nothing when no blob can be had or it cannot be decoded within
  // the decoding bounds.
  [[nodiscard]] QCoro::Task<std::optional<QImage>> load(StoredImageKey key) const;

  // Equal when they draw the same blobs the same way from the same store.
  friend bool operator==(const StoredImageProvider &a, const StoredImageProvider &b) {
    return a.m_hash == b.m_hash && a.m_fallbackHash == b.m_fallbackHash && a.m_cover == b.m_cover &&
           a.m_store == b.m_store && bool(a.m_transfer) == bool(b.m_transfer);
  }

private:
  QCoro::Task<std::optional<QByteArray>> blob(QString hash) const;

  QString m_hash;
  std::optional<QString> m_fallbackHash;
  AttachmentStore *m_store;
  CachedBytesSource m_transfer;
  bool m_cover;
};

}  // namespace tuvo
