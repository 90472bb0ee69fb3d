// A note that left this device with a deletion before its space went (the owner stopped
// sharing it, taking the person off): once the space is gone, nothing sync kept of it stays.
#include "attachments/attachment.h"
#include "testing/sync/sync_engine_fixture.h"

#include <QFile>

namespace tuvo::sync::enginetest {
namespace {

class SyncLeftSpaceTest : public SyncEngineTest {
protected:
  void SetUp() override {
    SyncEngineTest::SetUp();
    spaces.spaces = {EngineSpace{u"P"_s}, EngineSpace{u"T"_s, true, false, false, 1, false}};
    spaces.keys.insert(u"T"_s, QByteArray(32, 's'));
  }
  static Attachment fileOf(const QString &hash, qsizetype offset) {
    return Attachment(offset, hash, QByteArray(32, 'k'), u"text/plain"_s, 3, std::nullopt, FileAttachment{u"a.txt"_s});
  }
  // A note of T as pulled, with two files: its record and the note list agree, its base is named.
  void sharedNote(const QString &id, const QString &hash, const QString &other) {
    const QString body = u"plan "_s + QChar(0xFFFC) + QChar(0xFFFC);
    DocRecord *made = docs->createRecord(id, u"T"_s);
    ASSERT_NE(made, nullptr);
    NoteDocFields fields;
    fields.text = body;
    fields.attachments = {fileOf(hash, 5).toJson(), fileOf(other, 6).toJson()};
    (void)made->document().update(fields, std::nullopt, clock.now().toMillis());
    made->seeded = true;
    docs->markDirty(id);
    waitFor(docs->flush());
    NoteData d;
    d.id = id;
    d.body = body;
    d.attachments = {fileOf(hash, 5), fileOf(other, 6)};
    d.createdAt = clock.now();
    d.updatedAt = clock.now();
    d.syncedAt = clock.now();
    d.spaceId = u"T"_s;
    notes->mergeNotes({Note(std::move(d))});
    state->setNoteBase(id, SavedNoteBase{u"0123456789abcdef"_s, false});
  }
};

TEST_F(SyncLeftSpaceTest, ANoteDeletedBeforeItsSpaceWentLeavesNothingBehind) {
  const QString hash = QString(64, u'a');
  const QString kept = QString(64, u'b');  // a note of this person's own holds it too
  QSet<QString> forgotten;
  forgetFiles = [&](QSet<QString> hashes) { forgotten.unite(hashes); };
  fresh();
  runOnce();
  state->advanceCursor(u"T"_s, 40);
  state->commitNow();
  sharedNote(u"t"_s, hash, kept);
  add(u"mine"_s, u"mine "_s + QChar(0xFFFC));
  notes->updateContent(u"mine"_s, u"mine "_s + QChar(0xFFFC), {}, QList<Attachment>{fileOf(kept, 5)}, std::nullopt, false);
  // The owner stopped sharing: the note came back as a deletion, then the space went.
  NoteTombstone stone;
  stone.id = u"t"_s;
  stone.deletedAt = clock.now();
  stone.syncedAt = clock.now();
  stone.spaceId = u"T"_s;
  notes->applyRemoteTombstones({stone});
  ASSERT_FALSE(notes->findNote(u"t"_s));
  spaces.spaces.removeLast();
  engine->leaveGoneSpaces();
  waitFor(docs->flush());

  EXPECT_EQ(docs->cached(u"t"_s), nullptr);
  EXPECT_FALSE(QFile::exists(docs->folder() + u"/t.json"_s));
  EXPECT_FALSE(state->cursors().contains(u"T"_s));
  EXPECT_FALSE(state->savedCursors().contains(u"T"_s));
  EXPECT_FALSE(state->noteBase(u"t"_s));
  EXPECT_TRUE(notes->tombstones().isEmpty());
  EXPECT_EQ(forgotten, QSet<QString>{hash});
}

}  // namespace
}  // namespace tuvo::sync::enginetest
