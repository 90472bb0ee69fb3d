#pragma once

#include "model/records/folder_tree.h"
#include "kit/path_row_plan.h"

#include <QList>
#include <QString>

namespace tuvo {

class FolderStore;

// The folders from the top level down to the note's own folder; empty when the note is in
// no folder (or its folder chain has no live folder left).
[[nodiscard]] QList<FolderNode> folderPathOf(const FolderTree &tree, const QString &noteId);
[[nodiscard]] QList<FolderNode> folderPathOf(const FolderStore &store, const QString &noteId);
// The labelled parts of the note's location row, root first.
[[nodiscard]] QList<PathPart> noteLocationParts(const QList<FolderNode> &path);

}  // namespace tuvo
