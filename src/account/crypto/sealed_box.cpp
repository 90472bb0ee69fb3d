/*
 * Seals bytes under a symmetric key and converts the resulting box to and from JSON and a compact
 * binary form. sealBytes throws on a bad key, whereas openSealedBox and the readers answer with
 * nothing. The JSON readers of the other sealed records share readBoxFields, so a rule changed
 * there changes them too.
 */
#include "account/crypto/sealed_box.h"

#include "account/crypto/primitives.h"
#include "account/crypto/record_json.h"

namespace tuvo::crypto {

using namespace Qt::StringLiterals;

using recordjson::decodeBase64;
using recordjson::encodeBase64;

namespace {
// The version byte and the 24-byte nonce, 25 bytes in all, before the ciphertext.
constexpr qsizetype kBlobHeader = 1 + kNonceSize;
}

const SealedBox &SealedBox::empty() {
  static const SealedBox box;
  return box;
}

json::Object SealedBox::toJson() const {
  json::Object object{{u"ct"_s, encodeBase64(m_ct)}, {u"n"_s, encodeBase64(m_n)}, {u"v"_s, m_v}};
  recordjson::appendFields(object, m_unknown);
  return object;
}

std::optional<SealedBox> SealedBox::fromJson(const json::Value &value, bool allowEmpty) {
  if (!value.isObject())
    return std::nullopt;
  auto box = detail::readBoxFields(value.toObject(), u"ct", allowEmpty);
  // The empty box is returned without the object's extra fields.
  if (box && !box->isEmpty())
    box->setUnknownFields(recordjson::unknownFields(value.toObject(), {u"ct", u"n", u"v"}));
  return box;
}

QByteArray SealedBox::toBytes() const {
  QByteArray out;
  out.reserve(kBlobHeader + m_ct.size());
  out.append(char(quint8(m_v)));
  out.append(m_n);
  out.append(m_ct);
  return out;
}

std::optional<SealedBox> SealedBox::fromBytes(QByteArrayView bytes) {
  // The shortest blob is 25 + 16 = 41 bytes, a tag with no content. Version 0 belongs to the empty
  // box, which has no binary form that reads back.
  if (bytes.size() < kBlobHeader + kTagSize || quint8(bytes[0]) == 0)
    return std::nullopt;
  return SealedBox(bytes.sliced(kBlobHeader).toByteArray(), bytes.sliced(1, kNonceSize).toByteArray(),
                   quint8(bytes[0]));
}

SealedBox sealBytes(QByteArrayView plaintext, QByteArrayView key) {
  // A nonce must never repeat under one key, so each box draws its own.
  QByteArray nonce = randomBytes(kNonceSize);
  QByteArray ct = aeadEncrypt(key, nonce, plaintext);
  return SealedBox(std::move(ct), std::move(nonce), 1);
}

std::optional<QByteArray> openSealedBox(const SealedBox &box, QByteArrayView key) {
  try {
    return aeadDecrypt(key, box.n(), box.ct());
  } catch (...) {
    // Every failure looks the same to the caller, who can't tell a wrong key from altered data.
    return std::nullopt;
  }
}

namespace detail {

std::optional<SealedBox> readBoxFields(const json::Object &object, QStringView ctKey, bool allowEmpty) {
  const json::Value ct = object.value(ctKey);
  const json::Value n = object.value(u"n");
  const json::Value v = object.value(u"v");
  if (!ct.isString() || !n.isString() || !v.isInt())
    return std::nullopt;
  // Has to come before the version check below, which would refuse the empty box for its v of 0.
  // All three fields must be empty together; a v of 0 with any content falls through and is
  // refused.
  if (allowEmpty && v.toInt() == 0 && ct.stringView().isEmpty() && n.stringView().isEmpty())
    return SealedBox::empty();
  if (v.toInt() <= 0)
    return std::nullopt;
  auto ctBytes = decodeBase64(ct);
  auto nonce = decodeBase64(n, kNonceSize);
  if (!ctBytes || !nonce || ctBytes->size() < kTagSize)
    return std::nullopt;
  // Any positive version is accepted and kept, so a rewritten record does not change its v.
  return SealedBox(std::move(*ctBytes), std::move(*nonce), v.toInt());
}

}  // namespace detail
}  // namespace tuvo::crypto
