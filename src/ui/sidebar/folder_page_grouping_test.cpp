/*
 * Checks the page content, its texts and its column arithmetic on trees and notes built in memory.
 * The fixture offers one small tree and a note list that also holds a drawing in a folder, a loose
 * note and a loose drawing. Tests vary the page's folder and the filtered list while the full list
 * stays the same, which separates what depends on the filter from what does not. The later tests
 * go through the plain functions with tables of values.
 */
#include "ui/sidebar/folder_page_grouping.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// An omitted name falls back to the id, so tests that don't look at names can leave it out.
Folder pageFolder(const QString &id, const std::optional<QString> &parent = std::nullopt, const QString &name = {}) {
  return Folder{id, {name.isEmpty() ? id : name, 1}, {parent, 1}, {false, 1}, 1, {}};
}

Note pageNote(const QString &id, bool drawing = false) {
  NoteData data;
  data.id = id;
  data.body = id;
  if (drawing) data.drawing = Drawing{};
  return Note(std::move(data));
}

// Ids in list order, so a comparison checks the order as well as the contents.
QStringList pageIds(const QList<Note> &notes) {
  QStringList out;
  for (const Note &n : notes) out << n->id;
  return out;
}

// One group per note, labelled by its id, so the counts come from the groups.
QList<NoteGroup> groupEach(const QList<Note> &notes) {
  QList<NoteGroup> groups;
  for (const Note &n : notes) groups.append(NoteGroup{std::nullopt, n->id, {n}});
  return groups;
}

class FolderPageGroupingTest : public ::testing::Test {
protected:
  // Work > {Empty, Plans > Deep}; Other at the top.
  FolderTree tree = FolderTree::build(
      {pageFolder(u"W"_s, {}, u"Work"_s), pageFolder(u"E"_s, u"W"_s, u"Empty"_s), pageFolder(u"P"_s, u"W"_s, u"Plans"_s),
       pageFolder(u"D"_s, u"P"_s, u"Deep"_s), pageFolder(u"O"_s, {}, u"Other"_s)},
      {{u"w1"_s, u"W"_s}, {u"w2"_s, u"W"_s}, {u"p1"_s, u"P"_s}, {u"d1"_s, u"D"_s}, {u"o1"_s, u"O"_s},
       {u"sketch"_s, u"W"_s}});
  // The two loose entries have no filing in the tree above; one is a note and the other a drawing.
  QList<Note> all{pageNote(u"w1"_s), pageNote(u"w2"_s),    pageNote(u"p1"_s),
                  pageNote(u"d1"_s), pageNote(u"o1"_s),    pageNote(u"loose"_s),
                  pageNote(u"sketch"_s, true), pageNote(u"looseSketch"_s, true)};
};

TEST_F(FolderPageGroupingTest, ContentCountsShownNotesPerSubfolder) {
  // A filter hides w2.
  QList<Note> shown = all;
  // Index 1 is w2 in the fixture's list, so reordering that list would hide another note.
  shown.removeAt(1);
  const auto page = folderPageContent(tree, u"W"_s, all, shown, groupEach);
  ASSERT_TRUE(page.node);
  EXPECT_EQ(page.node->name, u"Work"_s);
  QStringList subfolders;
  for (const auto &n : page.subfolders) subfolders << n.name;
  EXPECT_EQ(subfolders, (QStringList{u"Empty"_s, u"Plans"_s}));
  // looseSketch is unfiled too, but drawings are left out of this list.
  EXPECT_EQ(pageIds(page.unfiledNotes), QStringList{u"loose"_s});
  // The page takes in notes at any depth below Work. The drawing filed in Work is missing, and so
  // is the filtered w2.
  EXPECT_EQ(pageIds(page.pageNotes), (QStringList{u"w1"_s, u"p1"_s, u"d1"_s}));
  // Plans has p1 and d1, and Deep has d1. Empty has no entry at all rather than a zero, since an
  // entry appears only when a note is counted.
  EXPECT_EQ(page.subfolderCounts, (QHash<QString, int>{{u"P"_s, 2}, {u"D"_s, 1}}));
  EXPECT_FALSE(page.isEmpty);
  // Three notes are w1, p1 and d1, but only the direct subfolders Empty and Plans count as
  // folders; Deep does not.
  EXPECT_EQ(page.summary, u"3 notes and 2 folders, in My notes"_s);

  const auto deep = folderPageContent(tree, u"D"_s, all, shown, groupEach);
  EXPECT_EQ(deep.summary, u"1 note, in Plans"_s);
  // A note filed directly in the page's folder adds to no subfolder.
  EXPECT_TRUE(deep.subfolderCounts.isEmpty());
}

TEST_F(FolderPageGroupingTest, EmptyFiltersAndMissingFolders) {
  const auto empty = folderPageContent(tree, u"E"_s, all, all, groupEach);
  // The E folder has neither notes nor subfolders, so its summary names just the parent.
  EXPECT_TRUE(empty.isEmpty);
  EXPECT_EQ(empty.summary, u"In Work"_s);

  // Every note of Other filtered out: not empty, so the summary says so.
  const auto filtered = folderPageContent(tree, u"O"_s, all, {}, groupEach);
  EXPECT_FALSE(filtered.isEmpty);
  EXPECT_EQ(filtered.summary, u"No notes, in My notes"_s);

  // A folder holding only a drawing holds nothing the page shows.
  const auto sketches = FolderTree::build({pageFolder(u"S"_s)}, {{u"sketch"_s, u"S"_s}});
  const auto sketchPage = folderPageContent(sketches, u"S"_s, all, all, groupEach);
  EXPECT_TRUE(sketchPage.isEmpty);
  // An empty folder at the top level has no parent to name, so there is no summary.
  EXPECT_EQ(sketchPage.summary, std::nullopt);

  const auto gone = folderPageContent(tree, u"missing"_s, all, all, groupEach);
  EXPECT_FALSE(gone.node);
  EXPECT_TRUE(gone.groups.isEmpty());
}

TEST(FolderPageSummaryTest, Texts) {
  // The rows vary one condition at a time; the first and the last differ only in isEmpty, which
  // decides between no summary and "No notes".
  const struct {
    qsizetype notes;
    qsizetype folders;
    std::optional<QString> parent;
    bool isEmpty;
    std::optional<QString> summary;
  } cases[] = {
      {0, 0, std::nullopt, true, std::nullopt},
      {0, 0, u"Work"_s, true, u"In Work"_s},
      {3, 2, std::nullopt, false, u"3 notes and 2 folders, in My notes"_s},
      {1, 1, u"Work"_s, false, u"1 note and 1 folder, in Work"_s},
      {0, 2, u"Work"_s, false, u"2 folders, in Work"_s},
      {0, 0, std::nullopt, false, u"No notes, in My notes"_s},
  };
  for (const auto &c : cases)
    EXPECT_EQ(folderPageSummary(c.notes, c.folders, c.parent, c.isEmpty), c.summary) << c.notes << " " << c.folders;

  EXPECT_EQ(folderPageEmptyHint(true, true), u"Tick notes on the right and add them, or drag notes here."_s);
  EXPECT_EQ(folderPageEmptyHint(true, false), u"Use Add notes, or drag notes here."_s);
  EXPECT_EQ(folderPageEmptyHint(false, true), u"Drag notes here from another folder."_s);
}

TEST(FolderPageLayoutTest, ColumnsAndPanelPlacement) {
  const struct {
    // 540 and 539 straddle the step to two columns: (540 - 68) / 236 is exactly 2. At 303 the
    // division is still below 1, and the minimum of one column applies.
    double width;
    int columns;
  } cases[] = {{800, 3}, {300, 1}, {0, 1}, {303, 1}, {540, 2}, {539, 1}};
  for (const auto &c : cases) EXPECT_EQ(folderPageColumns(c.width), c.columns) << c.width;
  // The docking width itself already counts as docked.
  EXPECT_TRUE(addNotesPanelDocked(680));
  EXPECT_FALSE(addNotesPanelDocked(679));
}

}  // namespace
}  // namespace tuvo
