#pragma once

#include "account/crypto/sealed_box.h"

namespace tuvo::crypto {

// HKDF info of every recipient key: "veverized.sealed-box.v1".
[[nodiscard]] QByteArrayView recipientLabel();

// A 32-byte key sealed to an X25519 public key through a one-time sender key pair.
class RecipientSealedKey {
public:
  RecipientSealedKey(QByteArray wrapped, QByteArray ephemeralPublic, QByteArray n, qint64 v = 1)
      : m_box(std::move(wrapped), std::move(n), v), m_ephemeralPublic(std::move(ephemeralPublic)) {}

  [[nodiscard]] const QByteArray &wrapped() const { return m_box.ct(); }
  [[nodiscard]] const QByteArray &ephemeralPublic() const { return m_ephemeralPublic; }
  [[nodiscard]] const QByteArray &n() const { return m_box.n(); }
  [[nodiscard]] qint64 v() const { return m_box.v(); }

  // The 32-byte key, or nothing (wrong keys, altered data, content of another length).
  [[nodiscard]] std::optional<QByteArray> open(QByteArrayView ownPrivate, QByteArrayView ownPublic) const;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<RecipientSealedKey> fromJson(const json::Value &value);

private:
  SealedBox m_box;
  QByteArray m_ephemeralPublic;
};

// HKDF-SHA256(X25519(pair's private, peer), salt = sender one-time public | recipient public,
// info = recipientLabel(), 32 bytes). Both directions reach the same key.
[[nodiscard]] QByteArray deriveRecipientKey(QByteArrayView ephemeralPublic, QByteArrayView pairPrivate,
                                            QByteArrayView recipientPublic, QByteArrayView peerPublic);

[[nodiscard]] RecipientSealedKey sealKeyToRecipient(QByteArrayView key, QByteArrayView recipientPublic);

}  // namespace tuvo::crypto
