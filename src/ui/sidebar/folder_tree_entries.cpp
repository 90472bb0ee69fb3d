/*
 * Turns the folder tree and the state of the inline name field into the flat rows the sidebar
 * draws, and works out which dragged notes a drop would move. Rows refer to entries by index, so
 * they are valid only with the very list they were built from.
 */
#include "ui/sidebar/folder_tree_entries.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QList<FolderTreeEntry> folderTreeEntries(const FolderTree &tree, const QList<Note> &notes,
                                         const QSet<QString> &openFolders) {
  return tree.groupNotes(notes, openFolders);
}

FolderTreeRows folderTreeRows(const QList<FolderTreeEntry> &entries, const FolderNameFieldState &field) {
  using Kind = FolderTreeRow::Kind;
  FolderTreeRows out;
  const bool newTopLevel = field.creating && !field.newParentId;
  // A subfolder field does not prevent the empty state: without entries there is no parent row to
  // put it under.
  if (entries.isEmpty() && !newTopLevel) {
    out.emptyState = true;
    return out;
  }
  // One extra slot for a new folder's field; a rename field replaces its folder's row and needs
  // none.
  out.rows.reserve(entries.size() + 1);
  if (newTopLevel) out.rows.append({Kind::newFolderField, -1, folderTreeIndent(1)});
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (const auto *note = std::get_if<TreeNoteEntry>(&entries[i])) {
      out.rows.append({Kind::note, i, folderTreeIndent(note->depth)});
      continue;
    }
    const FolderNode &node = std::get<TreeFolderEntry>(entries[i]).node;
    const bool renaming = !field.creating && field.renamingId == node.id;
    out.rows.append({renaming ? Kind::renameField : Kind::folder, i, folderTreeIndent(node.depth)});
    // A new subfolder's field sits right under its parent, above the parent's subfolders.
    if (field.creating && field.newParentId == node.id)
      out.rows.append({Kind::newFolderField, i, folderTreeIndent(node.depth + 1)});
  }
  return out;
}

QString folderChevronLabel(const QString &folderName, bool open) {
  return (open ? u"Hide what is in "_s : u"Show what is in "_s) + folderName;
}

QStringList notesToFileInFolder(const FolderTree &tree, const std::optional<QString> &target, bool includeSubfolders,
                                const QStringList &draggedIds) {
  QStringList out;
  for (const QString &id : draggedIds) {
    const std::optional<QString> current = tree.shownFolderOfNote(id);
    bool already = false;
    // With target A and a note in A's subfolder, the note counts as already there only when
    // `includeSubfolders` is set.
    if (!current) already = !target;
    else if (target) already = includeSubfolders ? tree.isInside(*current, *target) : *current == *target;
    if (!already) out.append(id);
  }
  return out;
}

}  // namespace tuvo
