#pragma once

#include "account/crypto/sealed_box.h"

#include <QByteArray>

#include <optional>

namespace tuvo::crypto {

class IdentityRecord;

// The account's identity: an X25519 pair (space keys are sealed to it) and an Ed25519 pair.
struct IdentityKeys {
  QByteArray x25519Public;
  QByteArray x25519Private;   // clamped
  QByteArray ed25519Public;
  QByteArray ed25519Private;  // the RFC 8032 seed

  // Seals both private halves under the master key's bytes, each with its own nonce.
  [[nodiscard]] IdentityRecord wrap(QByteArrayView masterKey) const;
  void wipe();
};

[[nodiscard]] IdentityKeys generateIdentityKeys();

// The identity as published: public keys in the clear, private halves sealed.
class IdentityRecord {
public:
  IdentityRecord(QByteArray x25519Public, SealedBox x25519Wrapped, QByteArray ed25519Public,
                 SealedBox ed25519Wrapped)
      : m_x25519Public(std::move(x25519Public)), m_x25519Wrapped(std::move(x25519Wrapped)),
        m_ed25519Public(std::move(ed25519Public)), m_ed25519Wrapped(std::move(ed25519Wrapped)) {}

  [[nodiscard]] const QByteArray &x25519Public() const { return m_x25519Public; }
  [[nodiscard]] const SealedBox &x25519Wrapped() const { return m_x25519Wrapped; }
  [[nodiscard]] const QByteArray &ed25519Public() const { return m_ed25519Public; }
  [[nodiscard]] const SealedBox &ed25519Wrapped() const { return m_ed25519Wrapped; }

  // Nothing when either box does not open under the key or holds other than 32 bytes.
  [[nodiscard]] std::optional<IdentityKeys> unwrap(QByteArrayView masterKey) const;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<IdentityRecord> fromJson(const json::Value &value);

private:
  QByteArray m_x25519Public;
  SealedBox m_x25519Wrapped;
  QByteArray m_ed25519Public;
  SealedBox m_ed25519Wrapped;
  json::Object m_unknown;
};

}  // namespace tuvo::crypto
