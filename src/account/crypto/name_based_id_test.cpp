/*
 * Pins the ids that MasterKey and nameBasedId produce, using a fixed key for exact values and
 * random keys for general properties. It also covers the chat key parser and the effect of wiping
 * on cached namespace keys.
 */
#include "account/crypto/master_key.h"
#include "account/crypto/name_based_id.h"
#include "account/crypto/primitives.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tuvo::crypto {
namespace {

using namespace Qt::StringLiterals;

// Bytes 0 to 31 in order, so the expected ids below are the same on every run.
MasterKey countingKey() {
  QByteArray bytes;
  for (int i = 0; i < 32; ++i)
    bytes.append(char(i));
  return MasterKey::fromBytes(bytes);
}

TEST(NameBasedId, VectorsOfEveryNamespace) {
  const MasterKey key = countingKey();
  // These values pin the namespace texts, the separators and the hash layout; changing any of them
  // would give existing records new ids.
  EXPECT_EQ(key.noteTagsRecordId(u"note-1"_s), u"9b3bc70c-0798-870e-b6e7-ca0fbed250cd"_s);
  EXPECT_EQ(key.noteFolderRecordId(u"note-1"_s), u"b550b13c-e8bf-8436-b6d9-d86066566087"_s);
  EXPECT_EQ(key.noteDayRecordId(u"note-1"_s), u"f233f5fd-6105-8ce4-a5cd-bace2e2d83c2"_s);
  EXPECT_EQ(key.dayTabsRecordId(u"2026-03-04"_s), u"e5ae75fa-6586-8faf-a809-a953d7b39281"_s);
  EXPECT_EQ(key.chatRecordId(u"abc"_s), u"52dbd9bb-8014-833b-bfcb-fb374a099b76"_s);
  EXPECT_EQ(key.recordId(u"abc"_s, u"m1"_s, 0), u"e79877ea-9df0-8df9-b474-b97703cb3743"_s);
  EXPECT_EQ(key.deriveTaskId(u"note-1"_s, u"anchor-1"_s), u"243f94b8-1c22-81f0-af39-1625e139daf3"_s);
  // Cached namespace keys give the same ids again.
  EXPECT_EQ(key.noteTagsRecordId(u"note-1"_s), u"9b3bc70c-0798-870e-b6e7-ca0fbed250cd"_s);
  // Rebuilds a chat id without the cache, showing that the name hashed is "chat", a newline and
  // the id.
  EXPECT_EQ(nameBasedId(key.namespaceKey(kChatNamespace), u"chat\nabc"), key.chatRecordId(u"abc"_s));
}

TEST(NameBasedId, EveryIdHasTheVersionAndVariantDigits) {
  static const QRegularExpression shape(u"^[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
  const MasterKey key = MasterKey::generate();
  // One random id would show the right version and variant digits by chance about once in 64, so
  // many are checked.
  for (int i = 0; i < 200; ++i) {
    const QString id = key.noteDayRecordId(QString::number(i));
    EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
  }
}

TEST(NameBasedId, KindsAndKeysKeepIdsApart) {
  const MasterKey a = countingKey();
  const MasterKey b = MasterKey::generate();
  const QString note = u"note-1"_s;
  const QSet<QString> ids{a.noteTagsRecordId(note), a.noteFolderRecordId(note), a.noteDayRecordId(note),
                          b.noteTagsRecordId(note), a.chatRecordId(note), a.recordId(note, u"m"_s, 0)};
  // A set drops duplicates, so six entries mean that no two ids collided across kinds or keys.
  EXPECT_EQ(ids.size(), 6);
}

TEST(NameBasedId, RecordKeyIdGivesTheChatId) {
  EXPECT_EQ(recordKeyId(u"c:abc"), u"abc"_s);
  EXPECT_EQ(recordKeyId(u"m:abc:m1:3"), u"abc"_s);
  EXPECT_EQ(recordKeyId(u"abc"), QString());
}

TEST(NameBasedId, WipedKeyForgetsItsCaches) {
  MasterKey key = countingKey();
  const QString before = key.noteTagsRecordId(u"n"_s);
  key.wipe();
  EXPECT_EQ(key.bytes(), QByteArray(32, '\0'));
  // The first call filled the cache. An entry surviving the wipe would return the old id again.
  EXPECT_NE(key.noteTagsRecordId(u"n"_s), before);
}

}  // namespace
}  // namespace tuvo::crypto
