// The checked folder operations of FolderStore and the filing toast with Undo.
#include "core/ids.h"
#include "core/text/text.h"
#include "model/records/folder_store.h"

#include <QPointer>

#include <vector>

using namespace Qt::StringLiterals;

namespace tuvo {

// The 64 and the 10 in these sentences are typed by hand and have to follow
// Folder::kMaxNameCodePoints and FolderStore::kMaxDepth.
QString folderRefusalMessage(FolderRefusal refusal) {
  switch (refusal) {
    case FolderRefusal::emptyName: return u"Give the folder a name"_s;
    case FolderRefusal::longName: return u"Use up to 64 characters"_s;
    case FolderRefusal::nameTaken: return u"A folder here already has that name"_s;
    case FolderRefusal::tooDeep: return u"Folders go at most 10 levels deep"_s;
    case FolderRefusal::intoItself: return u"A folder can\u2019t go inside itself"_s;
    case FolderRefusal::gone: return u"That folder was deleted"_s;
    case FolderRefusal::full: return u"Folders are full. Take some notes out of folders to file more."_s;
  }
  return {};
}

// The enum value is the index into kNames (`gone` is 5), so the array must keep the order of the
// FolderRefusal declaration and grow along with it.
QString folderRefusalText(FolderRefusal refusal) {
  static const char16_t *const kNames[] = {u"emptyName",  u"longName", u"nameTaken", u"tooDeep",
                                           u"intoItself", u"gone",     u"full"};
  return u"FolderRefusal."_s + QString::fromUtf16(kNames[int(refusal)]);
}

// Siblings are compared after cleaning and lowercasing, so "Work " clashes with "work". `ownId`
// leaves the folder itself out, which lets a rename change only the case; without an `ownId`, all
// siblings count.
std::optional<FolderRefusal> FolderStore::checkName(const QString &name, const std::optional<QString> &parent,
                                                    const std::optional<QString> &ownId) const {
  const QString cleaned = cleanName(name);
  if (cleaned.isEmpty()) return FolderRefusal::emptyName;
  if (text::codePointCount(cleaned) > Folder::kMaxNameCodePoints) return FolderRefusal::longName;
  const QString lowered = cleaned.toLower();
  for (const FolderNode &sibling : tree().childrenOf(parent)) {
    if (sibling.id != ownId && sibling.name.toLower() == lowered) return FolderRefusal::nameTaken;
  }
  return std::nullopt;
}

// `height` counts the levels being placed, the folder itself included, and the top level has depth
// 0. A new folder (height 1) under a parent at depth 9 makes 10 and passes; under depth 10 it
// makes 11 and is refused. The default `currentParentDepth` of -1 lies below any parent depth, so
// the limit applies in full to new folders.
std::optional<FolderRefusal> FolderStore::checkDepth(const std::optional<QString> &parent, int height,
                                                     int currentParentDepth) const {
  int parentDepth = 0;
  if (parent) {
    const FolderNode *node = tree().node(*parent);
    if (!node) return FolderRefusal::gone;
    parentDepth = node->depth;
  }
  // A move no deeper than where the folder is now is always allowed, even where merged
  // changes have already made the tree deeper than the limit.
  if (parentDepth > currentParentDepth && parentDepth + height > kMaxDepth) return FolderRefusal::tooDeep;
  return std::nullopt;
}

std::optional<FolderRefusal> FolderStore::checkNewFolder(const QString &name,
                                                         const std::optional<QString> &parent) const {
  if (auto r = checkName(name, parent, std::nullopt)) return r;
  if (auto r = checkDepth(parent, 1)) return r;
  if (freeSlots() == 0) return FolderRefusal::full;
  return std::nullopt;
}

// A refusal comes back as nullopt without its reason; checkNewFolder gives the reason.
std::optional<FolderNode> FolderStore::createFolder(const QString &name, const std::optional<QString> &parent,
                                                   const QString &id) {
  if (checkNewFolder(name, parent)) return std::nullopt;
  // entry() also finds tombstones, so an id stays taken after its record was removed.
  if (!id.isEmpty() && m_folders.entry(id)) return std::nullopt;
  const qint64 now = nowMillis();
  Folder folder{id.isEmpty() ? newUuidV4() : id, {cleanName(name), now}, {parent, now}, {false, now}, now, {}};
  // Copied first, because `folder` is moved from on the next line and the key is needed again for
  // the lookup.
  const QString key = folder.id;
  m_folders.put(key, std::move(folder), now);
  commit();
  // The commit must come before this: it ends the cached tree, and the lookup needs one rebuilt
  // with the new folder.
  return *tree().node(key);
}

std::optional<FolderRefusal> FolderStore::checkRename(const QString &folderId, const QString &name) const {
  const FolderNode *node = tree().node(folderId);
  if (!node) return FolderRefusal::gone;
  return checkName(name, node->parent, folderId);
}

std::optional<FolderRefusal> FolderStore::renameFolder(const QString &folderId, const QString &name) {
  if (auto r = checkRename(folderId, name)) return r;
  Folder folder = *m_folders.liveValue(folderId);
  const QString cleaned = cleanName(name);
  // Writing the same name again would give it a fresh stamp, which could beat a real rename made
  // on another device.
  if (folder.name.v == cleaned) return std::nullopt;
  folder.name = StampedValue<QString>::withValue(cleaned, nowMillis(), folder.name);
  putFolder(folder);
  return std::nullopt;
}

std::optional<FolderRefusal> FolderStore::checkMove(const QString &folderId,
                                                    const std::optional<QString> &newParent) const {
  const FolderTree &t = tree();
  const FolderNode *node = t.node(folderId);
  if (!node) return FolderRefusal::gone;
  if (newParent && t.isInside(*newParent, folderId)) return FolderRefusal::intoItself;
  // Staying under the same parent skips the depth and name checks, so a folder that merging left
  // too deep or with a doubled name is not refused its own place.
  if (newParent == node->parent) return std::nullopt;
  if (auto r = checkDepth(newParent, t.subtreeHeight(folderId), node->depth - 1)) return r;
  return checkName(node->name, newParent, folderId);
}

std::optional<FolderRefusal> FolderStore::moveFolder(const QString &folderId,
                                                     const std::optional<QString> &newParent) {
  if (auto r = checkMove(folderId, newParent)) return r;
  Folder folder = *m_folders.liveValue(folderId);
  // This compares the stored parent, while checkMove compares the one shown in the tree. A folder
  // stored under a deleted top-level folder shows at the top level; moving it there passes the
  // check and still writes the new parent.
  if (folder.parent.v == newParent) return std::nullopt;

  // Write the cuts the tree made on cycles that run through the moved folder, so that the
  // move cannot bring an old cycle back.
  const qint64 now = nowMillis();
  const QSet<QString> cuts = tree().cutFolders();
  // Example: A and B are each other's parent and the tree cut the cycle at A. If B moves to the
  // top level, A's stored parent B would count again and A would jump under B, so A is first
  // written as a top-level folder.
  for (const QString &cut : cuts) {
    if (cut == folderId) continue;
    const auto c = m_folders.liveValue(cut);
    if (!c) continue;
    std::optional<QString> at = c->parent.v;
    QSet<QString> seen;
    bool reaches = false;
    // Climbs the stored parents from the cut folder, looking for the moved one. `seen` ends the
    // climb when it enters a loop that does not include the cut folder.
    while (at && *at != cut && !seen.contains(*at)) {
      if (*at == folderId) {
        reaches = true;
        break;
      }
      seen.insert(*at);
      const auto up = m_folders.liveValue(*at);
      if (!up) break;
      at = up->parent.v;
    }
    if (!reaches) continue;
    Folder cutFolder = *c;
    // One past the old stamp is enough to replace the old parent: 500 becomes 501, and a move
    // stamped 600 elsewhere still wins.
    cutFolder.parent = {std::nullopt, c->parent.at >= kMaxStamp ? kMaxStamp : c->parent.at + 1};
    // Not committed here; putFolder below commits these cuts together with the move.
    m_folders.put(cut, std::move(cutFolder), now);
  }
  folder.parent = StampedValue<std::optional<QString>>::withValue(newParent, now, folder.parent);
  putFolder(folder);
  return std::nullopt;
}

// Only notes without a live entry need a slot: three notes, one of them already filed, need two.
// Taking notes out needs none, so it is not refused.
std::optional<FolderRefusal> FolderStore::checkFiling(const QSet<QString> &noteIds,
                                                      const std::optional<QString> &folderId) const {
  if (!folderId) return std::nullopt;
  if (!tree().node(*folderId)) return FolderRefusal::gone;
  qsizetype unfiled = 0;
  for (const QString &id : noteIds) {
    if (!m_entries.liveValue(id)) ++unfiled;
  }
  if (freeSlots() < unfiled) return FolderRefusal::full;
  return std::nullopt;
}

std::optional<FolderRefusal> FolderStore::fileNotes(const QStringList &noteIds,
                                                    const std::optional<QString> &folderId) {
  QStringList ids;
  QSet<QString> set;
  for (const QString &id : noteIds) {
    if (!set.contains(id)) {
      set.insert(id);
      ids.append(id);
    }
  }
  // The whole batch is checked before the first write, so a refusal leaves no note half-way.
  if (auto r = checkFiling(set, folderId)) return r;
  const qint64 now = nowMillis();
  bool changed = false;
  for (const QString &id : ids) {
    const auto *entry = m_entries.entry(id);
    const bool live = entry && !entry->deleted;
    if (!folderId) {
      if (live) {
        m_entries.remove(id, now);
        changed = true;
      }
      continue;
    }
    if (live && entry->payload.folder.v == *folderId) continue;
    // Takes the later of the record's time and the folder's stamp: 900 and 700 give 900. An entry
    // that was removed and is filed again thus builds on the removal, not just on the old filing.
    const qint64 base = entry ? std::max(entry->updatedAt, entry->payload.folder.at) : 0;
    NoteFolderEntry filing{id, {*folderId, stampAfter(base, now)}, entry ? entry->payload.unknown : json::Object()};
    m_entries.put(id, std::move(filing), now);
    changed = true;
  }
  if (changed) commit();
  return std::nullopt;
}

namespace {

// The flag is a field inside a live record, not a tombstone, so liveValue still finds a deleted
// folder and restoreFolder can clear it.
bool setFolderDeletedFlag(FolderStore &store, const QString &folderId, bool deleted, qint64 now) {
  std::optional<Folder> folder = store.folders().liveValue(folderId);
  if (!folder || folder->deleted.v == deleted) return false;
  folder->deleted = StampedValue<bool>::withValue(deleted, now, folder->deleted);
  store.putFolder(*folder);
  return true;
}

}  // namespace

bool FolderStore::deleteFolder(const QString &folderId) {
  return setFolderDeletedFlag(*this, folderId, true, nowMillis());
}

bool FolderStore::restoreFolder(const QString &folderId) {
  return setFolderDeletedFlag(*this, folderId, false, nowMillis());
}

std::function<void()> fileNotesWithUndo(FolderStore &store, const QStringList &noteIds,
                                        const std::optional<QString> &folderId, ShowFilingToast show, bool added) {
  QStringList moved;
  std::vector<std::pair<QString, std::optional<QString>>> remembered;
  for (const QString &id : noteIds) {
    // Read before filing, since fileNotes changes the tree. This is the shown folder, which can
    // differ from the stored one when that was deleted.
    const std::optional<QString> shown = store.tree().shownFolderOfNote(id);
    if (shown == folderId) continue;
    moved.append(id);
    remembered.emplace_back(id, shown);
  }
  if (moved.isEmpty()) return {};
  if (auto refusal = store.fileNotes(moved, folderId)) {
    show({folderRefusalMessage(*refusal), true, false});
    return {};
  }
  QString text = added ? u"Added"_s : u"Moved"_s;
  const QString target = folderDisplayName(store.tree(), folderId);
  if (moved.size() == 1)
    text += u" to "_s + target;
  else
    text += u" "_s + QString::number(moved.size()) + u" notes to "_s + target;
  show({text, false, true});

  // The undo may run long after this call, so it holds copies, and a QPointer that turns null if
  // the store is destroyed.
  return [store = QPointer<FolderStore>(&store), remembered, show] {
    if (!store) return;
    std::vector<std::pair<std::optional<QString>, QStringList>> groups;
    for (const auto &[id, folder] : remembered) {
      // clang 14 cannot capture a structured binding.
      const auto &wanted = folder;
      // Grouping by folder gives one fileNotes call per folder: two notes from X and one from no
      // folder take two calls.
      auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == wanted; });
      if (it == groups.end()) it = groups.insert(groups.end(), {folder, {}});
      it->second.append(id);
    }
    std::optional<FolderRefusal> first;
    for (const auto &[folder, ids] : groups) {
      // A refused group, say because its folder is gone by now, does not stop the others from
      // going back.
      auto r = store->fileNotes(ids, folder);
      if (r && !first) first = r;
    }
    if (first) show({folderRefusalMessage(*first), true, false});
  };
}

}  // namespace tuvo
