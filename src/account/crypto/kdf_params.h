#pragma once

#include "core/json/json.h"

#include <QByteArray>

#include <optional>

namespace tuvo::crypto {

// Parameters of the passphrase key derivation, always Argon2id.
// JSON {"alg": "argon2id", "salt": base64, "m": KiB, "t": passes, "p": lanes}.
class KdfParams {
public:
  static constexpr qint64 kDefaultMemoryKiB = 19456;
  static constexpr qint64 kDefaultIterations = 2;
  static constexpr qint64 kDefaultLanes = 1;
  static constexpr qsizetype kDefaultSaltSize = 16;

  // The parameters come from the service: without limits a broken or hostile one could make
  // every unlock allocate terabytes or run for hours. Outside them the record does not read.
  static constexpr qint64 kMaxMemoryKiB = 1024 * 1024;
  static constexpr qint64 kMaxIterations = 10;
  static constexpr qint64 kMaxLanes = 8;
  static constexpr qsizetype kMinSaltSize = 8;  // RFC 9106's minimum; libargon2 refuses less
  static constexpr qsizetype kMaxSaltSize = 64;

  KdfParams(QByteArray salt, qint64 memoryKiB, qint64 iterations, qint64 lanes)
      : m_salt(std::move(salt)), m_m(memoryKiB), m_t(iterations), m_p(lanes) {}
  // A fresh random salt and the fixed parameters every device writes.
  [[nodiscard]] static KdfParams createDefault();

  [[nodiscard]] const QByteArray &salt() const { return m_salt; }
  [[nodiscard]] qint64 m() const { return m_m; }
  [[nodiscard]] qint64 t() const { return m_t; }
  [[nodiscard]] qint64 p() const { return m_p; }
  [[nodiscard]] bool isWithinBounds() const;

  [[nodiscard]] json::Object toJson() const;
  // Nothing for another algorithm, a missing or non-positive parameter, bad base64, an
  // empty salt, or anything outside the bounds above.
  [[nodiscard]] static std::optional<KdfParams> fromJson(const json::Value &value);

  friend bool operator==(const KdfParams &, const KdfParams &) = default;

private:
  QByteArray m_salt;
  qint64 m_m;
  qint64 m_t;
  qint64 m_p;
  json::Object m_unknown;
};

}  // namespace tuvo::crypto
