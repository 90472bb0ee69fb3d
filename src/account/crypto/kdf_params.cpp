/*
 * Makes, checks and serialises the settings for deriving a key from a passphrase. Stored settings
 * pass through fromJson(), which applies the type checks and then the bounds, so the derivation
 * cost is limited before any derivation starts.
 */
#include "account/crypto/kdf_params.h"

#include "account/crypto/primitives.h"
#include "account/crypto/record_json.h"

namespace tuvo::crypto {

using namespace Qt::StringLiterals;

KdfParams KdfParams::createDefault() {
  return KdfParams(randomBytes(kDefaultSaltSize), kDefaultMemoryKiB, kDefaultIterations, kDefaultLanes);
}

bool KdfParams::isWithinBounds() const {
  // Both ends are inclusive: 1048576 KiB, 10 passes and 8 lanes pass, while 1048577 KiB does not.
  // The salt is measured in decoded bytes.
  return m_m > 0 && m_m <= kMaxMemoryKiB && m_t > 0 && m_t <= kMaxIterations && m_p > 0 &&
         m_p <= kMaxLanes && m_salt.size() >= kMinSaltSize && m_salt.size() <= kMaxSaltSize;
}

json::Object KdfParams::toJson() const {
  json::Object object{{u"alg"_s, u"argon2id"_s},
                      {u"salt"_s, recordjson::encodeBase64(m_salt)},
                      {u"m"_s, m_m},
                      {u"t"_s, m_t},
                      {u"p"_s, m_p}};
  recordjson::appendFields(object, m_unknown);
  return object;
}

std::optional<KdfParams> KdfParams::fromJson(const json::Value &value) {
  if (!value.isObject() || value[u"alg"].stringView() != u"argon2id")
    return std::nullopt;
  const json::Value m = value[u"m"], t = value[u"t"], p = value[u"p"];
  // Only JSON integers count, so neither 1.0 nor "19456" is converted.
  if (!m.isInt() || !t.isInt() || !p.isInt())
    return std::nullopt;
  auto salt = recordjson::decodeBase64(value[u"salt"]);
  if (!salt || salt->isEmpty())
    return std::nullopt;
  KdfParams params(std::move(*salt), m.toInt(), t.toInt(), p.toInt());
  if (!params.isWithinBounds())
    return std::nullopt;
  // Kept for toJson(), which writes these after the five known fields.
  params.m_unknown = recordjson::unknownFields(value.toObject(), {u"alg", u"salt", u"m", u"t", u"p"});
  return params;
}

}  // namespace tuvo::crypto
