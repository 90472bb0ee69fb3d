/*
 * Tests the JSON readers and writers of the key records, and the sealing of identity keys. Small
 * helpers build valid JSON text, and most tests change one part of it and check whether the record
 * still reads or which part falls back. Only the identity key tests seal and open real content;
 * the other boxes are filler that just has to have the right shape.
 */
#include "account/crypto/identity_keys.h"
#include "account/crypto/key_bundle.h"
#include "account/crypto/master_key.h"
#include "account/crypto/primitives.h"
#include "account/crypto/reset_preview.h"

#include <gtest/gtest.h>

namespace tuvo::crypto {
namespace {

using namespace Qt::StringLiterals;

json::Value parse(const QString &text) {
  return json::parse(text);
}

// Base64 of size equal bytes. The size is that of the decoded data, so b64(31) is a well-formed
// string holding a key one byte short.
QString b64(int size, char fill = '\x01') {
  return QString::fromLatin1(QByteArray(size, fill).toBase64());
}

// A box that reads but holds no real ciphertext: 48 bytes of "ct" and 24 of "n". Passing another
// v, such as 0, gives a box the reader refuses.
QString boxJson(int v = 1) {
  // The first arg() fills %1 and %2 in one pass, which leaves %3 for the number.
  return uR"({"ct":"%1","n":"%2","v":%3})"_s.arg(b64(48), b64(24)).arg(v);
}

// Valid parameters with the given JSON object laid over them. An override replaces a field of the
// same name, and a new name is added, so each case spells out only what differs.
QString kdfJson(const QString &overrides = {}) {
  json::Object object{{u"alg"_s, u"argon2id"_s}, {u"salt"_s, b64(16)}, {u"m"_s, 19456}, {u"t"_s, 2}, {u"p"_s, 1}};
  if (!overrides.isEmpty()) {
    const json::Value extra = parse(overrides);
    for (const auto &[key, value] : extra.toObject())
      object.insert(key, value);
  }
  return json::encode(object);
}

// The public keys use different fill bytes, so a reader or writer that swapped them would fail the
// round trip.
QString identityJson() {
  return uR"({"x25519Public":"%1","x25519Wrapped":%2,"ed25519Public":"%3","ed25519Wrapped":%4})"_s.arg(
      b64(32), boxJson(), b64(32, '\x02'), boxJson());
}

// Each row overrides the valid parameters and states whether the result should read. The first row
// overrides nothing and proves the starting point valid, so a refusal in a row below comes from
// its own override.
TEST(KdfParams, ReaderTable) {
  struct Case {
    QString overrides;
    bool reads;
  };
  // Limits are tested from both sides: the row with every maximum at once must read, and then each
  // value one step beyond must not, as with 11 passes, 9 lanes or a salt of 65 bytes. The 7-byte
  // salt is one below the minimum.
  const Case cases[] = {
      {{}, true},
      {uR"({"salt":"%1"})"_s.arg(b64(32)), true},
      {uR"({"alg":"argon2i"})"_s, false},
      {uR"({"alg":null})"_s, false},
      {uR"({"m":0})"_s, false},
      {uR"({"t":-1})"_s, false},
      {uR"({"p":1.0})"_s, false},
      {uR"({"m":"19456"})"_s, false},
      {uR"({"salt":""})"_s, false},
      {uR"({"salt":"not base64!"})"_s, false},
      // The bounds: memory, passes, lanes and salt length.
      {uR"({"m":1048576,"t":10,"p":8,"salt":"%1"})"_s.arg(b64(64)), true},
      {uR"({"m":1048577})"_s, false},
      {uR"({"m":4294967296})"_s, false},
      {uR"({"t":11})"_s, false},
      {uR"({"p":9})"_s, false},
      {uR"({"salt":"%1"})"_s.arg(b64(7)), false},
      {uR"({"salt":"%1"})"_s.arg(b64(65)), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KdfParams::fromJson(parse(kdfJson(c.overrides))).has_value(), c.reads) << c.overrides.toStdString();
}

TEST(KdfParams, WritesInOrderAndKeepsUnknownFields) {
  const auto params = KdfParams::fromJson(parse(kdfJson(uR"({"future":true})"_s)));
  ASSERT_TRUE(params);
  // Comparing the encoded text checks the field order as well as the values, with the unknown
  // field last.
  EXPECT_EQ(json::encode(params->toJson()), kdfJson(uR"({"future":true})"_s));
  EXPECT_EQ(KdfParams::createDefault().toJson().keys(), (QStringList{"alg", "salt", "m", "t", "p"}));
}

TEST(IdentityKeys, GenerateWrapAndUnwrap) {
  const IdentityKeys keys = generateIdentityKeys();
  // Clamping a clamped key changes nothing, so equality shows that the stored private half is
  // already clamped.
  EXPECT_EQ(keys.x25519Private, clampX25519(keys.x25519Private));
  EXPECT_EQ(x25519KeyPair(keys.x25519Private).publicKey, keys.x25519Public);
  EXPECT_EQ(ed25519PublicKey(keys.ed25519Private), keys.ed25519Public);

  const MasterKey master = MasterKey::generate();
  const IdentityRecord record = keys.wrap(master.bytes());
  EXPECT_FALSE(record.x25519Wrapped().sameAs(record.ed25519Wrapped()));
  // Going through JSON before opening also covers the base64 encoding of keys and boxes.
  const auto read = IdentityRecord::fromJson(record.toJson());
  ASSERT_TRUE(read);
  const auto opened = read->unwrap(master.bytes());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->x25519Private, keys.x25519Private);
  EXPECT_EQ(opened->ed25519Private, keys.ed25519Private);
  EXPECT_EQ(opened->x25519Public, keys.x25519Public);
  // Another random master key must give nothing, not wrong key bytes.
  EXPECT_FALSE(read->unwrap(MasterKey::generate().bytes()));
}

// Both boxes open under this master key, but the first holds 31 bytes, so only the length check
// can refuse the record.
TEST(IdentityKeys, UnwrapRefusesContentOfAnotherLength) {
  const QByteArray master = randomBytes(32);
  const IdentityRecord record(QByteArray(32, 'x'), sealBytes(QByteArray(31, 'p'), master), QByteArray(32, 'e'),
                              sealBytes(QByteArray(32, 's'), master));
  EXPECT_FALSE(record.unwrap(master));
}

TEST(IdentityRecord, ReaderTable) {
  // The unchanged record has to read first; otherwise the refusals below would prove nothing.
  const json::Object good = parse(identityJson()).toObject();
  ASSERT_TRUE(IdentityRecord::fromJson(good));
  json::Object newer = good;
  newer.insert(u"signature"_s, u"sig"_s);
  // The added field comes last in the input and is appended last on writing, so the two texts must
  // match exactly.
  EXPECT_EQ(json::encode(IdentityRecord::fromJson(newer)->toJson()), json::encode(newer));
  struct Case {
    const char16_t *key;
    json::Value value;  // null: the key is removed
  };
  const Case cases[] = {
      {u"x25519Public", json::Value()},
      {u"x25519Public", b64(31)},
      {u"ed25519Public", b64(33)},
      {u"ed25519Wrapped", json::Value()},
      {u"x25519Wrapped", parse(boxJson(0))},
      {u"x25519Wrapped", u"box"_s},
  };
  // Every row starts from a fresh copy of the good record, so changes do not add up from row to
  // row.
  for (const Case &c : cases) {
    json::Object object = good;
    if (c.value.isNull())
      object.remove(c.key);
    else
      object.insert(QString::fromUtf16(c.key), c.value);
    EXPECT_FALSE(IdentityRecord::fromJson(object)) << json::encode(object).toStdString();
  }
}

TEST(KeyBundle, ReaderTable) {
  // The closing brace is left out on purpose. Each tail supplies it, after any extra fields it
  // adds.
  const QString base = uR"({"wrappedMasterKey":%1,"kdf":%2,"recoveryWrappedMasterKey":%1,"identity":%3)"_s.arg(
      boxJson(), kdfJson(), identityJson());
  struct Case {
    QString tail;
    qint64 version;
    qint64 generation;
  };
  // Version and generation fall back to 1 when missing, below 1, a string or written as 3.0. The
  // last row shows that valid numbers are kept, and uses 5 and 2 so that swapping them would fail.
  const Case cases[] = {
      {u"}"_s, 1, 1},
      {uR"(,"version":0,"generation":0})"_s, 1, 1},
      {uR"(,"version":"3","generation":"3"})"_s, 1, 1},
      {uR"(,"version":3.0,"generation":-2})"_s, 1, 1},
      {uR"(,"version":5,"generation":2})"_s, 5, 2},
  };
  for (const Case &c : cases) {
    const auto bundle = KeyBundle::fromJson(parse(base + c.tail));
    ASSERT_TRUE(bundle) << c.tail.toStdString();
    EXPECT_EQ(bundle->version, c.version) << c.tail.toStdString();
    EXPECT_EQ(bundle->generation, c.generation) << c.tail.toStdString();
    EXPECT_TRUE(bundle->identity);
    EXPECT_TRUE(bundle->recoveryWrappedMasterKey);
    EXPECT_TRUE(bundle->changes.isEmpty());
  }
}

// Three optional parts are broken in different ways: an identity without one of its boxes, a
// string for the recovery box and an array for the changes. The bundle must still read. After that
// each required part is removed or spoiled in a copy, and the bundle must not.
TEST(KeyBundle, OptionalPartsFallBackAndRequiredOnesDoNot) {
  json::Object object = parse(uR"({"wrappedMasterKey":%1,"kdf":%2})"_s.arg(boxJson(), kdfJson())).toObject();
  json::Object identity = parse(identityJson()).toObject();
  identity.remove(u"ed25519Wrapped");
  object.insert(u"identity"_s, identity);
  object.insert(u"recoveryWrappedMasterKey"_s, u"broken"_s);
  object.insert(u"changes"_s, json::Array{});
  const auto bundle = KeyBundle::fromJson(object);
  ASSERT_TRUE(bundle);
  EXPECT_FALSE(bundle->identity);
  EXPECT_FALSE(bundle->recoveryWrappedMasterKey);
  EXPECT_EQ(bundle->changes, KeyChanges::empty());

  json::Object noKdf = object;
  noKdf.remove(u"kdf");
  EXPECT_FALSE(KeyBundle::fromJson(noKdf));
  json::Object otherKdf = object;
  otherKdf.insert(u"kdf"_s, parse(kdfJson(uR"({"alg":"scrypt"})"_s)));
  EXPECT_FALSE(KeyBundle::fromJson(otherKdf));
  // Parameters that would exhaust memory make the whole bundle unreadable.
  json::Object hugeKdf = object;
  // This is far above the limit of 1048576 KiB, though it is a valid integer.
  hugeKdf.insert(u"kdf"_s, parse(kdfJson(uR"({"m":2147483647})"_s)));
  EXPECT_FALSE(KeyBundle::fromJson(hugeKdf));
  json::Object noBox = object;
  noBox.remove(u"wrappedMasterKey");
  EXPECT_FALSE(KeyBundle::fromJson(noBox));
}

TEST(KeyBundle, WritesExactlyFourKeysWithNulls) {
  // Version 4 and generation 3 are set so that writing either of them would break the exact
  // comparison below.
  KeyBundle bundle{*SealedBox::fromJson(parse(boxJson())), *KdfParams::fromJson(parse(kdfJson())), std::nullopt,
                   std::nullopt, 4, KeyChanges::empty(), 3};
  EXPECT_EQ(json::encode(bundle.toJson()),
            uR"({"wrappedMasterKey":%1,"kdf":%2,"recoveryWrappedMasterKey":null,"identity":null})"_s.arg(boxJson(),
                                                                                                        kdfJson()));
  bundle.identity = IdentityRecord::fromJson(parse(identityJson()));
  // The same box serves for both fields, which gives the read-back recovery box something known to
  // be compared with.
  bundle.recoveryWrappedMasterKey = bundle.wrappedMasterKey;
  const auto back = KeyBundle::fromJson(bundle.toJson());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->identity);
  EXPECT_TRUE(back->recoveryWrappedMasterKey->sameAs(bundle.wrappedMasterKey));
}

// One event is good, one has a time that does not parse and one has a blank device. The bad time
// drops its whole event, even though the device name is fine, while the blank device drops only
// the name.
TEST(KeyChanges, EventsReadAlone) {
  const auto changes = KeyChanges::fromJson(parse(
      uR"({"passphrase":{"at":"2026-03-04T10:11:12.345Z","device":"  Laptop "},
           "recoveryKey":{"at":"yesterday","device":"Phone"},
           "reset":{"at":"2026-01-02T03:04:05Z","device":"   "}})"_s));
  ASSERT_TRUE(changes.passphrase);
  EXPECT_EQ(changes.passphrase->at, QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12, 345), Qt::UTC));
  // The spaces around the name must survive.
  EXPECT_EQ(changes.passphrase->device, u"  Laptop "_s);
  EXPECT_FALSE(changes.recoveryKey);
  ASSERT_TRUE(changes.reset);
  EXPECT_FALSE(changes.reset->device);
  EXPECT_FALSE(KeyChangeEvent::fromJson(parse(uR"({"device":"x"})"_s)));
  EXPECT_EQ(KeyChanges::fromJson(u"x"_s), KeyChanges::empty());
}

TEST(ArchivedBundle, Reads) {
  const auto archived = ArchivedBundle::fromJson(
      parse(uR"({"wrappedMasterKey":%1,"kdf":%2,"retiredAt":"2025-12-01T00:00:00Z"})"_s.arg(boxJson(), kdfJson())));
  ASSERT_TRUE(archived);
  EXPECT_FALSE(archived->recoveryWrappedMasterKey);
  ASSERT_TRUE(archived->retiredAt);
  EXPECT_EQ(archived->retiredAt->date(), QDate(2025, 12, 1));
  EXPECT_FALSE(ArchivedBundle::fromJson(parse(uR"({"wrappedMasterKey":%1})"_s.arg(boxJson()))));
  // A number is no date-time, so the time is dropped but the bundle still reads.
  const auto noTime = ArchivedBundle::fromJson(
      parse(uR"({"wrappedMasterKey":%1,"kdf":%2,"retiredAt":12})"_s.arg(boxJson(), kdfJson())));
  ASSERT_TRUE(noTime);
  EXPECT_FALSE(noTime->retiredAt);
}

// Good and bad entries are mixed in each list, and bad ones must be skipped without failing the
// preview. Of four devices two remain: the one without a time and the bare 7 go.
TEST(ResetPreview, ReadsAndSortsDevicesNewestFirst) {
  const auto preview = ResetPreview::fromJson(parse(uR"({
      "devices":[{"name":"Old","platform":"linux","lastSeenAt":"2026-01-01T00:00:00Z","protocol":6},
                 {"name":"No time"},
                 {"name":"  ","platform":"","lastSeenAt":"2026-02-01T00:00:00Z","protocol":"7"},
                 7],
      "personalNoteIds":["a",3,"b","a"],
      "orphanedSpaces":[{"spaceId":"s1"},{"spaceId":4},"s2",{"id":"s3"}],
      "release":"2.4.0"})"_s));
  ASSERT_TRUE(preview);
  ASSERT_EQ(preview->devices.size(), 2);
  // The February device comes second in the input and must come first here. Its blank name, empty
  // platform and string protocol all read as nothing, but its valid time keeps it in the list.
  EXPECT_FALSE(preview->devices[0].name);
  EXPECT_FALSE(preview->devices[0].platform);
  EXPECT_FALSE(preview->devices[0].protocol);
  EXPECT_EQ(preview->devices[1].name, u"Old"_s);
  EXPECT_EQ(preview->devices[1].platform, u"linux"_s);
  EXPECT_EQ(preview->devices[1].protocol, 6);
  // The input is in UTC, but the time is expected in local form.
  EXPECT_EQ(preview->devices[1].lastSeenAt.timeSpec(), Qt::LocalTime);
  // The number is skipped and the repeated "a" collapses, since the result is a set.
  EXPECT_EQ(preview->personalNoteIds, (QSet<QString>{u"a"_s, u"b"_s}));
  // Only an object with a string "spaceId" counts, which leaves one of the four entries.
  EXPECT_EQ(preview->orphanedSpaces, (QSet<QString>{u"s1"_s}));
  EXPECT_EQ(preview->release, u"2.4.0"_s);

  // Missing lists give empty ones and a numeric release gives none; only a value that is not an
  // object is refused.
  const auto bare = ResetPreview::fromJson(parse(uR"({"release":1})"_s));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->devices.isEmpty());
  EXPECT_FALSE(bare->release);
  EXPECT_FALSE(ResetPreview::fromJson(parse(u"[]"_s)));
}

}  // namespace
}  // namespace tuvo::crypto
