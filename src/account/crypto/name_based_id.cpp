/*
 * Computes record ids from a keyed hash of a name, and extracts the chat id from local chat keys.
 */
#include "account/crypto/name_based_id.h"

#include "account/crypto/primitives.h"

namespace tuvo::crypto {

QString nameBasedId(QByteArrayView namespaceKey, QStringView name) {
  QByteArray hash = hmacSha256(namespaceKey, name.toUtf8());
  hash.truncate(16);
  // Byte 6 starts the third hex group: 0x37 becomes 0x87.
  hash[6] = char((quint8(hash[6]) & 0x0f) | 0x80);
  hash[8] = char((quint8(hash[8]) & 0x3f) | 0x80);
  const QString hex = QString::fromLatin1(hash.toHex());
  return hex.first(8) + u'-' + hex.sliced(8, 4) + u'-' + hex.sliced(12, 4) + u'-' + hex.sliced(16, 4) + u'-' +
         hex.sliced(20);
}

QString recordKeyId(QStringView localKey) {
  const qsizetype first = localKey.indexOf(u':');
  if (first < 0)
    return {};
  const qsizetype second = localKey.indexOf(u':', first + 1);
  // For "m:abc:m1:3" the colons are at 1 and 5, giving 3 characters from index 2.
  return localKey.sliced(first + 1, (second < 0 ? localKey.size() : second) - first - 1).toString();
}

}  // namespace tuvo::crypto
