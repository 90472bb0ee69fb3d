/*
 * Checks the folder operations and their texts against a real FolderStore on the fixture's record
 * file. Each test builds its folders through make(), which goes through submitFolderName itself,
 * then edits them and looks at the store's tree. Toasts are collected in a list rather than shown,
 * so a test can read their text and error flag and run the undo closure as a click would. The last
 * test needs no store and checks the menu entries alone.
 */
#include "ui/sidebar/folder_actions.h"
#include "ui/sidebar/folder_operations.h"

#include "model/records/folder_store.h"

#include <QSignalSpy>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The id doubles as the body. An engaged drawing, even a default one, is what makes the note a
// drawing.
Note opsNote(const QString &id, bool drawing = false) {
  NoteData data;
  data.id = id;
  data.body = id;
  if (drawing) data.drawing = Drawing{};
  return Note(std::move(data));
}

class FolderOperationsTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<FolderStore> store;
  // One call of the toast callback, kept with its undo closure so that a test can run it later.
  struct Shown {
    QString text;
    bool error = false;
    std::function<void()> undo;
  };
  QList<Shown> toasts;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    // Loading is waited for here, so the tests start with a store that is ready for edits.
    store = std::make_unique<FolderStore>(*file, clock);
    (void)testing::waitFor(store->load());
  }
  // The closure appends to this fixture's list, so it must not outlive the test.
  FolderToast toast() {
    return [this](const QString &text, bool error, std::function<void()> undo) {
      toasts.append({text, error, std::move(undo)});
    };
  }
  // Returns the new folder's id, or an empty string when none was made; a refusal fails the test
  // but does not stop it.
  QString make(const QString &name, const std::optional<QString> &parent = std::nullopt) {
    const auto made = submitFolderName(*store, FolderNameFieldState::newFolder(parent), name);
    EXPECT_FALSE(made.refusal) << name.toStdString();
    return made.createdId.value_or(QString());
  }
  // The node is dereferenced unchecked, so the folder must be in the tree: asking for a deleted
  // folder would crash the test.
  std::optional<QString> parentOf(const QString &id) const { return store->tree().node(id)->parent; }
};

TEST_F(FolderOperationsTest, NameFieldRefusesWithoutWritingAndRenamesInPlace) {
  const QString work = make(u"work"_s);
  // The spy starts after "work" is made, so its count covers just the edits below.
  QSignalSpy changes(store.get(), &Observable::changed);

  struct Case {
    FolderNameFieldState field;
    QString name;
    std::optional<FolderRefusal> refusal;
  };
  // In order: a name that is blank once trimmed, a sibling's name in other letter case, an id that
  // does not exist, and a name of 65 characters.
  const QList<Case> refused{{FolderNameFieldState::newFolder(std::nullopt), u"  \t "_s, FolderRefusal::emptyName},
                            {FolderNameFieldState::newFolder(std::nullopt), u"WORK"_s, FolderRefusal::nameTaken},
                            {FolderNameFieldState::rename(u"nope"_s), u"x"_s, FolderRefusal::gone},
                            {FolderNameFieldState::rename(work), QString(65, u'x'), FolderRefusal::longName}};
  for (const Case &c : refused) {
    const auto result = submitFolderName(*store, c.field, c.name);
    EXPECT_EQ(result.refusal, c.refusal) << c.name.toStdString();
    EXPECT_FALSE(result.createdId);
  }
  // None of the four refusals may have announced a change.
  EXPECT_EQ(changes.size(), 0);

  // The folder itself is no sibling: a change of letter case is a rename.
  EXPECT_FALSE(submitFolderName(*store, FolderNameFieldState::rename(work), u"Work"_s).refusal);
  EXPECT_EQ(store->tree().node(work)->name, u"Work"_s);
  EXPECT_EQ(changes.size(), 1);
  // The same name closes the field and writes nothing.
  const auto same = submitFolderName(*store, FolderNameFieldState::rename(work), u"Work"_s);
  EXPECT_FALSE(same.refusal);
  EXPECT_FALSE(same.createdId);
  EXPECT_EQ(changes.size(), 1);
}

TEST_F(FolderOperationsTest, DepthAndPopoverSubfolders) {
  std::optional<QString> parent;
  // Each folder becomes the parent of the next, so after the loop parent is the tenth level and
  // the next folder would be the eleventh.
  for (int depth = 1; depth <= 10; ++depth) parent = make(u"level"_s + QString::number(depth), parent);
  const auto tooDeep = submitFolderName(*store, FolderNameFieldState::newFolder(parent), u"eleven"_s);
  EXPECT_EQ(tooDeep.refusal, FolderRefusal::tooDeep);
  EXPECT_EQ(folderRefusalMessage(*tooDeep.refusal), u"Folders go at most 10 levels deep"_s);
  EXPECT_EQ(createSubfolder(*store, parent, u"eleven"_s), FolderRefusal::tooDeep);
  const qsizetype before = store->tree().nodeCount();
  // The first top-level folder is level1, so "beside" lands on the second level, where there is
  // still room.
  EXPECT_FALSE(createSubfolder(*store, store->tree().topLevel().first().id, u"beside"_s));
  EXPECT_EQ(store->tree().nodeCount(), before + 1);
}

TEST_F(FolderOperationsTest, MovesTellWhereAndUndoRestoresTheParent) {
  const QString work = make(u"Work"_s);
  const QString school = make(u"School"_s, work);
  const QString inner = make(u"Inner"_s, school);

  // Inner lies in School, which lies in Work, so this move would close a cycle.
  moveFolderTo(*store, work, inner, toast());
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_TRUE(toasts[0].error);
  EXPECT_EQ(toasts[0].text, u"A folder can’t go inside itself"_s);
  EXPECT_EQ(parentOf(work), std::nullopt);

  // The current parent: nothing happens, nothing is said.
  moveFolderTo(*store, school, work, toast());
  EXPECT_EQ(toasts.size(), 1);

  moveFolderTo(*store, school, std::nullopt, toast());
  ASSERT_EQ(toasts.size(), 2);
  EXPECT_FALSE(toasts[1].error);
  EXPECT_EQ(toasts[1].text, u"Moved “School” to My notes"_s);
  EXPECT_EQ(parentOf(school), std::nullopt);
  ASSERT_TRUE(toasts[1].undo);
  toasts[1].undo();
  // The undo must restore Work as the parent, not merely report success.
  EXPECT_EQ(parentOf(school), work);

  const QString other = make(u"Other"_s);
  moveFolderTo(*store, school, other, toast());
  // A named folder is quoted in the toast, whereas the top level above appears as plain My notes.
  EXPECT_EQ(toasts.last().text, u"Moved “School” to “Other”"_s);
}

TEST_F(FolderOperationsTest, DeletingMovesContentsUpAndUndoBringsTheFolderBack) {
  const QString work = make(u"Work"_s);
  const QString plans = make(u"Plans"_s, work);
  const QString sub = make(u"Sub"_s, plans);
  // Plans holds n1 and n2 directly, and Sub holds one note and one drawing. The three deletion
  // texts below each depend on this split.
  ASSERT_FALSE(store->fileNotes({u"n1"_s, u"n2"_s}, plans));
  ASSERT_FALSE(store->fileNotes({u"deep"_s, u"sketch"_s}, sub));
  const QList<Note> notes{opsNote(u"n1"_s), opsNote(u"n2"_s), opsNote(u"deep"_s), opsNote(u"sketch"_s, true)};

  // Notes of the subfolder do not count; the subfolder does.
  EXPECT_EQ(folderDeletionText(store->tree(), notes, *store->tree().node(plans)),
            u"Its 2 notes and 1 folder move to “Work”."_s);
  // Work has no notes of its own and one direct subfolder, which gives the singular wording
  // without a number.
  EXPECT_EQ(folderDeletionText(store->tree(), notes, *store->tree().node(work)), u"Its folder moves to My notes."_s);
  // A drawing is never counted.
  EXPECT_EQ(folderDeletionText(store->tree(), notes, *store->tree().node(sub)), u"Its note moves to “Plans”."_s);
  const QString empty = make(u"Empty"_s);
  EXPECT_EQ(folderDeletionText(store->tree(), notes, *store->tree().node(empty)), u"It’s empty."_s);
  EXPECT_EQ(folderDeletionTitle(u"Plans"_s), u"Delete “Plans”?"_s);

  ASSERT_TRUE(deleteFolderWithUndo(*store, plans, toast()));
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0].text, u"Deleted “Plans”"_s);
  // A deleted folder is no longer found in the tree, and what it held shows one level up: Sub and
  // n1 are both in Work now.
  EXPECT_FALSE(store->tree().node(plans));
  EXPECT_EQ(parentOf(sub), work);
  EXPECT_EQ(store->tree().shownFolderOfNote(u"n1"_s), work);
  // Deleting it again changes nothing.
  EXPECT_FALSE(deleteFolderWithUndo(*store, plans, toast()));
  EXPECT_EQ(toasts.size(), 1);

  toasts[0].undo();
  ASSERT_TRUE(store->tree().node(plans));
  // Undo has to bring back the nesting and the place of the notes as well as the folder itself.
  EXPECT_EQ(parentOf(sub), plans);
  EXPECT_EQ(store->tree().shownFolderOfNote(u"n1"_s), plans);
}

TEST(FolderActionsTest, EntriesByPlaceKeyedByFolder) {
  // Flattens the entries to their keys, with "|" for a separator, so order and grouping can be
  // compared in one go.
  const auto keys = [](const QList<MenuEntry> &entries) {
    QStringList out;
    for (const MenuEntry &e : entries) out << (e.kind == MenuEntry::Kind::separator ? u"|"_s : e.key);
    return out;
  };
  EXPECT_EQ(keys(folderActionEntries(u"f1"_s)),
            (QStringList{u"rename-folder-f1"_s, u"new-folder-f1"_s, u"move-folder-f1"_s, u"|"_s, u"delete-folder-f1"_s}));
  // A subfolder card offers no nesting.
  EXPECT_EQ(keys(folderActionEntries(u"f1"_s, false)),
            (QStringList{u"rename-folder-f1"_s, u"move-folder-f1"_s, u"|"_s, u"delete-folder-f1"_s}));
  // Deletion is the last entry, and it must be marked destructive.
  const QList<MenuEntry> entries = folderActionEntries(u"f1"_s);
  EXPECT_EQ(entries.last().action.label, u"Delete folder…"_s);
  EXPECT_TRUE(entries.last().action.destructive);
}

}  // namespace
}  // namespace tuvo
