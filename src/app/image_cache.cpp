/*
 * Holds decoded images within a count and a byte limit, using a list in order of use and a hash of
 * positions in it. Lookups move an entry to the front and eviction takes from the back. List, hash
 * and byte total must change together.
 */
#include "app/image_cache.h"

namespace tuvo {

ImageCache &ImageCache::instance() {
  static ImageCache cache;
  return cache;
}

void ImageCache::setMaximumSize(int count) {
  if (count == m_maxCount) return;
  m_maxCount = std::max(0, count);
  evict();
}

void ImageCache::setMaximumSizeBytes(qint64 bytes) {
  if (bytes == m_maxBytes) return;
  m_maxBytes = std::max<qint64>(0, bytes);
  evict();
}

std::optional<QImage> ImageCache::find(const QString &key) {
  const auto it = m_index.constFind(key);
  if (it == m_index.cend()) return std::nullopt;
  // Splicing relinks the node without copying it, so the iterator kept in the hash stays valid.
  m_order.splice(m_order.begin(), m_order, *it);
  return m_order.front().image;
}

void ImageCache::insert(const QString &key, const QImage &image) {
  if (const auto it = m_index.constFind(key); it != m_index.cend()) {
    m_bytes -= (*it)->image.sizeInBytes();
    m_order.erase(*it);
    m_index.erase(it);
  }
  // Checked after the old entry is gone, so an oversized replacement leaves the key absent instead
  // of stale.
  if (image.sizeInBytes() > m_maxBytes || m_maxCount == 0) return;
  m_order.push_front({key, image});
  m_index.insert(key, m_order.begin());
  m_bytes += image.sizeInBytes();
  evict();
}

void ImageCache::clear() {
  m_order.clear();
  m_index.clear();
  m_bytes = 0;
}

void ImageCache::evict() {
  while (!m_order.empty() && (int(m_order.size()) > m_maxCount || m_bytes > m_maxBytes)) {
    m_bytes -= m_order.back().image.sizeInBytes();
    m_index.remove(m_order.back().key);
    m_order.pop_back();
  }
}

void applyImageCacheLimits(ImageCache &cache) {
  cache.setMaximumSize(160);
  cache.setMaximumSizeBytes(48LL * 1024 * 1024);
}

}  // namespace tuvo
