#pragma once

#include "account/crypto/sealed_box.h"

namespace tuvo::crypto {

// A key sealed under another symmetric key: a SealedBox with ct written as "wrapped".
class WrappedKey {
public:
  WrappedKey(QByteArray wrapped, QByteArray n, qint64 v = 1) : m_box(std::move(wrapped), std::move(n), v) {}

  [[nodiscard]] const QByteArray &wrapped() const { return m_box.ct(); }
  [[nodiscard]] const QByteArray &n() const { return m_box.n(); }
  [[nodiscard]] qint64 v() const { return m_box.v(); }
  // The box to open it with.
  [[nodiscard]] const SealedBox &box() const { return m_box; }

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<WrappedKey> fromJson(const json::Value &value);

private:
  explicit WrappedKey(SealedBox box) : m_box(std::move(box)) {}
  SealedBox m_box;
};

// Seals `key` under `wrappingKey` (never the master key implicitly).
[[nodiscard]] WrappedKey wrapKey(QByteArrayView key, QByteArrayView wrappingKey);

}  // namespace tuvo::crypto
