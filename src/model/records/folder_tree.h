#pragma once

#include "model/note.h"
#include "model/records/folder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace tuvo {

// A folder that is not deleted, where the tree shows it.
struct FolderNode {
  QString id;
  QString name;
  std::optional<QString> parent;  // effective parent; none at the top level
  int depth = 1;
  qint64 createdAt = 0;
};

struct FolderRow {
  FolderNode node;
  int count = 0;  // notes shown in it or any folder inside it
  bool open = false;
  bool empty = false;  // no child folders and no notes of its own
};

struct FolderNoteRow {
  Note note;
  int depth = 0;
};

using FolderViewRow = std::variant<FolderRow, FolderNoteRow>;

// The folders as every screen sees them, settled once per change of the store: cycles cut at
// the oldest parent register, deleted folders skipped over, children sorted. The records
// themselves are not changed.
class FolderTree {
public:
  // `folders`: every folder entry that is not tombstoned (deleted folders included), in the
  // store's order; `filings`: note id → the stored folder id of each live filing.
  [[nodiscard]] static FolderTree build(const QList<Folder> &folders, const QHash<QString, QString> &filings);

  [[nodiscard]] const FolderNode *node(const QString &id) const;
  [[nodiscard]] const QList<FolderNode> &childrenOf(const std::optional<QString> &id) const;
  [[nodiscard]] const QList<FolderNode> &topLevel() const { return m_top; }
  [[nodiscard]] QList<FolderNode> allNodes() const { return m_nodes.values(); }
  [[nodiscard]] qsizetype nodeCount() const { return m_nodes.size(); }
  // From the top-level folder down to the folder itself; empty for an id without a node.
  [[nodiscard]] QList<FolderNode> ancestors(const QString &id) const;
  // Equal, or `other` is an effective ancestor of `id`.
  [[nodiscard]] bool isInside(const QString &id, const QString &other) const;
  [[nodiscard]] int subtreeHeight(const QString &id) const;
  // The folder itself when live, else its nearest live ancestor; none when there is none
  // or the id is unknown.
  [[nodiscard]] std::optional<QString> shownFolderOf(const QString &folderId) const;
  // Where a note is shown; none: "My notes".
  [[nodiscard]] std::optional<QString> shownFolderOfNote(const QString &noteId) const;
  [[nodiscard]] const QHash<QString, QString> &noteFolders() const { return m_noteFolders; }
  [[nodiscard]] const QSet<QString> &cutFolders() const { return m_cut; }

  [[nodiscard]] QList<Note> notesIn(const QList<Note> &notes, const std::optional<QString> &folderId,
                                    bool includeSubfolders = false) const;
  [[nodiscard]] QList<FolderViewRow> groupNotes(const QList<Note> &notes, const QSet<QString> &openFolders) const;

  // Parents valid, no cycle, depths consistent, children sorted; for tests.
  [[nodiscard]] bool checkInvariants() const;

private:
  QHash<QString, FolderNode> m_nodes;
  QHash<QString, QList<FolderNode>> m_children;
  QList<FolderNode> m_top;
  QHash<QString, std::optional<QString>> m_shown;
  QHash<QString, QString> m_noteFolders;
  QSet<QString> m_cut;
};

// “Name”, or "My notes" for none or a folder without a node.
[[nodiscard]] QString folderDisplayName(const FolderTree &tree, const std::optional<QString> &folderId);

}  // namespace tuvo
