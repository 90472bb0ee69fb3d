#include "formats/archive/archive_filing.h"

#include "formats/archive/import_plan.h"
#include "model/note.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"

#include <QHash>
#include <QSet>

namespace tuvo {
namespace {

void addSubtree(const FolderTree &tree, const std::optional<QString> &parent, QList<ManifestFolder> &out) {
  for (const FolderNode &node : tree.childrenOf(parent)) {
    out.append({node.id, node.name, node.parent});
    addSubtree(tree, node.id, out);
  }
}

// Maps the archive's folders onto this device's: by id when restoring and the id is known
// here, else by name under the same parent, else a new folder. A folder that cannot be made
// (too deep, no room) gives its notes to its parent.
class FolderMapper {
public:
  FolderMapper(const QList<ManifestFolder> &folders, FolderStore &store, bool restore)
      : m_store(store), m_restore(restore) {
    for (const ManifestFolder &f : folders) m_listed.insert(f.id, &f);
  }

  std::optional<QString> localOf(const QString &archiveId, int depth = 0) {
    if (const auto known = m_mapped.constFind(archiveId); known != m_mapped.cend()) return *known;
    const ManifestFolder *f = m_listed.value(archiveId);
    // Past the deepest tree the store allows, or round a cycle: no further up.
    if (!f || depth > FolderStore::kMaxDepth) return std::nullopt;
    const std::optional<QString> parent = f->parent ? localOf(*f->parent, depth + 1) : std::nullopt;
    std::optional<QString> local = parent;
    if (m_restore && m_store.folders().entry(f->id)) {
      local = f->id;
    } else if (const std::optional<QString> same = sameNamed(f->name, parent)) {
      local = same;
    } else if (const std::optional<FolderNode> made =
                   m_store.createFolder(f->name, parent, m_restore ? f->id : QString())) {
      local = made->id;
    }
    m_mapped.insert(archiveId, local);
    return local;
  }

private:
  std::optional<QString> sameNamed(const QString &name, const std::optional<QString> &parent) const {
    const QString lowered = name.toLower();
    for (const FolderNode &sibling : m_store.tree().childrenOf(parent))
      if (sibling.name.toLower() == lowered) return sibling.id;
    return std::nullopt;
  }

  FolderStore &m_store;
  bool m_restore;
  QHash<QString, const ManifestFolder *> m_listed;
  QHash<QString, std::optional<QString>> m_mapped;
};

// The archive's tag ids onto this device's: the same id when restoring and the tag lives
// here, else the tag of the same name, else a new tag with the archive's colour.
QHash<QString, QString> mapTags(const QList<ManifestTag> &listed, TagStore &store, bool restore) {
  QHash<QString, QString> mapped;
  for (const ManifestTag &t : listed) {
    if (mapped.contains(t.id)) continue;
    std::optional<Tag> local = restore ? store.tagById(t.id) : std::nullopt;
    if (!local) local = store.createTag(t.name, restore ? t.id : QString(), t.colour);
    if (local) mapped.insert(t.id, local->id);
  }
  return mapped;
}

}  // namespace

ArchiveFiling filingOf(const FolderStore &folders, const TagStore &tags, const QList<Note> &notes) {
  ArchiveFiling filing;
  const FolderTree &tree = folders.tree();
  addSubtree(tree, std::nullopt, filing.folders);
  for (const Tag &t : tags.tags()) filing.tags.append({t.id, t.name.v, t.colour.v});
  for (const Note &n : notes) {
    if (const std::optional<QString> folder = tree.shownFolderOfNote(n->id)) filing.noteFolders.insert(n->id, *folder);
    QStringList ids;
    for (const Tag &t : tags.tagsOf(n->id)) ids.append(t.id);
    if (!ids.isEmpty()) filing.noteTags.insert(n->id, ids);
  }
  return filing;
}

void applyArchiveFiling(const ImportPlan &plan, FolderStore &folders, TagStore &tags) {
  if (!plan.folders && !plan.tags) return;
  const bool restore = plan.mode == ImportMode::restore;
  folders.beginBatch();
  tags.beginBatch();
  const QList<ManifestFolder> listed = plan.folders.value_or(QList<ManifestFolder>());
  FolderMapper mapper(listed, folders, restore);
  // The whole tree comes back, empty folders too.
  for (const ManifestFolder &f : listed) (void)mapper.localOf(f.id);
  const QHash<QString, QString> tagIds = mapTags(plan.tags.value_or(QList<ManifestTag>()), tags, restore);
  // One filing per folder: each checks against the whole tree.
  QHash<QString, QStringList> byFolder;
  QStringList folderOrder;
  for (const ImportItem &item : plan.items) {
    if (item.outcome != ImportOutcome::applied || !item.note) continue;
    const QString &noteId = (*item.note)->id;
    if (item.folder) {
      if (const std::optional<QString> local = mapper.localOf(*item.folder)) {
        if (!byFolder.contains(*local)) folderOrder.append(*local);
        byFolder[*local].append(noteId);
      }
    }
    QStringList ids;
    for (const QString &tag : item.tags)
      if (const QString local = tagIds.value(tag); !local.isEmpty() && !ids.contains(local)) ids.append(local);
    if (!ids.isEmpty()) tags.setNoteTags(noteId, ids);
  }
  for (const QString &folder : folderOrder) (void)folders.fileNotes(byFolder.value(folder), folder);
  tags.endBatch();
  folders.endBatch();
}

}  // namespace tuvo
