#include "testing/sync/sync_engine_fixture.h"

namespace tuvo::sync::enginetest {
namespace {

// The fixture hands this same key to the engine for T, so a payload sealed here opens there and
// the other way round.
const QByteArray kSpaceKey(32, 's');

class SyncEngineSocketTest : public SyncEngineTest {
protected:
  void SetUp() override {
    SyncEngineTest::SetUp();
    spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"T"_s, true, false, false, 1, false}};
    spaces.keys.insert(u"T"_s, kSpaceKey);
  }
  // Ends with the events settled, so the run started by connecting is over and its "sub" frame is
  // already in socket.frames. Tests that count presence frames clear the list after this.
  void connect() {
    engine->wake();
    engine->attachSocket(&socket);
    engine->onSocketConnected();
    settleEvents();
  }
  // Waits for the handler and then for whatever it set off, such as a new run, so a test can check
  // results on the next line. It cannot show how two frames queued together behave.
  void frame(json::Object f) {
    testing::awaitTask(engine->onSocketMessage(std::move(f)));
    settleEvents();
  }
  // Keeps the order of sending, so index 1 is the second frame of that kind whatever was sent in
  // between.
  QList<json::Object> framesOf(const QString &kind) const {
    QList<json::Object> found;
    for (const json::Object &f : socket.frames)
      if (f.value(u"t").toString() == kind) found.append(f);
    return found;
  }
  json::Object presenceFrame(const QString &user, const QString &device, const json::Object &payload,
                             bool active = true) {
    // The text is padded before it is sealed, as the engine's own payloads are. An inactive frame
    // carries its payload as well.
    const QString text = QString::fromUtf8(json::encodeUtf8(json::Value(payload)));
    return {{u"t"_s, u"presence"_s},
            {u"userId"_s, user},
            {u"deviceId"_s, device},
            {u"spaceId"_s, u"T"_s},
            {u"active"_s, active},
            {u"payload"_s, crypto::sealBytes(padPresenceText(text).toUtf8(), kSpaceKey).toJson()}};
  }
  // The payload JSON of a presence frame this device sent.
  json::Object openedPayload(const json::Object &f) {
    // A box that does not parse or open fails the test here but still returns an empty object, so
    // the caller's own checks run on without touching an empty optional.
    const std::optional<crypto::SealedBox> box = crypto::SealedBox::fromJson(f.value(u"payload"));
    EXPECT_TRUE(box);
    const std::optional<QByteArray> plain = box ? crypto::openSealedBox(*box, kSpaceKey) : std::nullopt;
    EXPECT_TRUE(plain);
    // The opened text is parsed with its padding still on, so the padding has to be something a
    // JSON parser skips.
    return plain ? json::parseUtf8(*plain).toObject() : json::Object{};
  }
  // updatedAt and syncedAt get the same clock reading, so the note arrives as one without a local
  // edit. No document record is made; tests that need anchors create one themselves.
  void teamNote(const QString &id, const QString &space = u"T"_s) {
    NoteData d;
    d.id = id;
    d.body = u"team"_s;
    d.createdAt = clock.now();
    d.updatedAt = clock.now();
    d.syncedAt = clock.now();
    d.spaceId = space;
    notes->mergeNotes({Note(std::move(d))});
  }
};

TEST_F(SyncEngineSocketTest, AConnectedRunSubscribesInsteadOfPullingAndSyncedOpensTheSpaceForPushes) {
  // The note exists before the connection, so there is something to push from the start and the
  // empty push list below really shows that pushing waits.
  add(u"n"_s, u"waiting for the catch-up"_s);
  connect();
  EXPECT_EQ(client.pulls, 0);
  ASSERT_EQ(framesOf(u"sub"_s).size(), 1);
  const json::Object subscribed = framesOf(u"sub"_s)[0].value(u"spaces").toObject();
  EXPECT_EQ(subscribed.size(), 2);
  // Nothing of P has been pulled yet, so the subscription asks for everything after cursor 0.
  EXPECT_EQ(subscribed.value(u"P").toInt(), 0);
  EXPECT_TRUE(framesOf(u"push"_s).isEmpty());

  // A run on the same connection subscribes nothing again.
  runOnce();
  EXPECT_EQ(framesOf(u"sub"_s).size(), 1);

  // Only P is reported as caught up, and that is enough for the note in it. The push still goes
  // out after its delay, hence the wait.
  frame({{u"t"_s, u"synced"_s}, {u"spaceId"_s, u"P"_s}});
  pushDelayPasses();
  ASSERT_EQ(framesOf(u"push"_s).size(), 1);
  EXPECT_EQ(framesOf(u"push"_s)[0].value(u"noteId").toString(), u"n"_s);
  EXPECT_EQ(client.pulls, 0);
}

TEST_F(SyncEngineSocketTest, AnOpsFrameIsAppliedAndMovesTheCursor) {
  connect();
  // A second document under another device id produces the update, so the engine merges a change
  // it did not write itself.
  NoteDoc a(u"dev-a"_s);
  NoteDocFields fields;
  fields.text = u"from the socket"_s;
  fields.createdMs = kEpochMs;
  PulledOp op;
  op.seq = 4;
  op.spaceId = u"P"_s;
  op.noteId = u"live"_s;
  op.deviceId = u"dev-a"_s;
  op.deviceSeq = 1;
  op.epoch = 1;
  op.engine = u"fugue1"_s;
  op.payload = sealed({{u"ops"_s, a.update(fields, std::nullopt, kEpochMs)}});
  op.at = clock.now().toDateTime();
  // The page's cursor equals the seq of its only op, 4, and that is the value the state must hold
  // afterwards.
  frame({{u"t"_s, u"ops"_s}, {u"spaceId"_s, u"P"_s}, {u"cursor"_s, 4}, {u"ops"_s, json::Array{op.toJson()}},
         {u"snapshots"_s, json::Array{}}, {u"hasMore"_s, false}});
  ASSERT_TRUE(notes->findNote(u"live"_s));
  EXPECT_EQ((*notes->findNote(u"live"_s))->body, u"from the socket"_s);
  EXPECT_EQ(state->cursorFor(u"P"_s), 4);
  // A frame that is not a page, or of an unknown kind, changes nothing.
  frame({{u"t"_s, u"ops"_s}, {u"spaceId"_s, 3}});
  frame({{u"t"_s, u"later"_s}});
  frame({{u"no kind"_s, true}});
  EXPECT_EQ(state->cursorFor(u"P"_s), 4);
}

TEST_F(SyncEngineSocketTest, ErrorFramesDropSubscriptionsAndRunAgain) {
  connect();
  ASSERT_EQ(engine->subscribedSpaces().size(), 2);
  // An error that names a space drops that subscription alone, so the second "sub" frame lists one
  // space and not two.
  frame({{u"t"_s, u"error"_s}, {u"error"_s, u"no such space"_s}, {u"spaceId"_s, u"T"_s}});
  // The run it starts subscribes the space again.
  ASSERT_EQ(framesOf(u"sub"_s).size(), 2);
  EXPECT_EQ(framesOf(u"sub"_s)[1].value(u"spaces").toObject().size(), 1);
  // The run for a single space started at once; no delayed one is left waiting.
  EXPECT_FALSE(engine->runTimerArmed());

  // Without a space id the error counts for the whole connection: both subscriptions go, and the
  // next run waits for a delay instead of starting at once.
  frame({{u"t"_s, u"error"_s}, {u"error"_s, u"overloaded"_s}});
  EXPECT_TRUE(engine->subscribedSpaces().isEmpty());
  ASSERT_TRUE(engine->runTimerArmed());
  // Advancing by the delay the engine chose itself keeps the test independent of its length.
  scheduler.advance(*engine->lastRunDelay());
  settleEvents();
  ASSERT_EQ(framesOf(u"sub"_s).size(), 3);
  EXPECT_EQ(framesOf(u"sub"_s)[2].value(u"spaces").toObject().size(), 2);

  // A "sub" frame that cannot be sent leaves the set as it was, so the next run tries again.
  socket.accepts = false;
  frame({{u"t"_s, u"error"_s}, {u"error"_s, u"again"_s}, {u"spaceId"_s, u"P"_s}});
  runOnce();
  EXPECT_FALSE(engine->subscribedSpaces().contains(u"P"_s));
  socket.accepts = true;
  runOnce();
  EXPECT_TRUE(engine->subscribedSpaces().contains(u"P"_s));
}

TEST_F(SyncEngineSocketTest, ReceivedPresenceIsValidatedBoundedAndExpires) {
  connect();
  int changes = 0;
  QObject::connect(&engine->presenceChanged(), &Observable::changed, [&] { ++changes; });
  // Naming the note under "noteId" says the person is typing in it; under "note" it is merely
  // open.
  frame(presenceFrame(u"ann"_s, u"d1"_s, {{u"noteId"_s, u"t1"_s}, {u"v"_s, 2}}));
  ASSERT_EQ(engine->presence().size(), 1);
  // Entries are keyed by user and device, so one person on two devices has two entries.
  const PresenceEntry entry = engine->presence().value(u"ann|d1"_s);
  EXPECT_EQ(entry.noteId, u"t1"_s);
  EXPECT_TRUE(entry.typing);
  EXPECT_EQ(entry.expiresAt, clock.now() + 30s);
  EXPECT_EQ(changes, 1);

  struct Case {
    const char *name;
    json::Object frame;
  };
  // Each frame comes from a user and device with no entry yet, so accepting one would raise the
  // count from 1 to 2 and print the name of its case.
  const QList<Case> ignored{
      {"a note id of 65 characters", presenceFrame(u"bob"_s, u"d1"_s, {{u"note"_s, QString(65, u'x')}})},
      {"no note id", presenceFrame(u"bob"_s, u"d1"_s, {{u"v"_s, 2}})},
      {"the account's own user", presenceFrame(u"me"_s, u"d9"_s, {{u"note"_s, u"t1"_s}})},
      {"a payload under another key",
       {{u"t"_s, u"presence"_s}, {u"userId"_s, u"bob"_s}, {u"deviceId"_s, u"d1"_s}, {u"spaceId"_s, u"T"_s},
        {u"active"_s, true}, {u"payload"_s, crypto::sealBytes("{\"note\":\"t1\"}", QByteArray(32, 'x')).toJson()}}},
      {"active not a bool",
       {{u"t"_s, u"presence"_s}, {u"userId"_s, u"bob"_s}, {u"deviceId"_s, u"d1"_s}, {u"spaceId"_s, u"T"_s},
        {u"active"_s, 1}}},
  };
  for (const Case &c : ignored) {
    frame(c.frame);
    EXPECT_EQ(engine->presence().size(), 1) << c.name;
  }

  // An inactive frame fades the entry out over 1.5 s.
  frame(presenceFrame(u"ann"_s, u"d1"_s, {{u"noteId"_s, u"t1"_s}}, false));
  // The entry stays in the map while it fades, already marked as leaving and no longer typing.
  EXPECT_TRUE(engine->presence().value(u"ann|d1"_s).leaving);
  EXPECT_FALSE(engine->presence().value(u"ann|d1"_s).typing);
  scheduler.advance(1500ms);
  settleEvents();
  EXPECT_TRUE(engine->presence().isEmpty());

  // 128 devices at most: the 129th pushes out the entry expiring first.
  for (int i = 0; i < 128; ++i) {
    frame(presenceFrame(u"user"_s + QString::number(i), u"d"_s, {{u"note"_s, u"t1"_s}}));
    // The step gives every entry its own expiry time, which makes user0 the one expiring first and
    // so the one pushed out below.
    clock.advance(10ms);
  }
  ASSERT_EQ(engine->presence().size(), 128);
  frame(presenceFrame(u"late"_s, u"d"_s, {{u"note"_s, u"t1"_s}}));
  EXPECT_EQ(engine->presence().size(), 128);
  EXPECT_FALSE(engine->presence().contains(u"user0|d"_s));
  EXPECT_TRUE(engine->presence().contains(u"late|d"_s));

  // Entries go 30 s after their last frame; a lost socket clears the rest at once.
  scheduler.advance(30s - 1270ms);
  settleEvents();
  EXPECT_LT(engine->presence().size(), 128);
  EXPECT_GT(engine->presence().size(), 0);
  engine->onSocketDisconnected();
  EXPECT_TRUE(engine->presence().isEmpty());
}

TEST_F(SyncEngineSocketTest, PresenceSelectionsMoveTheirPreviousSelectionAlong) {
  connect();
  // A selection is two character ids, each a device and a counter, anchor first. The note itself
  // is not on this device here, so selections are taken in without a document to look them up in.
  const json::Array first{json::Array{u"dev-a"_s, 3}, json::Array{u"dev-a"_s, 5}};
  const json::Array second{json::Array{u"dev-a"_s, 4}, json::Array{u"dev-a"_s, 4}};
  frame(presenceFrame(u"ann"_s, u"d1"_s, {{u"note"_s, u"t1"_s}, {u"sel"_s, first}}));
  ASSERT_TRUE(engine->presence().value(u"ann|d1"_s).selection);
  EXPECT_FALSE(engine->presence().value(u"ann|d1"_s).previousSelection);
  frame(presenceFrame(u"ann"_s, u"d1"_s, {{u"note"_s, u"t1"_s}, {u"sel"_s, second}}));
  // The second frame's anchor, dev-a:4, becomes the selection and the earlier dev-a:3 moves to
  // previousSelection.
  const PresenceEntry moved = engine->presence().value(u"ann|d1"_s);
  ASSERT_TRUE(moved.previousSelection);
  EXPECT_EQ(moved.previousSelection->anchor.key(), u"dev-a:3"_s);
  EXPECT_EQ(moved.selection->anchor.key(), u"dev-a:4"_s);
  // A "sel" that is not a list of two ids gives no selection.
  frame(presenceFrame(u"ann"_s, u"d1"_s, {{u"note"_s, u"t1"_s}, {u"sel"_s, json::Array{json::Array{u"a"_s, 1}}}}));
  EXPECT_FALSE(engine->presence().value(u"ann|d1"_s).selection);
}

TEST_F(SyncEngineSocketTest, TypingThenPausingSendsNoteIdThenTheOldPayloadInactiveThenNote) {
  connect();
  teamNote(u"t1"_s);
  // Drops the "sub" frame of the connection, so index 0 below is the first presence frame.
  socket.frames.clear();
  engine->trackOpenNote(u"t1"_s, true);
  scheduler.advance(SyncEngine::kPresenceDebounce);
  settleEvents();
  ASSERT_EQ(socket.frames.size(), 1);
  const json::Object typing = socket.frames[0];
  EXPECT_TRUE(typing.value(u"active").toBool());
  EXPECT_EQ(openedPayload(typing).value(u"noteId").toString(), u"t1"_s);

  // Two waits are needed: the first ends the typing state, the second is the debounce before that
  // change is announced.
  scheduler.advance(SyncEngine::kTypingTime);
  scheduler.advance(SyncEngine::kPresenceDebounce);
  settleEvents();
  ASSERT_EQ(socket.frames.size(), 3);
  EXPECT_FALSE(socket.frames[1].value(u"active").toBool());
  // Compares the sealed boxes and not their contents: the closing frame repeats the box sent
  // earlier, under active = false.
  EXPECT_EQ(socket.frames[1].value(u"payload"), typing.value(u"payload"));
  EXPECT_TRUE(socket.frames[2].value(u"active").toBool());
  const json::Object open = openedPayload(socket.frames[2]);
  EXPECT_EQ(open.value(u"note").toString(), u"t1"_s);
  EXPECT_FALSE(open.contains(u"noteId"));

  // The heartbeat repeats it every 10 s; stopping another note changes nothing.
  scheduler.advance(SyncEngine::kPresenceHeartbeat);
  settleEvents();
  EXPECT_EQ(socket.frames.size(), 4);
  engine->stopPresence(u"other"_s);
  EXPECT_EQ(socket.frames.size(), 4);
  // The closing frame is sent within the call, so no time has to pass before the check.
  engine->stopPresence(u"t1"_s);
  ASSERT_EQ(socket.frames.size(), 5);
  EXPECT_FALSE(socket.frames[4].value(u"active").toBool());
  // Three more heartbeat periods without a frame show that stopping also ended the repetition.
  scheduler.advance(SyncEngine::kPresenceHeartbeat * 3);
  settleEvents();
  EXPECT_EQ(socket.frames.size(), 5);
}

// Typing runs ahead of the document: a caret placed while the last two typed characters were
// still on their way into it is placed again once they are in, not at the next pause.
TEST_F(SyncEngineSocketTest, ACaretPlacedBeforeTheTypedTextReachedTheDocumentIsPlacedAgain) {
  connect();
  teamNote(u"t1"_s);
  runOnce();
  DocRecord *record = docs->createRecord(u"t1"_s, u"T"_s);
  ASSERT_NE(record, nullptr);
  NoteDocFields fields;
  fields.text = u"hello world"_s;
  (void)record->document().update(fields, std::nullopt, kEpochMs);
  const auto docText = [this] {
    DocRecord *r = docs->cached(u"t1"_s);
    return r ? r->document().text() : QString();
  };
  ASSERT_EQ(docText(), u"hello world"_s);
  // Reads the first of the two ends; the carets in this test are collapsed, so one end is enough.
  const auto sentCaret = [this](int frame) {
    return DocAnchor::parse(openedPayload(socket.frames[frame]).value(u"sel").toArray().value(0));
  };
  socket.frames.clear();
  // The editor holds 13 characters and the document 11, so offset 13 has no character to stand on
  // yet and the caret is first sent at the document's end, 11.
  engine->trackOpenNote(u"t1"_s, true, PresenceCaret{13, 13, u"hello world!!"_s});
  scheduler.advance(SyncEngine::kPresenceDebounce);
  settleEvents();
  ASSERT_EQ(socket.frames.size(), 1);
  EXPECT_EQ(sentCaret(0), docs->cached(u"t1"_s)->document().anchorAt(11));

  clock.advance(std::chrono::milliseconds(300));
  // Brings the two missing characters into the document. The caret is not tracked again, so the
  // second frame must come from the engine placing the remembered caret anew, this time at 13.
  notes->updateContentFromEditor(u"t1"_s, u"hello world!!"_s, {});
  settleEvents();
  ASSERT_EQ(docText(), u"hello world!!"_s);
  scheduler.advance(SyncEngine::kPresenceDebounce);
  settleEvents();
  ASSERT_EQ(socket.frames.size(), 2) << "the caret stays two characters behind until the pause";
  EXPECT_EQ(sentCaret(1), docs->cached(u"t1"_s)->document().anchorAt(13));
}

TEST_F(SyncEngineSocketTest, PresencePayloadsArePaddedToWholeBlocksAndCarryTheCaret) {
  // The size is the next multiple of 64 above the length, never the length itself: 63 becomes 64,
  // but 64 becomes 128, so at least one character of padding is always there.
  for (const auto &[length, padded] : {std::pair{0, 64}, std::pair{63, 64}, std::pair{64, 128}, std::pair{65, 128}})
    EXPECT_EQ(padPresenceText(QString(length, u'a')).size(), padded) << length;

  connect();
  teamNote(u"t1"_s);
  runOnce();
  DocRecord *r = docs->createRecord(u"t1"_s, u"T"_s);
  ASSERT_NE(r, nullptr);
  NoteDocFields fields;
  fields.text = u"hello world"_s;
  (void)r->document().update(fields, std::nullopt, kEpochMs);
  socket.frames.clear();
  // The editor shows one more word at the front than the document holds yet.
  engine->trackOpenNote(u"t1"_s, false, PresenceCaret{10, 17, u"brave hello world"_s});
  scheduler.advance(SyncEngine::kPresenceDebounce);
  settleEvents();
  ASSERT_EQ(socket.frames.size(), 1);
  const json::Object payload = openedPayload(socket.frames[0]);
  const json::Array sel = payload.value(u"sel").toArray();
  ASSERT_EQ(sel.size(), 2);
  EXPECT_EQ(DocAnchor::parse(sel[0]), r->document().anchorAt(4));
  EXPECT_EQ(DocAnchor::parse(sel[1]), r->document().anchorAt(11));
}

// Other people's selections in offsets of this device's copy: an unknown character falls
// back to the previous selection or leaves the caret out, a deleted one sits after the
// nearest living character, a null end is the start.
TEST_F(SyncEngineSocketTest, RemoteCaretsAreOffsetsOfTheLocalDocument) {
  connect();
  teamNote(u"t1"_s);
  runOnce();
  EXPECT_TRUE(engine->remoteCarets(u"t1"_s).carets.isEmpty());
  DocRecord *r = docs->createRecord(u"t1"_s, u"T"_s);
  ASSERT_NE(r, nullptr);
  NoteDocFields fields;
  fields.text = u"hello world"_s;
  (void)r->document().update(fields, std::nullopt, kEpochMs);
  NoteDoc &doc = r->document();
  // An anchor names the character before its offset: at(8) stands on index 7. It therefore keeps
  // its place when text elsewhere changes.
  const auto at = [&](qsizetype offset) { return doc.anchorAt(offset).toJson(); };
  const json::Value unknown = json::Array{u"elsewhere"_s, 99};
  const json::Value deletedO = at(8);  // the "o" of "world"
  frame(presenceFrame(u"ann"_s, u"d1"_s, {{u"note"_s, u"t1"_s}, {u"sel"_s, json::Array{at(2), at(5)}}}));
  frame(presenceFrame(u"bo"_s, u"d1"_s, {{u"note"_s, u"t1"_s}, {u"sel"_s, json::Array{at(1), at(1)}}}));
  // Bo's first frame gave 1-1, so this one, with both characters unknown here, has a previous
  // selection to fall back on. Cy below has none and is left out.
  frame(presenceFrame(u"bo"_s, u"d1"_s, {{u"note"_s, u"t1"_s}, {u"sel"_s, json::Array{unknown, unknown}}}));
  frame(presenceFrame(u"cy"_s, u"d1"_s, {{u"note"_s, u"t1"_s}, {u"sel"_s, json::Array{unknown, at(3)}}}));
  frame(presenceFrame(u"dee"_s, u"d1"_s, {{u"note"_s, u"t1"_s}, {u"sel"_s, json::Array{deletedO, deletedO}}}));
  frame(presenceFrame(u"eve"_s, u"d1"_s, {{u"noteId"_s, u"t1"_s}, {u"sel"_s, json::Array{json::Value(), at(11)}}}));
  frame(presenceFrame(u"fay"_s, u"d1"_s, {{u"note"_s, u"other"_s}, {u"sel"_s, json::Array{at(1), at(1)}}}));
  // Takes "wor" out after the frames came in, so the offsets have to be worked out from the text
  // as it is now, not as it was on arrival.
  fields.text = u"hello ld"_s;
  (void)doc.update(fields, std::nullopt, kEpochMs);

  const RemoteCarets carets = engine->remoteCarets(u"t1"_s);
  EXPECT_EQ(carets.text, u"hello ld"_s);
  QStringList shown;
  for (const RemoteCaret &c : carets.carets)
    shown.append(c.userId + u' ' + QString::number(c.start) + u'-' + QString::number(c.end) + (c.typing ? u" typing"_s : u""_s));
  // Dee's deleted "o" lands after the space, at 6. Eve's null end is 0 and her other end, the "d",
  // moves from 11 to 8. Fay's selection belongs to another note.
  EXPECT_EQ(shown, (QStringList{u"ann 2-5"_s, u"bo 1-1"_s, u"dee 6-6"_s, u"eve 0-8 typing"_s}));

  // The selection this device announces, from an editor a word ahead of the document.
  const std::optional<PresenceSelection> mine = engine->presenceSelection(u"t1"_s, 0, 9, u"brave hello ld"_s);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->anchor, doc.anchorAt(0));
  EXPECT_EQ(mine->focus, doc.anchorAt(3));
  EXPECT_FALSE(engine->presenceSelection(u"missing"_s, 0, 0, u"x"_s));
}

TEST_F(SyncEngineSocketTest, AViewersNoteSendsNoPresenceAndStopsThePreviousOne) {
  // Differs from T in the second flag alone and has a key too, so a lacking key cannot be why
  // nothing is sent for it.
  spaces.spaces.append(EngineSpace{u"V"_s, true, true, false, 1, false});
  spaces.keys.insert(u"V"_s, kSpaceKey);
  connect();
  teamNote(u"t1"_s);
  teamNote(u"v1"_s, u"V"_s);
  socket.frames.clear();
  engine->trackOpenNote(u"t1"_s, false);
  scheduler.advance(SyncEngine::kPresenceDebounce);
  settleEvents();
  ASSERT_EQ(socket.frames.size(), 1);
  engine->trackOpenNote(u"v1"_s, true);
  scheduler.advance(SyncEngine::kPresenceDebounce);
  settleEvents();
  // The one new frame is the end of presence in T; even with typing set, the note in V adds none.
  ASSERT_EQ(socket.frames.size(), 2);
  EXPECT_FALSE(socket.frames[1].value(u"active").toBool());
  EXPECT_EQ(socket.frames[1].value(u"spaceId").toString(), u"T"_s);
}

}  // namespace
}  // namespace tuvo::sync::enginetest

namespace tuvo::sync::enginetest {
namespace {
TEST_F(SyncEngineSocketTest, FramesArrivingBackToBackAreHandledInOrder) {
  connect();
  // Stays unfinished until finish() below, which keeps the job awaiting it, and with it the queue,
  // busy.
  QPromise<void> hold;
  hold.start();
  // A job of the serial queue still running when the frames arrive.
  (void)engine->serialize([f = hold.future()]() -> QCoro::Task<void> { co_await f; });
  (void)engine->onSocketMessage({{u"t"_s, u"ops"_s}, {u"spaceId"_s, u"P"_s}, {u"cursor"_s, 0}, {u"ops"_s, json::Array{}},
                                 {u"snapshots"_s, json::Array{}}, {u"hasMore"_s, false}});
  (void)engine->onSocketMessage({{u"t"_s, u"synced"_s}, {u"spaceId"_s, u"P"_s}});
  // Neither message was awaited, since both stand behind the held job, which ends only further
  // down. Settling gives them every chance to overtake it, and P must still not count as pulled.
  settleEvents();
  EXPECT_FALSE(engine->pulledSpaces().contains(u"P"_s));
  hold.finish();
  settleEvents();
  EXPECT_EQ(engine->pulledSpaces(), QSet<QString>{u"P"_s});
}
}  // namespace
}  // namespace tuvo::sync::enginetest

namespace tuvo::sync::enginetest {
namespace {
TEST_F(SyncEngineSocketTest, AnOutdatedAppClosesTheSocketAndSendsNothingMore) {
  connect();
  // Every pull from here on fails with the error that says this app is too old.
  client.failPull = [] { throw OutdatedClientError(); };
  engine->onSocketDisconnected();  // the run over HTTP meets the outdated server
  settleEvents();
  EXPECT_EQ(engine->status(), SyncStatus::outdated);
  EXPECT_EQ(socket.closes, 1);
  EXPECT_FALSE(engine->pollTimerArmed());
  EXPECT_FALSE(engine->runTimerArmed());
  // Taken after the failure, so the final check counts only pulls made later.
  const int pulls = client.pulls;
  // An edit, two poll intervals, a wake and a direct request are the ways a run could start again;
  // none may reach the server.
  add(u"n"_s, u"typed after"_s);
  settleEvents();
  scheduler.advance(SyncEngine::kPollInterval * 2);
  settleEvents();
  engine->wake();
  engine->requestRun();
  settleEvents();
  EXPECT_EQ(client.pulls, pulls);
  EXPECT_TRUE(client.pushes.isEmpty());
}
}  // namespace
}  // namespace tuvo::sync::enginetest
