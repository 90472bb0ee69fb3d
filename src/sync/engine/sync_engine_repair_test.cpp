#include "testing/sync/sync_engine_fixture.h"

namespace tuvo::sync::enginetest {
namespace {

class SyncEngineRepairTest : public SyncEngineTest {
protected:
  const Instant beforeCutOff = Instant::fromDateTime(QDateTime(QDate(2026, 9, 6), QTime(23, 0)));
  const Instant afterCutOff = Instant::fromDateTime(QDateTime(QDate(2026, 9, 7), QTime(1, 0)));

  // A note the server already holds: synced, with a seeded record (or none).
  void syncedNote(const QString &id, Instant edited, bool withRecord = true, const QString &spaceId = u"P"_s) {
    NoteData d;
    d.id = id;
    d.body = id + u" words"_s;
    d.createdAt = edited;
    d.updatedAt = edited;
    d.syncedAt = edited;
    if (spaceId != u"P"_s) d.spaceId = spaceId;
    notes->mergeNotes({Note(std::move(d))});
    if (!withRecord) return;
    DocRecord *made = docs->createRecord(id, spaceId);
    ASSERT_NE(made, nullptr);
    NoteDocFields fields;
    fields.text = id + u" words"_s;
    (void)made->document().update(fields, std::nullopt, edited.toMillis());
    made->seeded = true;
    docs->markDirty(id);
  }
  void oweRepair(const QStringList &spaceIds) {
    json::Array owed;
    for (const QString &id : spaceIds) owed.push_back(id);
    json::Object stored = file->get(u"sync.v1").isObject() ? file->get(u"sync.v1").toObject() : json::Object{};
    stored.insert(u"repairOwed"_s, owed);
    file->put(u"sync.v1"_s, stored);
    state->load();
  }
  [[nodiscard]] QStringList pushedNotes() const {
    QStringList ids;
    for (const NotePush &push : client.pushes)
      if (!ids.contains(push.noteId)) ids.append(push.noteId);
    ids.sort();
    return ids;
  }
};

// An owed repair resends the history of notes edited on or after the cut-off date only; a
// viewer's space leaves the repair set without sending anything.
TEST_F(SyncEngineRepairTest, RepairResendsOnlyNotesEditedSinceTheCutOff) {
  spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"V"_s, true, true, false, 1, false}};
  spaces.keys.insert(u"V"_s, QByteArray(32, 'v'));
  syncedNote(u"old"_s, beforeCutOff);
  syncedNote(u"new"_s, afterCutOff);
  syncedNote(u"viewed"_s, afterCutOff, true, u"V"_s);
  oweRepair({u"P"_s, u"V"_s});
  runOnce();
  EXPECT_EQ(pushedNotes(), QStringList{u"new"_s});
  EXPECT_FALSE(state->isRepairOwed(u"P"_s));
  EXPECT_FALSE(state->isRepairOwed(u"V"_s));
  EXPECT_TRUE(record(u"old"_s).outbox.isEmpty());

  // Done once: the next run sends nothing more.
  const qsizetype pushed = client.pushes.size();
  runOnce();
  EXPECT_EQ(client.pushes.size(), pushed);
}

// A rejoin resends every note of the personal space whatever its age, and seeds again synced
// notes that have no seeded record; it waits for the attachment check.
TEST_F(SyncEngineRepairTest, RejoinResendsEveryPersonalNoteAfterTheAttachmentCheck) {
  bool checked = false;
  int checks = 0;
  std::function<void()> repeat;
  attachmentCheck = [&](std::function<void()> again) {
    ++checks;
    if (!checked) repeat = std::move(again);
    return checked;
  };
  fresh();
  syncedNote(u"old"_s, beforeCutOff);
  syncedNote(u"lost"_s, beforeCutOff, false);
  state->setPersonalSpaceId(u"P"_s);
  state->setKeyGeneration(2);
  ASSERT_TRUE(state->rejoinOwed());
  runOnce();
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(client.pushes.isEmpty());
  EXPECT_TRUE(state->rejoinOwed());

  // The check succeeds and repeats the rejoin.
  checked = true;
  ASSERT_TRUE(repeat);
  repeat();
  settleEvents();
  pushDelayPasses();
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(pushedNotes(), (QStringList{u"lost"_s, u"old"_s}));
  EXPECT_FALSE(state->rejoinOwed());
  engine.reset();
}

}  // namespace
}  // namespace tuvo::sync::enginetest
