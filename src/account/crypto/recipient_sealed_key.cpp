/*
 * Seals a 32-byte key so that only the holder of an X25519 private key can open it. Sealing makes
 * a one-time key pair, derives a box key from it and the recipient's public key, and stores the
 * one-time public key beside the box. Opening derives the same box key from the other side, using
 * that stored key as the peer. The JSON form goes through the shared box reader, with "wrapped" in
 * place of "ct".
 */
#include "account/crypto/recipient_sealed_key.h"

#include "account/crypto/primitives.h"
#include "account/crypto/record_json.h"

namespace tuvo::crypto {

using namespace Qt::StringLiterals;

QByteArrayView recipientLabel() {
  // The size less one leaves out the terminating zero; with it the HKDF info, and so every derived
  // key, would change.
  static constexpr char kLabel[] = "veverized.sealed-box.v1";
  return QByteArrayView(kLabel, sizeof kLabel - 1);
}

QByteArray deriveRecipientKey(QByteArrayView ephemeralPublic, QByteArrayView pairPrivate,
                              QByteArrayView recipientPublic, QByteArrayView peerPublic) {
  QByteArray shared = x25519SharedSecret(pairPrivate, peerPublic);
  // Both public keys go into the salt, sender first, which ties the box key to this exact pair.
  QByteArray key = hkdfSha256(shared, concatBytes(ephemeralPublic, recipientPublic), recipientLabel(), kKeySize);
  wipe(shared);
  return key;
}

RecipientSealedKey sealKeyToRecipient(QByteArrayView key, QByteArrayView recipientPublic) {
  X25519KeyPair oneTime = newX25519KeyPair();
  // The recipient's key is passed twice: once for the salt, once as the peer of the exchange.
  QByteArray boxKey = deriveRecipientKey(oneTime.publicKey, oneTime.privateKey, recipientPublic, recipientPublic);
  wipe(oneTime.privateKey);
  SealedBox box = sealBytes(key, boxKey);
  wipe(boxKey);
  return RecipientSealedKey(box.ct(), oneTime.publicKey, box.n(), 1);
}

std::optional<QByteArray> RecipientSealedKey::open(QByteArrayView ownPrivate, QByteArrayView ownPublic) const {
  try {
    // A private key that is not 32 bytes throws here and ends in the catch below.
    X25519KeyPair own = x25519KeyPair(ownPrivate);
    // The salt uses the caller's ownPublic, not the public key computed from ownPrivate, so a
    // mismatched pair derives another key and the box stays shut.
    QByteArray boxKey = deriveRecipientKey(m_ephemeralPublic, own.privateKey, ownPublic, m_ephemeralPublic);
    wipe(own.privateKey);
    auto opened = openSealedBox(m_box, boxKey);
    wipe(boxKey);
    // A box can decrypt correctly and still hold something other than a key; such content is wiped
    // before it is dropped.
    if (!opened || opened->size() != kKeySize) {
      if (opened)
        wipe(*opened);
      return std::nullopt;
    }
    return opened;
  } catch (...) {
    // A malformed own key or a low-order ephemeral key: the box does not open.
    return std::nullopt;
  }
}

json::Object RecipientSealedKey::toJson() const {
  json::Object object{{u"wrapped"_s, recordjson::encodeBase64(wrapped())},
                      {u"ephemeralPublic"_s, recordjson::encodeBase64(m_ephemeralPublic)},
                      {u"n"_s, recordjson::encodeBase64(n())},
                      {u"v"_s, v()}};
  recordjson::appendFields(object, m_box.unknownFields());
  return object;
}

std::optional<RecipientSealedKey> RecipientSealedKey::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  const json::Object &object = value.toObject();
  auto box = detail::readBoxFields(object, u"wrapped", false);
  auto ephemeral = recordjson::decodeBase64(object.value(u"ephemeralPublic"), kKeySize);
  if (!box || !ephemeral)
    return std::nullopt;
  RecipientSealedKey key(box->ct(), std::move(*ephemeral), box->n(), box->v());
  // The unknown fields are kept inside m_box, where toJson looks for them. All four known names
  // must be listed, or a known field would be stored as unknown too.
  key.m_box.setUnknownFields(recordjson::unknownFields(object, {u"wrapped", u"ephemeralPublic", u"n", u"v"}));
  return key;
}

}  // namespace tuvo::crypto
