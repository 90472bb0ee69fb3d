#include "editor/note/folder_path.h"

#include "model/records/folder_store.h"

namespace tuvo {

QList<FolderNode> folderPathOf(const FolderTree &tree, const QString &noteId) {
  // The shown folder: a deleted folder hands the note to its nearest live ancestor.
  const std::optional<QString> folder = tree.shownFolderOfNote(noteId);
  if (!folder) return {};
  return tree.ancestors(*folder);
}

QList<FolderNode> folderPathOf(const FolderStore &store, const QString &noteId) {
  return folderPathOf(store.tree(), noteId);
}

QList<PathPart> noteLocationParts(const QList<FolderNode> &path) {
  QList<PathPart> parts;
  parts.reserve(path.size());
  for (const FolderNode &folder : path) parts.append({folder.id, folder.name});
  return parts;
}

}  // namespace tuvo
