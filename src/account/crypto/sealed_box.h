#pragma once

#include "core/json/json.h"

#include <QByteArray>

#include <optional>

namespace tuvo::crypto {

// Bytes sealed with XChaCha20-Poly1305 under a 32-byte key, random 24-byte nonce, no
// associated data. JSON {"ct", "n", "v"}; binary form v(1 byte) | n(24) | ct.
class SealedBox {
public:
  SealedBox() = default;  // the empty box: no ct, no n, v 0
  SealedBox(QByteArray ct, QByteArray n, qint64 v = 1) : m_ct(std::move(ct)), m_n(std::move(n)), m_v(v) {}

  // Stands for an absent payload; never produced by sealing.
  [[nodiscard]] static const SealedBox &empty();

  [[nodiscard]] const QByteArray &ct() const { return m_ct; }
  [[nodiscard]] const QByteArray &n() const { return m_n; }
  [[nodiscard]] qint64 v() const { return m_v; }
  [[nodiscard]] bool isEmpty() const { return m_v == 0 && m_ct.isEmpty() && m_n.isEmpty(); }

  // Same ct and n byte for byte; v and unknown fields are not compared.
  [[nodiscard]] bool sameAs(const SealedBox &other) const { return m_ct == other.m_ct && m_n == other.m_n; }

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<SealedBox> fromJson(const json::Value &value, bool allowEmpty = false);
  [[nodiscard]] QByteArray toBytes() const;
  [[nodiscard]] static std::optional<SealedBox> fromBytes(QByteArrayView bytes);

  // Keys of a newer writer, written back after ours.
  [[nodiscard]] const json::Object &unknownFields() const { return m_unknown; }
  void setUnknownFields(json::Object fields) { m_unknown = std::move(fields); }

private:
  QByteArray m_ct;
  QByteArray m_n;
  qint64 m_v = 0;
  json::Object m_unknown;
};

// Seals under `key` with a fresh nonce, v 1. Throws CryptoError for a key that is not 32 bytes.
[[nodiscard]] SealedBox sealBytes(QByteArrayView plaintext, QByteArrayView key);
// The plaintext, or nothing for any fault (short ct, wrong key, altered data, bad nonce).
// Never throws; v is not examined.
[[nodiscard]] std::optional<QByteArray> openSealedBox(const SealedBox &box, QByteArrayView key);

namespace detail {
// The shared reader of {"<ctKey>", "n", "v"}: WrappedKey and RecipientSealedKey use it.
[[nodiscard]] std::optional<SealedBox> readBoxFields(const json::Object &object, QStringView ctKey,
                                                     bool allowEmpty);
}  // namespace detail

}  // namespace tuvo::crypto
