#pragma once

#include "model/note.h"
#include "model/records/folder_tree.h"
#include "kit/menu_model.h"

#include <QList>
#include <QString>

namespace tuvo {

// A folder's actions menu: rename, new folder inside (where nesting is allowed), move, then
// delete; each entry keyed "<action>-folder-<folder id>".
[[nodiscard]] QList<MenuEntry> folderActionEntries(const QString &folderId, bool allowNested = true);

// "Delete “Work”?"
[[nodiscard]] QString folderDeletionTitle(const QString &name);
// What deleting the folder does to what it holds: its own notes (not those of its
// subfolders, never drawings) and its direct subfolders move to its parent.
[[nodiscard]] QString folderDeletionText(const FolderTree &tree, const QList<Note> &notes, const FolderNode &folder);

}  // namespace tuvo
