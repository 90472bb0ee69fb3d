#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>

namespace tuvo {

// The process's cache of decoded images, least recently used first out. Setting a limit to
// its current value does nothing; another value evicts until the cache is within it.
class ImageCache {
public:
  static constexpr int kDefaultCount = 1000;
  static constexpr qint64 kDefaultBytes = 100LL << 20;

  [[nodiscard]] static ImageCache &instance();

  void setMaximumSize(int count);
  void setMaximumSizeBytes(qint64 bytes);
  [[nodiscard]] int maximumSize() const { return m_maxCount; }
  [[nodiscard]] qint64 maximumSizeBytes() const { return m_maxBytes; }

  [[nodiscard]] std::optional<QImage> find(const QString &key);
  void insert(const QString &key, const QImage &image);
  void clear();
  [[nodiscard]] int count() const { return int(m_order.size()); }
  [[nodiscard]] qint64 bytes() const { return m_bytes; }

private:
  struct Entry {
    QString key;
    QImage image;
  };
  void evict();

  std::list<Entry> m_order;  // front: most recently used
  QHash<QString, std::list<Entry>::iterator> m_index;
  int m_maxCount = kDefaultCount;
  qint64 m_maxBytes = kDefaultBytes;
  qint64 m_bytes = 0;
};

// Applied once at start: 160 images, 48 MiB.
void applyImageCacheLimits(ImageCache &cache = ImageCache::instance());

}  // namespace tuvo
