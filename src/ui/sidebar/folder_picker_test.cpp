/*
 * Drives FolderPickerController against a FolderStore holding six folders and checks its rows,
 * highlight, choices and refusals. The callbacks built by the fixture write what the controller
 * asks, picks and closes into fields, which the tests compare after each step. Choices are made by
 * row index, so they rest on the display order with an empty search: My notes 0, Other 1, School
 * 2, Homework 3, Work 4, Plans 5, Q3 6. The scroll function is tested apart, as plain arithmetic
 * without a store.
 */
#include "ui/sidebar/folder_picker.h"

#include "model/records/folder_store.h"

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class FolderPickerTest : public testing::RecordStoreFixture {
protected:
  // Outlives the controllers, which are locals of the test bodies and are destroyed before the
  // fixture's members.
  std::unique_ptr<FolderStore> store;
  QString work, school, homework, plans, q3, other;
  QList<FolderPlace> picked;
  QList<FolderPlace> asked;
  int closed = 0;
  // Read when canPick is called, not when the inputs are built, so a test can set it after
  // constructing the controller.
  std::optional<FolderRefusal> refusal;

  void SetUp() override {
    // Must run first: the store below is built from `file` and `clock`, which this class does not
    // set up itself.
    RecordStoreFixture::SetUp();
    store = std::make_unique<FolderStore>(*file, clock);
    (void)testing::waitFor(store->load());
    // Work > Plans > Q3; School > Homework; Other.
    work = make(u"Work"_s);
    // Parents are made before their children, because a child needs the id its parent was given.
    plans = make(u"Plans"_s, work);
    q3 = make(u"Q3"_s, plans);
    school = make(u"School"_s);
    homework = make(u"Homework"_s, school);
    other = make(u"Other"_s);
  }
  // A failed creation is recorded as a test failure but yields a null id, so set-up carries on
  // rather than dereferencing an empty result.
  QString make(const QString &name, const std::optional<QString> &parent = std::nullopt) {
    const auto node = store->createFolder(name, parent);
    EXPECT_TRUE(node);
    return node ? node->id : QString();
  }
  FolderPickerInputs inputs(QList<FolderPlace> current = {}, std::optional<QString> moving = {}) {
    FolderPickerInputs in;
    in.folderStore = store.get();
    in.currentFolderIds = std::move(current);
    in.movingFolderId = std::move(moving);
    in.canPick = [this](const FolderPlace &place) {
      asked.append(place);
      return refusal;
    };
    in.onPicked = [this](const FolderPlace &place) { picked.append(place); };
    in.onClose = [this] { ++closed; };
    return in;
  }
  static QStringList labels(const FolderPickerController &c) {
    QStringList out;
    for (const FolderPickerRow &row : c.rows()) out << row.label + (row.path.isEmpty() ? u""_s : u"  "_s + row.path);
    return out;
  }
};

TEST_F(FolderPickerTest, EmptySearchListsMyNotesThenTheTreeWithIndentsAndTicks) {
  // Homework is listed twice among the current places and still gives one tick, at row 3; the
  // empty place ticks My notes.
  FolderPickerController c(inputs({std::nullopt, homework, homework}));
  EXPECT_EQ(labels(c), (QStringList{u"My notes"_s, u"Other"_s, u"School"_s, u"Homework"_s, u"Work"_s, u"Plans"_s,
                                    u"Q3"_s}));
  QList<double> indents;
  QList<bool> ticks;
  for (const FolderPickerRow &row : c.rows()) {
    indents << row.indent;
    ticks << row.ticked;
  }
  // Top-level folders start at 20 and each level adds 12, so Homework is at 32 and Q3, two levels
  // down, at 44.
  EXPECT_EQ(indents, (QList<double>{8, 20, 20, 32, 20, 32, 44}));
  EXPECT_EQ(ticks, (QList<bool>{true, false, false, true, false, false, false}));
  EXPECT_EQ(c.rows().first().key, u"folder-pick-top"_s);
  EXPECT_EQ(c.rows()[3].key, u"folder-pick-"_s + homework);
  EXPECT_FALSE(c.offersNewFolder());
  EXPECT_EQ(c.activeIndex(), 0);
}

TEST_F(FolderPickerTest, SearchMatchesNamesAnywhereInTheTreeAndOffersFreeTopLevelNames) {
  FolderPickerController c(inputs());
  struct Case {
    QString search;
    QStringList rows;
  };
  const QList<Case> cases{
      // Work is taken at the top level whatever the case: no new row.
      {u"work"_s, {u"Homework  School"_s, u"Work"_s}},
      // A piece of "my notes" keeps the row.
      {u"y no"_s, {u"My notes"_s, u"New folder \u201Cy no\u201D"_s}},
      // Only a nested folder has the name: it is free at the top level.
      {u"  q3 "_s, {u"Q3  Work \u203A Plans"_s, u"New folder \u201Cq3\u201D"_s}},
      {u"zzz"_s, {u"New folder \u201Czzz\u201D"_s}},
  };
  for (const Case &k : cases) {
    c.setSearchText(k.search);
    EXPECT_EQ(labels(c), k.rows) << k.search.toStdString();
    // Results are a flat list: even Q3, two levels deep, loses its tree indent, and its path tells
    // where it sits.
    for (const FolderPickerRow &row : c.rows()) EXPECT_EQ(row.indent, 8) << k.search.toStdString();
  }
}

TEST_F(FolderPickerTest, NewFolderRowCreatesTheTrimmedNameAndPicksIt) {
  FolderPickerController c(inputs({work}));
  c.setSearchText(u"  Ideas  "_s);
  // No folder name contains "Ideas", so the new-folder row stands alone at index 0 and Enter acts
  // on it.
  ASSERT_EQ(c.rows().size(), 1);
  EXPECT_EQ(c.activeIndex(), 0);
  c.pressEnter();
  ASSERT_EQ(picked.size(), 1);
  const FolderNode *made = store->tree().node(*picked.first());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, u"Ideas"_s);
  EXPECT_FALSE(made->parent);
  // canPick receives the new folder's own id, so the folder already exists when the question is
  // asked.
  EXPECT_EQ(asked, QList<FolderPlace>{picked.first()});
}

TEST_F(FolderPickerTest, MovingModeGreysTheSubtreeAndArrowsSkipItWithWrap) {
  FolderPickerController c(inputs({std::nullopt}, work));
  // My notes, Other, School, Homework, Work, Plans, Q3.
  QList<bool> enabled;
  for (const FolderPickerRow &row : c.rows()) enabled << row.enabled;
  EXPECT_EQ(enabled, (QList<bool>{true, true, true, true, false, false, false}));
  // Stepping up from 0 passes 6, 5 and 4, all disabled, and lands on 3.
  c.moveActive(-1);  // from the top, up wraps past the greyed tail
  EXPECT_EQ(c.activeIndex(), 3);
  c.moveActive(1);  // down skips Work, Plans and Q3 back to My notes
  EXPECT_EQ(c.activeIndex(), 0);
  c.hoverRow(5);
  EXPECT_EQ(c.activeIndex(), 0);
  // Row 4 is Work itself; choosing a disabled row directly has no effect either.
  c.choose(4);
  EXPECT_TRUE(picked.isEmpty());

  // No new-folder row in moving mode; a search that finds only greyed rows picks nothing.
  c.setSearchText(u"plans"_s);
  EXPECT_FALSE(c.offersNewFolder());
  ASSERT_EQ(c.rows().size(), 1);
  c.moveActive(1);
  c.pressEnter();
  EXPECT_TRUE(picked.isEmpty());
  c.setSearchText(u"nothing here"_s);
  // With no match and no new-folder row the list is empty, so the arrow and Enter below must cope
  // with having no highlight.
  EXPECT_EQ(c.activeIndex(), -1);
  c.moveActive(1);
  c.pressEnter();
  EXPECT_TRUE(picked.isEmpty());
  c.escape();
  EXPECT_EQ(closed, 1);
}

TEST_F(FolderPickerTest, ChoosingTheOnlyCurrentFolderSkipsCanPickAndRefusalsKeepThePickerOpen) {
  {
    FolderPickerController c(inputs({work, work}));
    // Would block the choice if canPick were asked; the pick going through shows that it was not.
    refusal = FolderRefusal::gone;
    c.choose(4);  // Work
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(picked, QList<FolderPlace>{work});
  }
  picked.clear();
  // Two current places: the choice is asked about, and the refusal shows until typing.
  FolderPickerController c(inputs({work, std::nullopt}));
  c.choose(4);
  EXPECT_EQ(asked, QList<FolderPlace>{work});
  EXPECT_TRUE(picked.isEmpty());
  EXPECT_EQ(c.problemText(), folderRefusalMessage(FolderRefusal::gone));
  c.setSearchText(u"w"_s);
  EXPECT_FALSE(c.problem());
}

TEST_F(FolderPickerTest, NewFolderWithSlotsUsedUpShowsFullAndStaysOpen) {
  // The loop reads freeSlots once, then counts down; each number makes a distinct note id, so each
  // put uses up one slot.
  for (qsizetype i = store->freeSlots(); i > 0; --i)
    store->entries().put(u"x"_s + QString::number(i), NoteFolderEntry{u"x"_s + QString::number(i), {work, 1}, {}}, 1);
  ASSERT_EQ(store->freeSlots(), 0);
  FolderPickerController c(inputs());
  c.setSearchText(u"Fresh"_s);
  ASSERT_TRUE(c.offersNewFolder());
  // The new-folder row comes last, after the matching entries.
  c.choose(int(c.rows().size()) - 1);
  EXPECT_EQ(c.problem(), FolderRefusal::full);
  EXPECT_TRUE(picked.isEmpty());
  // Still the six folders from SetUp: the refused creation left nothing behind.
  EXPECT_EQ(store->tree().nodeCount(), 6);
  c.setSearchText(u"Fresh2"_s);
  EXPECT_FALSE(c.problem());
}

TEST_F(FolderPickerTest, StoreChangesRebuildTheRowsWithTheSearch) {
  FolderPickerController c(inputs());
  c.setSearchText(u"lib"_s);
  ASSERT_EQ(labels(c), QStringList{u"New folder \u201Clib\u201D"_s});
  // The labels are read straight after this call, with no event loop run between, so the rebuild
  // has to happen within the store's change notification.
  make(u"Library"_s, school);
  EXPECT_EQ(labels(c), (QStringList{u"Library  School"_s, u"New folder \u201Clib\u201D"_s}));
}

TEST(FolderPickerScrollTest, KeepsTheActiveRowInViewOneRowAtATime) {
  struct Case {
    int index, offset, viewport, expected;
  };
  // The viewport of 270 holds nine rows of 30. Row 9 spans 270 to 300, so its bottom edge needs an
  // offset of 300 - 270 = 30; row 10 ends at 330 and needs 60.
  const QList<Case> cases{
      {8, 0, 270, 0},    // the ninth row is in view
      {9, 0, 270, 30},   // the tenth scrolls one row
      {10, 30, 270, 60},
      {2, 60, 270, 60},  // in view: stays
      {0, 60, 270, 0},   // above: jumps to its top
  };
  for (const Case &k : cases)
    EXPECT_EQ(folderPickerScrollFor(k.index, k.offset, k.viewport), k.expected) << k.index << " " << k.offset;
}

}  // namespace
}  // namespace tuvo
