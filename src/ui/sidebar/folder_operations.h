#pragma once

#include "model/records/folder_refusal.h"
#include "model/records/folder_tree.h"
#include "ui/sidebar/folder_tree_entries.h"

#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class FolderStore;

// Shows a toast: an error, or a note of what happened with "Undo" when `undo` is given.
using FolderToast = std::function<void(const QString &text, bool error, std::function<void()> undo)>;

// What submitting the tree's name field did: a refusal (the field stays open), or done,
// with the new folder's id when one was made.
struct FolderNameSubmission {
  std::optional<FolderRefusal> refusal;
  std::optional<QString> createdId;
};

// A new folder under the field's parent, or the renamed folder; a refusal writes nothing.
FolderNameSubmission submitFolderName(FolderStore &store, const FolderNameFieldState &field, const QString &name);

// The popover's new subfolder: checked first, so a refusal writes nothing.
std::optional<FolderRefusal> createSubfolder(FolderStore &store, const std::optional<QString> &parent,
                                             const QString &name);

// Moves the folder under `target` (none: the top level) and tells where, with Undo putting it
// back under its former parent. Picking the current parent does nothing.
void moveFolderTo(FolderStore &store, const QString &folderId, const std::optional<QString> &target,
                  const FolderToast &toast);

// Sets the folder's deleted flag and offers Undo; false when there was nothing to delete.
bool deleteFolderWithUndo(FolderStore &store, const QString &folderId, const FolderToast &toast);

}  // namespace tuvo
