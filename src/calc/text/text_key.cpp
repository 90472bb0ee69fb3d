#include "calc/text/text_key.h"

#include <QHash>

namespace tuvo {

size_t qHash(const TextKey &key, size_t seed) {
  const qsizetype n = key.text.size();
  if (n >= 8) return qHash(key.text, seed);
  // A multiply-and-rotate over the code units, finished by a mixer; seeded like Qt's.
  quint64 h = quint64(seed) ^ (quint64(n) * 0x9E3779B97F4A7C15ULL);
  const QChar *c = key.text.constData();
  for (qsizetype k = 0; k < n; ++k) {
    h ^= c[k].unicode();
    h *= 0x100000001B3ULL;
    h = (h << 29) | (h >> 35);
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return size_t(h);
}

}  // namespace tuvo
