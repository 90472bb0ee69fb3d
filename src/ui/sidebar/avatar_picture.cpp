/*
 * Turns an avatar's data URL into a bounded image, and supplies the initial and the row geometry
 * used to draw avatars. AvatarPictureCache::picture looks a URL up by its digest; on a miss it
 * runs decodeDataUrlBase64, then decodeAvatarBytes, and stores the result even when there is none.
 * m_entries and m_order must hold the same keys, as each entry keeps an iterator to its place in
 * the list. The cache takes no lock, so calls on it must not overlap.
 */
#include "ui/sidebar/avatar_picture.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QCryptographicHash>
#include <QImageReader>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

QString initialOf(const QString &name) {
  const QStringList words = name.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
  for (const QString &word : words) {
    if (word[0].isPunct()) continue;
    // One visible character may span several UTF-16 units, as a joined emoji does, so the cut is
    // made at a grapheme boundary.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = graphemes.toNextBoundary();
    return word.left(end > 0 ? end : 1).toUpper();
  }
  return u"?"_s;
}

std::optional<QByteArray> decodeDataUrlBase64(const QString &text) {
  if (text.size() > kMaxAvatarUrlChars) return std::nullopt;
  const qsizetype at = text.indexOf(u"base64,"_s);
  if (at < 0) return std::nullopt;
  // Skips the 7 characters of the marker itself. A stray character in the rest fails the whole
  // decode instead of being passed over.
  const QByteArray payload = QStringView(text).mid(at + 7).toLatin1();
  QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(payload, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return std::move(decoded.decoded);
}

std::optional<QImage> decodeAvatarBytes(const QByteArray &bytes) {
  if (bytes.isEmpty()) return std::nullopt;
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  // The header's size decides before any pixel memory is asked for; a format that cannot tell
  // its size up front is refused.
  const QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxAvatarSide || size.height() > kMaxAvatarSide) return std::nullopt;
  // Kept at most this large: 64 cached pictures stay small whatever their senders chose.
  if (size.width() > kKeptAvatarSide || size.height() > kKeptAvatarSide) {
    // In whole numbers a 4096 × 1 picture would scale to 256 × 0, so expandedTo lifts it to 256 ×
    // 1.
    reader.setScaledSize(size.scaled(kKeptAvatarSide, kKeptAvatarSide, Qt::KeepAspectRatio).expandedTo({1, 1}));
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  // The decoded size is checked too, since the first check saw only what the header claimed.
  if (image.width() > kMaxAvatarSide || image.height() > kMaxAvatarSide) return std::nullopt;
  return image;
}

std::optional<QImage> AvatarPictureCache::picture(const std::optional<QString> &url) {
  if (!url || !url->startsWith(u"data:image/"_s)) return std::nullopt;
  const QByteArray key = QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char *>(url->constData()),
                                                                 url->size() * qsizetype(sizeof(QChar))),
                                                  QCryptographicHash::Sha256);
  auto it = m_entries.find(key);
  if (it != m_entries.end()) {
    // splice moves the node without copying it, so the iterator held in the entry stays valid.
    m_order.splice(m_order.begin(), m_order, it->order);
    return it->image;
  }
  ++m_decodes;
  std::optional<QImage> image;
  if (const std::optional<QByteArray> bytes = decodeDataUrlBase64(*url)) image = decodeAvatarBytes(*bytes);
  m_order.push_front(key);
  m_entries.insert(key, Entry{image, m_order.begin()});
  // The new key is at the front, so the back is an older one. The map entry goes first, as its key
  // is read from the list node.
  if (m_order.size() > size_t(kCapacity)) {
    m_entries.remove(m_order.back());
    m_order.pop_back();
  }
  return image;
}

AvatarPictureCache &AvatarPictureCache::shared() {
  static AvatarPictureCache cache;
  return cache;
}

AvatarStackLayout avatarStackLayout(int entries, double size, int maxItems, bool fit, std::optional<double> available,
                                    double freeWidth) {
  AvatarStackLayout out;
  if (entries <= 0 || size <= 0) return out;
  out.step = 0.72 * size;
  int count = maxItems;
  // The first item takes a full size and each further one a step: 100 wide at size 22 gives
  // floor(78 / 15.84) + 1 = 5, which is then cut to maxItems.
  if (fit && available) count = int(std::floor((*available - freeWidth - size) / out.step)) + 1;
  count = std::clamp(count, 0, std::max(0, maxItems));
  if (count < 1) return out;
  if (count < entries) {
    // The chip uses one of the places: 5 entries in 3 places give 2 faces and "+3", and a single
    // place gives the chip alone.
    out.avatars = count - 1;
    out.overflow = entries - count + 1;
  } else {
    out.avatars = entries;
  }
  const int items = out.avatars + (out.overflow > 0 ? 1 : 0);
  out.width = (items - 1) * out.step + size;
  return out;
}

double overflowCountFontSize(double size, const QString &text) {
  return size * (text.size() < 4 ? 0.44 : 0.36);
}

}  // namespace tuvo
