/*
 * Exercises sealed boxes and the two record types built on them, wrapped keys and keys sealed to a
 * recipient. Fixed vectors and round trips show that good boxes open, while bit flips, wrong sizes
 * and tables of malformed JSON show that bad ones give nothing instead of throwing. Other tests
 * check that a record read and written again keeps its version, its unknown fields and their
 * order.
 */
#include "account/crypto/primitives.h"
#include "account/crypto/recipient_sealed_key.h"
#include "account/crypto/sealed_box.h"
#include "account/crypto/wrapped_key.h"
#include "account/crypto/testdata/counting_bytes.h"

#include <gtest/gtest.h>

namespace tuvo::crypto {
namespace {

using testing::counting;

// Takes the bytes by value, so the caller's box stays intact. Bits count from the low end of each
// byte: bit 13 is byte 1, mask 0x20. The bit must lie inside the array.
QByteArray flipBit(QByteArray bytes, qsizetype bit) {
  bytes[bit / 8] = char(quint8(bytes[bit / 8]) ^ (1u << (bit % 8)));
  return bytes;
}

json::Value parse(const char *text) {
  return json::parse(QString::fromUtf8(text));
}

TEST(SealedBox, OpensTheFixedVectorsAndEmptyInput) {
  const QByteArray key = counting(0, 32);
  // The same key, nonce and ciphertexts as in the cipher's own vector test, opened here through
  // the box.
  const SealedBox box(QByteArray::fromHex("af1b6a00a3c2434dd289cb7b6ebf4046e570b1e646d72e08c1f1"), counting(0x40, 24));
  EXPECT_EQ(openSealedBox(box, key), QByteArray(R"({"ops":[]})"));
  const SealedBox tagOnly(QByteArray::fromHex("61d8489bd58cfbe3ec6d5913671c3779"), counting(0x40, 24));
  // Success with no content: an optional that holds an empty array, which is different from
  // nothing.
  EXPECT_EQ(openSealedBox(tagOnly, key), QByteArray());

  const SealedBox sealed = sealBytes({}, key);
  EXPECT_EQ(sealed.ct().size(), 16);
  EXPECT_EQ(sealed.v(), 1);
  EXPECT_EQ(openSealedBox(sealed, key), QByteArray());
}

TEST(SealedBox, AnySingleBitFlipOfCtNonceOrKeyOpensAsNothing) {
  const QByteArray key = randomBytes(32);
  const SealedBox box = sealBytes("a short secret", key);
  // Without this check the loops below would also pass if the box never opened at all.
  ASSERT_TRUE(openSealedBox(box, key));
  // The 14 bytes of text and the 16-byte tag give 30 bytes, so 240 flips cover both parts.
  for (qsizetype bit = 0; bit < box.ct().size() * 8; ++bit)
    EXPECT_FALSE(openSealedBox(SealedBox(flipBit(box.ct(), bit), box.n()), key)) << "ct bit " << bit;
  for (qsizetype bit = 0; bit < box.n().size() * 8; ++bit)
    EXPECT_FALSE(openSealedBox(SealedBox(box.ct(), flipBit(box.n(), bit)), key)) << "n bit " << bit;
  for (qsizetype bit = 0; bit < key.size() * 8; ++bit)
    EXPECT_FALSE(openSealedBox(box, flipBit(key, bit))) << "key bit " << bit;
}

// Each size is one byte short of what is needed: 15 for the tag, 23 for the nonce, 31 for the key.
// The empty box has neither tag nor nonce.
TEST(SealedBox, MalformedInputsOpenAsNothingWithoutThrowing) {
  const QByteArray key = randomBytes(32);
  const SealedBox box = sealBytes("x", key);
  EXPECT_FALSE(openSealedBox(SealedBox(box.ct().first(15), box.n()), key));
  EXPECT_FALSE(openSealedBox(SealedBox(box.ct(), box.n().first(23)), key));
  EXPECT_FALSE(openSealedBox(box, key.first(31)));
  EXPECT_FALSE(openSealedBox(SealedBox::empty(), key));
}

// A wrong key size throws when sealing, since no box could be returned, but gives nothing when
// opening.
TEST(SealedBox, SealingRefusesAKeyOfAnotherSize) {
  EXPECT_THROW((void)sealBytes("x", QByteArray(31, 'k')), std::exception);
  EXPECT_THROW((void)wrapKey(QByteArray(32, 'a'), QByteArray(33, 'k')), std::exception);
}

TEST(SealedBox, TwoSealsDifferAndSameAsTellsThemApart) {
  const QByteArray key = randomBytes(32);
  const SealedBox a = sealBytes("same", key);
  const SealedBox b = sealBytes("same", key);
  // The same text and key must still give different boxes, because the nonce is drawn anew.
  EXPECT_NE(a.n(), b.n());
  EXPECT_NE(a.ct(), b.ct());
  EXPECT_FALSE(a.sameAs(b));
  // Only the version differs here, and sameAs ignores it.
  EXPECT_TRUE(a.sameAs(SealedBox(a.ct(), a.n(), 7)));
}

TEST(SealedBox, JsonReaderTable) {
  // Byte counts stand for the decoded sizes; v is JSON source text, so a row can give it any type.
  struct Case {
    int ctBytes;  // -1: the key is missing
    int nBytes;
    const char *v;
    bool allowEmpty;
    std::optional<qint64> expectedV;  // nothing: reads as nothing
  };
  // The rows with v as "1" in quotes, 1.0 and null fail on type, as only a JSON integer counts.
  // The sizes sit on both sides of the limits: 15 and 16 for the tag, 23, 24 and 25 for the nonce.
  // The last four rows show that the empty form needs allowEmpty as well as all three fields
  // empty.
  const Case cases[] = {
      {16, 24, "1", false, 1},
      {16, 24, "2", false, 2},
      {40, 24, "7", false, 7},
      {16, 24, "0", false, std::nullopt},
      {16, 24, "-1", false, std::nullopt},
      {16, 24, R"("1")", false, std::nullopt},
      {16, 24, "1.0", false, std::nullopt},
      {16, 24, "null", false, std::nullopt},
      {16, 23, "1", false, std::nullopt},
      {16, 25, "1", false, std::nullopt},
      {15, 24, "1", false, std::nullopt},
      {-1, 24, "1", false, std::nullopt},
      {0, 0, "0", true, 0},
      {0, 0, "0", false, std::nullopt},
      {16, 0, "0", true, std::nullopt},
      {0, 0, "1", true, std::nullopt},
  };
  for (const Case &c : cases) {
    json::Object object;
    if (c.ctBytes >= 0)
      object.insert(QStringLiteral("ct"), QString::fromLatin1(QByteArray(c.ctBytes, '\x01').toBase64()));
    object.insert(QStringLiteral("n"), QString::fromLatin1(QByteArray(c.nBytes, '\x02').toBase64()));
    object.insert(QStringLiteral("v"), json::parse(QString::fromLatin1(c.v)));
    const QString text = json::encode(object);
    const auto read = SealedBox::fromJson(object, c.allowEmpty);
    // Both sides must agree on whether there is a value; this has to hold before expectedV is read
    // below.
    ASSERT_EQ(read.has_value(), c.expectedV.has_value()) << text.toStdString();
    if (read) {
      EXPECT_EQ(read->v(), *c.expectedV) << text.toStdString();
    }
  }
  EXPECT_FALSE(SealedBox::fromJson(parse("[1,2]")));
}

TEST(SealedBox, Base64MustBeStandardAndPadded) {
  const QString n = QString::fromLatin1(QByteArray(24, '\x02').toBase64());
  // The nonce and version are valid, so only ct can cause the refusal. In turn: missing padding, a
  // foreign character, URL-safe letters, a blank, one "=" too many, and padding in the middle.
  for (const char *ct : {"AAAAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAAAA=*", "AAAAAAAAAAAAAAAAAAAA-_==",
                         "AAAAAAAAAAAA AAAAAAAAA==", "AAAAAAAAAAAAAAAAAAAAAA===",
                         "AAAA==AAAAAAAAAAAAAAAAAA"}) {
    const json::Object object{{QStringLiteral("ct"), QString::fromLatin1(ct)}, {QStringLiteral("n"), n},
                              {QStringLiteral("v"), 1}};
    EXPECT_FALSE(SealedBox::fromJson(object)) << ct;
  }
}

TEST(SealedBox, WritersKeepTheStoredVersionAndUnknownFields) {
  const auto box = SealedBox::fromJson(
      parse(R"({"ct":"AAAAAAAAAAAAAAAAAAAAAA==","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":7,"aad":"x"})"));
  ASSERT_TRUE(box);
  // Comparing the whole text also pins the order: our fields first, then the unknown "aad".
  EXPECT_EQ(json::encode(box->toJson()),
            QStringLiteral(R"({"ct":"AAAAAAAAAAAAAAAAAAAAAA==","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":7,"aad":"x"})"));
  const SealedBox fresh = sealBytes("x", randomBytes(32));
  EXPECT_EQ(fresh.toJson().keys(), (QStringList{"ct", "n", "v"}));
  // Bytes survive the trip through base64 unchanged.
  const auto again = SealedBox::fromJson(fresh.toJson());
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->sameAs(fresh));
}

TEST(SealedBox, BinaryFormTable) {
  const QByteArray nonce = counting(1, 24);
  const QByteArray tag(16, '\x5a');
  // 1 + 24 + 15 bytes, one under the minimum of 41.
  EXPECT_FALSE(SealedBox::fromBytes(QByteArray(1, '\1') + nonce + tag.first(15)));  // 40 bytes
  // Long enough, so it is the version byte of 0 that is refused.
  EXPECT_FALSE(SealedBox::fromBytes(QByteArray(1, '\0') + nonce + tag));
  const auto box = SealedBox::fromBytes(QByteArray(1, '\3') + nonce + tag);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->v(), 3);
  EXPECT_EQ(box->n(), nonce);
  EXPECT_EQ(box->ct(), tag);
  const SealedBox sealed = sealBytes("blob", randomBytes(32));
  const auto back = SealedBox::fromBytes(sealed.toBytes());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->sameAs(sealed));
  // 41 bytes of version, nonce and tag, plus the 4 of "blob".
  EXPECT_EQ(sealed.toBytes().size(), 41 + 4);
}

// A wrapped key is a sealed box whose ciphertext goes by the name "wrapped" in JSON, so
// openSealedBox works on its box directly.
TEST(WrappedKey, WrapsOpensAndReads) {
  const QByteArray spaceKey = randomBytes(32);
  const QByteArray contentKey = randomBytes(32);
  const WrappedKey wrapped = wrapKey(contentKey, spaceKey);
  EXPECT_EQ(wrapped.v(), 1);
  EXPECT_EQ(openSealedBox(wrapped.box(), spaceKey), contentKey);
  EXPECT_EQ(wrapped.toJson().keys(), (QStringList{"wrapped", "n", "v"}));
  const auto read = WrappedKey::fromJson(wrapped.toJson());
  ASSERT_TRUE(read);
  EXPECT_EQ(openSealedBox(read->box(), spaceKey), contentKey);

  // The box's own key name is not accepted in its place.
  EXPECT_FALSE(WrappedKey::fromJson(parse(R"({"ct":"AAAAAAAAAAAAAAAAAAAAAA==","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":1})")));
  // The empty box is never a wrapped key.
  EXPECT_FALSE(WrappedKey::fromJson(parse(R"({"wrapped":"","n":"","v":0})")));
  const auto seven = WrappedKey::fromJson(
      parse(R"({"wrapped":"AAAAAAAAAAAAAAAAAAAAAA==","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":7})"));
  ASSERT_TRUE(seven);
  // The stored version comes back as it was read, not reset to the 1 that new keys get.
  EXPECT_EQ(seven->toJson().value(u"v"), json::Value(7));
}

TEST(RecipientSealedKey, SealsToARecipientAndOpensOnlyWithItsPair) {
  const X25519KeyPair recipient = newX25519KeyPair();
  const X25519KeyPair stranger = newX25519KeyPair();
  const QByteArray spaceKey = randomBytes(32);
  const RecipientSealedKey sealed = sealKeyToRecipient(spaceKey, recipient.publicKey);
  EXPECT_EQ(sealed.v(), 1);
  EXPECT_EQ(sealed.open(recipient.privateKey, recipient.publicKey), spaceKey);
  // Another pair derives another box key, so the tag check fails.
  EXPECT_FALSE(sealed.open(stranger.privateKey, stranger.publicKey));
  // The own public key is part of the derivation.
  EXPECT_FALSE(sealed.open(recipient.privateKey, stranger.publicKey));
  // A private key of 31 bytes makes the derivation throw, and open has to catch that.
  EXPECT_FALSE(sealed.open(recipient.privateKey.first(31), recipient.publicKey));

  const auto read = RecipientSealedKey::fromJson(sealed.toJson());
  ASSERT_TRUE(read);
  EXPECT_EQ(sealed.toJson().keys(), (QStringList{"wrapped", "ephemeralPublic", "n", "v"}));
  // Opening the copy that went through JSON shows that the one-time public key survives too;
  // without it no key could be derived.
  EXPECT_EQ(read->open(recipient.privateKey, recipient.publicKey), spaceKey);
}

// The steps of sealKeyToRecipient are repeated by hand with content of other sizes. The derived
// key is right and the box decrypts, so only the length check in open can refuse it. 31 and 33 sit
// on either side of the accepted 32.
TEST(RecipientSealedKey, ContentOfAnotherLengthOpensAsNothing) {
  const X25519KeyPair recipient = newX25519KeyPair();
  for (const int size : {0, 16, 31, 33, 64}) {
    const X25519KeyPair oneTime = newX25519KeyPair();
    const QByteArray boxKey =
        deriveRecipientKey(oneTime.publicKey, oneTime.privateKey, recipient.publicKey, recipient.publicKey);
    const SealedBox box = sealBytes(QByteArray(size, 'k'), boxKey);
    const RecipientSealedKey sealed(box.ct(), oneTime.publicKey, box.n());
    EXPECT_FALSE(sealed.open(recipient.privateKey, recipient.publicKey)) << size;
  }
}

// The exchange refuses such a key by throwing; open must answer with nothing and not let the
// exception out.
TEST(RecipientSealedKey, LowOrderEphemeralKeyOpensAsNothing) {
  const X25519KeyPair recipient = newX25519KeyPair();
  const SealedBox box = sealBytes(QByteArray(32, 'k'), randomBytes(32));
  const RecipientSealedKey sealed(box.ct(), QByteArray(32, '\0'), box.n());
  EXPECT_FALSE(sealed.open(recipient.privateKey, recipient.publicKey));
}

TEST(RecipientSealedKey, ReaderTable) {
  // Reading checks form and lengths only and decrypts nothing, so filler bytes of the right size
  // are enough here.
  const char *good =
      R"({"wrapped":"AAAAAAAAAAAAAAAAAAAAAA==","ephemeralPublic":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":2})";
  ASSERT_TRUE(RecipientSealedKey::fromJson(parse(good)));
  EXPECT_EQ(RecipientSealedKey::fromJson(parse(good))->v(), 2);
  // After the short key: no ephemeral key at all, a version of 0, a wrapped part of 15 bytes,
  // which is less than a tag, and a JSON text where an object is expected.
  const char *bad[] = {
      // 31-byte ephemeral key
      R"({"wrapped":"AAAAAAAAAAAAAAAAAAAAAA==","ephemeralPublic":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":1})",
      R"({"wrapped":"AAAAAAAAAAAAAAAAAAAAAA==","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":1})",
      R"({"wrapped":"AAAAAAAAAAAAAAAAAAAAAA==","ephemeralPublic":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":0})",
      R"({"wrapped":"AAAAAAAAAAAAAAAAAAAA","ephemeralPublic":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=","n":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA","v":1})",
      R"("text")",
  };
  for (const char *text : bad)
    EXPECT_FALSE(RecipientSealedKey::fromJson(parse(text))) << text;
}

}  // namespace
}  // namespace tuvo::crypto
