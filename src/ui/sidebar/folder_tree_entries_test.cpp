/*
 * Checks the sidebar's tree from end to end: small trees are built in memory, flattened into
 * entries, then turned into rows with the name field placed among them. Entries and rows are
 * rendered as short strings, so a whole expected tree can be compared as one list and a failure
 * shows both in readable form. The click and drop rules are tested beside them, the latter on
 * trees built the same way.
 */
#include "ui/sidebar/folder_tree_entries.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// An empty name falls back to the id, so tests that do not care about names can refer to a folder
// by one string.
Folder treeFolder(const QString &id, const std::optional<QString> &parent = std::nullopt, const QString &name = {},
                  qint64 createdAt = 1, bool deleted = false) {
  return Folder{id, {name.isEmpty() ? id : name, 1}, {parent, 1}, {deleted, 1}, createdAt, {}};
}

Note treeNote(const QString &id, bool drawing = false) {
  NoteData data;
  data.id = id;
  data.body = id;
  // Having a drawing at all is what marks the note as one; its content stays at the default.
  if (drawing) data.drawing = Drawing{};
  return Note(std::move(data));
}

// "folder:id:count" or "note:id@depth" per entry, so a whole tree reads as one list.
QStringList describeEntries(const QList<FolderTreeEntry> &entries) {
  QStringList out;
  for (const auto &e : entries) {
    // An entry holds either a folder or a note, so whatever is not a folder can be read as a note
    // below.
    if (const auto *f = std::get_if<TreeFolderEntry>(&e))
      out << u"folder:%1:%2%3%4"_s.arg(f->node.id).arg(f->count).arg(f->open ? u":open"_s : QString())
                 .arg(f->empty ? u":empty"_s : QString());
    else
      out << u"note:%1@%2"_s.arg(std::get<TreeNoteEntry>(e).note->id).arg(std::get<TreeNoteEntry>(e).depth);
  }
  return out;
}

TEST(FolderTreeEntriesTest, SiblingsSortByLowerCaseNameThenAge) {
  // "alpha" is the oldest of the two names that compare equal.
  const auto tree = FolderTree::build({treeFolder(u"b"_s, {}, u"beta"_s, 2), treeFolder(u"A"_s, {}, u"Alpha"_s, 3),
                                       treeFolder(u"a"_s, {}, u"alpha"_s, 1), treeFolder(u"p"_s, {}, u"parent"_s, 4),
                                       treeFolder(u"pb"_s, u"p"_s, u"beta"_s, 2), treeFolder(u"pA"_s, u"p"_s, u"Alpha"_s, 3),
                                       treeFolder(u"pa"_s, u"p"_s, u"alpha"_s, 1)},
                                      {});
  // Only "p" is open, so its three children are listed. Ids differ from names here to tell the
  // equal names apart: "a" was created at 1 and "A" at 3, so "a" comes first, and likewise "pa"
  // before "pA".
  EXPECT_EQ(describeEntries(folderTreeEntries(tree, {}, {u"p"_s})),
            (QStringList{u"folder:a:0:empty"_s, u"folder:A:0:empty"_s, u"folder:b:0:empty"_s, u"folder:p:0:open"_s,
                         u"folder:pa:0:empty"_s, u"folder:pA:0:empty"_s, u"folder:pb:0:empty"_s}));
}

TEST(FolderTreeEntriesTest, CountsReachClosedParentsAndDrawingsStayOut) {
  const auto tree = FolderTree::build({treeFolder(u"T"_s), treeFolder(u"S"_s, u"T"_s)},
                                      {{u"inSub"_s, u"S"_s}, {u"own"_s, u"T"_s}, {u"sketch"_s, u"T"_s}});
  // "loose" is filed in no folder and must never show up in the entries, while "sketch" is filed
  // in T but is a drawing.
  const QList<Note> notes{treeNote(u"own"_s), treeNote(u"inSub"_s), treeNote(u"sketch"_s, true),
                          treeNote(u"loose"_s)};
  // T counts "own" and, through S, "inSub", which makes 2 even while S is hidden.
  EXPECT_EQ(describeEntries(folderTreeEntries(tree, notes, {})), QStringList{u"folder:T:2"_s});
  // Open: subfolders first, then the folder's own notes one level deeper.
  EXPECT_EQ(describeEntries(folderTreeEntries(tree, notes, {u"T"_s})),
            (QStringList{u"folder:T:2:open"_s, u"folder:S:1"_s, u"note:own@2"_s}));
  // A folder holding only a drawing is empty: nothing to show, no chevron.
  const auto sketchOnly = FolderTree::build({treeFolder(u"D"_s)}, {{u"sketch"_s, u"D"_s}});
  // The same notes are passed again, but this tree files only "sketch", so the others add nothing
  // to the count.
  EXPECT_EQ(describeEntries(folderTreeEntries(sketchOnly, notes, {})), QStringList{u"folder:D:0:empty"_s});
}

TEST(FolderTreeEntriesTest, ItemsOfDeletedFoldersShowUnderNearestLiveAncestor) {
  // S and note "a" both sit in the deleted "gone", whose parent T is alive; "goneTop" has nothing
  // above it.
  const auto tree = FolderTree::build(
      {treeFolder(u"T"_s), treeFolder(u"gone"_s, u"T"_s, {}, 1, true), treeFolder(u"S"_s, u"gone"_s),
       treeFolder(u"goneTop"_s, {}, {}, 1, true)},
      {{u"a"_s, u"gone"_s}, {u"b"_s, u"goneTop"_s}});
  const QList<Note> notes{treeNote(u"a"_s), treeNote(u"b"_s)};
  // Listing "gone" as open gives it no row. T's count of 1 is note "a", which moved up to it, and
  // "b" appears nowhere.
  EXPECT_EQ(describeEntries(folderTreeEntries(tree, notes, {u"T"_s, u"gone"_s})),
            (QStringList{u"folder:T:1:open"_s, u"folder:S:0:empty"_s, u"note:a@2"_s}));
  // With no live folder above it, the note is in no folder: already at the top level.
  EXPECT_EQ(notesToFileInFolder(tree, std::nullopt, false, {u"a"_s, u"b"_s}), QStringList{u"a"_s});
}

TEST(FolderTreeEntriesTest, RowsPlaceTheNameFieldAndIndents) {
  const auto tree = FolderTree::build({treeFolder(u"T"_s), treeFolder(u"S"_s, u"T"_s)}, {{u"n"_s, u"T"_s}});
  const auto entries = folderTreeEntries(tree, {treeNote(u"n"_s)}, {u"T"_s});
  // Takes the entries along with the rows, since a row carries only an index into them.
  auto describe = [](const QList<FolderTreeEntry> &from, const FolderTreeRows &rows) {
    using Kind = FolderTreeRow::Kind;
    QStringList out;
    if (rows.emptyState) out << u"empty"_s;
    for (const auto &row : rows.rows) {
      // Called only where a folder entry is certain: it indexes with `row.entry`, which is -1 for
      // a top-level field, and std::get throws on a note entry.
      auto folderId = [&] { return std::get<TreeFolderEntry>(from[row.entry]).node.id; };
      switch (row.kind) {
        case Kind::folder: out << u"folder:"_s + folderId(); break;
        case Kind::note: out << u"note:%1@%2"_s.arg(std::get<TreeNoteEntry>(from[row.entry]).note->id).arg(row.indent); break;
        case Kind::newFolderField:
          // The conditional evaluates just one side, so an entry of -1 never reaches the lookup.
          out << u"field:new in %1@%2"_s.arg(row.entry < 0 ? u"top"_s : folderId()).arg(row.indent);
          break;
        case Kind::renameField: out << u"field:%1@%2"_s.arg(folderId()).arg(row.indent); break;
      }
    }
    return out;
  };
  // Indents follow (depth - 1) * 16 + 28: 28 at the top level, 44 inside T and 60 inside S. In the
  // case of a field within S, the note after it returns to 44 because it belongs to T.
  const struct {
    const char *what;
    QList<FolderTreeEntry> entries;
    FolderNameFieldState field;
    QStringList rows;
  } cases[] = {
      {"no folders", {}, FolderNameFieldState::closed(), {u"empty"_s}},
      {"first folder", {}, FolderNameFieldState::newFolder(std::nullopt), {u"field:new in top@28"_s}},
      {"a subfolder field without its parent row", {}, FolderNameFieldState::newFolder(u"T"_s), {u"empty"_s}},
      {"closed", entries, FolderNameFieldState::closed(), {u"folder:T"_s, u"folder:S"_s, u"note:n@44"_s}},
      {"new top level",
       entries,
       FolderNameFieldState::newFolder(std::nullopt),
       {u"field:new in top@28"_s, u"folder:T"_s, u"folder:S"_s, u"note:n@44"_s}},
      {"new inside, above the subfolders",
       entries,
       FolderNameFieldState::newFolder(u"T"_s),
       {u"folder:T"_s, u"field:new in T@44"_s, u"folder:S"_s, u"note:n@44"_s}},
      {"new inside the subfolder",
       entries,
       FolderNameFieldState::newFolder(u"S"_s),
       {u"folder:T"_s, u"folder:S"_s, u"field:new in S@60"_s, u"note:n@44"_s}},
      {"rename", entries, FolderNameFieldState::rename(u"S"_s), {u"folder:T"_s, u"field:S@44"_s, u"note:n@44"_s}},
  };
  for (const auto &c : cases) EXPECT_EQ(describe(c.entries, folderTreeRows(c.entries, c.field)), c.rows) << c.what;
  // At depth 2 the chevron box starts at 16 + 8 = 24 and is 20 wide, ending at 44, exactly where
  // the icon begins.
  EXPECT_EQ(folderRowContentStart(2) + 20, folderTreeIndent(2));  // chevron box, then the icon
}

TEST(FolderTreeEntriesTest, OnlyAPlainClickOpensAClosedFolderInTheTree) {
  // The baseline has two notes and is neither open nor empty; each copy below changes one flag, so
  // each refusal has a single cause.
  const TreeFolderEntry closed{FolderNode{u"f"_s, u"F"_s, std::nullopt, 1, 0}, 2, false, false};
  TreeFolderEntry open = closed;
  open.open = true;
  TreeFolderEntry empty = closed;
  empty.empty = true;
  EXPECT_TRUE(folderOpensInTreeOnClick(closed, false));
  EXPECT_FALSE(folderOpensInTreeOnClick(closed, true));  // Ctrl- or middle-click: a new tab
  EXPECT_FALSE(folderOpensInTreeOnClick(open, false));
  EXPECT_FALSE(folderOpensInTreeOnClick(empty, false));
}

TEST(FolderTreeEntriesTest, DropTargetsFileOnlyNotesNotAlreadyThere) {
  const auto tree = FolderTree::build({treeFolder(u"A"_s), treeFolder(u"sub"_s, u"A"_s), treeFolder(u"B"_s)},
                                      {{u"inA"_s, u"A"_s}, {u"inSub"_s, u"sub"_s}, {u"inB"_s, u"B"_s}});
  // "Row" and "page" in the case names are the two ways of dropping: onto a folder's row a
  // subfolder's note is pulled up into the folder, while onto its page it counts as already there.
  // The mixed case also fixes the drag order of the result.
  const struct {
    const char *what;
    std::optional<QString> target;
    bool includeSubfolders;
    QStringList dragged;
    QStringList filed;
  } cases[] = {
      {"already in A", u"A"_s, false, {u"inA"_s}, {}},
      {"only the other note", u"A"_s, false, {u"inB"_s, u"inA"_s, u"loose"_s}, {u"inB"_s, u"loose"_s}},
      {"a subfolder's note onto the row", u"A"_s, false, {u"inSub"_s}, {u"inSub"_s}},
      {"a subfolder's note onto the page", u"A"_s, true, {u"inSub"_s, u"inA"_s}, {}},
      {"onto another subfolder's card", u"sub"_s, false, {u"inSub"_s, u"inA"_s}, {u"inA"_s}},
      {"out to the top level", std::nullopt, false, {u"loose"_s, u"inSub"_s}, {u"inSub"_s}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(notesToFileInFolder(tree, c.target, c.includeSubfolders, c.dragged), c.filed) << c.what;
}

}  // namespace
}  // namespace tuvo
