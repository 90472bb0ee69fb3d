/*
 * Carries out the sidebar's folder edits on the store and turns the outcome into a refusal or a
 * toast. Creating asks the store for a refusal before it writes, while renaming and moving hand
 * back the refusal of the write itself. Moves and deletions give the toast an undo closure, which
 * holds ids and a weak store pointer because it may run long after the call.
 */
#include "ui/sidebar/folder_operations.h"

#include "model/records/folder_store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

FolderNameSubmission submitFolderName(FolderStore &store, const FolderNameFieldState &field, const QString &name) {
  FolderNameSubmission out;
  if (field.renamingId) {
    out.refusal = store.renameFolder(*field.renamingId, name);
    return out;
  }
  out.refusal = store.checkNewFolder(name, field.newParentId);
  // A field that is neither renaming nor creating gets the check alone, and nothing is written.
  if (out.refusal || !field.creating) return out;
  if (const std::optional<FolderNode> made = store.createFolder(name, field.newParentId)) out.createdId = made->id;
  return out;
}

std::optional<FolderRefusal> createSubfolder(FolderStore &store, const std::optional<QString> &parent,
                                             const QString &name) {
  if (auto refusal = store.checkNewFolder(name, parent)) return refusal;
  (void)store.createFolder(name, parent);
  return std::nullopt;
}

void moveFolderTo(FolderStore &store, const QString &folderId, const std::optional<QString> &target,
                  const FolderToast &toast) {
  const FolderNode *node = store.tree().node(folderId);
  if (!node) {
    if (toast) toast(folderRefusalMessage(FolderRefusal::gone), true, {});
    return;
  }
  // Parent and name are copied before the move, because node points into the tree that the move
  // changes. The former parent is what Undo needs later.
  const std::optional<QString> former = node->parent;
  if (target == former) return;
  const QString name = node->name;
  if (const std::optional<FolderRefusal> refusal = store.moveFolder(folderId, target)) {
    if (toast) toast(folderRefusalMessage(*refusal), true, {});
    return;
  }
  if (!toast) return;
  const QString text = u"Moved “"_s + name + u"” to "_s + folderDisplayName(store.tree(), target);
  // The closure keeps its own copy of toast so that it can still report a refusal, and does
  // nothing once the store is gone.
  toast(text, false, [weak = QPointer<FolderStore>(&store), folderId, former, toast] {
    FolderStore *s = weak.data();
    if (!s) return;
    // The tree may have changed meanwhile: a refused way back says why.
    if (const std::optional<FolderRefusal> refusal = s->moveFolder(folderId, former))
      toast(folderRefusalMessage(*refusal), true, {});
  });
}

bool deleteFolderWithUndo(FolderStore &store, const QString &folderId, const FolderToast &toast) {
  const FolderNode *node = store.tree().node(folderId);
  if (!node) return false;
  const QString name = node->name;
  // The toast comes only after the store has accepted the deletion, so Undo is not offered for a
  // deletion that failed.
  if (!store.deleteFolder(folderId)) return false;
  if (toast) {
    toast(u"Deleted “"_s + name + u"”"_s, false, [weak = QPointer<FolderStore>(&store), folderId] {
      if (FolderStore *s = weak.data()) s->restoreFolder(folderId);
    });
  }
  return true;
}

}  // namespace tuvo
