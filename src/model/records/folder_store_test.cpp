/*
 * Checks folder records, the tree built from them, and the store that edits and syncs them. The
 * record and tree tests use literal values: `folder` makes one record, and FolderTree::build turns
 * a list of them plus a note-to-folder map into the shown hierarchy. The store tests share a
 * fixture whose `start` has to run first, since it creates the store the other helpers
 * dereference. They then edit through the store or feed it records as sync would, and read the
 * outcome back from the tree or the raw entries.
 */
#include "model/records/folder_store.h"

#include <QSignalSpy>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Only the parent's stamp can be chosen; name and deleted flag are stamped 1, so merges of two
// such records tie on them unless a test changes a stamp. An empty name falls back to the id,
// which makes sorting by name follow the ids.
Folder folder(const QString &id, const std::optional<QString> &parent, qint64 parentAt = 1, bool deleted = false,
              const QString &name = {}, qint64 createdAt = 1) {
  return Folder{id, {name.isEmpty() ? id : name, 1}, {parent, parentAt}, {deleted, 1}, createdAt, {}};
}

QStringList nodeIds(const QList<FolderNode> &nodes) {
  QStringList out;
  for (const auto &n : nodes) out.append(n.id);
  return out;
}

TEST(FolderRecordTest, ReadersCleanCutAndReject) {
  // `key` stands for the key the record is stored under; a reader has to find the same id inside
  // the record.
  auto read = [](const QString &text, const QString &key = u"f"_s) { return Folder::fromJson(json::parse(text), key); };
  const QString seventy = QString(70, u'x');
  auto f = read(u"{\"id\":\"f\",\"name\":{\"v\":\"  "_s + seventy + u"\",\"at\":1},\"parent\":{\"v\":null,\"at\":1},"
                u"\"deleted\":{\"v\":false,\"at\":1},\"createdAt\":1}"_s);
  ASSERT_TRUE(f);
  // The two leading spaces are trimmed before the cut, so 64 of the 70 letters remain rather than
  // 62.
  EXPECT_EQ(f->name.v, QString(64, u'x'));
  // A name of nothing but control characters, separators and spaces cleans down to empty, and that
  // rejects the whole record.
  EXPECT_FALSE(read(uR"({"id":"f","name":{"v":"\u0001 \u2028 ","at":1},"parent":{"v":null,"at":1},"deleted":{"v":false,"at":1},"createdAt":1})"_s));
  EXPECT_FALSE(read(uR"({"id":"g","name":{"v":"a","at":1},"parent":{"v":null,"at":1},"deleted":{"v":false,"at":1},"createdAt":1})"_s));
  // The stamp is 2^53, just past the range in which a double holds every integer exactly, so the
  // record is refused.
  EXPECT_FALSE(read(uR"({"id":"f","name":{"v":"a","at":9007199254740992},"parent":{"v":null,"at":1},"deleted":{"v":false,"at":1},"createdAt":1})"_s));
  auto tabbed = read(uR"({"id":"f","name":{"v":"a\tb","at":1},"parent":{"v":"p","at":1},"deleted":{"v":false,"at":1},"createdAt":1,"extra":1})"_s);
  ASSERT_TRUE(tabbed);
  EXPECT_EQ(tabbed->name.v, u"a b"_s);
  // The unknown field survives the round trip, and `kind` is written although the input had none.
  EXPECT_EQ(json::encode(tabbed->toJson()),
            uR"({"extra":1,"id":"f","kind":"folder","name":{"v":"a b","at":1},"parent":{"v":"p","at":1},"deleted":{"v":false,"at":1},"createdAt":1})"_s);

  // A filing needs a folder. Taking a note out of its folder is expressed by a tombstone, not by a
  // null value.
  EXPECT_FALSE(NoteFolderEntry::fromJson(json::parse(uR"({"noteId":"n","folder":{"v":null,"at":1}})"_s)));
  EXPECT_TRUE(NoteFolderEntry::fromJson(json::parse(uR"({"noteId":"n","folder":{"v":"f","at":1}})"_s)));

  // Merge: earlier createdAt, later registers, greater text on equal stamps.
  Folder a = folder(u"f"_s, u"p"_s, 5, false, u"alpha"_s, 10);
  Folder b = folder(u"f"_s, u"q"_s, 5, true, u"beta"_s, 3);
  // Name and parent still tie (1 and 1, 5 and 5) and fall to the greater text; the deleted flag
  // alone is decided by time, 2 against 1.
  b.deleted.at = 2;
  const Folder m = Folder::merge(a, b);
  EXPECT_EQ(m.createdAt, 3);
  EXPECT_EQ(m.parent.v, u"q"_s);
  EXPECT_EQ(m.name.v, u"beta"_s);
  EXPECT_TRUE(m.deleted.v);
}

TEST(FolderTreeTest, CyclesAreCutAtTheOlderParentRegister) {
  // A in B (register at 5), B in A (register at 3): B's link is cut.
  auto tree = FolderTree::build({folder(u"A"_s, u"B"_s, 5), folder(u"B"_s, u"A"_s, 3)}, {});
  EXPECT_EQ(tree.cutFolders(), QSet<QString>{u"B"_s});
  EXPECT_EQ(nodeIds(tree.topLevel()), QStringList{u"B"_s});
  EXPECT_EQ(tree.node(u"A"_s)->parent, u"B"_s);
  EXPECT_EQ(tree.node(u"A"_s)->depth, 2);
  EXPECT_TRUE(tree.checkInvariants());

  // Equal stamps: the smaller id; a folder that is its own parent; an unknown parent.
  tree = FolderTree::build({folder(u"x"_s, u"y"_s, 1), folder(u"y"_s, u"z"_s, 1), folder(u"z"_s, u"x"_s, 1),
                            folder(u"self"_s, u"self"_s), folder(u"orphan"_s, u"missing"_s)},
                           {});
  // x → y → z → x ties at stamp 1, so x, the smallest id, loses its link. `self` is a loop of one.
  // `orphan` is top level too but is not listed as cut, because its parent was not found and no
  // link existed.
  EXPECT_EQ(tree.cutFolders(), (QSet<QString>{u"x"_s, u"self"_s}));
  EXPECT_EQ(nodeIds(tree.topLevel()), (QStringList{u"orphan"_s, u"self"_s, u"x"_s}));
  // With x at the top, z hangs under x and y under z, which gives 1, 2, 3.
  EXPECT_EQ(tree.node(u"y"_s)->depth, 3);
  EXPECT_TRUE(tree.checkInvariants());
}

TEST(FolderTreeTest, DeletedFoldersAreSkippedOver) {
  const QList<Folder> folders{folder(u"A"_s, std::nullopt), folder(u"B"_s, u"A"_s, 1, true),
                              folder(u"C"_s, u"B"_s), folder(u"T"_s, std::nullopt, 1, true),
                              folder(u"D"_s, u"T"_s)};
  // B is deleted inside A, T is deleted at the top level, and n3 names a folder that has no
  // record, so the three filings take three different ways through the lookup.
  const auto tree = FolderTree::build(folders, {{u"n1"_s, u"B"_s}, {u"n2"_s, u"T"_s}, {u"n3"_s, u"gone"_s}});
  EXPECT_EQ(tree.node(u"C"_s)->parent, u"A"_s);
  EXPECT_EQ(tree.node(u"C"_s)->depth, 2);
  EXPECT_FALSE(tree.node(u"B"_s));
  EXPECT_EQ(tree.shownFolderOf(u"B"_s), u"A"_s);
  EXPECT_EQ(tree.shownFolderOfNote(u"n1"_s), u"A"_s);
  // T is deleted and has no parent, so the climb finds no live folder to show the note in.
  EXPECT_FALSE(tree.shownFolderOfNote(u"n2"_s));  // under "My notes"
  EXPECT_FALSE(tree.shownFolderOfNote(u"n3"_s));
  EXPECT_EQ(nodeIds(tree.topLevel()), (QStringList{u"A"_s, u"D"_s}));
  EXPECT_EQ(nodeIds(tree.ancestors(u"C"_s)), (QStringList{u"A"_s, u"C"_s}));
  EXPECT_TRUE(tree.ancestors(u"nope"_s).isEmpty());
  EXPECT_EQ(tree.subtreeHeight(u"A"_s), 2);
  EXPECT_TRUE(tree.isInside(u"C"_s, u"A"_s));
  EXPECT_FALSE(tree.isInside(u"A"_s, u"C"_s));
  EXPECT_EQ(folderDisplayName(tree, u"A"_s), u"\u201CA\u201D"_s);
  // The name lookup does not climb: B has no node and reads as "My notes", although its notes are
  // shown in A. To name the place where something is shown, resolve it with shownFolderOf first.
  EXPECT_EQ(folderDisplayName(tree, u"B"_s), u"My notes"_s);
}

TEST(FolderTreeTest, ChildrenSortAndRowsCountSubfolders) {
  const QList<Folder> folders{folder(u"p"_s, std::nullopt), folder(u"1"_s, u"p"_s, 1, false, u"beta"_s, 1),
                              folder(u"2"_s, u"p"_s, 1, false, u"Alpha"_s, 2),
                              folder(u"3"_s, u"p"_s, 1, false, u"alpha"_s, 3)};
  const auto tree = FolderTree::build(folders, {{u"a"_s, u"3"_s}, {u"b"_s, u"p"_s}, {u"d"_s, u"3"_s}});
  // "Alpha" and "alpha" are equal without case, so createdAt decides, 2 before 3; "beta" comes
  // last although it is the oldest.
  EXPECT_EQ(nodeIds(tree.childrenOf(u"p"_s)), (QStringList{u"2"_s, u"3"_s, u"1"_s}));

  auto make = [](const QString &id, bool drawing = false) {
    NoteData data;
    data.id = id;
    if (drawing) data.drawing = Drawing{};
    return Note(std::move(data));
  };
  const Note a = make(u"a"_s), b = make(u"b"_s), c = make(u"c"_s), d = make(u"d"_s, true);
  const QList<Note> notes{a, b, c, d};
  EXPECT_EQ(tree.notesIn(notes, std::nullopt).size(), 1);  // c
  // Asking for no folder together with its subfolders gives an empty list, not every note.
  EXPECT_TRUE(tree.notesIn(notes, std::nullopt, true).isEmpty());
  EXPECT_EQ(tree.notesIn(notes, u"p"_s, true).size(), 2);  // d carries a drawing

  const auto rows = tree.groupNotes(notes, {u"p"_s});
  // Only p is open, so the rows are p, its children 2, 3 and 1, then p's own note b. The count of
  // p is 2: b itself and a from folder 3. The drawing d is left out of counts and rows alike.
  ASSERT_EQ(rows.size(), 5);
  const auto &top = std::get<FolderRow>(rows[0]);
  EXPECT_EQ(top.count, 2);
  EXPECT_FALSE(top.empty);
  EXPECT_EQ(std::get<FolderRow>(rows[1]).node.id, u"2"_s);
  EXPECT_TRUE(std::get<FolderRow>(rows[1]).empty);
  EXPECT_EQ(std::get<FolderRow>(rows[2]).count, 1);
  EXPECT_FALSE(std::get<FolderRow>(rows[2]).open);
  EXPECT_EQ(std::get<FolderNoteRow>(rows[4]).note->id, u"b"_s);
  EXPECT_EQ(std::get<FolderNoteRow>(rows[4]).depth, 2);
  // A closed folder gives just its own row, and the unfiled note c gets none.
  EXPECT_EQ(tree.groupNotes(notes, {}).size(), 1);
}

class FolderStoreTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<FolderStore> store;
  // Passes on what `load` reports, which is false when nothing was stored yet; most tests start
  // that way and ignore it. A second call would replace the store.
  bool start() {
    store = std::make_unique<FolderStore>(*file, clock);
    return testing::waitFor(store->load());
  }
  // A refusal fails the test without stopping it and gives an empty id, so later failures in the
  // same test may only be consequences.
  QString make(const QString &name, const std::optional<QString> &parent = std::nullopt) {
    auto node = store->createFolder(name, parent);
    EXPECT_TRUE(node) << name.toStdString();
    return node ? node->id : QString();
  }
  // A chain of n nested folders; returns the deepest id.
  QString chain(int n, const QString &prefix) {
    // Starts without a parent, so the first folder is top level. `n` has to be at least 1, because
    // the result dereferences the last id made.
    std::optional<QString> parent;
    for (int i = 0; i < n; ++i) parent = make(prefix + QString::number(i), parent);
    return *parent;
  }
};

TEST_F(FolderStoreTest, MissingKeyWritesEmptyStructures) {
  EXPECT_FALSE(start());
  EXPECT_EQ(stored(u"folders.v1"), uR"({"folders":[],"notes":[]})"_s);
  EXPECT_EQ(store->freeSlots(), FolderStore::kMaxRecords);
}

TEST_F(FolderStoreTest, RefusalTable) {
  start();
  const QString work = make(u"work"_s);
  const QString deep9 = chain(9, u"d"_s);
  const QString deep10 = make(u"ten"_s, deep9);
  const QString old = make(u"old"_s);
  Folder oldFolder = *store->folders().liveValue(old);
  // Deletion is a register inside the record here. The entry itself is not tombstoned, so the
  // store still holds the folder but has to treat it as gone.
  oldFolder.deleted = {true, nowMs() + 1};
  store->putFolder(oldFolder);
  QString astral;
  // Each of these characters takes two UTF-16 units, so the name has a QString size of 128 but 64
  // code points. It passes only because the limit counts code points.
  for (int i = 0; i < 64; ++i) astral += u"\U0001F600"_s;

  // `got` is empty when the step is allowed, so one comparison covers both acceptance and refusal.
  // The check calls run while the table is being built, on the folders made above.
  const struct {
    const char *name;
    std::optional<FolderRefusal> got, want;
  } cases[] = {
      {"empty", store->checkNewFolder(u" \u0001\t "_s, std::nullopt), FolderRefusal::emptyName},
      {"65 code points", store->checkNewFolder(QString(65, u'a'), std::nullopt), FolderRefusal::longName},
      {"64 astral", store->checkNewFolder(astral, std::nullopt), std::nullopt},
      {"taken ignoring case", store->checkNewFolder(u"Work"_s, std::nullopt), FolderRefusal::nameTaken},
      {"deleted name free", store->checkNewFolder(u"OLD"_s, std::nullopt), std::nullopt},
      {"rename own case", store->checkRename(work, u"WORK"_s), std::nullopt},
      {"depth 10 ok", store->checkNewFolder(u"x"_s, deep9), std::nullopt},
      {"depth 11", store->checkNewFolder(u"x"_s, deep10), FolderRefusal::tooDeep},
      {"into itself", store->checkMove(store->tree().ancestors(deep9).first().id, deep9),
       FolderRefusal::intoItself},
      {"gone parent", store->checkNewFolder(u"x"_s, old), FolderRefusal::gone},
      {"gone folder", store->checkRename(old, u"y"_s), FolderRefusal::gone},
      {"filing into deleted", store->checkFiling({u"n"_s}, old), FolderRefusal::gone},
      {"move to top never too deep", store->checkMove(deep10, std::nullopt), std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
  EXPECT_EQ(folderRefusalText(FolderRefusal::intoItself), u"FolderRefusal.intoItself"_s);
  EXPECT_EQ(folderRefusalMessage(FolderRefusal::intoItself), u"A folder can\u2019t go inside itself"_s);
  EXPECT_EQ(store->tree().node(deep10)->depth, 10);

  // Renaming to its own name in other case is accepted and changes it.
  EXPECT_FALSE(store->renameFolder(work, u"WORK"_s));
  EXPECT_EQ(store->tree().node(work)->name, u"WORK"_s);
}

TEST_F(FolderStoreTest, MoveDepthAndCycles) {
  start();
  const QString eight = chain(8, u"e"_s);
  const QString top = make(u"top"_s);
  make(u"grand"_s, make(u"child"_s, top));  // top's subtree has 3 levels
  // The whole subtree has to fit, not just the moved folder: 3 levels below depth 8 would reach
  // 11, one more than the 10 allowed.
  EXPECT_EQ(store->checkMove(top, eight), FolderRefusal::tooDeep);
  const QString child = store->tree().childrenOf(top).first().id;
  const QString grand = store->tree().childrenOf(child).first().id;
  EXPECT_EQ(store->moveFolder(top, grand), FolderRefusal::intoItself);
  // Moving to the current parent changes nothing.
  QSignalSpy spy(store.get(), &Observable::changed);
  EXPECT_FALSE(store->moveFolder(child, top));
  // An unchanged parent is accepted without a write, so listeners are not woken.
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FALSE(store->moveFolder(grand, std::nullopt));
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(store->tree().node(grand)->parent);

  // Merged cycle A↔B (B's register older): moving A writes B's cut so the cycle cannot return.
  store->applyRemoteFolder(folder(u"A"_s, u"B"_s, 50), 50);
  store->applyRemoteFolder(folder(u"B"_s, u"A"_s, 40), 50);
  ASSERT_TRUE(store->tree().cutFolders().contains(u"B"_s));
  clock.advance(std::chrono::seconds(1));
  EXPECT_FALSE(store->moveFolder(u"A"_s, top));
  // Once A points at `top`, B's stored link to A no longer closes a loop, and B would suddenly
  // appear under A. The move therefore stores B's missing parent as well.
  const Folder b = *store->folders().liveValue(u"B"_s);
  EXPECT_FALSE(b.parent.v);
  // One past the cut link's 40 is enough to beat that link in a merge, while a later move of B
  // with a higher stamp still wins.
  EXPECT_EQ(b.parent.at, 41);
  EXPECT_TRUE(store->tree().cutFolders().isEmpty());
  EXPECT_EQ(store->tree().node(u"A"_s)->parent, top);
  EXPECT_TRUE(store->tree().checkInvariants());
}

TEST_F(FolderStoreTest, FilingNeedsRoomAndChangesNothingWhenFull) {
  start();
  const QString a = make(u"a"_s), b = make(u"b"_s);
  ASSERT_FALSE(store->fileNotes({u"n1"_s, u"n2"_s}, b));
  // Fill the store up to two free slots.
  for (qsizetype i = store->freeSlots(); i > 2; --i)
    store->entries().put(u"x"_s + QString::number(i), NoteFolderEntry{u"x"_s + QString::number(i), {b, 1}, {}}, 1);
  ASSERT_EQ(store->freeSlots(), 2);
  const QString before = json::encode(store->entries().toJson());
  // Five notes, two already filed elsewhere: three new records needed.
  EXPECT_EQ(store->fileNotes({u"n1"_s, u"n2"_s, u"n3"_s, u"n4"_s, u"n5"_s, u"n3"_s}, a), FolderRefusal::full);
  EXPECT_EQ(json::encode(store->entries().toJson()), before);
  EXPECT_EQ(store->checkNewFolder(u"c"_s, std::nullopt), std::nullopt);
  EXPECT_FALSE(store->fileNotes({u"n1"_s, u"n2"_s, u"n3"_s, u"n4"_s}, a));
  EXPECT_EQ(store->freeSlots(), 0);
  // Folders and filings draw on the same limit, so filing notes can use up the room for a new
  // folder.
  EXPECT_EQ(store->checkNewFolder(u"c"_s, std::nullopt), FolderRefusal::full);
  EXPECT_EQ(store->tree().shownFolderOfNote(u"n1"_s), a);
  // Out of folders: a tombstone, which frees the slot.
  EXPECT_FALSE(store->fileNotes({u"n1"_s}, std::nullopt));
  EXPECT_TRUE(entryOf(store->entries(), u"n1"_s).deleted);
  EXPECT_EQ(store->freeSlots(), 1);
}

TEST_F(FolderStoreTest, FilingStampsFollowTombstones) {
  start();
  const QString a = make(u"a"_s);
  // A tombstone whose old payload carries a stamp far ahead, as a device with a fast clock could
  // leave behind.
  store->entries().setEntry({u"n"_s, NoteFolderEntry{u"n"_s, {u"zz"_s, 9'000'000'000'000}, {{u"x"_s, 1}}}, 10, true, false});
  EXPECT_FALSE(store->fileNotes({u"n"_s}, a));
  const auto *e = &entryOf(store->entries(), u"n"_s);
  EXPECT_FALSE(e->deleted);
  // Filing again goes one past the old stamp even though the clock is behind it; with the plain
  // time the new folder would lose to the old one in a merge.
  EXPECT_EQ(e->payload.folder.at, 9'000'000'000'001);
  EXPECT_EQ(e->payload.unknown.value(u"x"), json::Value(1));
}

TEST_F(FolderStoreTest, SyncSideRepointDropAndReset) {
  start();
  store->applyRemoteFolder(folder(u"P"_s, std::nullopt), 5);
  store->applyRemoteFolder(folder(u"gone"_s, u"P"_s), 5);
  store->applyRemoteFolder(folder(u"kid"_s, u"gone"_s, 7), 5);
  store->applyRemoteEntry(NoteFolderEntry{u"pushed"_s, {u"gone"_s, 3}, {}}, 5);
  store->fileNotes({u"local"_s}, u"kid"_s);
  Folder kid = *store->folders().liveValue(u"kid"_s);
  store->putFolder(kid);  // now dirty
  store->entries().put(u"local2"_s, NoteFolderEntry{u"local2"_s, {u"gone"_s, kMaxStamp}, {}}, nowMs());
  EXPECT_TRUE(store->hasUnsyncedPointingAt(u"gone"_s));

  store->repointFolders({{u"gone"_s, u"P"_s}}, true);
  EXPECT_EQ(store->folders().liveValue(u"kid"_s)->parent.v, u"P"_s);
  // Repointing raises the stamp by one, from 7 to 8, so the new parent wins over the old one
  // wherever the two meet.
  EXPECT_EQ(store->folders().liveValue(u"kid"_s)->parent.at, 8);
  // There is no room above kMaxStamp, so the stamp stays at the limit instead of passing it.
  EXPECT_EQ(store->entries().liveValue(u"local2"_s)->folder.at, kMaxStamp);
  EXPECT_EQ(store->entries().liveValue(u"pushed"_s)->folder.v, u"gone"_s);  // already pushed: left alone

  // Dropping: live → tombstone; clean tombstone → gone; dirty tombstone → kept.
  store->dropNoteEntry(u"pushed"_s);
  EXPECT_TRUE(entryOf(store->entries(), u"pushed"_s).deleted);
  store->dropNoteEntry(u"pushed"_s);
  EXPECT_TRUE(store->entries().entry(u"pushed"_s));
  // Acknowledging the exact `updatedAt` marks the tombstone as synced; only then may the next drop
  // forget it, since the deletion is no longer waiting to be sent.
  store->entries().acknowledge(u"pushed"_s, entryOf(store->entries(), u"pushed"_s).updatedAt);
  store->dropNoteEntry(u"pushed"_s);
  EXPECT_FALSE(store->entries().entry(u"pushed"_s));
  EXPECT_TRUE(store->noteIds().contains(u"local"_s));

  store->folders().remove(u"gone"_s, nowMs());
  store->resetLocal();
  EXPECT_FALSE(store->folders().entry(u"gone"_s));
  // After the reset the tombstone is gone and what remains counts as unsynced, including folders
  // that had come from the remote side.
  for (const auto &e : store->folders().entries()) EXPECT_TRUE(e.dirty);
}

TEST_F(FolderStoreTest, FileWithUndoToastsAndRestores) {
  start();
  const QString a = make(u"Work"_s), b = make(u"Home"_s);
  store->fileNotes({u"n1"_s}, a);
  store->fileNotes({u"n2"_s}, b);
  QList<FilingToast> toasts;
  auto show = [&](const FilingToast &t) { toasts.append(t); };
  // The note is already in that folder, so nothing is filed, no toast appears and there is nothing
  // to undo.
  EXPECT_FALSE(fileNotesWithUndo(*store, {u"n1"_s}, a, show));
  EXPECT_TRUE(toasts.isEmpty());

  auto undo = fileNotesWithUndo(*store, {u"n1"_s, u"n2"_s, u"n3"_s}, b, show);
  ASSERT_EQ(toasts.size(), 1);
  // n2 is already in Home, so only n1 and n3 count as moved.
  EXPECT_EQ(toasts[0].text, u"Moved 2 notes to \u201CHome\u201D"_s);
  EXPECT_TRUE(toasts[0].undoable);
  ASSERT_TRUE(undo);
  // Undo restores each note's own earlier place: n1 goes back to Work, n2 stays in Home and n3 is
  // unfiled again.
  undo();
  EXPECT_EQ(store->tree().shownFolderOfNote(u"n1"_s), a);
  EXPECT_EQ(store->tree().shownFolderOfNote(u"n2"_s), b);
  EXPECT_FALSE(store->tree().shownFolderOfNote(u"n3"_s));

  fileNotesWithUndo(*store, {u"n1"_s}, std::nullopt, show, true);
  EXPECT_EQ(toasts.last().text, u"Added to My notes"_s);
  Folder gone = *store->folders().liveValue(b);
  gone.deleted = {true, nowMs() + 5};
  store->putFolder(gone);
  fileNotesWithUndo(*store, {u"n1"_s}, b, show);
  // A refusal reaches the person through the same callback, as an error toast with the refusal's
  // message.
  EXPECT_TRUE(toasts.last().error);
  EXPECT_EQ(toasts.last().text, u"That folder was deleted"_s);
}

}  // namespace
}  // namespace tuvo
