/*
 * Creates, seals, opens and serialises the account's two key pairs. Fresh keys go through wrap()
 * into a record, toJson() and fromJson() carry that record, and unwrap() turns it back into keys
 * under the same master key. Reading the JSON needs no key, so a record that reads can still fail
 * to open.
 */
#include "account/crypto/identity_keys.h"

#include "account/crypto/primitives.h"
#include "account/crypto/record_json.h"

namespace tuvo::crypto {

using namespace Qt::StringLiterals;

IdentityKeys generateIdentityKeys() {
  X25519KeyPair x = newX25519KeyPair();
  // The random seed is itself kept as the Ed25519 private half, and the public key is derived from
  // it, so the seed must be moved out last.
  QByteArray seed = randomBytes(kKeySize);
  QByteArray edPublic = ed25519PublicKey(seed);
  return IdentityKeys{std::move(x.publicKey), std::move(x.privateKey), std::move(edPublic), std::move(seed)};
}

IdentityRecord IdentityKeys::wrap(QByteArrayView masterKey) const {
  SealedBox x = sealBytes(x25519Private, masterKey);
  SealedBox ed = sealBytes(ed25519Private, masterKey);
  return IdentityRecord(x25519Public, std::move(x), ed25519Public, std::move(ed));
}

void IdentityKeys::wipe() {
  // Qualified because the member wipe() hides the namespace function of that name.
  crypto::wipe(x25519Private);
  crypto::wipe(ed25519Private);
}

std::optional<IdentityKeys> IdentityRecord::unwrap(QByteArrayView masterKey) const {
  auto x = openSealedBox(m_x25519Wrapped, masterKey);
  auto ed = openSealedBox(m_ed25519Wrapped, masterKey);
  // Both halves are needed. If only one opens, or a length is wrong, whatever did open is wiped
  // before returning nothing. The presence tests come first so that size() is not called on an
  // empty optional.
  if (!x || !ed || x->size() != kKeySize || ed->size() != kKeySize) {
    if (x)
      wipe(*x);
    if (ed)
      wipe(*ed);
    return std::nullopt;
  }
  return IdentityKeys{m_x25519Public, std::move(*x), m_ed25519Public, std::move(*ed)};
}

json::Object IdentityRecord::toJson() const {
  json::Object object{{u"x25519Public"_s, recordjson::encodeBase64(m_x25519Public)},
                      {u"x25519Wrapped"_s, m_x25519Wrapped.toJson()},
                      {u"ed25519Public"_s, recordjson::encodeBase64(m_ed25519Public)},
                      {u"ed25519Wrapped"_s, m_ed25519Wrapped.toJson()}};
  recordjson::appendFields(object, m_unknown);
  return object;
}

std::optional<IdentityRecord> IdentityRecord::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  auto xPublic = recordjson::decodeBase64(value[u"x25519Public"], kKeySize);
  auto edPublic = recordjson::decodeBase64(value[u"ed25519Public"], kKeySize);
  auto xWrapped = SealedBox::fromJson(value[u"x25519Wrapped"]);
  auto edWrapped = SealedBox::fromJson(value[u"ed25519Wrapped"]);
  if (!xPublic || !edPublic || !xWrapped || !edWrapped)
    return std::nullopt;
  IdentityRecord record(std::move(*xPublic), std::move(*xWrapped), std::move(*edPublic), std::move(*edWrapped));
  // Fields outside these four are kept, and toJson() appends them after the known ones, so a
  // record with extra fields survives being read and written again.
  record.m_unknown = recordjson::unknownFields(value.toObject(),
                                               {u"x25519Public", u"x25519Wrapped", u"ed25519Public", u"ed25519Wrapped"});
  return record;
}

}  // namespace tuvo::crypto
