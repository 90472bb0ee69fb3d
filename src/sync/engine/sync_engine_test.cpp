/*
 * Drives the sync engine through the fixture's fake client, socket, clock and scheduler, so that
 * runs, delays and failures happen when a test asks for them. Local tests change the note store,
 * stage the change into a record's outbox and look at what the client or socket was given. Remote
 * tests build ops with a second NoteDoc, seal them into a PullPage and check the note, record and
 * cursor that result. A local note is seeded only after its space has been pulled, which is why
 * many tests begin with runOnce(). Tests that loop over cases call fresh() to start each one with
 * a new state.
 */
#include "testing/sync/sync_engine_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo::sync::enginetest {
namespace {

// The gate holds the first run inside its pull. The second and third start arrive meanwhile and
// share one follow-up run, so three starts make two pulls.
TEST_F(SyncEngineTest, ThreeStartsWhileARunExecutesMakeTwoRuns) {
  QPromise<void> open;
  open.start();
  client.gate = open.future();
  const QFuture<void> first = engine->start();
  const QFuture<void> second = engine->start();
  const QFuture<void> third = engine->start();
  settleEvents();
  EXPECT_EQ(client.pulls, 1);
  // The second start must not finish along with the run already going on, since that run may have
  // passed the point where it would see the caller's changes.
  EXPECT_FALSE(second.isFinished());
  open.finish();
  waitFor(third);
  EXPECT_TRUE(first.isFinished());
  EXPECT_TRUE(second.isFinished());
  EXPECT_EQ(client.pulls, 2);
  EXPECT_EQ(engine->status(), SyncStatus::idle);
}

// The delay doubles from 5 s and stops at 300 s, where doubling 160 would give 320. The jitter is
// 15 percent either way, so a base of 5 s gives 4250 to 5750 ms.
TEST_F(SyncEngineTest, FailedRunsRetryAfterGrowingDelaysWithinTheJitter) {
  const QList<qint64> bases{5, 10, 20, 40, 80, 160, 300, 300, 300};
  // The two random values stand at the ends of the range, which tests the shortest and the longest
  // delay.
  for (const double r : {0.0, 0.999999}) {
    fresh();
    randomValue = r;
    client.failPull = [] { throw UnreachableError(u"offline"_s); };
    for (qsizetype i = 0; i < bases.size(); ++i) {
      // The first failure comes from a direct run. Each later one comes from the armed timer, with
      // the clock moved by exactly the delay that the engine reported.
      if (i == 0) runOnce();
      else {
        scheduler.advance(*engine->lastRunDelay());
        settleEvents();
      }
      EXPECT_EQ(engine->status(), SyncStatus::offline);
      EXPECT_EQ(engine->consecutiveFailures(), i + 1);
      const qint64 ms = engine->lastRunDelay()->count();
      // One millisecond of slack on each side allows for rounding.
      EXPECT_GE(ms, qint64(bases[i] * 1000 * 0.85) - 1) << i;
      EXPECT_LE(ms, qint64(bases[i] * 1000 * 1.15) + 1) << i;
      if (i >= 6) {
        EXPECT_GE(ms, 255'000);
        EXPECT_LE(ms, 345'000);
      }
    }
    // A single success clears the failure count, so the next failure would start again from the
    // shortest delay.
    client.failPull = {};
    scheduler.advance(*engine->lastRunDelay());
    settleEvents();
    EXPECT_EQ(engine->consecutiveFailures(), 0);
    EXPECT_EQ(engine->status(), SyncStatus::idle);
  }
}

// The network coming back ends the waits: the socket tries at once and a run waiting out its
// back-off goes now; a connected socket, a paused engine or no wait are left alone.
TEST_F(SyncEngineTest, TheNetworkComingBackEndsTheWaits) {
  // Repeated failures build up a long wait first, with a socket attached but not connected.
  client.failPull = [] { throw UnreachableError(u"offline"_s); };
  engine->wake();
  engine->attachSocket(&socket);
  engine->onSocketDisconnected();
  settleEvents();
  for (int i = 0; i < 4; ++i) {
    scheduler.advance(*engine->lastRunDelay());
    settleEvents();
  }
  ASSERT_EQ(engine->status(), SyncStatus::offline);
  // The 40 s step less 15 percent is 34,000 ms. The scheduler is not advanced after this, so the
  // pull seen below comes from networkReturned and not from the timer running out.
  ASSERT_GE(engine->lastRunDelay()->count(), 40'000 * 85 / 100);
  client.failPull = {};
  const int pulls = client.pulls;
  engine->networkReturned();
  settleEvents();
  EXPECT_EQ(socket.reconnects, 1);
  EXPECT_GT(client.pulls, pulls);
  EXPECT_EQ(engine->status(), SyncStatus::idle);
  EXPECT_EQ(engine->consecutiveFailures(), 0);

  // Nothing waits now: no run; a connected socket is not asked to reconnect.
  const int pullsAfter = client.pulls;
  engine->onSocketConnected();
  settleEvents();
  // Connecting may start a run of its own, so the count to compare with is taken after that has
  // settled.
  const int runPulls = client.pulls;
  engine->networkReturned();
  settleEvents();
  EXPECT_EQ(socket.reconnects, 1);
  EXPECT_EQ(client.pulls, runPulls);
  EXPECT_GE(runPulls, pullsAfter);
  engine->pause();
  engine->networkReturned();
  EXPECT_EQ(socket.reconnects, 1);
}

// Without a socket a requested run waits 5 s give or take 15 percent, that is 4250 to 5750 ms. It
// is not a retry, so the failure count stays at zero.
TEST_F(SyncEngineTest, RequestRunArmsASoonTimerOnlyWithoutASocket) {
  for (const double r : {0.0, 0.999999}) {
    randomValue = r;
    engine->requestRun();
    ASSERT_TRUE(engine->runTimerArmed());
    EXPECT_GE(engine->lastRunDelay()->count(), 4250);
    EXPECT_LE(engine->lastRunDelay()->count(), 5750);
    EXPECT_EQ(engine->consecutiveFailures(), 0);
    // Drops the armed timer before the next value is tried, and leaves a new engine for the socket
    // part below.
    fresh();
  }
  engine->attachSocket(&socket);
  engine->onSocketConnected();
  settleEvents();
  engine->requestRun();
  EXPECT_FALSE(engine->runTimerArmed());
}

// Being outdated is final for the engine. Even when the server would answer again, neither
// requestRun nor a direct run pulls, so the count stays at the one pull that was refused.
TEST_F(SyncEngineTest, AnOutdatedAppStopsRunningAndRequesting) {
  client.failPull = [] { throw OutdatedClientError(); };
  runOnce();
  EXPECT_EQ(engine->status(), SyncStatus::outdated);
  EXPECT_FALSE(engine->runTimerArmed());
  client.failPull = {};
  engine->requestRun();
  EXPECT_FALSE(engine->runTimerArmed());
  runOnce();
  EXPECT_EQ(client.pulls, 1);
}

TEST_F(SyncEngineTest, ABlankNewNoteWaitsForContentThenIsSeeded) {
  runOnce();  // the personal space has been pulled
  add(u"n1"_s, u"New Note\n"_s);
  engine->stageLocalChanges();
  // No record is made for the bare placeholder, and the note goes on needing sync, so the edit
  // below is picked up without any further mark.
  EXPECT_EQ(docs->cached(u"n1"_s), nullptr);
  EXPECT_TRUE(notes->findNote(u"n1"_s)->needsSync());

  edit(u"n1"_s, u"New Note\nshopping"_s);
  engine->stageLocalChanges();
  DocRecord &r = record(u"n1"_s);
  ASSERT_EQ(r.outbox.size(), 1);
  EXPECT_TRUE(r.outbox[0].seed);
  EXPECT_TRUE(r.outbox[0].snapshot);
  EXPECT_FALSE(notes->findNote(u"n1"_s)->needsSync());
  EXPECT_TRUE(notes->stagedIds().contains(u"n1"_s));

  // Sent once, emptying it again stages normally.
  runOnce();
  ASSERT_EQ(client.pushes.size(), 1);
  // The body equals the placeholder again, but the record is seeded by now. The change therefore
  // goes out as ops and not as a new seed.
  edit(u"n1"_s, u"New Note\n"_s);
  engine->stageLocalChanges();
  ASSERT_EQ(r.outbox.size(), 1);
  EXPECT_TRUE(r.outbox[0].ops);
}

// Each pass adds 600 characters and stages them. The loop ends when a second entry appears, and
// the bound of 2000 passes keeps it from running on if none ever does.
TEST_F(SyncEngineTest, SmallEditsShareAnEntryUntilItsOpsReachTheLimit) {
  runOnce();
  add(u"n"_s, u"start"_s);
  engine->stageLocalChanges();
  runOnce();
  ASSERT_TRUE(record(u"n"_s).outbox.isEmpty());
  QString body = u"start"_s;
  qint64 previousSeq = record(u"n"_s).deviceSeq;
  int entries = 0;
  for (int i = 0; i < 2000 && entries < 2; ++i) {
    body += QString(600, QChar(u'a' + i % 26));
    edit(u"n"_s, body);
    engine->stageLocalChanges();
    entries = int(record(u"n"_s).outbox.size());
  }
  DocRecord &r = record(u"n"_s);
  ASSERT_EQ(r.outbox.size(), 2);
  EXPECT_LE(r.outbox[0].size, SyncEngine::kMaxEntryBytes);
  // The second entry holds just the one update that did not fit, so the two sizes together must
  // exceed the limit. This shows that the first entry was not closed early.
  EXPECT_GT(r.outbox[0].size + r.outbox[1].size, SyncEngine::kMaxEntryBytes);
  // Many edits went into the first entry, yet it used one deviceSeq, and the second entry has the
  // next.
  EXPECT_EQ(*r.outbox[0].deviceSeq, previousSeq + 1);
  EXPECT_EQ(*r.outbox[1].deviceSeq, previousSeq + 2);
}

// Two notes differ only in whether a record exists. Without one the deletion has nobody to tell;
// with one it must reach the server once.
TEST_F(SyncEngineTest, DeletingSendsNothingForANeverSentNoteAndOneDeletionOtherwise) {
  runOnce();
  add(u"never"_s, u"draft"_s);
  add(u"sent"_s, u"kept"_s);
  engine->stageLocalChanges();
  docs->remove(u"never"_s);  // as if it had never been staged
  runOnce();
  const qsizetype pushed = client.pushes.size();
  notes->deleteForever(u"never"_s);
  notes->deleteForever(u"sent"_s);
  // Staging three times shows that a deletion already waiting is not queued again.
  for (int i = 0; i < 3; ++i) engine->stageLocalChanges();
  qsizetype deletions = 0;
  for (const OutboxEntry &e : record(u"sent"_s).outbox) deletions += e.deleted.value_or(false) ? 1 : 0;
  EXPECT_EQ(deletions, 1);
  // The silent tombstone is settled by staging alone. The other needs sync until its push has been
  // accepted, as checked at the end.
  for (const NoteTombstone &t : notes->tombstones()) EXPECT_EQ(t.needsSync(), t.id == u"sent"_s) << t.id.toStdString();

  testing::awaitTask(engine->pushPending());
  ASSERT_EQ(client.pushes.size(), pushed + 1);
  EXPECT_EQ(client.pushes.last().noteId, u"sent"_s);
  EXPECT_TRUE(client.pushes.last().deleted.value_or(false));
  for (const NoteTombstone &t : notes->tombstones()) EXPECT_FALSE(t.needsSync());
}

TEST_F(SyncEngineTest, EntriesOfOneNoteGoOneAfterAnotherInOrder) {
  runOnce();
  add(u"n"_s, u"one"_s);
  engine->stageLocalChanges();
  DocRecord &r = record(u"n"_s);
  // Three entries: the seed, then two that cannot join the one before (it is being sent).
  r.outbox.first().building = true;
  edit(u"n"_s, u"one two"_s);
  engine->stageLocalChanges();
  // The second entry holds ops, so the next edit would join it if it were not marked as being
  // built.
  r.outbox.last().building = true;
  edit(u"n"_s, u"one two three"_s);
  engine->stageLocalChanges();
  // The marks were set by hand, so they are taken off by hand before pushing.
  for (OutboxEntry &e : r.outbox) e.building = false;
  ASSERT_EQ(r.outbox.size(), 3);
  const QStringList ids{r.outbox[0].id, r.outbox[1].id, r.outbox[2].id};

  testing::awaitTask(engine->pushPending());
  EXPECT_EQ(client.pushes.size(), 1);  // the next follows the acceptance, after the push delay
  EXPECT_TRUE(engine->pushTimerArmed());
  pushDelayPasses();
  pushDelayPasses();
  ASSERT_EQ(client.pushes.size(), 3);
  EXPECT_TRUE(client.pushes[0].seed);
  EXPECT_TRUE(client.pushes[0].snapshot);
  EXPECT_EQ(client.pushes[1].ops.size(), 1);
  // The later ops may build on the earlier ones, so the device's numbers must rise in the order of
  // sending.
  EXPECT_LT(client.pushes[1].ops[0].deviceSeq, client.pushes[2].ops[0].deviceSeq);
  EXPECT_TRUE(r.outbox.isEmpty());
  EXPECT_TRUE(r.seeded);
}

// A snapshot needs enough ops in total and enough of this device's own among them: 40 of 160 will
// do, 30 of 160 are too few, and 140 are too few in total even when all are its own.
TEST_F(SyncEngineTest, ASnapshotRidesAlongOnlyWithEnoughOwnOps) {
  struct Case {
    qint64 ops, own;
    bool snapshot;
  };
  for (const Case c : {Case{160, 40, true}, Case{160, 30, false}, Case{140, 140, false}}) {
    fresh();
    runOnce();
    add(u"n"_s, u"base"_s);
    engine->stageLocalChanges();
    runOnce();
    DocRecord &r = record(u"n"_s);
    edit(u"n"_s, u"base more"_s);
    engine->stageLocalChanges();
    // Setting the counters directly replaces the 160 edits that would otherwise be needed.
    r.opsSinceSnapshot = c.ops;
    r.ownOpsSinceSnapshot = c.own;
    client.snapshotSeq = 99;
    const qsizetype before = client.pushes.size();
    testing::awaitTask(engine->pushPending());
    ASSERT_EQ(client.pushes.size(), before + 1);
    EXPECT_EQ(client.pushes.last().snapshot.has_value(), c.snapshot) << c.ops << " " << c.own;
    // Sending a snapshot starts the count again at zero; a push without one leaves it as it was.
    EXPECT_EQ(r.opsSinceSnapshot, c.snapshot ? 0 : c.ops);
  }
}

// The whole push is searched as JSON, so the word would be found in any field and not just in the
// payload.
TEST_F(SyncEngineTest, NothingTypedReachesTheServerInTheClear) {
  runOnce();
  add(u"n"_s, u"secret pelican words"_s);
  engine->stageLocalChanges();
  testing::awaitTask(engine->pushPending());
  ASSERT_EQ(client.pushes.size(), 1);
  EXPECT_FALSE(json::encodeUtf8(json::Value(client.pushes[0].toJson())).contains("pelican"));
}

TEST_F(SyncEngineTest, InterleavedDevicesAreAppliedInSeqOrder) {
  runOnce();
  // Two other devices type into one note; the page lists items out of order.
  NoteDoc a(u"dev-a"_s);
  NoteDocFields fields;
  fields.text = u"hello"_s;
  fields.createdMs = kEpochMs;
  const json::Array a1 = a.update(fields, std::nullopt, kEpochMs);
  // The second device starts from the first one's snapshot, so its ops build on a1. The first then
  // applies b1 before writing a2, which makes a2 depend on both.
  NoteDoc b = NoteDoc::create(a.toSnapshot(), u"dev-b"_s);
  fields.text = u"hello world"_s;
  const json::Array b1 = b.update(fields, std::nullopt, kEpochMs + 1);
  a.applyOps(b1);
  fields.text = u"hello world!"_s;
  const json::Array a2 = a.update(fields, std::nullopt, kEpochMs + 2);

  PullPage page;
  page.spaceId = u"P"_s;
  page.cursor = 3;
  const QDateTime at = Instant::fromMillis(kEpochMs + 5).toDateTime();
  auto op = [&](qint64 seq, const QString &device, const json::Array &ops) {
    PulledOp o;
    o.seq = seq;
    o.spaceId = u"P"_s;
    o.noteId = u"shared"_s;
    o.deviceId = device;
    o.deviceSeq = seq;
    o.epoch = 1;
    o.engine = u"fugue1"_s;
    o.payload = sealed({{u"ops"_s, ops}});
    o.at = at;
    return o;
  };
  // Listed as 3, 1, 2. Taken in that order, a2 would come before the text it builds on.
  page.ops = {op(3, u"dev-a"_s, a2), op(1, u"dev-a"_s, a1), op(2, u"dev-b"_s, b1)};
  client.pages = {page};
  runOnce();
  const std::optional<Note> note = notes->findNote(u"shared"_s);
  ASSERT_TRUE(note);
  EXPECT_EQ((*note)->body, u"hello world!"_s);
  EXPECT_FALSE(note->needsSync());
  EXPECT_EQ(state->cursorFor(u"P"_s), 3);
  // No op is left waiting for one it depends on.
  EXPECT_EQ(record(u"shared"_s).document().waitingCount(), 0);
  // Pulled ops count by item, so the three items make three.
  EXPECT_EQ(record(u"shared"_s).opsSinceSnapshot, 3);

  // The stored cursor follows only once the record holding those ops is on disk.
  EXPECT_EQ(state->savedCursors().value(u"P"_s, 0), 0);
  waitFor(engine->flushPending());
  EXPECT_EQ(state->savedCursors().value(u"P"_s, 0), 3);
}

// Two items cannot be opened. The record keeps the lowest such seq, while readable items after it
// still reach the note.
TEST_F(SyncEngineTest, AnUnreadableOpLeavesTheLowestUnreadSeqAndLaterOpsStillApply) {
  runOnce();
  NoteDoc a(u"dev-a"_s);
  NoteDocFields fields;
  fields.text = u"one"_s;
  const json::Array a1 = a.update(fields, std::nullopt, kEpochMs);
  fields.text = u"one two"_s;
  const json::Array a2 = a.update(fields, std::nullopt, kEpochMs + 1);
  PullPage page;
  page.spaceId = u"P"_s;
  page.cursor = 9;
  auto op = [&](qint64 seq, crypto::SealedBox payload, const QString &engineTag = u"fugue1"_s) {
    PulledOp o;
    o.seq = seq;
    o.spaceId = u"P"_s;
    o.noteId = u"n"_s;
    o.deviceId = u"dev-a"_s;
    o.epoch = 1;
    o.engine = engineTag;
    o.payload = payload;
    o.at = Instant::fromMillis(kEpochMs + 5).toDateTime();
    return o;
  };
  // Sealed with a key that the engine does not hold for this note.
  const crypto::SealedBox foreign = crypto::sealBytes("{}", QByteArray(32, 'k'));
  // Seqs 4 and 7 are unreadable, so 4 is the one to remember. The last item repeats the ops of seq
  // 8 under a negative seq, and the text must not be doubled by it.
  page.ops = {op(1, sealed({{u"ops"_s, a1}})), op(4, foreign), op(7, foreign), op(8, sealed({{u"ops"_s, a2}})),
              op(-3, sealed({{u"ops"_s, a2}}))};
  client.pages = {page};
  runOnce();
  DocRecord &r = record(u"n"_s);
  EXPECT_EQ(r.unreadSpaceId, u"P"_s);
  EXPECT_EQ(r.unreadSeq, 4);
  EXPECT_EQ((*notes->findNote(u"n"_s))->body, u"one two"_s);
}

// A note made offline and never sent meets the first remote op of the same id: the record
// is rebuilt from the server's history; the local text stays as the note when edited after
// that op, else as a separate copy.
TEST_F(SyncEngineTest, AnUnsentLocalNoteMeetingRemoteHistoryKeepsItsText) {
  for (const bool localIsNewer : {true, false}) {
    fresh();
    add(u"same"_s, u"local words"_s);
    // Staged before the space was ever pulled: a record with an outbox is not yet possible,
    // so give it an offline document as the task tracker would.
    DocRecord *made = docs->createRecord(u"same"_s, u"P"_s);
    ASSERT_NE(made, nullptr);
    NoteDocFields localFields;
    localFields.text = u"local words"_s;
    (void)made->document().update(localFields, std::nullopt, kEpochMs);
    made->offline = true;
    // Remembers how far this replica's clock had come, to compare it after the record has been
    // rebuilt.
    const qint64 ownClock = made->document().clockOf(u"replica-here"_s).value_or(0);
    ASSERT_GT(ownClock, 0);

    NoteDoc other(u"dev-a"_s);
    NoteDocFields fields;
    fields.text = u"remote words"_s;
    const json::Array ops = other.update(fields, std::nullopt, kEpochMs);
    PulledOp op;
    op.seq = 1;
    op.spaceId = u"P"_s;
    op.noteId = u"same"_s;
    op.deviceId = u"dev-a"_s;
    op.epoch = 1;
    op.engine = u"fugue1"_s;
    op.payload = sealed({{u"ops"_s, ops}});
    // The remote op is placed a minute before or a minute after the local edit, which decides
    // whose text stays under the shared id.
    op.at = Instant::fromMillis(kEpochMs + (localIsNewer ? -60'000 : 60'000)).toDateTime();
    PullPage page;
    page.spaceId = u"P"_s;
    page.cursor = 1;
    page.ops = {op};
    client.pages = {page};
    runOnce();
    DocRecord &r = record(u"same"_s);
    // The rebuilt document must not fall behind the old clock. Otherwise new local ops could get
    // ids that were already used for other content.
    EXPECT_GE(r.document().clockOf(u"replica-here"_s).value_or(0), ownClock);
    QStringList bodies;
    for (const Note &n : notes->notes()) bodies.append(n->body);
    if (localIsNewer) {
      EXPECT_EQ((*notes->findNote(u"same"_s))->body, u"local words"_s);
    } else {
      EXPECT_EQ((*notes->findNote(u"same"_s))->body, u"remote words"_s);
      // The local text is looked for among all notes, because the copy has an id of its own.
      EXPECT_TRUE(bodies.contains(u"local words"_s)) << bodies.join(u'|').toStdString();
    }
  }
}

// A deletion that is still waiting can be withdrawn when another device edits the note. Once it is
// being sent it may already have reached the server, so the note stays deleted.
TEST_F(SyncEngineTest, ARemoteEditRevivesALocalDeletionOnlyUntilItIsBeingSent) {
  for (const bool sending : {false, true}) {
    fresh();
    runOnce();
    add(u"n"_s, u"shared text"_s);
    engine->stageLocalChanges();
    runOnce();
    // The other device continues from the same document, so its ops fit onto this record.
    NoteDoc other = NoteDoc::create(record(u"n"_s).document().toSnapshot(), u"dev-a"_s);
    NoteDocFields fields = other.fields();
    fields.text = u"shared text, edited elsewhere"_s;
    const json::Array ops = other.update(fields, std::nullopt, kEpochMs + 10);

    notes->deleteForever(u"n"_s);
    engine->stageLocalChanges();
    ASSERT_EQ(record(u"n"_s).outbox.size(), 1);
    // Set by hand, so that the deletion counts as being sent without a push taking place.
    if (sending) record(u"n"_s).outbox[0].inFlight = true;

    PulledOp op;
    op.seq = 7;
    op.spaceId = u"P"_s;
    op.noteId = u"n"_s;
    op.deviceId = u"dev-a"_s;
    op.deviceSeq = 1;
    op.epoch = 1;
    op.engine = u"fugue1"_s;
    op.payload = sealed({{u"ops"_s, ops}});
    op.at = Instant::fromMillis(kEpochMs + 120'000).toDateTime();
    PullPage page;
    page.spaceId = u"P"_s;
    page.cursor = 7;
    page.ops = {op};
    // The page is applied directly. A full run would also push the waiting deletion.
    testing::awaitTask(engine->applyPulledPage(page));
    const std::optional<Note> note = notes->findNote(u"n"_s);
    EXPECT_EQ(note.has_value(), !sending) << sending;
    if (note) {
      EXPECT_EQ((*note)->body, u"shared text, edited elsewhere"_s);
      // Reviving the note has to clear both the queued deletion and the tombstone, or the next
      // pass would delete it again.
      EXPECT_TRUE(record(u"n"_s).outbox.isEmpty());
      EXPECT_TRUE(notes->tombstones().isEmpty());
    }
  }
}

TEST_F(SyncEngineTest, ATeamNoteWaitsForTheSpaceKeyThenPushesUnderItsOwnContentKey) {
  // The 2 is the key generation of the space, which the note's own key and the push must carry
  // below.
  spaces.spaces.append(EngineSpace{u"T"_s, true, false, true, 2, false});
  runOnce();
  NoteData d;
  d.id = u"t1"_s;
  d.body = u"team words"_s;
  d.createdAt = clock.now();
  d.updatedAt = clock.now();
  d.spaceId = u"T"_s;
  notes->mergeNotes({Note(std::move(d))});
  engine->stageLocalChanges();
  // Without the space key staging skips the note before a record is made, and the note goes on
  // needing sync.
  EXPECT_EQ(docs->cached(u"t1"_s), nullptr);
  EXPECT_TRUE(notes->findNote(u"t1"_s)->needsSync());

  spaces.keys.insert(u"T"_s, QByteArray(32, 's'));
  runOnce();  // pulls the space now that its key is known
  const Note keyed = *notes->findNote(u"t1"_s);
  ASSERT_TRUE(keyed->contentKey);
  // This is the note's first key, so its epoch is 1, whatever the generation of the space.
  EXPECT_EQ(keyed->contentKeyEpoch, 1);
  EXPECT_EQ(keyed->contentKeyGeneration, 2);
  testing::awaitTask(engine->pushPending());
  ASSERT_EQ(client.pushes.size(), 1);
  ASSERT_TRUE(client.pushes[0].key);
  EXPECT_EQ(client.pushes[0].key->keyGeneration, 2);
  EXPECT_EQ(client.pushes[0].key->contentKeyEpoch, 1);
  ASSERT_TRUE(client.pushes[0].snapshot);
  // The content opens with the note's own key and not with the account's master key, which other
  // members do not have.
  EXPECT_TRUE(crypto::openSealedBox(client.pushes[0].snapshot->payload, *keyed->contentKey));
  EXPECT_FALSE(crypto::openSealedBox(client.pushes[0].snapshot->payload, master.bytes()));
}

// The deletion is dated a minute after the test's start time, later than the local text. It leaves
// a tombstone that needs no sync, so it is not sent back to the server.
TEST_F(SyncEngineTest, ARemoteTombstoneDeletesTheNote) {
  runOnce();
  add(u"n"_s, u"to go"_s);
  engine->stageLocalChanges();
  runOnce();
  PulledOp tomb;
  tomb.seq = 1;
  tomb.spaceId = u"P"_s;
  tomb.noteId = u"n"_s;
  tomb.deviceId = u"dev-a"_s;
  tomb.engine = u"tomb"_s;
  tomb.deleted = true;
  tomb.at = Instant::fromMillis(kEpochMs + 60'000).toDateTime();
  PullPage page;
  page.spaceId = u"P"_s;
  page.cursor = 1;
  page.ops = {tomb};
  client.pages = {page};
  runOnce();
  EXPECT_FALSE(notes->findNote(u"n"_s));
  ASSERT_EQ(notes->tombstones().size(), 1);
  EXPECT_FALSE(notes->tombstones()[0].needsSync());
}

// After staging, the entry lives in memory only. If the note already counted as synced on disk, a
// crash before the record is written would lose the edit.
TEST_F(SyncEngineTest, StagedSyncedAtIsWithheldUntilTheRecordIsWritten) {
  runOnce();
  add(u"n"_s, u"text"_s);
  engine->stageLocalChanges();
  EXPECT_TRUE(notes->stagedIds().contains(u"n"_s));
  waitFor(engine->flushPending());
  settleEvents();
  EXPECT_FALSE(notes->stagedIds().contains(u"n"_s));
}

// While the socket is down the engine polls over HTTP. A second disconnect report must not start
// another run, and connecting again must end the polling.
TEST_F(SyncEngineTest, DroppingTheSocketTwiceRunsOnceThenPollsUntilItReconnects) {
  engine->wake();
  engine->attachSocket(&socket);
  engine->onSocketConnected();
  settleEvents();
  // Connected, the run subscribes instead of pulling over HTTP.
  ASSERT_EQ(client.pulls, 0);
  ASSERT_EQ(socket.frames.size(), 1);
  EXPECT_EQ(socket.frames[0].value(u"t").toString(), u"sub"_s);
  engine->onSocketDisconnected();
  settleEvents();
  EXPECT_EQ(client.pulls, 1);
  EXPECT_TRUE(engine->pollTimerArmed());
  engine->onSocketDisconnected();
  settleEvents();
  EXPECT_EQ(client.pulls, 1);
  // Each poll interval brings one more pull: 2 after the first, 3 after the second.
  for (int minute = 1; minute <= 2; ++minute) {
    scheduler.advance(SyncEngine::kPollInterval);
    settleEvents();
    EXPECT_EQ(client.pulls, 1 + minute);
  }
  engine->onSocketConnected();
  settleEvents();
  EXPECT_FALSE(engine->pollTimerArmed());
  const int pulls = client.pulls;
  // Three more intervals pass without a pull, which shows that the timer is really off.
  scheduler.advance(SyncEngine::kPollInterval * 3);
  settleEvents();
  EXPECT_EQ(client.pulls, pulls);
}

TEST_F(SyncEngineTest, AnEntrySentOverADroppedSocketGoesAgain) {
  engine->wake();
  engine->attachSocket(&socket);
  engine->onSocketConnected();
  settleEvents();
  // Tells the engine that the personal space is up to date. No pull over HTTP takes place here,
  // and without this the new note could not be seeded.
  testing::awaitTask(engine->onSocketMessage({{u"t"_s, u"synced"_s}, {u"spaceId"_s, u"P"_s}}));
  socket.frames.clear();
  add(u"n"_s, u"over the socket"_s);
  engine->stageLocalChanges();
  testing::awaitTask(engine->pushPending());
  ASSERT_EQ(socket.frames.size(), 1);
  EXPECT_EQ(socket.frames[0].value(u"t").toString(), u"push"_s);
  EXPECT_EQ(socket.frames[0].value(u"noteId").toString(), u"n"_s);
  EXPECT_TRUE(client.pushes.isEmpty());
  // Over the socket an entry stays in flight until its acknowledgement comes, so it has not left
  // the outbox yet.
  EXPECT_EQ(engine->inFlightCount(), 1);
  // A second pass leaves the unacknowledged entry alone.
  testing::awaitTask(engine->pushPending());
  EXPECT_EQ(socket.frames.size(), 1);

  // An acknowledged entry is done; the next one goes out after the push delay.
  engine->onSocketAck(socket.frames[0].value(u"id").toString(), PushReply{});
  EXPECT_TRUE(record(u"n"_s).seeded);
  EXPECT_TRUE(record(u"n"_s).outbox.isEmpty());
  // Staging is not called here: the engine notices the edit itself and sends it after the push
  // delay.
  edit(u"n"_s, u"over the socket again"_s);
  settleEvents();
  pushDelayPasses();
  ASSERT_EQ(socket.frames.size(), 2);
  EXPECT_EQ(engine->inFlightCount(), 1);

  // The second frame was not acknowledged, so its entry returns to the queue and goes out again
  // over HTTP, with its ops, in the run that the disconnect starts.
  engine->onSocketDisconnected();  // runs once over HTTP
  settleEvents();
  EXPECT_EQ(engine->inFlightCount(), 0);
  ASSERT_EQ(client.pushes.size(), 1);
  EXPECT_EQ(client.pushes[0].noteId, u"n"_s);
  EXPECT_EQ(client.pushes[0].ops.size(), 1);
  EXPECT_TRUE(record(u"n"_s).outbox.isEmpty());
  // A late acknowledgement of the old frame changes nothing.
  engine->onSocketAck(socket.frames[1].value(u"id").toString(), PushReply{});
  EXPECT_TRUE(record(u"n"_s).outbox.isEmpty());
}

// Leaving a space keeps a note as a personal copy only when it has unsynced work, judged to
// the millisecond: a sub-millisecond difference is no edit.
TEST_F(SyncEngineTest, LeavingASpaceComparesSyncTimesToTheMillisecond) {
  // A base on a whole millisecond makes the offsets below plain: 400 microseconds more is still
  // the same millisecond, 1000 more is the next.
  const Instant base = Instant::fromMillis(kEpochMs + 10);
  auto shared = [&](const QString &id, Instant updated) {
    NoteData d;
    d.id = id;
    d.body = u"x"_s;
    d.createdAt = base;
    d.updatedAt = updated;
    d.syncedAt = base;
    d.spaceId = u"S"_s;
    return Note(std::move(d));
  };
  notes->mergeNotes({shared(u"same-ms"_s, Instant::fromMicros(base.micros() + 400)),
                     shared(u"next-ms"_s, Instant::fromMicros(base.micros() + 1000))});
  // Only the note edited in a later millisecond than its last sync has unsynced work, so only its
  // id is returned.
  EXPECT_EQ(notes->leaveSpace(u"S"_s), QStringList{u"next-ms"_s});
}

}  // namespace
}  // namespace tuvo::sync::enginetest
