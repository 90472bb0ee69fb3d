/*
 * Turns a public key into a short text that people can compare by eye.
 */
#include "account/crypto/fingerprint.h"

#include "account/crypto/primitives.h"

namespace tuvo::crypto {

QString keyFingerprint(QByteArrayView publicKey) {
  const QString hex = QString::fromLatin1(sha256(publicKey).first(12).toHex()).toUpper();
  QString out;
  // Twelve bytes give 24 hex digits, a multiple of four, so sliced(i, 4) stays in range; with five
  // spaces the result has 29 characters.
  for (qsizetype i = 0; i < hex.size(); i += 4) {
    if (i > 0)
      out.append(u' ');
    out.append(QStringView(hex).sliced(i, 4));
  }
  return out;
}

}  // namespace tuvo::crypto
