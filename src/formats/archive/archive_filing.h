#pragma once

// The person's filing in a notes archive: the folder tree, the tags with their colours and
// where each note is filed. An import restores them under their own ids, or merges them into
// this device's folders and tags by name when the notes come as copies.
#include "formats/archive/archive_writer.h"

#include <QList>

namespace tuvo {

class FolderStore;
class Note;
class TagStore;
struct ImportPlan;

// Folders as the tree shows them (parents first), live tags in their order, and the filing
// of `notes`.
[[nodiscard]] ArchiveFiling filingOf(const FolderStore &folders, const TagStore &tags, const QList<Note> &notes);

// Files and tags the plan's applied notes as the archive did, making the folders and tags
// they need; a plan without the archive's filing changes nothing.
void applyArchiveFiling(const ImportPlan &plan, FolderStore &folders, TagStore &tags);

}  // namespace tuvo
