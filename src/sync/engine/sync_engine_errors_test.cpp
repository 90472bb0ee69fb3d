/*
 * Scripts the server's answers through a fake client and socket, then checks what the sync engine
 * leaves behind in outbox, status, message and timers. A typical test gets a note accepted, stages
 * an edit, sets a hook such as failPush to throw, and starts a push or a whole run. A hook stays
 * set until it is replaced, so tests that expect a retry clear it or count refusals down. Refusals
 * arrive as exceptions over HTTP and as acknowledgement frames over the socket. Note dismissals
 * are covered too, with retry delays of their own.
 */
#include "account/crypto/master_key.h"
#include "testing/sync/sync_engine_fixture.h"

namespace tuvo::sync::enginetest {
namespace {

class SyncEngineErrorsTest : public SyncEngineTest {
protected:
  // A note pushed once over HTTP, then edited so that one ops entry waits.
  void sentThenEdited(const QString &id) {
    runOnce();
    add(id, u"base"_s);
    runOnce();
    // ASSERT macros return without a value, so this helper must stay void. The empty outbox shows
    // that the first text was accepted, which makes the later single entry the edit alone.
    ASSERT_TRUE(record(id).outbox.isEmpty());
    edit(id, u"base and more"_s);
    engine->stageLocalChanges();
    ASSERT_EQ(record(id).outbox.size(), 1);
  }
  // Connects the fake socket and pushes the waiting entries as frames.
  QString pushOverSocket() {
    engine->wake();
    engine->attachSocket(&socket);
    engine->onSocketConnected();
    settleEvents();
    testing::awaitTask(engine->pushPending());
    // The run's own push may still wait for the record's write.
    waitFor(docs->flush());
    settleEvents();
    EXPECT_FALSE(socket.frames.isEmpty());
    return socket.frames.isEmpty() ? QString() : socket.frames.last().value(u"id").toString();
  }
  void ack(json::Object frame) { testing::awaitTask(engine->onAck(std::move(frame))); }
};

TEST_F(SyncEngineErrorsTest, ANoteRefusedAsTooLargeWaitsForAnEditThenGoesAsOneSnapshot) {
  sentThenEdited(u"n"_s);
  // Refused pushes are not added to client.pushes, so this count stays the same until one gets
  // through, and it is also the index of that push.
  const qsizetype before = client.pushes.size();
  client.failPush = [](const NotePush &) {
    throw ServerRefusal(413, u"payload too large"_s, json::Object{{u"error"_s, u"payload too large"_s}});
  };
  runOnce();
  EXPECT_EQ(engine->status(), SyncStatus::failed);
  EXPECT_EQ(engine->statusMessage(), u"A note is too large to sync. Shorten it to sync it again."_s);
  ASSERT_EQ(record(u"n"_s).outbox.size(), 1);
  // The refusal replaces the waiting ops with a snapshot in the same single entry, so the next
  // push carries the text whole.
  EXPECT_TRUE(record(u"n"_s).outbox[0].snapshot);
  EXPECT_FALSE(record(u"n"_s).outbox[0].ops);

  // Not tried again while unchanged, whatever triggers a push.
  client.failPush = {};
  runOnce();
  pushDelayPasses();
  // With the hook cleared a push would now succeed, so an unchanged count shows the entry was held
  // back rather than refused again.
  EXPECT_EQ(client.pushes.size(), before);
  EXPECT_EQ(engine->status(), SyncStatus::failed);

  edit(u"n"_s, u"base"_s);
  runOnce();
  ASSERT_GT(client.pushes.size(), before);
  const NotePush &next = client.pushes[before];
  EXPECT_TRUE(next.snapshot);
  EXPECT_TRUE(next.ops.isEmpty());
  EXPECT_EQ(engine->status(), SyncStatus::idle);
  EXPECT_FALSE(engine->statusMessage());
  pushDelayPasses();
  EXPECT_TRUE(record(u"n"_s).outbox.isEmpty());
}

TEST_F(SyncEngineErrorsTest, RefusalCodesOverHttp) {
  struct Case {
    QString code;
    std::optional<QString> sentence;
    bool snapshotNext;
  };
  // The status is 400 in each case, so the error text alone decides the outcome: the size message
  // gets the size sentence, view-only is quoted in the general one, and the rotation message shows
  // nothing.
  const QList<Case> cases{
      {u"view-only"_s, u"A note could not sync (view-only)."_s, true},
      {u"an entry too large for this space"_s, u"A note is too large to sync. Shorten it to sync it again."_s, true},
      {u"a content-key rotation carries a snapshot under the new epoch"_s, std::nullopt, false},
  };
  for (const Case &c : cases) {
    fresh();
    sentThenEdited(u"n"_s);
    // One refusal: the first push sees 1 > 0 and throws, the next sees 0 > 0 and goes through.
    int refusals = 1;
    client.failPush = [&](const NotePush &) {
      if (refusals-- > 0) throw ServerRefusal(400, c.code, json::Object{{u"error"_s, c.code}});
    };
    runOnce();
    EXPECT_EQ(engine->statusMessage(), c.sentence) << c.code.toStdString();
    EXPECT_EQ(engine->hasPushError(u"n"_s), c.sentence.has_value());
    if (!c.sentence) {
      // The counters are raised so the entry's next push carries a snapshot.
      EXPECT_EQ(record(u"n"_s).opsSinceSnapshot, SyncEngine::kSnapshotThreshold);
      ASSERT_TRUE(engine->pushTimerArmed());
      pushDelayPasses();
      ASSERT_FALSE(client.pushes.isEmpty());
      EXPECT_TRUE(client.pushes.last().snapshot);
      // The snapshot goes along with the ops here, unlike after a too-large refusal, where it
      // replaces them.
      EXPECT_FALSE(client.pushes.last().ops.isEmpty());
    }
  }
}

// The local record is unseeded because the note is staged but not yet pushed. After the refusal
// the record is gone from the store, while the note remains, marked as needing sync with a newer
// updatedAt, and no error is held against it.
TEST_F(SyncEngineErrorsTest, ASeededRefusalOfANeverSeededNoteForgetsItsRecordAndStagesItAgain) {
  runOnce();
  add(u"n"_s, u"text here"_s);
  engine->stageLocalChanges();
  ASSERT_FALSE(record(u"n"_s).seeded);
  const Instant before = (*notes->findNote(u"n"_s))->updatedAt;
  client.failPush = [](const NotePush &) { throw ServerRefusal(409, u"seeded"_s); };
  // Moves the clock so that a new updatedAt can be strictly later than the one saved above.
  clock.advance(5ms);
  testing::awaitTask(engine->pushPending());
  EXPECT_EQ(docs->cached(u"n"_s), nullptr);
  EXPECT_GT((*notes->findNote(u"n"_s))->updatedAt, before);
  EXPECT_TRUE(notes->findNote(u"n"_s)->needsSync());
  EXPECT_FALSE(engine->hasPushError(u"n"_s));
}

TEST_F(SyncEngineErrorsTest, AcknowledgementsOverTheSocket) {
  sentThenEdited(u"n"_s);
  const QString id = pushOverSocket();
  ASSERT_EQ(engine->inFlightCount(), 1);

  // Unknown ids and frames without a string id change nothing.
  ack({{u"t"_s, u"ack"_s}, {u"id"_s, u"nobody"_s}, {u"error"_s, u"view-only"_s}});
  ack({{u"t"_s, u"ack"_s}, {u"id"_s, 5}, {u"error"_s, u"view-only"_s}});
  EXPECT_EQ(engine->inFlightCount(), 1);
  EXPECT_EQ(engine->status(), SyncStatus::idle);

  // 503: the entry waits silently and a run is scheduled.
  ack({{u"t"_s, u"ack"_s}, {u"id"_s, id}, {u"error"_s, u"busy"_s}, {u"status"_s, 503}});
  // Leaving the in-flight count does not remove the entry: it stays with its ops, not turned into
  // a snapshot, ready to be sent again.
  EXPECT_EQ(engine->inFlightCount(), 0);
  ASSERT_EQ(record(u"n"_s).outbox.size(), 1);
  EXPECT_FALSE(record(u"n"_s).outbox[0].inFlight);
  EXPECT_TRUE(record(u"n"_s).outbox[0].ops);
  EXPECT_EQ(engine->status(), SyncStatus::idle);
  EXPECT_FALSE(engine->statusMessage());
  EXPECT_TRUE(engine->runTimerArmed());

  // Sent again, then accepted through a "result".
  testing::awaitTask(engine->pushPending());
  const QString again = socket.frames.last().value(u"id").toString();
  // The id belongs to the entry, not to the attempt, so a resend repeats it.
  EXPECT_EQ(again, id);
  ack({{u"t"_s, u"ack"_s}, {u"id"_s, again}, {u"result"_s, json::Object{{u"seqs"_s, json::Array{7}}}}});
  EXPECT_TRUE(record(u"n"_s).outbox.isEmpty());

  // A refusal by code is handled like one over HTTP.
  edit(u"n"_s, u"third version"_s);
  engine->stageLocalChanges();
  testing::awaitTask(engine->pushPending());
  ack({{u"t"_s, u"ack"_s}, {u"id"_s, socket.frames.last().value(u"id").toString()},
       {u"error"_s, u"strange"_s}, {u"status"_s, 400}});
  EXPECT_EQ(engine->status(), SyncStatus::failed);
  EXPECT_EQ(engine->statusMessage(), u"A note could not sync (strange)."_s);
}

// The outdated answer reaches a run while a push pass is under way: the pass sends nothing more.
TEST_F(SyncEngineErrorsTest, AnOutdatedAnswerToARunEndsAPushPassUnderWay) {
  runOnce();
  add(u"a"_s, u"first"_s);
  add(u"b"_s, u"second"_s);
  engine->stageLocalChanges();
  client.failPull = [] { throw OutdatedClientError(); };
  bool answered = false;
  client.failPush = [&](const NotePush &) {
    // Runs inside the first push: exchange returns false once, so the run starts and finishes
    // while the pass still waits for this push. A later push would get true and start nothing.
    if (!std::exchange(answered, true)) waitFor(engine->start());
  };
  testing::awaitTask(engine->pushPending());
  settleEvents();
  EXPECT_EQ(engine->status(), SyncStatus::outdated);
  // Two notes were staged, so 2 here would mean that the pass went on after the answer.
  EXPECT_EQ(client.pushes.size(), 1);
}

TEST_F(SyncEngineErrorsTest, AStaleKeyGenerationRefusalStartsARunAndShowsNothing) {
  sentThenEdited(u"n"_s);
  const int pulls = client.pulls;
  int refusals = 1;
  client.failPush = [&](const NotePush &) {
    if (refusals-- > 0) throw ServerRefusal(409, u"stale-key-generation"_s);
  };
  testing::awaitTask(engine->pushPending());
  settleEvents();
  // Only pushPending is called, so the extra pull belongs to a run that the refusal started.
  EXPECT_EQ(client.pulls, pulls + 1);
  EXPECT_FALSE(engine->hasPushError(u"n"_s));
  EXPECT_EQ(engine->status(), SyncStatus::idle);
  EXPECT_TRUE(record(u"n"_s).outbox.isEmpty());
}

TEST_F(SyncEngineErrorsTest, AContentKeyEpochRefusalAdoptsTheListedKeyOrRefusesTheNote) {
  const QByteArray spaceKey(32, 's');
  const QByteArray listedKey(32, 'k');
  for (const bool listed : {true, false}) {
    fresh();
    spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"T"_s, true, false, true, 2, false}};
    spaces.keys.insert(u"T"_s, spaceKey);
    runOnce();
    NoteData d;
    d.id = u"t1"_s;
    d.body = u"team words"_s;
    d.createdAt = clock.now();
    d.updatedAt = clock.now();
    d.spaceId = u"T"_s;
    notes->mergeNotes({Note(std::move(d))});
    engine->stageLocalChanges();
    if (listed) {
      // The 4 is the content-key epoch that the note, its record and the next push must take over.
      SpaceKeyEntry entry{crypto::MasterKey::wrapKey(listedKey, spaceKey), 2, 4, 2, u"t1"_s};
      client.noteKeys = {entry};
    } else {
      // A key this device cannot open.
      client.noteKeys = {SpaceKeyEntry{crypto::MasterKey::wrapKey(listedKey, QByteArray(32, 'x')), 2, 4, 2,
                                       u"t1"_s}};
    }
    int refusals = 1;
    const int reads = client.keyReads;
    const qsizetype pushed = client.pushes.size();
    client.failPush = [&](const NotePush &) {
      if (refusals-- > 0)
        throw ServerRefusal(409, u"content-key-epoch"_s,
                            json::Object{{u"error"_s, u"content-key-epoch"_s}, {u"spaceId"_s, u"T"_s}});
    };
    testing::awaitTask(engine->pushPending());
    EXPECT_EQ(client.keyReads, reads + 1);
    const Note note = *notes->findNote(u"t1"_s);
    if (listed) {
      EXPECT_EQ(note->contentKey, listedKey);
      EXPECT_EQ(note->contentKeyEpoch, 4);
      EXPECT_EQ(record(u"t1"_s).contentKeys.value(4), listedKey);
      EXPECT_FALSE(engine->hasPushError(u"t1"_s));
      ASSERT_TRUE(engine->pushTimerArmed());
      pushDelayPasses();
      ASSERT_EQ(client.pushes.size(), pushed + 1);
      EXPECT_EQ(client.pushes.last().key->contentKeyEpoch, 4);
    } else {
      EXPECT_EQ(engine->statusMessage(), u"A shared note can't sync any more. Its text is kept on this device."_s);
      EXPECT_EQ(note->body, u"team words"_s);
    }
  }
}

TEST_F(SyncEngineErrorsTest, ARefusedNoteWithUnreadChangesRequeuesItsHistoryInBoundedEntries) {
  runOnce();
  QString body;
  // Each line has 406 characters plus the digits of its number, about 122,600 in all, so the
  // history can't fit in one entry.
  for (int i = 0; i < 300; ++i) body += u"line "_s + QString::number(i) + QString(400, u'x') + u'\n';
  add(u"n"_s, body);
  runOnce();
  // The reference is read again after the push, so the test relies on this refusal keeping the
  // record, unlike "seeded".
  DocRecord &r = record(u"n"_s);
  ASSERT_TRUE(r.seeded);
  edit(u"n"_s, body + u"tail"_s);
  engine->stageLocalChanges();
  // Marks changes from the space as unread by hand. In this state the refusal must yield ops
  // entries, where the too-large test gets a snapshot.
  r.unreadSpaceId = u"P"_s;
  r.unreadSeq = 3;
  const qint64 seqBefore = r.deviceSeq;
  client.failPush = [](const NotePush &) { throw ServerRefusal(400, u"odd"_s); };
  testing::awaitTask(engine->pushPending());
  ASSERT_GE(r.outbox.size(), 3);
  qint64 seq = seqBefore;
  for (const OutboxEntry &e : r.outbox) {
    ASSERT_TRUE(e.ops);
    EXPECT_FALSE(e.snapshot);
    EXPECT_LE(json::encodeUtf8(json::Value(*e.ops)).size(), SyncEngine::kMaxEntryBytes);
    // Numbers go on from the record's last one without gaps: after 5 come 6, 7, 8.
    EXPECT_EQ(*e.deviceSeq, ++seq);
    EXPECT_EQ(e.covers, 0);
  }
  // Replaying the requeued history into an empty document rebuilds the note.
  NoteDoc rebuilt(u"elsewhere"_s);
  for (const OutboxEntry &e : r.outbox) rebuilt.applyOps(*e.ops);
  EXPECT_EQ(rebuilt.text(), r.document().text());
}

}  // namespace
}  // namespace tuvo::sync::enginetest

namespace tuvo::sync::enginetest {
namespace {
TEST_F(SyncEngineErrorsTest, DismissalsAreSentRetriedOfflineKeptLocalWhenRefusedAndDroppedAfterARejoin) {
  spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"T"_s, true, false, false, 1, false},
                   EngineSpace{u"R"_s, true, false, false, 1, false}};
  const Instant joined = Instant::fromMillis(kEpochMs - 10'000);
  spaces.joined.insert(u"T"_s, joined);
  spaces.joined.insert(u"R"_s, joined);
  NoteDismissal owed{DismissalStanding::owed, joined, std::nullopt};
  // Dated 900 s before the epoch, while the membership began 10 s before it, so this one belongs
  // to an earlier membership.
  NoteDismissal earlier{DismissalStanding::owed, Instant::fromMillis(kEpochMs - 900'000), std::nullopt};
  notes->writeDismissals({{u"r1"_s, u"R"_s}, {u"t1"_s, u"T"_s}}, {{u"r1"_s, earlier}, {u"t1"_s, owed}});

  // Offline: waits 5, 10, 20, 40, 80, 160 s, then 300 s each.
  client.failHide = [] { throw UnreachableError(u"offline"_s); };
  runOnce();
  // Each pass checks the delay and then advances by exactly that much, which fires the next
  // attempt. After 160 the doubled value would be 320, so the cap of 300 holds from there.
  for (const qint64 seconds : {5, 10, 20, 40, 80, 160, 300, 300}) {
    ASSERT_TRUE(engine->lastDismissalDelay());
    EXPECT_EQ(*engine->lastDismissalDelay(), std::chrono::seconds(seconds));
    scheduler.advance(*engine->lastDismissalDelay());
    settleEvents();
  }
  // The one from an earlier membership is dropped, not sent.
  EXPECT_EQ(notes->dismissed().size(), 1);

  client.failHide = [] { throw ServerRefusal(403, u"not a member"_s); };
  scheduler.advance(*engine->lastDismissalDelay());
  settleEvents();
  bool local = false;
  for (const auto &[id, d] : notes->dismissalSync())
    if (id == u"t1") local = d.standing == DismissalStanding::local;
  EXPECT_TRUE(local);
  client.failHide = {};
  runOnce();
  // The hook no longer throws, so a send would be recorded here; a local dismissal is not tried
  // again.
  EXPECT_TRUE(client.hidden.isEmpty());
}

TEST_F(SyncEngineErrorsTest, AnOwedDismissalIsSentToItsSpace) {
  spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"T"_s, true, false, false, 1, false}};
  notes->writeDismissals({{u"t1"_s, u"T"_s}}, {});
  runOnce();
  ASSERT_EQ(client.hidden.size(), 1);
  EXPECT_EQ(client.hidden[0], (std::pair{u"T"_s, u"t1"_s}));
  // A delivered dismissal leaves no retry delay behind.
  EXPECT_FALSE(engine->lastDismissalDelay());
}
}  // namespace
}  // namespace tuvo::sync::enginetest
