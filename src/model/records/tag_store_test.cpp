/*
 * Tests the tag records on their own, then the store over a file with a clock and scheduler the
 * tests control, and last the filter menu entries. Store tests call start() first, which creates
 * and loads the store, and use make() for tags whose id is all they need. States that the
 * operations refuse or cannot produce, such as old stamps or deletions from another device, are
 * written straight into the collections or passed in as remote records. Because the clock moves
 * only when told to, expected stamps can be exact.
 */
#include "model/records/tag_store.h"

#include "model/records/tag_filter_entries.h"

#include <QSignalSpy>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// All registers are stamped 1, so tests that compare tags by age rely on createdAt alone.
Tag tag(const QString &id, const QString &name, qint64 createdAt, qint64 order = 0, const QString &colour = u"none"_s) {
  return Tag{id, {name, 1}, {colour, 1}, {order, 1}, createdAt, {}};
}

class TagStoreTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  // Waits for the load and gives its result, which is false when the file holds no tags yet.
  bool start() {
    store = std::make_unique<TagStore>(*file, clock);
    return testing::waitFor(store->load());
  }
  // On failure the test is marked failed but goes on, with an empty id.
  QString make(const QString &name) {
    auto t = store->createTag(name);
    EXPECT_TRUE(t);
    return t ? t->id : QString();
  }
  [[nodiscard]] QStringList tagNamesOf(const QString &noteId) const {
    QStringList out;
    for (const Tag &t : store->tagsOf(noteId)) out.append(t.name.v);
    return out;
  }
};

TEST(TagRecordTest, ReadersAndOrder) {
  auto t = Tag::fromJson(json::parse(uR"({"id":"t","name":{"v":"  )"_s + QString(40, u'x') +
                                     uR"(","at":-5},"colour":{"v":"teal","at":1},"order":{"v":1,"at":1},"createdAt":1})"_s),
                         u"t"_s);
  ASSERT_TRUE(t);
  // Two spaces and 40 letters make 42 code points; the first 32 are the spaces and 30 letters. The
  // negative stamp is accepted as well.
  EXPECT_EQ(t->name.v, u"  "_s + QString(30, u'x'));  // cut, not trimmed; no stamp bound
  // The reader takes an empty name and an unknown colour, both of which createTag would not store.
  EXPECT_TRUE(Tag::fromJson(json::parse(uR"({"id":"t","name":{"v":"","at":1},"colour":{"v":"?","at":1},"order":{"v":1,"at":1},"createdAt":1})"_s), u"t"_s));
  // One entry of the wrong type in the order list refuses the whole record, as does a register
  // that is not a boolean.
  EXPECT_FALSE(NoteTags::fromJson(json::parse(uR"({"noteId":"n","tags":{},"order":{"v":["a",1],"at":1}})"_s)));
  EXPECT_FALSE(NoteTags::fromJson(json::parse(uR"({"noteId":"n","tags":{"a":{"v":"yes","at":1}},"order":{"v":[],"at":1}})"_s)));

  auto set = NoteTags::fromJson(json::parse(
      uR"({"noteId":"n","tags":{"a":{"v":true,"at":9},"b":{"v":true,"at":9},"c":{"v":true,"at":5},"d":{"v":true,"at":3},"e":{"v":false,"at":1}},"order":{"v":["b","a","b","e"],"at":1}})"_s));
  ASSERT_TRUE(set);
  // The list b, a, b, e gives b and a: the repeat counts once and e is false. The unlisted c and d
  // follow by stamp, d at 3 before c at 5.
  EXPECT_EQ(set->orderedTagIds(), (QStringList{u"b"_s, u"a"_s, u"d"_s, u"c"_s}));
}

TEST(TagRecordTest, NoteTagsMergeTakesEachRegisterFromEitherSide) {
  const NoteTags first{u"n"_s, {{u"a"_s, {true, 5}}, {u"b"_s, {false, 9}}}, {{u"a"_s}, 5}, {{u"x"_s, 1}}};
  const NoteTags second{u"other"_s, {{u"b"_s, {true, 7}}, {u"c"_s, {true, 1}}}, {{u"c"_s, u"a"_s}, 6}, {}};
  const NoteTags m = NoteTags::merge(first, second);
  EXPECT_EQ(m.noteId, u"n"_s);
  // False at 9 beats true at 7, so a tag taken off later stays off.
  EXPECT_EQ(*m.tag(u"b"_s), (StampedValue<bool>{false, 9}));
  EXPECT_TRUE(m.tag(u"c"_s)->v);
  // The order is a single register: the list stamped 6 replaces the one stamped 5 as a whole.
  EXPECT_EQ(m.order.v, (QStringList{u"c"_s, u"a"_s}));
  EXPECT_EQ(m.orderedTagIds(), (QStringList{u"c"_s, u"a"_s}));
  EXPECT_EQ(m.unknown.value(u"x"), json::Value(1));
}

TEST_F(TagStoreTest, MissingKeyWritesEmptyStructures) {
  // Loading reports false, yet the empty structure is written out.
  EXPECT_FALSE(start());
  EXPECT_EQ(stored(u"tags.v1"), uR"({"tags":[],"notes":[],"unknown":[]})"_s);
}

TEST_F(TagStoreTest, CreateFindRenameReorder) {
  start();
  // One code point over the limit of 32.
  EXPECT_FALSE(store->createTag(QString(33, u'x')));
  EXPECT_FALSE(store->createTag(u" \t "_s));
  // 35 characters as typed, but 32 once trimmed, so the name is accepted.
  const auto long32 = store->createTag(u"  "_s + QString(32, u'y') + u" "_s);
  ASSERT_TRUE(long32);
  EXPECT_EQ(long32->name.v, QString(32, u'y'));
  // With no tags yet all counts are zero, so the first colour is taken.
  EXPECT_EQ(long32->colour.v, u"mustard"_s);
  EXPECT_EQ(long32->order.v, 0);

  const QString ideas = make(u"ideas"_s);
  EXPECT_EQ(store->createTag(u"Ideas"_s)->id, ideas);  // the existing tag
  const QString third = make(u"third"_s);
  EXPECT_EQ(store->tagRecords().liveValue(third)->colour.v, u"olive"_s);  // mustard, rust taken

  // Names are compared without case, so this collides with "third"; the next line changes just the
  // case of the tag's own name and passes.
  EXPECT_FALSE(store->renameTag(ideas, u"THIRD"_s));
  EXPECT_TRUE(store->renameTag(ideas, u"IDEAS"_s));
  EXPECT_EQ(store->tagRecords().liveValue(ideas)->name.v, u"IDEAS"_s);

  // Order values 0, 5, 2: a new tag gets 6.
  Tag t = *store->tagRecords().liveValue(ideas);
  t.order = {5, t.order.at + 1};
  store->tagRecords().put(ideas, t, nowMs());
  t = *store->tagRecords().liveValue(third);
  t.order = {2, t.order.at + 1};
  store->tagRecords().put(third, t, nowMs());
  // The highest order value counts, not that of the tag made last.
  EXPECT_EQ(store->createTag(u"new"_s)->order.v, 6);

  store->reorderTags({third, u"missing"_s, ideas});
  EXPECT_EQ(store->tagRecords().liveValue(third)->order.v, 0);
  // The missing id uses up position 1, so the third entry gets 2.
  EXPECT_EQ(store->tagRecords().liveValue(ideas)->order.v, 2);
}

TEST_F(TagStoreTest, SetNoteTagsRefusalsAndNoOps) {
  start();
  QStringList all;
  // 21 tags, one more than a note may have.
  for (int i = 0; i < 21; ++i) all.append(make(u"t"_s + QString::number(i)));
  const QString gone = make(u"gone"_s);
  store->tagRecords().remove(gone, nowMs());

  const QString before = stored(u"tags.v1");
  EXPECT_FALSE(store->setNoteTags(u"n"_s, all));                                  // 21
  EXPECT_FALSE(store->setNoteTags(u"n"_s, {all[0], all[0]}));                     // twice
  EXPECT_FALSE(store->setNoteTags(u"n"_s, {all[0], gone}));                       // deleted
  EXPECT_FALSE(store->noteTagSets().entry(u"n"_s));
  EXPECT_EQ(stored(u"tags.v1"), before);
  // Exactly 20 is still allowed.
  EXPECT_TRUE(store->setNoteTags(u"n"_s, all.mid(0, 20)));

  EXPECT_TRUE(store->setNoteTags(u"m"_s, {all[0], all[1]}));
  const QString once = json::encode(store->noteTagSets().toJson());
  QSignalSpy spy(store.get(), &Observable::changed);
  // With the clock moved on, a needless new stamp would show up in the comparison below.
  clock.advance(std::chrono::seconds(5));
  EXPECT_TRUE(store->setNoteTags(u"m"_s, {all[0], all[1]}));
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(json::encode(store->noteTagSets().toJson()), once);

  // Another order rewrites only the order register.
  const NoteTags old = *store->noteTagSets().liveValue(u"m"_s);
  EXPECT_TRUE(store->setNoteTags(u"m"_s, {all[1], all[0]}));
  const NoteTags now = *store->noteTagSets().liveValue(u"m"_s);
  // Both tags were already set on a live record, so their registers keep value and stamp.
  EXPECT_EQ(now.tags, old.tags);
  EXPECT_NE(now.order, old.order);
  EXPECT_EQ(tagNamesOf(u"m"_s), (QStringList{u"t1"_s, u"t0"_s}));

  // Taking one off keeps a false register.
  EXPECT_TRUE(store->setNoteTags(u"m"_s, {all[0]}));
  // The register has to remain: without it, a merge with a device that still has the tag set would
  // bring it back.
  EXPECT_FALSE(store->noteTagSets().liveValue(u"m"_s)->tag(all[1])->v);
}

TEST_F(TagStoreTest, DeletedElsewhereGetsFreshRegisters) {
  start();
  const QString a = make(u"a"_s);
  store->setNoteTags(u"n"_s, {a});
  const qint64 firstAt = store->noteTagSets().liveValue(u"n"_s)->tag(a)->at;
  // Puts the deletion 100 ms ahead of the clock, as a device with a faster clock could.
  store->noteTagSets().applyRemoteDeletion(u"n"_s, firstAt + 100);
  EXPECT_TRUE(store->setNoteTags(u"n"_s, {a}));
  const auto *e = &entryOf(store->noteTagSets(), u"n"_s);
  EXPECT_FALSE(e->deleted);
  // The record's time, firstAt + 100, is later than now, so the new stamp is one past it.
  EXPECT_EQ(e->payload.tag(a)->at, firstAt + 101);  // after the tombstone, although the clock stood still
}

TEST_F(TagStoreTest, OversizedSetDropsOldestFalseRegistersFirst) {
  start();
  const QString live = make(u"live"_s);
  // The live tag has the oldest stamp of all, which shows that being set on the note protects it,
  // not its age.
  NoteTags set{u"n"_s, {{live, {true, 1}}}, {{live}, 1}, {}};
  // Ids of equal length with stamps 100 to 219, so the number in an id tells its age.
  for (int i = 0; i < 120; ++i) set.tags.append({u"old-tag-"_s + QString::number(i).rightJustified(3, u'0'), {false, 100 + i}});
  store->putNoteTags(set, nowMs());
  const NoteTags kept = *store->noteTagSets().liveValue(u"n"_s);
  EXPECT_LE(jsonText(kept.toJson()).toUtf8().size(), TagStore::kMaxNoteTagBytes);
  EXPECT_TRUE(kept.tag(live) && kept.tag(live)->v);
  EXPECT_FALSE(kept.tag(u"old-tag-000"_s));                 // oldest gone
  EXPECT_TRUE(kept.tag(u"old-tag-119"_s));                  // newest kept
  // True registers of live tags are never dropped, whatever the size.
  NoteTags big{u"b"_s, {}, {{}, 1}, {}};
  for (int i = 0; i < 100; ++i) {
    const QString id = make(u"tag number "_s + QString::number(i));
    big.tags.append({id, {true, 1}});
  }
  store->putNoteTags(big, nowMs());
  // Nothing here may be dropped, so all 100 registers are stored whatever size they come to.
  EXPECT_EQ(store->noteTagSets().liveValue(u"b"_s)->tags.size(), 100);

  // Registers of tags deleted over 30 days ago leave at the next write.
  const QString dead = make(u"dead"_s);
  store->tagRecords().remove(dead, nowMs());
  NoteTags withDead{u"d"_s, {{dead, {true, 1}}}, {{dead}, 1}, {}};
  // The limit now equals the time given to the removal, and a deletion exactly at the limit is
  // still kept.
  store->putNoteTags(withDead, nowMs() + TagStore::kDeletedTagGraceMs);
  EXPECT_TRUE(store->noteTagSets().liveValue(u"d"_s)->tag(dead));
  store->putNoteTags(withDead, nowMs() + TagStore::kDeletedTagGraceMs + 2);
  EXPECT_FALSE(store->noteTagSets().liveValue(u"d"_s)->tag(dead));
  // The id leaves the order list together with its register.
  EXPECT_TRUE(store->noteTagSets().liveValue(u"d"_s)->order.v.isEmpty());
}

TEST_F(TagStoreTest, DuplicateNamesFoldIntoTheEarlierTag) {
  start();
  store->applyRemoteTag(tag(u"w1"_s, u"Work"_s, 10), 10);
  // The trailing space and the small letter do not make it another name; created at 20 against 10,
  // it is the one to be folded.
  store->applyRemoteTag(tag(u"w2"_s, u"work "_s, 20), 20);
  store->applyRemoteTag(tag(u"x"_s, u"other"_s, 30), 30);
  // The duplicate is listed first and has the newer register, so both the stamp and the place
  // carried over to w1 can be checked.
  store->applyRemoteNoteTags(
      NoteTags{u"n"_s, {{u"w2"_s, {true, 50}}, {u"x"_s, {true, 1}}, {u"w1"_s, {true, 40}}}, {{u"w2"_s, u"x"_s, u"w1"_s}, 7}, {}},
      60);
  store->applyRemoteNoteTags(NoteTags{u"f"_s, {{u"w2"_s, {false, 5}}}, {{}, 1}, {}}, 60);
  EXPECT_TRUE(store->mergeDuplicates());
  store->commit();
  EXPECT_TRUE(entryOf(store->tagRecords(), u"w2"_s).deleted);
  // The removal is marked as a local change still to be synced.
  EXPECT_TRUE(entryOf(store->tagRecords(), u"w2"_s).dirty);
  const NoteTags n = *store->noteTagSets().liveValue(u"n"_s);
  EXPECT_EQ(*n.tag(u"w1"_s), (StampedValue<bool>{true, 50}));  // the newer of the two
  EXPECT_EQ(*n.tag(u"w2"_s), (StampedValue<bool>{false, 51}));
  // w2 at the front becomes w1, x follows, and the old w1 at the end is already there.
  EXPECT_EQ(n.order.v, (QStringList{u"w1"_s, u"x"_s}));
  EXPECT_EQ(n.order.at, 8);
  // Only a false register of the duplicate: left as it was.
  EXPECT_FALSE(entryOf(store->noteTagSets(), u"f"_s).dirty);
  // Deleted tags are not compared by name, so a second run finds nothing to fold.
  EXPECT_FALSE(store->mergeDuplicates());
}

TEST_F(TagStoreTest, LoadUnknownRecordsAndReset) {
  // Besides proper entries this holds a note record whose noteId differs from its key, an unknown
  // record without a time, and one id listed twice.
  writeFile(uR"({"tags.v1":{"tags":[
    {"key":"t","updatedAt":1,"payload":{"id":"t","name":{"v":"a","at":1},"colour":{"v":"rose","at":1},"order":{"v":0,"at":1},"createdAt":1}},
    {"key":"gone","updatedAt":2,"deleted":true,"payload":{"id":"gone","name":{"v":"g","at":1},"colour":{"v":"rose","at":1},"order":{"v":1,"at":1},"createdAt":1}}],
    "notes":[{"key":"n","updatedAt":1,"deleted":true,"payload":{"noteId":"n","tags":{},"order":{"v":[],"at":1}}},
             {"key":"m","updatedAt":1,"payload":{"noteId":"m","tags":{"t":{"v":true,"at":1}},"order":{"v":["t"],"at":1}}},
             {"key":"x","updatedAt":1,"payload":{"noteId":"y","tags":{},"order":{"v":[],"at":1}}}],
    "unknown":[{"id":"r1","updatedAt":5},{"id":"r2"},{"id":"r1","updatedAt":3}]}})"_s);
  EXPECT_TRUE(start());
  // n and m load, n as a deleted entry; x is refused because its payload names y.
  EXPECT_EQ(store->noteTagSets().size(), 2);
  ASSERT_EQ(store->unknownRecords().size(), 1);
  // The later row for r1 has the older time 3, so 5 stands.
  EXPECT_EQ(store->unknownRecords()[0].second, 5);
  EXPECT_TRUE(store->noteUnknownRecord(u"r1"_s, 9));
  EXPECT_FALSE(store->noteUnknownRecord(u"r1"_s, 9));

  QSignalSpy changed(store.get(), &Observable::changed);
  store->resetLocal();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(entryOf(store->tagRecords(), u"gone"_s).deleted);
  // The deleted tag stays but is not queued for sync, while the live tag and the live note record
  // are.
  EXPECT_FALSE(entryOf(store->tagRecords(), u"gone"_s).dirty);
  EXPECT_TRUE(entryOf(store->tagRecords(), u"t"_s).dirty);
  // Deleted note records go entirely, unlike deleted tags.
  EXPECT_FALSE(store->noteTagSets().entry(u"n"_s));
  EXPECT_TRUE(entryOf(store->noteTagSets(), u"m"_s).dirty);
  EXPECT_EQ(file->get(u"tags.v1")[u"unknown"], json::Value(json::Array{}));
}

TEST_F(TagStoreTest, BatchHoldsTheSaveButNotTheNotification) {
  start();
  scheduler.advance(std::chrono::seconds(1));
  QSignalSpy changed(store.get(), &Observable::changed);
  store->beginBatch();
  store->applyRemoteTag(tag(u"t"_s, u"a"_s, 1), 1);
  EXPECT_EQ(changed.count(), 1);
  // The listener has heard of the tag, but the stored text is still the empty one.
  EXPECT_EQ(stored(u"tags.v1"), uR"({"tags":[],"notes":[],"unknown":[]})"_s);
  store->endSyncBatch();
  // Ending the batch saves without announcing the same change a second time.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(file->get(u"tags.v1")[u"tags"].toArray().size(), 1);
}

TEST_F(TagStoreTest, FilterEntriesOfferPresentAndUnusedTags) {
  start();
  const QString read = make(u"Read"_s), work = make(u"Work"_s), unused = make(u"Unused"_s),
                trash = make(u"Trash only"_s);
  // Written directly to the collection, past the colour name check in setTagColour.
  Tag odd = *store->tagRecords().liveValue(unused);
  odd.colour = {u"magenta"_s, odd.colour.at + 1};
  store->tagRecords().put(unused, odd, nowMs());
  store->setNoteTags(u"a"_s, {read, work});
  store->setNoteTags(u"b"_s, {read});
  store->setNoteTags(u"archived"_s, {work});
  store->setNoteTags(u"trashed"_s, {trash});
  // The trashed note is in neither set, so its tag is used but not present and drops out, leaving
  // three of four tags.
  const auto entries = tagFilterEntries(*store, QSet<QString>{u"a"_s, u"b"_s}, QSet<QString>{u"a"_s, u"b"_s, u"archived"_s});
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].tag.id, read);
  EXPECT_EQ(entries[0].count, 2);
  // Work is on a and on the archived note; the latter is present but not shown, so it does not add
  // to the count.
  EXPECT_EQ(entries[1].count, 1);
  EXPECT_EQ(entries[2].tag.id, unused);
  EXPECT_EQ(entries[2].count, 0);
  EXPECT_EQ(entries[2].tag.colour.v, u"magenta"_s);  // kept as it came
}

}  // namespace
}  // namespace tuvo
