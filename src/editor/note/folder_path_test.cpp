/*
 * Builds one small folder tree and checks which folder path each note gets from it, then that such
 * a path turns into labelled location parts. Two helpers keep the assertions short: one fills in a
 * folder record, the other reduces a path to its names.
 */
#include "editor/note/folder_path.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

Folder folder(const QString &id, const std::optional<QString> &parent, bool deleted = false) {
  return Folder{id, {u"Name "_s + id, 1}, {parent, 1}, {deleted, 1}, 1, {}};
}

QStringList names(const QList<FolderNode> &path) {
  QStringList out;
  for (const FolderNode &n : path) out.append(n.name);
  return out;
}

TEST(FolderPathTest, RootComesFirstAndDeletedFoldersAreSkipped) {
  // D is deleted under the live A, so a note in D gets A's path. T is deleted and has no parent,
  // and "missing" is not in the tree, so their notes get an empty path. "unfiled" has no entry at
  // all.
  const auto tree = FolderTree::build(
      {folder(u"A"_s, std::nullopt), folder(u"B"_s, u"A"_s), folder(u"C"_s, u"B"_s), folder(u"D"_s, u"A"_s, true),
       folder(u"T"_s, std::nullopt, true)},
      {{u"deep"_s, u"C"_s}, {u"top"_s, u"A"_s}, {u"inDeleted"_s, u"D"_s}, {u"underTrash"_s, u"T"_s},
       {u"lost"_s, u"missing"_s}});
  EXPECT_EQ(names(folderPathOf(tree, u"deep"_s)), (QStringList{u"Name A"_s, u"Name B"_s, u"Name C"_s}));
  EXPECT_EQ(names(folderPathOf(tree, u"top"_s)), QStringList{u"Name A"_s});
  EXPECT_EQ(names(folderPathOf(tree, u"inDeleted"_s)), QStringList{u"Name A"_s});
  EXPECT_TRUE(folderPathOf(tree, u"underTrash"_s).isEmpty());
  EXPECT_TRUE(folderPathOf(tree, u"lost"_s).isEmpty());
  EXPECT_TRUE(folderPathOf(tree, u"unfiled"_s).isEmpty());
  EXPECT_EQ(noteLocationParts(folderPathOf(tree, u"deep"_s)),
            (QList<PathPart>{{u"A"_s, u"Name A"_s}, {u"B"_s, u"Name B"_s}, {u"C"_s, u"Name C"_s}}));
}

}  // namespace
}  // namespace tuvo
