/*
 * Keeps folders and note filings in two synced collections and answers questions about their
 * layout from a tree built on demand. Most changes write to a collection and then commit, which
 * ends the cached tree so that the next tree() call rebuilds it. A method that leaves the commit
 * to its caller, such as repointFolders, is not reflected in an already built tree until then.
 */
#include "model/records/folder_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

FolderStore::FolderStore(JsonFileStore &fileStore, const Clock &clock, QObject *parent)
    : SyncedRecordStore(fileStore, u"folders.v1"_s, clock, parent),
      m_folders([](const QString &key, const json::Value &v) { return Folder::fromJson(v, key); },
                [](const Folder &f) { return f.toJson(); }, &Folder::merge, false),
      m_entries(
          [](const QString &key, const json::Value &v) -> std::optional<NoteFolderEntry> {
            auto e = NoteFolderEntry::fromJson(v);
            // Entries are looked up by note id, so one stored under another key is refused.
            if (!e || e->noteId != key) return std::nullopt;
            return e;
          },
          [](const NoteFolderEntry &e) { return e.toJson(); }, &NoteFolderEntry::merge, true) {}

const FolderTree &FolderStore::tree() const {
  if (!m_tree) {
    QList<Folder> folders;
    folders.reserve(m_folders.size());
    for (const auto &e : m_folders.entries()) {
      // `e.deleted` marks a tombstone. Folders whose own deleted flag is set still go into the
      // build, which needs their parent to place what is inside them.
      if (!e.deleted) folders.append(e.payload);
    }
    QHash<QString, QString> filings;
    for (const auto &e : m_entries.entries()) {
      if (!e.deleted) filings.insert(e.key, e.payload.folder.v);
    }
    m_tree = FolderTree::build(folders, filings);
  }
  return *m_tree;
}

// Folders and filings share one limit: 200 folders and 24800 filings leave no slot. Remote records
// are merged without this check, so `used` can pass the limit and the result stops at 0.
qsizetype FolderStore::freeSlots() const {
  const qsizetype used = m_folders.liveCount() + m_entries.liveCount();
  return used >= kMaxRecords ? 0 : kMaxRecords - used;
}

QStringList FolderStore::noteIds() const {
  QStringList out;
  out.reserve(m_entries.size());
  for (const auto &e : m_entries.entries()) out.append(e.key);
  return out;
}

void FolderStore::putFolder(const Folder &folder) {
  m_folders.put(folder.id, folder, nowMillis());
  commit();
}

void FolderStore::applyRemoteFolder(const Folder &folder, qint64 at) {
  m_folders.merge(folder.id, folder, at);
  commit();
}

void FolderStore::applyRemoteEntry(const NoteFolderEntry &entry, qint64 at) {
  m_entries.merge(entry.noteId, entry, at);
  commit();
}

void FolderStore::repointFolders(const QHash<QString, QString> &moves, bool onlyUnsynced) {
  const qint64 now = nowMillis();
  // The new register follows the old one rather than taking the clock, so a later change
  // made on another device still wins.
  auto follow = [](qint64 at) { return at >= kMaxStamp ? kMaxStamp : at + 1; };
  // put writes to the collection being walked, so the loop keeps an index and copies the payload
  // before changing it.
  for (qsizetype i = 0; i < m_folders.size(); ++i) {
    const auto &e = m_folders.entries()[size_t(i)];
    if (e.deleted || (onlyUnsynced && !e.dirty) || moves.contains(e.key)) continue;
    const auto &parent = e.payload.parent;
    if (!parent.v || !moves.contains(*parent.v)) continue;
    Folder f = e.payload;
    // With A mapped to B, a parent A stamped 700 becomes B stamped 701.
    f.parent = {moves.value(*parent.v), follow(parent.at)};
    m_folders.put(e.key, std::move(f), now);
  }
  for (qsizetype i = 0; i < m_entries.size(); ++i) {
    const auto &e = m_entries.entries()[size_t(i)];
    if (e.deleted || (onlyUnsynced && !e.dirty) || !moves.contains(e.payload.folder.v)) continue;
    NoteFolderEntry n = e.payload;
    n.folder = {moves.value(n.folder.v), follow(n.folder.at)};
    m_entries.put(e.key, std::move(n), now);
  }
}

// A live entry becomes a tombstone, and a later call erases it once it is synced. An unsynced
// tombstone stays, or the removal would be lost before it was sent. Erasing only saves, as the
// tree leaves tombstones out anyway.
void FolderStore::dropNoteEntry(const QString &noteId) {
  const auto *e = m_entries.entry(noteId);
  if (!e) return;
  if (!e->deleted) {
    m_entries.remove(noteId, nowMillis());
    commit();
  } else if (!e->dirty) {
    m_entries.erase(noteId);
    save();
  }
}

void FolderStore::resetLocal() {
  m_folders.resetForAccount();
  m_entries.removeTombstones();
  m_entries.resetForAccount();
  save();
}

// Looks at stored pointers rather than the tree, so an unsynced folder with its deleted flag set
// counts too.
bool FolderStore::hasUnsyncedPointingAt(const QString &folderId) const {
  for (const auto &e : m_folders.entries()) {
    if (e.dirty && !e.deleted && e.payload.parent.v == folderId) return true;
  }
  for (const auto &e : m_entries.entries()) {
    if (e.dirty && !e.deleted && e.payload.folder.v == folderId) return true;
  }
  return false;
}

// readStoreJson looks up the same two keys, so they have to change together.
json::Object FolderStore::toStoreJson() const {
  return json::Object{{u"folders"_s, m_folders.toJson()}, {u"notes"_s, m_entries.toJson()}};
}

void FolderStore::readStoreJson(const json::Object &stored) {
  m_folders.fromJson(stored.value(u"folders"));
  m_entries.fromJson(stored.value(u"notes"));
}

}  // namespace tuvo
