#include "testing/sync/sync_engine_fixture.h"

namespace tuvo::sync::enginetest {
namespace {

class SyncEngineReadAgainTest : public SyncEngineTest {
protected:
  PulledOp op(qint64 seq, const QString &space, const QString &noteId, qint64 epoch, crypto::SealedBox payload) {
    PulledOp o;
    o.seq = seq;
    o.spaceId = space;
    o.noteId = noteId;
    o.deviceId = u"dev-a"_s;
    o.deviceSeq = seq;
    o.epoch = epoch;
    o.engine = u"fugue1"_s;
    o.payload = std::move(payload);
    o.at = Instant::fromMillis(kEpochMs + seq).toDateTime();
    return o;
  }
  // A local note with a record whose op at `unread` could not be opened.
  DocRecord &unreadNote(const QString &id, qint64 unread) {
    NoteData d;
    d.id = id;
    d.body = u"kept"_s;
    d.createdAt = clock.now();
    d.updatedAt = clock.now();
    d.syncedAt = clock.now();
    notes->mergeNotes({Note(std::move(d))});
    DocRecord *r = docs->createRecord(id, u"P"_s);
    r->seeded = true;
    r->unreadSpaceId = u"P"_s;
    r->unreadSeq = unread;
    return *r;
  }
  int rereads(qint64 from) const { return int(client.afters.count(from)); }
};

// A team note whose second op came under a content key this device did not have yet: the
// re-read opens it once the key is there, else the note is listed as unopenable once.
TEST_F(SyncEngineReadAgainTest, AnUnreadOpIsReadAgainOnceAndListedWhenStillUnopenable) {
  const QByteArray k1(32, '1');
  const QByteArray k2(32, '2');
  for (const bool keyArrives : {true, false}) {
    fresh();
    spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"T"_s, true, false, true, 1, false}};
    spaces.keys.insert(u"T"_s, QByteArray(32, 's'));
    NoteData d;
    d.id = u"t"_s;
    d.body = u"one"_s;
    d.createdAt = Instant::fromMillis(kEpochMs);
    d.updatedAt = clock.now();
    d.syncedAt = clock.now();
    d.spaceId = u"T"_s;
    d.contentKey = k1;
    d.contentKeyEpoch = 1;
    d.contentKeyGeneration = 1;
    notes->mergeNotes({Note(std::move(d))});

    NoteDoc a(u"dev-a"_s);
    NoteDocFields fields;
    fields.text = u"one"_s;
    fields.createdMs = kEpochMs;
    const json::Array a1 = a.update(fields, std::nullopt, kEpochMs);
    fields.text = u"one two"_s;
    const json::Array a2 = a.update(fields, std::nullopt, kEpochMs + 1);
    auto seal = [](const json::Array &ops, const QByteArray &key) {
      return crypto::sealBytes(json::encodeUtf8(json::Value(json::Object{{u"ops"_s, ops}})), key);
    };
    client.afters.clear();
    client.logs[u"T"_s] = {op(1, u"T"_s, u"t"_s, 1, seal(a1, k1)), op(2, u"T"_s, u"t"_s, 2, seal(a2, k2))};
    runOnce();
    DocRecord &r = record(u"t"_s);
    EXPECT_EQ(r.unreadSeq, 2);
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    EXPECT_EQ(rereads(1), 0);

    if (keyArrives) r.contentKeys.insert(2, k2);
    runOnce();
    EXPECT_EQ(rereads(1), 1);
    if (keyArrives) {
      EXPECT_FALSE(r.unreadSeq);
      EXPECT_FALSE(r.unreadSpaceId);
      EXPECT_EQ((*notes->findNote(u"t"_s))->body, u"one two"_s);
      EXPECT_EQ(engine->status(), SyncStatus::idle);
    } else {
      EXPECT_EQ(r.unreadSeq, 2);
      EXPECT_TRUE(engine->unopenableNotes().contains(u"t"_s));
      EXPECT_EQ(engine->status(), SyncStatus::failed);
      EXPECT_EQ(engine->statusMessage(),
                u"A shared note has an edit this device can't open. Updating the app may help."_s);
      // Tried once for this seq: later runs leave it alone.
      runOnce();
      EXPECT_EQ(rereads(1), 1);
      // Once the note is gone the failure goes with it.
      notes->deleteNotes({u"t"_s});
      runOnce();
      EXPECT_EQ(engine->status(), SyncStatus::idle);
    }
  }
}

TEST_F(SyncEngineReadAgainTest, AnUnreadSeqAboveTheCursorWaitsUntilTheCursorPassesIt) {
  runOnce();
  unreadNote(u"n"_s, 50);
  state->advanceCursor(u"P"_s, 10);
  client.afters.clear();
  runOnce();
  EXPECT_EQ(client.afters, QList<qint64>{10});
  state->advanceCursor(u"P"_s, 60);
  runOnce();
  EXPECT_EQ(client.afters.mid(1), (QList<qint64>{49, 60}));
}

TEST_F(SyncEngineReadAgainTest, AReReadOfAHundredPagesRecordsItsProgressAndResumes) {
  runOnce();
  const crypto::SealedBox foreign = crypto::sealBytes("{}", QByteArray(32, 'k'));
  QList<PulledOp> log;
  for (qint64 seq = 1; seq <= 150; ++seq) log.append(op(seq, u"P"_s, u"n"_s, 1, foreign));
  client.logs[u"P"_s] = log;
  client.pageLimit = 1;
  DocRecord &r = unreadNote(u"n"_s, 1);
  state->advanceCursor(u"P"_s, 150);
  client.afters.clear();
  runOnce();
  // 100 re-read pages from seq 0, then the regular pull from the cursor.
  ASSERT_EQ(client.afters.size(), 101);
  EXPECT_EQ(client.afters.first(), 0);
  EXPECT_EQ(client.afters[99], 99);
  EXPECT_EQ(r.unreadSeq, 1);
  EXPECT_FALSE(engine->unopenableNotes().contains(u"n"_s));

  client.afters.clear();
  runOnce();
  ASSERT_GE(client.afters.size(), 2);
  EXPECT_EQ(client.afters.first(), 100);
  EXPECT_EQ(r.unreadSeq, 1);
  EXPECT_TRUE(engine->unopenableNotes().contains(u"n"_s));
}

TEST_F(SyncEngineReadAgainTest, ARefusedPullIsRetriedAndNothingIsPushedIntoTheSpaceMeanwhile) {
  int refusals = 1;
  client.failPull = [&] {
    if (refusals-- > 0) throw ServerRefusal(403, u"not a member of this space"_s);
  };
  add(u"n"_s, u"words"_s);
  runOnce();
  EXPECT_FALSE(engine->pulledSpaces().contains(u"P"_s));
  EXPECT_TRUE(client.pushes.isEmpty());
  EXPECT_EQ(engine->status(), SyncStatus::idle);
  runOnce();
  EXPECT_TRUE(engine->pulledSpaces().contains(u"P"_s));
  EXPECT_EQ(client.pushes.size(), 1);
}

}  // namespace
}  // namespace tuvo::sync::enginetest

namespace tuvo::sync::enginetest {
namespace {
// A crash after the record file was written with pulled ops but before the settings file
// got the note: the note catches up before a local edit could be diffed against old text.
TEST_F(SyncEngineReadAgainTest, ANoteBehindItsRecordCatchesUpBeforeAnyEditIsStaged) {
  DocRecord &r = unreadNote(u"n"_s, 1);
  r.unreadSpaceId.reset();
  r.unreadSeq.reset();
  NoteDocFields fields;
  fields.text = u"kept and pulled"_s;
  (void)r.document().update(fields, std::nullopt, kEpochMs);
  ASSERT_FALSE(notes->findNote(u"n"_s)->needsSync());
  runOnce();
  EXPECT_EQ((*notes->findNote(u"n"_s))->body, u"kept and pulled"_s);
  EXPECT_FALSE(notes->findNote(u"n"_s)->needsSync());
  EXPECT_TRUE(client.pushes.isEmpty());
}
}  // namespace
}  // namespace tuvo::sync::enginetest
