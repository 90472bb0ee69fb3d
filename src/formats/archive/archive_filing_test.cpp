// An archive's folders and tags came from outside: cycles, unknown parents, trees deeper than
// the store allows and repeated entries are filed within the store's rules, nothing hangs.
#include "formats/archive/archive_filing.h"

#include "formats/archive/import_plan.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Both stores sit on the same file and clock inherited from RecordStoreFixture, so its SetUp has
// to run before they are made.
class ArchiveFilingTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<FolderStore> folders;
  std::unique_ptr<TagStore> tags;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    folders = std::make_unique<FolderStore>(*file, clock);
    tags = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(folders->load());  // false: nothing stored yet
    (void)testing::waitFor(tags->load());
  }
  // The outcome is applied because applyArchiveFiling skips items with another outcome or without
  // a note. It takes only the id from the note, so the id can double as the body.
  static ImportItem filed(const QString &noteId, const std::optional<QString> &folder, QStringList tagIds = {}) {
    NoteData d;
    d.id = noteId;
    d.body = noteId;
    return {ImportOutcome::applied, Note(std::move(d)), false, {}, folder, std::move(tagIds)};
  }
};

TEST_F(ArchiveFilingTest, FoldersFromOutsideAreFiledWithinTheStoresRules) {
  ImportPlan plan;
  plan.mode = ImportMode::restore;
  // FolderMapper keeps the last entry listed for an id, so "a" becomes the top-level "Loop A
  // again" with "Loop B" under it. Listing the chain from d13 down to d0 makes the first lookup
  // climb its parents by recursion instead of finding them already mapped.
  QList<ManifestFolder> listed{{u"a"_s, u"Loop A"_s, u"b"_s}, {u"b"_s, u"Loop B"_s, u"a"_s},
                               {u"orphan"_s, u"Orphan"_s, u"nowhere"_s}, {u"a"_s, u"Loop A again"_s, std::nullopt}};
  // A chain of 14, parents listed after their children.
  for (int i = 13; i >= 0; --i)
    listed.append({u"d%1"_s.arg(i), u"Deep %1"_s.arg(i), i > 0 ? std::optional<QString>(u"d%1"_s.arg(i - 1)) : std::nullopt});
  plan.folders = listed;
  // t1 and t2 differ only in case, so both map to one local tag; n1 gets it once, with the teal of
  // the entry listed first.
  plan.tags = QList<ManifestTag>{{u"t1"_s, u"garden"_s, u"teal"_s}, {u"t2"_s, u"Garden"_s, u"rust"_s},
                                 {u"t3"_s, u"errands"_s, u"no such colour"_s}};
  // The tag id "unknown" has no mapping and is passed over while n1's other tags are still set.
  // The folder "missing" yields no local id, so n4 never reaches fileNotes.
  plan.items = {filed(u"n1"_s, u"a"_s, {u"t1"_s, u"t2"_s, u"t3"_s, u"unknown"_s}), filed(u"n2"_s, u"orphan"_s),
                filed(u"n3"_s, u"d13"_s), filed(u"n4"_s, u"missing"_s)};
  applyArchiveFiling(plan, *folders, *tags);

  const FolderTree &tree = folders->tree();
  EXPECT_TRUE(tree.checkInvariants());
  // a, b and orphan make 3 and d0 to d13 make 14; the second "a" must not add another.
  EXPECT_LE(tree.nodeCount(), 3 + 14) << "one folder at most for each listed id";
  for (const FolderNode &n : tree.allNodes()) EXPECT_LE(n.depth, FolderStore::kMaxDepth) << n.name.toStdString();
  EXPECT_TRUE(tree.shownFolderOfNote(u"n1"_s).has_value());
  const std::optional<QString> orphan = tree.shownFolderOfNote(u"n2"_s);
  ASSERT_TRUE(orphan);
  EXPECT_EQ(tree.node(*orphan)->name, u"Orphan"_s);
  EXPECT_FALSE(tree.node(*orphan)->parent) << "a parent the archive does not list: the top level";
  const std::optional<QString> deep = tree.shownFolderOfNote(u"n3"_s);
  ASSERT_TRUE(deep);
  // localOf stops climbing past kMaxDepth, and a folder that cannot be made passes on its parent's
  // id, so n3 is filed although the chain is longer than the tree allows.
  EXPECT_EQ(tree.node(*deep)->depth, FolderStore::kMaxDepth) << "the deepest folder the store allows";
  EXPECT_FALSE(tree.shownFolderOfNote(u"n4"_s)) << "a folder the archive does not list files nothing";
  // "Garden" is the tag "garden" (names are one tag whatever their case); an unknown colour
  // gets one of the palette's.
  QStringList names;
  for (const Tag &t : tags->tagsOf(u"n1"_s)) names.append(t.name.v);
  EXPECT_EQ(names, QStringList({u"garden"_s, u"errands"_s}));
  EXPECT_NE(tags->findByName(u"errands")->colour.v, u"no such colour"_s);
  EXPECT_EQ(tags->findByName(u"garden")->colour.v, u"teal"_s);
}

// plan.folders and plan.tags are both unset, so applyArchiveFiling returns before it opens a
// batch, even though n1 names a folder and a tag.
TEST_F(ArchiveFilingTest, AnArchiveWithoutFilingChangesNothing) {
  ImportPlan plan;
  plan.items = {filed(u"n1"_s, u"a"_s, {u"t1"_s})};
  applyArchiveFiling(plan, *folders, *tags);
  EXPECT_EQ(folders->tree().nodeCount(), 0);
  EXPECT_TRUE(tags->tags().isEmpty());
}

}  // namespace
}  // namespace tuvo
