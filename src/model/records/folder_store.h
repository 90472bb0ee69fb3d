#pragma once

#include "model/records/folder.h"
#include "model/records/folder_refusal.h"
#include "model/records/folder_tree.h"
#include "model/records/synced_collection.h"
#include "model/records/synced_record_store.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

// The person's folders and the filing of notes into them, both as synced records under
// "folders.v1". Screens read through tree() and change through the checked operations.
class FolderStore : public SyncedRecordStore {
  Q_OBJECT

public:
  static constexpr qsizetype kMaxRecords = 25000;
  static constexpr int kMaxDepth = 10;

  explicit FolderStore(JsonFileStore &fileStore, const Clock &clock = SystemClock::instance(),
                       QObject *parent = nullptr);

  [[nodiscard]] const SyncedCollection<Folder> &folders() const { return m_folders; }
  [[nodiscard]] SyncedCollection<Folder> &folders() { return m_folders; }
  [[nodiscard]] const SyncedCollection<NoteFolderEntry> &entries() const { return m_entries; }
  [[nodiscard]] SyncedCollection<NoteFolderEntry> &entries() { return m_entries; }

  // Built on first use after a change and shared until the next commit.
  [[nodiscard]] const FolderTree &tree() const;
  [[nodiscard]] qsizetype freeSlots() const;
  // Every note with an entry, tombstones included.
  [[nodiscard]] QStringList noteIds() const;
  void putFolder(const Folder &folder);

  // Record sync.
  void applyRemoteFolder(const Folder &folder, qint64 at);
  void applyRemoteEntry(const NoteFolderEntry &entry, qint64 at);
  void endSyncBatch() { endBatch(); }
  // Moves parents and filings that point at a key of `moves`; the caller commits.
  void repointFolders(const QHash<QString, QString> &moves, bool onlyUnsynced = false);
  void dropNoteEntry(const QString &noteId);
  void resetLocal();
  // An unsynced live folder or filing points at this folder.
  [[nodiscard]] bool hasUnsyncedPointingAt(const QString &folderId) const;

  // Checked operations; a refusal changes nothing.
  [[nodiscard]] std::optional<FolderRefusal> checkName(const QString &name, const std::optional<QString> &parent,
                                                       const std::optional<QString> &ownId) const;
  [[nodiscard]] std::optional<FolderRefusal> checkDepth(const std::optional<QString> &parent, int height,
                                                        int currentParentDepth = -1) const;
  [[nodiscard]] std::optional<FolderRefusal> checkNewFolder(const QString &name,
                                                            const std::optional<QString> &parent) const;
  // `id`: the one to give it (a restored folder keeps its own); refused when a record holds it.
  std::optional<FolderNode> createFolder(const QString &name, const std::optional<QString> &parent,
                                         const QString &id = {});
  [[nodiscard]] std::optional<FolderRefusal> checkRename(const QString &folderId, const QString &name) const;
  std::optional<FolderRefusal> renameFolder(const QString &folderId, const QString &name);
  [[nodiscard]] std::optional<FolderRefusal> checkMove(const QString &folderId,
                                                       const std::optional<QString> &newParent) const;
  std::optional<FolderRefusal> moveFolder(const QString &folderId, const std::optional<QString> &newParent);
  [[nodiscard]] std::optional<FolderRefusal> checkFiling(const QSet<QString> &noteIds,
                                                         const std::optional<QString> &folderId) const;
  std::optional<FolderRefusal> fileNotes(const QStringList &noteIds, const std::optional<QString> &folderId);
  // Sets or clears a folder's deleted flag; its subfolders and notes then show under its
  // nearest live ancestor. False when the folder is unknown or already so.
  bool deleteFolder(const QString &folderId);
  bool restoreFolder(const QString &folderId);

protected:
  [[nodiscard]] json::Object toStoreJson() const override;
  void readStoreJson(const json::Object &stored) override;
  void dropCaches() override { m_tree.reset(); }

private:
  SyncedCollection<Folder> m_folders;
  SyncedCollection<NoteFolderEntry> m_entries;
  mutable std::optional<FolderTree> m_tree;
};

// What a screen's filing shows: a toast with Undo, or an error toast.
struct FilingToast {
  QString text;
  bool error = false;
  bool undoable = false;
};

// Files notes from a screen: notes already shown in the target are left out, and `show`
// tells the person what happened. The result puts each note back into the folder it was
// shown in (showing the first refusal, if any); it is empty when nothing was filed.
using ShowFilingToast = std::function<void(const FilingToast &)>;
std::function<void()> fileNotesWithUndo(FolderStore &store, const QStringList &noteIds,
                                        const std::optional<QString> &folderId, ShowFilingToast show,
                                        bool added = false);

}  // namespace tuvo
