#pragma once

#include <QByteArrayView>
#include <QString>

namespace tuvo::crypto {

// SHA-256 of a raw X25519 public key; the first 12 bytes in upper-case hex, six groups of
// four joined by spaces ("65CF 5C9B 1DE5 D41F 758C B67F").
[[nodiscard]] QString keyFingerprint(QByteArrayView publicKey);

}  // namespace tuvo::crypto
