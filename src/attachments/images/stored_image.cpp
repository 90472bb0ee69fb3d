/*
 * Turns a stored image's hash and a layout box into a decoded picture. The key is made first and
 * fixes the hashes and the bounds in device pixels; loading then works from the key, taking bytes
 * from the store or, failing that, from the transfer source. File reading and decoding run on the
 * thread pool while the coroutines wait.
 */
#include "attachments/images/stored_image.h"

#include "attachments/attachment.h"
#include "attachments/images/image_decoding.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tuvo {

namespace {

// An infinite, NaN or non-positive side sets no bound. Otherwise the side rounds up, so 100.5 at a
// ratio of 1.5 gives 151, and the upper limit keeps the result within an int.
std::optional<int> boundOf(double logical, double ratio) {
  if (!std::isfinite(logical) || logical <= 0) return std::nullopt;
  const double device = std::ceil(logical * ratio);
  if (!std::isfinite(device) || device < 1 || device > 1e9) return std::nullopt;
  return int(device);
}

}  // namespace

// With bounds of 400 × 300, a 4000 × 2000 picture has ratios 0.1 and 0.15: fitting takes the
// smaller and gives 400 × 200, covering takes the larger and gives 600 × 300. A single bound
// decides alone in both modes.
QSize boundedDecodeSize(std::optional<int> widthBound, std::optional<int> heightBound, bool cover, int width,
                        int height) {
  if (width < 1 || height < 1) return {std::max(width, 1), std::max(height, 1)};
  std::optional<double> s;
  auto take = [&](double ratio) {
    if (!s) s = ratio;
    else s = cover ? std::max(*s, ratio) : std::min(*s, ratio);
  };
  if (widthBound) take(double(*widthBound) / width);
  if (heightBound) take(double(*heightBound) / height);
  if (!s) return {width, height};
  const double scale = std::clamp(*s, 0.0, 1.0);
  // A very thin picture keeps at least one pixel a side: 5000 × 2 at 0.1 becomes 500 × 1. The
  // early return above guarantees that the clamp's limits are in order.
  return {std::clamp(int(std::lround(width * scale)), 1, width), std::clamp(int(std::lround(height * scale)), 1, height)};
}

StoredImageProvider::StoredImageProvider(QString hash, std::optional<QString> fallbackHash, AttachmentStore &store,
                                         CachedBytesSource transfer, bool cover)
    : m_hash(std::move(hash)), m_fallbackHash(std::move(fallbackHash)), m_store(&store),
      m_transfer(std::move(transfer)), m_cover(cover) {}

StoredImageKey StoredImageProvider::obtainKey(std::optional<QSizeF> logicalSize,
                                              std::optional<double> devicePixelRatio) const {
  // The key records only whether there is a transfer source, as callables cannot be compared.
  StoredImageKey key{m_hash, m_fallbackHash, 1.0, m_cover, bool(m_transfer), std::nullopt, std::nullopt};
  const double ratio = devicePixelRatio && *devicePixelRatio > 0 ? *devicePixelRatio : 1.0;
  if (logicalSize) {
    key.widthBound = boundOf(logicalSize->width(), ratio);
    key.heightBound = boundOf(logicalSize->height(), ratio);
  }
  return key;
}

// The transfer source is read through this object after a suspension, so the provider and the
// store it points to must outlive the task.
QCoro::Task<std::optional<QByteArray>> StoredImageProvider::blob(QString hash) const {
  if (!isAttachmentHash(hash)) co_return std::nullopt;
  AttachmentStore *store = m_store;
  std::optional<QString> file;
  try {
    file = co_await store->fileFor(hash);
  } catch (const std::exception &) {
    file.reset();
  }
  if (file) {
    const QString path = *file;
    QFuture<QByteArray> reading = QtConcurrent::run([path] {
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxImageInputBytes) return QByteArray();
      return f.readAll();
    });
    QByteArray bytes = co_await reading;
    // Empty stands for a file that could not be opened, is over the size limit or holds nothing;
    // each goes on to the transfer source.
    if (!bytes.isEmpty()) co_return bytes;
  }
  if (!m_transfer) co_return std::nullopt;
  std::optional<QByteArray> fetched;
  try {
    fetched = co_await m_transfer(hash);
  } catch (const std::exception &) {
    fetched.reset();
  }
  // Bytes from elsewhere count only when they are what their name says.
  if (!fetched || fetched->isEmpty() || fetched->size() > kMaxImageInputBytes || sha256Hex(*fetched) != hash) {
    co_return std::nullopt;
  }
  try {
    (void)co_await store->saveBytes(*fetched);
  } catch (const std::exception &) {
    // Shown even when it cannot be kept.
  }
  co_return fetched;
}

QCoro::Task<std::optional<QImage>> StoredImageProvider::load(StoredImageKey key) const {
  std::optional<QByteArray> bytes = co_await blob(key.hash);
  // The fallback is tried only when no bytes were found for the main hash, not when its bytes fail
  // to decode.
  if (!bytes && key.fallbackHash) bytes = co_await blob(*key.fallbackHash);
  if (!bytes) co_return std::nullopt;
  const QByteArray data = *bytes;
  QFuture<std::optional<QImage>> decoding = QtConcurrent::run([data, key]() -> std::optional<QImage> {
    std::optional<QSize> target;
    if (key.widthBound || key.heightBound) {
      // Reads the dimensions from the header first, so the target follows from the real
      // proportions before any pixels are decoded.
      const auto header = readImageHeaderInfo(data);
      if (!header) return std::nullopt;
      target = boundedDecodeSize(key.widthBound, key.heightBound, key.cover, header->size.width(),
                                 header->size.height());
    }
    return decodeForDisplay(data, target);
  });
  co_return co_await decoding;
}

}  // namespace tuvo
