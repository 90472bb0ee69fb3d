#include "account/crypto/master_key.h"
#include "testing/sync/sync_engine_fixture.h"

namespace tuvo::sync::enginetest {
namespace {

class SyncEngineKeysTest : public SyncEngineTest {
protected:
  const QByteArray spaceKey = QByteArray(32, 's');
  const QByteArray firstKey = QByteArray(32, '1');
  const QByteArray secondKey = QByteArray(32, '2');

  PulledOp teamOp(qint64 seq, qint64 epoch, const json::Array &ops, const QByteArray &key) {
    PulledOp op;
    op.seq = seq;
    op.spaceId = u"T"_s;
    op.noteId = u"n"_s;
    op.deviceId = u"dev-a"_s;
    op.deviceSeq = seq;
    op.epoch = epoch;
    op.engine = u"fugue1"_s;
    op.payload = crypto::sealBytes(json::encodeUtf8(json::Value(json::Object{{u"ops"_s, ops}})), key);
    op.at = Instant::fromMillis(kEpochMs + seq).toDateTime();
    return op;
  }
  // The account is in team space "T" and holds its key.
  void inTeamSpace() {
    spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"T"_s, true, false, false, 1, false}};
    spaces.keys.insert(u"T"_s, spaceKey);
    runOnce();
  }
  // Another device's note "n" with "team text", sealed with the first key, which is listed.
  void pullTeamText() {
    NoteDoc other(u"dev-a"_s);
    NoteDocFields fields;
    fields.text = u"team text"_s;
    client.logs.insert(u"T"_s, {teamOp(1, 1, other.update(fields, std::nullopt, kEpochMs), firstKey)});
    client.noteKeys = {listed(firstKey, 1)};
    runOnce();
  }
  SpaceKeyEntry listed(const QByteArray &key, qint64 epoch) {
    return SpaceKeyEntry{crypto::MasterKey::wrapKey(key, spaceKey), 1, epoch, 1, u"n"_s};
  }
};

// A shared note's op sealed with a content key this device does not hold: the space's keys
// are fetched (once per note and page); an op whose key is not listed yet stays unread and is
// read again once the key is listed. A failed fetch does not count the op as unopenable.
TEST_F(SyncEngineKeysTest, AnOpIsReadOnceItsContentKeyArrives) {
  for (const bool fetchFailsFirst : {false, true}) {
    fresh();
    client.noteKeys.clear();
    client.logs.clear();
    client.failKeys = {};
    client.keyReads = 0;
    inTeamSpace();

    NoteDoc other(u"dev-a"_s);
    NoteDocFields fields;
    fields.text = u"team text"_s;
    const json::Array first = other.update(fields, std::nullopt, kEpochMs);
    fields.text = u"team text grows"_s;
    const json::Array second = other.update(fields, std::nullopt, kEpochMs + 1);
    client.logs.insert(u"T"_s, {teamOp(1, 1, first, firstKey), teamOp(2, 2, second, secondKey)});
    client.noteKeys = {listed(firstKey, 1)};
    runOnce();
    EXPECT_EQ(client.keyReads, 1);
    ASSERT_TRUE(notes->findNote(u"n"_s));
    EXPECT_EQ((*notes->findNote(u"n"_s))->body, u"team text"_s);
    EXPECT_EQ(record(u"n"_s).unreadSeq, 2);
    EXPECT_EQ(record(u"n"_s).contentKeys.value(1), firstKey);

    if (fetchFailsFirst) {
      client.failKeys = [] { throw UnreachableError(u"no connection"_s); };
      runOnce();
      EXPECT_EQ(record(u"n"_s).unreadSeq, 2);
      EXPECT_TRUE(engine->unopenableNotes().isEmpty());
      EXPECT_NE(engine->status(), SyncStatus::failed);
      client.failKeys = {};
    }
    client.noteKeys = {listed(firstKey, 1), listed(secondKey, 2)};
    runOnce();
    runOnce();
    EXPECT_EQ((*notes->findNote(u"n"_s))->body, u"team text grows"_s) << fetchFailsFirst;
    EXPECT_FALSE(record(u"n"_s).unreadSeq);
    EXPECT_TRUE(engine->unopenableNotes().isEmpty());
    EXPECT_EQ(engine->status(), SyncStatus::idle);
  }
}

// A note that arrived from a team space is edited here: its edits go up under the key they
// were read with, not a new key of the same epoch that would replace it in the listing (and
// leave whoever joins later unable to read the first edits).
TEST_F(SyncEngineKeysTest, AnEditOfAPulledNoteGoesUpUnderTheKeyItWasReadWith) {
  inTeamSpace();
  pullTeamText();
  ASSERT_TRUE(notes->findNote(u"n"_s));
  ASSERT_FALSE((*notes->findNote(u"n"_s))->contentKey);

  client.pushes.clear();
  edit(u"n"_s, u"team text and mine"_s);
  runOnce();
  ASSERT_FALSE(client.pushes.isEmpty());
  const NotePush &push = client.pushes.last();
  ASSERT_TRUE(push.key);
  EXPECT_EQ(push.key->contentKeyEpoch, 1);
  EXPECT_EQ(crypto::openSealedBox(push.key->key.box(), spaceKey), std::optional<QByteArray>(firstKey));
  EXPECT_EQ((*notes->findNote(u"n"_s))->contentKey, firstKey);
}

// The key this device held for the note's epoch turns out wrong: the listed key opens the op,
// the note takes it, and the note's text goes up again under it.
TEST_F(SyncEngineKeysTest, AWrongHeldKeyIsReplacedAndTheNoteResent) {
  inTeamSpace();
  NoteData d;
  d.id = u"n"_s;
  d.body = u"team text"_s;
  d.createdAt = clock.now();
  d.updatedAt = clock.now();
  d.syncedAt = clock.now();
  d.spaceId = u"T"_s;
  d.contentKey = QByteArray(32, 'w');
  d.contentKeyEpoch = 1;
  notes->mergeNotes({Note(std::move(d))});
  DocRecord *made = docs->createRecord(u"n"_s, u"T"_s);
  ASSERT_NE(made, nullptr);
  made->seeded = true;

  pullTeamText();
  EXPECT_EQ((*notes->findNote(u"n"_s))->contentKey, firstKey);
  EXPECT_EQ(record(u"n"_s).contentKeys.value(1), firstKey);
  EXPECT_FALSE(record(u"n"_s).unreadSeq);
  ASSERT_FALSE(client.pushes.isEmpty());
  EXPECT_TRUE(client.pushes.last().snapshot);
}

}  // namespace
}  // namespace tuvo::sync::enginetest
