/*
 * Pins the crypto functions to fixed inputs and expected hex, so a change of library, argument
 * order or parameters shows up as a different output. Several vectors come from the RFCs named in
 * the tests; the others fix this program's own derivations, such as the recipient key and the
 * fingerprint. The CryptoPrimitives tests at the end check behaviour instead: comparison and
 * wiping. The tests share no state and can run in any order.
 */
#include "account/crypto/fingerprint.h"
#include "account/crypto/primitives.h"
#include "account/crypto/recipient_sealed_key.h"
#include "account/crypto/testdata/counting_bytes.h"

#include <gtest/gtest.h>

namespace tuvo::crypto {
namespace {

using testing::counting;

// fromHex skips characters that are not hex digits, so a mistyped vector turns into shorter bytes
// rather than an error.
QByteArray hex(const char *text) {
  return QByteArray::fromHex(text);
}

// Data stored under these parameters can be opened again only while the output stays the same, so
// changing any of the three numbers changes every hash here.
TEST(CryptoVectors, Argon2idAtTheFixedParameters) {
  EXPECT_EQ(argon2id("correct horse battery staple", counting(0, 16), {19456, 2, 1}).toHex(),
            "818259b6310026a8e0dbac5d2e6927abcfdb07b32258fac4f61b18b80f929085");
  // The Hidden Notes PIN hash is the same derivation over the PIN text.
  EXPECT_EQ(argon2id("1234", counting(0, 16), {19456, 2, 1}).toHex(),
            "fd2f78617f352bccb028644658898796b04bbedaa07d06ee028bbf0fef35f068");
}

// The salt has seven bytes, one under the limit. The result is cast away because only the throw
// matters.
TEST(CryptoVectors, Argon2idRefusesASaltUnderEightBytes) {
  EXPECT_THROW((void)argon2id("pw", "1234567", {64, 1, 1}), std::exception);
}

// Here e plays the one-time sender pair and r the recipient.
TEST(CryptoVectors, X25519AndRecipientKeyFromBothSides) {
  const X25519KeyPair e = x25519KeyPair(QByteArray(32, '\x11'));
  const X25519KeyPair r = x25519KeyPair(QByteArray(32, '\x22'));
  EXPECT_EQ(e.publicKey.toHex(), "7b4e909bbe7ffe44c465a220037d608ee35897d31ef972f07f74892cb0f73f13");
  EXPECT_EQ(r.publicKey.toHex(), "0faa684ed28867b97f4a6a2dee5df8ce974e76b7018e3f22a1c4cf2678570f20");
  EXPECT_EQ(x25519SharedSecret(e.privateKey, r.publicKey).toHex(),
            "9e004098efc091d4ec2663b4e9f5cfd4d7064571690b4bea97ab146ab9f35056");
  const QByteArray expected = hex("6c298256ac43bb8c505bceee1e7b4a8e7d079ae0e6371cd5a599bbb953984f49");
  // The sender combines its own private key with r's public key, the recipient its own with e's.
  // The salt arguments stay in the order e, r in both calls; swapping them on one side would give
  // another key.
  EXPECT_EQ(deriveRecipientKey(e.publicKey, e.privateKey, r.publicKey, r.publicKey), expected);
  EXPECT_EQ(deriveRecipientKey(e.publicKey, r.privateKey, r.publicKey, e.publicKey), expected);
}

// The private keys are given unclamped: Alice's first byte is 0x77, which clamping turns into
// 0x70. The expected values therefore come out only if the key functions clamp their input.
TEST(CryptoVectors, X25519Rfc7748) {
  // RFC 7748 6.1: Alice's and Bob's keys and their shared secret.
  const QByteArray alicePrivate = hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
  const QByteArray bobPrivate = hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  const X25519KeyPair alice = x25519KeyPair(alicePrivate);
  const X25519KeyPair bob = x25519KeyPair(bobPrivate);
  EXPECT_EQ(alice.publicKey.toHex(), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  EXPECT_EQ(bob.publicKey.toHex(), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  const char *shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
  EXPECT_EQ(x25519SharedSecret(alicePrivate, bob.publicKey).toHex(), shared);
  EXPECT_EQ(x25519SharedSecret(bobPrivate, alice.publicKey).toHex(), shared);
}

// Clamping clears the low three bits of the first byte (0xff becomes 0xf8), and in the last byte
// clears bit 7 and sets bit 6 (0xff becomes 0x7f, 0x00 becomes 0x40). The quint8 casts matter
// where char is signed, since 0xf8 would compare as a negative number.
TEST(CryptoVectors, X25519ClampsThePrivateKey) {
  const QByteArray clamped = clampX25519(QByteArray(32, '\xff'));
  EXPECT_EQ(quint8(clamped[0]), 0xf8);
  EXPECT_EQ(quint8(clamped[31]), 0x7f);
  EXPECT_EQ(quint8(clampX25519(QByteArray(32, '\0'))[31]), 0x40);
}

// A low-order peer leads to the same secret whatever the private key is, so it has to be an error.
// RecipientSealedKey::open turns this throw into an empty result.
TEST(CryptoVectors, X25519RefusesALowOrderPeer) {
  EXPECT_THROW((void)x25519SharedSecret(QByteArray(32, '\x11'), QByteArray(32, '\0')), std::exception);
}

TEST(CryptoVectors, Ed25519Rfc8032Test1) {
  EXPECT_EQ(ed25519PublicKey(hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")).toHex(),
            "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
}

// The 42 bytes asked for exceed one SHA-256 output of 32, so this also covers the second expand
// step, of which 10 bytes are used.
TEST(CryptoVectors, HkdfRfc5869A1) {
  const QByteArray okm = hkdfSha256(QByteArray(22, '\x0b'), hex("000102030405060708090a0b0c"),
                                    hex("f0f1f2f3f4f5f6f7f8f9"), 42);
  EXPECT_EQ(okm.toHex(),
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

// HKDF reads an absent salt as 32 zero bytes, and HMAC pads an empty key to the same block.
TEST(CryptoVectors, HkdfRfc5869A3WithoutSaltAndInfo) {
  EXPECT_EQ(hkdfSha256(QByteArray(22, '\x0b'), {}, {}, 42).toHex(),
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

TEST(CryptoVectors, HmacSha256Rfc4231) {
  struct Case {
    QByteArray key;
    QByteArray data;
    const char *mac;
  };
  const Case cases[] = {
      {QByteArray(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {QByteArray(20, '\xaa'), QByteArray(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {counting(1, 25), QByteArray(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      // Keys longer than the block are hashed first.
      {QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {QByteArray(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
       "be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  // The expected MAC is printed on failure to show which row broke.
  for (const Case &c : cases)
    EXPECT_EQ(hmacSha256(c.key, c.data).toHex(), c.mac) << c.mac;
  // Case 5 is truncated to 128 bits.
  EXPECT_EQ(hmacSha256(QByteArray(20, '\x0c'), "Test With Truncation").first(16).toHex(),
            "a3b6167473100ee06e0c796c2955552b");
}

// The output is the ciphertext followed by a 16-byte tag: 10 bytes of JSON give 26, and no content
// gives the tag alone. Key and nonce are fixed to make the output repeatable; real boxes need a
// new nonce each time, as one must not repeat under the same key.
TEST(CryptoVectors, XChaCha20Poly1305WithAndWithoutContent) {
  const QByteArray key = counting(0, 32);
  const QByteArray nonce = counting(0x40, 24);
  EXPECT_EQ(aeadEncrypt(key, nonce, R"({"ops":[]})").toHex(), "af1b6a00a3c2434dd289cb7b6ebf4046e570b1e646d72e08c1f1");
  EXPECT_EQ(aeadEncrypt(key, nonce, {}).toHex(), "61d8489bd58cfbe3ec6d5913671c3779");
  EXPECT_EQ(aeadDecrypt(key, nonce, hex("af1b6a00a3c2434dd289cb7b6ebf4046e570b1e646d72e08c1f1")),
            QByteArray(R"({"ops":[]})"));
}

TEST(CryptoVectors, Sha256AndFingerprint) {
  EXPECT_EQ(sha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const X25519KeyPair r = x25519KeyPair(QByteArray(32, '\x22'));
  // Twelve bytes shown as six groups of four hex digits, for the public key that the X25519 test
  // above pins.
  EXPECT_EQ(keyFingerprint(r.publicKey), QStringLiteral("65CF 5C9B 1DE5 D41F 758C B67F"));
}

TEST(CryptoPrimitives, ConstantTimeEqualsLooksAtLengthAndEveryByte) {
  EXPECT_TRUE(constantTimeEquals("abc", "abc"));
  EXPECT_FALSE(constantTimeEquals("abc", "abd"));
  // One text is a prefix of the other, so comparing just the common part would wrongly succeed.
  EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
  EXPECT_TRUE(constantTimeEquals({}, {}));
}

// QByteArray copies share one buffer until one of them is written to, so wipe has to detach first.
// The other copy keeps the secret, which means each copy needs its own wipe.
TEST(CryptoPrimitives, WipeZerosOnlyItsOwnCopy) {
  QByteArray secret("secret");
  const QByteArray shared = secret;
  wipe(secret);
  EXPECT_EQ(secret, QByteArray(6, '\0'));
  EXPECT_EQ(shared, QByteArray("secret"));
}

}  // namespace
}  // namespace tuvo::crypto
