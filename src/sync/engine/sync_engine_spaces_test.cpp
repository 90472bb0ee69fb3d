#include "testing/sync/sync_engine_fixture.h"

namespace tuvo::sync::enginetest {
namespace {

class SyncEngineSpacesTest : public SyncEngineTest {
protected:
  const QByteArray spaceKey = QByteArray(32, 's');

  void withTeamSpace(bool owner = true) {
    spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"T"_s, true, false, owner, 1, false}};
    spaces.keys.insert(u"T"_s, spaceKey);
  }
  // A note of the space as pulled from the server: its record holds the text, and the note
  // is synced unless edited `editedAfter` later.
  void pulledNote(const QString &id, const QString &body, const std::optional<QString> &spaceId,
                  std::chrono::milliseconds editedAfter = 0ms, const QString &recordSpace = u"T"_s) {
    DocRecord *made = docs->createRecord(id, recordSpace);
    ASSERT_NE(made, nullptr);
    NoteDocFields fields;
    fields.text = body;
    fields.createdMs = clock.now().toMillis();
    (void)made->document().update(fields, std::nullopt, clock.now().toMillis());
    made->seeded = true;
    docs->markDirty(id);
    NoteData d;
    d.id = id;
    d.body = body;
    d.createdAt = clock.now();
    d.syncedAt = clock.now();
    d.updatedAt = clock.now() + editedAfter;
    d.spaceId = spaceId;
    notes->mergeNotes({Note(std::move(d))});
  }
  [[nodiscard]] QStringList bodies() const {
    QStringList out;
    for (const Note &note : notes->notes()) out.append(note->body);
    out.sort();
    return out;
  }
};

// Leaving a space: a synced note goes, an unsynced one (even edited within the same second)
// stays as a personal note with a new id, and the space's records and cursor are forgotten.
TEST_F(SyncEngineSpacesTest, LeavingASpaceKeepsOnlyItsUnsyncedNotesAsPersonalNotes) {
  withTeamSpace();
  runOnce();
  state->advanceCursor(u"T"_s, 40);
  pulledNote(u"a"_s, u"synced words"_s, u"T"_s);
  pulledNote(u"b"_s, u"edited words"_s, u"T"_s, 300ms);
  spaces.spaces.removeLast();
  clock.advance(2s);
  // A list of spaces cached by an earlier session does not tell a space is gone.
  spaces.fromServer = false;
  engine->leaveGoneSpaces();
  EXPECT_EQ(bodies(), (QStringList{u"edited words"_s, u"synced words"_s}));
  spaces.fromServer = true;
  engine->leaveGoneSpaces();

  EXPECT_EQ(bodies(), QStringList{u"edited words"_s});
  const Note kept = notes->notes().first();
  EXPECT_NE(kept->id, u"b"_s);
  EXPECT_FALSE(kept->spaceId);
  EXPECT_FALSE(notes->findNote(u"a"_s));
  EXPECT_EQ(docs->cached(u"a"_s), nullptr);
  EXPECT_EQ(docs->cached(u"b"_s), nullptr);
  EXPECT_EQ(state->cursorFor(u"T"_s), 0);
  EXPECT_FALSE(engine->pulledSpaces().contains(u"T"_s));
}

// The run's own request for the spaces finds one gone (the account left it, or was taken
// off): its synced notes go in that run, not whenever another run comes.
TEST_F(SyncEngineSpacesTest, ASpaceTheRunFindsGoneIsLeftInThatRun) {
  withTeamSpace(false);
  runOnce();
  pulledNote(u"a"_s, u"synced words"_s, u"T"_s);
  spaces.onRefresh = [this] {
    if (spaces.spaces.size() > 1) spaces.spaces.removeLast();
  };
  runOnce();
  EXPECT_FALSE(notes->findNote(u"a"_s));
  EXPECT_EQ(docs->cached(u"a"_s), nullptr);
  EXPECT_FALSE(engine->pulledSpaces().contains(u"T"_s));
}

// Stopping a space: nothing moves while one of its notes has changes not yet synced; once all
// are synced each goes home as a seed snapshot, a space the server no longer has counts as
// deleted, and the space's cursor is forgotten.
TEST_F(SyncEngineSpacesTest, StoppingASpaceBringsItsSyncedNotesHome) {
  withTeamSpace();
  runOnce();
  state->advanceCursor(u"T"_s, 40);
  pulledNote(u"a"_s, u"synced words"_s, u"T"_s);
  pulledNote(u"b"_s, u"edited words"_s, u"T"_s);
  edit(u"b"_s, u"edited words, not sent yet"_s);
  client.pushes.clear();
  EXPECT_FALSE(testing::awaitTask(engine->stopSharingSpace(u"T"_s)));
  EXPECT_EQ((*notes->findNote(u"a"_s))->spaceId, u"T"_s);
  EXPECT_EQ((*notes->findNote(u"b"_s))->spaceId, u"T"_s);
  EXPECT_TRUE(client.pushes.isEmpty());
  EXPECT_TRUE(client.removedSpaces.isEmpty());

  notes->deleteForever(u"b"_s);
  client.failRemove = [] { throw ServerRefusal(404, u"no such space"_s); };
  EXPECT_TRUE(testing::awaitTask(engine->stopSharingSpace(u"T"_s)));
  EXPECT_FALSE((*notes->findNote(u"a"_s))->spaceId);
  ASSERT_EQ(client.pushes.size(), 1);
  EXPECT_EQ(client.pushes.first().spaceId, u"P"_s);
  EXPECT_EQ(client.pushes.first().from, u"T"_s);
  EXPECT_TRUE(client.pushes.first().snapshot.has_value());
  EXPECT_EQ(record(u"a"_s).spaceId, u"P"_s);
  EXPECT_EQ(state->cursorFor(u"T"_s), 0);
  EXPECT_FALSE(engine->pulledSpaces().contains(u"T"_s));

  // Any other refusal of the deletion passes on.
  withTeamSpace();
  pulledNote(u"c"_s, u"more words"_s, u"T"_s);
  client.failRemove = [] { throw ServerRefusal(403, u"owner-only"_s); };
  EXPECT_THROW(testing::awaitTask(engine->stopSharingSpace(u"T"_s)), ServerRefusal);
}

// A synced note whose record still waits to send edits is kept, unless the sharing controller
// reported the account removed from the space; a note whose record already went personal
// stays under its own id.
TEST_F(SyncEngineSpacesTest, WaitingEditsAndNotesAlreadyMovedOutWhenLeaving) {
  for (const bool removed : {false, true}) {
    fresh();
    withTeamSpace();
    runOnce();
    pulledNote(u"w"_s, u"waiting words"_s, u"T"_s);
    OutboxEntry waiting;
    waiting.id = u"e1"_s;
    waiting.spaceId = u"T"_s;
    waiting.ops = json::Array{};
    record(u"w"_s).outbox.append(waiting);
    pulledNote(u"m"_s, u"moved words"_s, u"T"_s, 0ms, u"P"_s);
    spaces.spaces.removeLast();
    if (removed) engine->spaceRemoved(u"T"_s);
    clock.advance(1500ms);
    engine->leaveGoneSpaces();

    const std::optional<Note> moved = notes->findNote(u"m"_s);
    ASSERT_TRUE(moved);
    EXPECT_FALSE((*moved)->spaceId);
    EXPECT_FALSE(moved->needsSync());
    EXPECT_NE(docs->cached(u"m"_s), nullptr);
    EXPECT_EQ(bodies().contains(u"waiting words"_s), !removed) << removed;
    EXPECT_FALSE(notes->findNote(u"w"_s));
  }
}

// Hidden on another device: the note leaves the list; shown again there: it comes back from
// its record.
TEST_F(SyncEngineSpacesTest, HiddenNotesFollowTheServersList) {
  withTeamSpace(false);
  runOnce();
  pulledNote(u"h"_s, u"hidden words"_s, u"T"_s);
  spaces.hidden.insert(u"T"_s, QStringList{u"h"_s});
  runOnce();
  EXPECT_FALSE(notes->findNote(u"h"_s));
  ASSERT_EQ(notes->dismissalSync().size(), 1);
  EXPECT_EQ(notes->dismissalSync().first().second.standing, DismissalStanding::synced);
  EXPECT_TRUE(client.hidden.isEmpty());

  spaces.hidden.insert(u"T"_s, QStringList{});
  runOnce();
  const std::optional<Note> back = notes->findNote(u"h"_s);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)->body, u"hidden words"_s);
  EXPECT_EQ((*back)->spaceId, u"T"_s);
  EXPECT_FALSE(back->needsSync());
  EXPECT_TRUE(notes->dismissed().isEmpty());
}

// An owner's move out of a team space that the server never heard of is queued again, once;
// a space whose count matches, or unread ops in the way, leave everything alone.
TEST_F(SyncEngineSpacesTest, UnsharesThatNeverWentUpAreFinished) {
  struct Case {
    const char *name;
    qint64 liveNotes;
    bool pendingOps;
    bool finished;
  };
  const QList<Case> cases{{"counts match", 0, false, false},
                          {"unread ops in the way", 1, true, false},
                          {"finished", 1, false, true}};
  for (const Case &c : cases) {
    fresh();
    client.logs.clear();
    spaces.live.clear();
    withTeamSpace(true);
    runOnce();
    ASSERT_TRUE(engine->pulledSpaces().contains(u"T"_s));
    spaces.live.insert(u"T"_s, c.liveNotes);
    pulledNote(u"u"_s, u"unshared words"_s, std::nullopt);
    client.noteKeys = {SpaceKeyEntry{crypto::MasterKey::wrapKey(QByteArray(32, 'c'), spaceKey), 1, 1, 1, u"u"_s}};
    if (c.pendingOps) {
      PulledOp op;
      op.seq = 5;
      op.spaceId = u"T"_s;
      op.noteId = u"other"_s;
      op.deviceId = u"dev-a"_s;
      op.epoch = 1;
      op.engine = u"fugue1"_s;
      client.logs.insert(u"T"_s, {op});
    }
    const int reads = client.keyReads;
    testing::awaitTask(engine->finishUnshares());
    EXPECT_EQ(client.keyReads, reads + (c.liveNotes > 0 ? 1 : 0)) << c.name;
    DocRecord &r = record(u"u"_s);
    if (c.finished) {
      ASSERT_EQ(r.outbox.size(), 1) << c.name;
      EXPECT_EQ(r.outbox[0].from, u"T"_s);
      EXPECT_EQ(r.outbox[0].spaceId, u"P"_s);
      EXPECT_TRUE(r.outbox[0].snapshot);
      EXPECT_EQ(r.spaceId, u"P"_s);
      // Done for this count: the next run does not ask again.
      testing::awaitTask(engine->finishUnshares());
      EXPECT_EQ(client.keyReads, reads + 1);
    } else {
      EXPECT_TRUE(r.outbox.isEmpty()) << c.name;
      EXPECT_EQ(r.spaceId, u"T"_s) << c.name;
    }
  }
}

}  // namespace
}  // namespace tuvo::sync::enginetest
