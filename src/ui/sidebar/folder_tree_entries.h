#pragma once

#include "model/records/folder_tree.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tuvo {

// One entry of the sidebar's folder tree, in the tree's flat order.
using TreeFolderEntry = FolderRow;
using TreeNoteEntry = FolderNoteRow;
using FolderTreeEntry = FolderViewRow;

// Where the tree's inline name field is: closed, open for a new folder under `newParentId`
// (none: the top level), or open for renaming `renamingId`. Opening one closes the other.
struct FolderNameFieldState {
  std::optional<QString> renamingId;
  bool creating = false;
  std::optional<QString> newParentId;

  [[nodiscard]] static FolderNameFieldState closed() { return {}; }
  [[nodiscard]] static FolderNameFieldState newFolder(std::optional<QString> parent) {
    return {std::nullopt, true, std::move(parent)};
  }
  [[nodiscard]] static FolderNameFieldState rename(QString id) { return {std::move(id), false, std::nullopt}; }
};

// Every visible folder: the listed notes that are no drawings, counted in their folder and in
// every folder above it; a closed folder shows nothing below itself.
[[nodiscard]] QList<FolderTreeEntry> folderTreeEntries(const FolderTree &tree, const QList<Note> &notes,
                                                       const QSet<QString> &openFolders);

// Icons of one depth line up: folder rows, filed notes and the name field share this indent.
[[nodiscard]] constexpr double folderTreeIndent(int depth) { return (depth - 1) * 16.0 + 28; }
// Where a folder row's 20 px chevron box starts.
[[nodiscard]] constexpr double folderRowContentStart(int depth) { return (depth - 1) * 16.0 + 8; }

// One row of the tree: a folder row, a filed note row or the name field, pointing into the
// entries it was built from (kept small: a tree of thousands of rows is rebuilt often).
struct FolderTreeRow {
  enum class Kind : quint8 { folder, note, newFolderField, renameField };
  Kind kind = Kind::folder;
  // The folder or note entry; for a new folder's field its parent's entry, -1 at the top level;
  // for a rename field the renamed folder's entry.
  qsizetype entry = -1;
  double indent = 0;  // the icon's left edge, in logical pixels
};

// The rows the tree shows; `emptyState` when there is neither a folder nor a top-level name field.
struct FolderTreeRows {
  bool emptyState = false;
  QList<FolderTreeRow> rows;
};

[[nodiscard]] FolderTreeRows folderTreeRows(const QList<FolderTreeEntry> &entries, const FolderNameFieldState &field);

inline const QString kNoFoldersTitle = QStringLiteral("No folders yet");
inline const QString kNoFoldersDetail = QStringLiteral("Make a folder, then pick the notes that go in it.");

// The chevron's spoken label: "Show what is in …" while closed, "Hide what is in …" while open.
[[nodiscard]] QString folderChevronLabel(const QString &folderName, bool open);

// A plain click on a closed folder with something in it also opens it in the tree; a click
// that opens the page in a new tab leaves the tree as it is.
[[nodiscard]] inline bool folderOpensInTreeOnClick(const TreeFolderEntry &entry, bool newTab) {
  return !newTab && !entry.open && !entry.empty;
}

// The dragged ids a folder drop target files, in drag order: those not already in the target.
// A note in no folder is already in the top level (`target` none). `includeSubfolders` also
// counts notes in any folder below the target as already in it.
[[nodiscard]] QStringList notesToFileInFolder(const FolderTree &tree, const std::optional<QString> &target,
                                              bool includeSubfolders, const QStringList &draggedIds);

}  // namespace tuvo
