// What the connector's folder tools do, through the folder store's own checks: its refusals
// become their sentences.
#include "ai/connector/connector_actions.h"
#include "model/records/folder_refusal.h"
#include "model/records/folder_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The folder screens' sentence, ended as every sentence an assistant reads.
QString sentenceOf(FolderRefusal refusal) {
  QString text = folderRefusalMessage(refusal);
  // The stop is added only when absent, so a message that already ends with one doesn't get two.
  if (!text.endsWith(u'.')) text += u'.';
  return text;
}

// An empty optional means the store accepted the change; otherwise this throws, and the caller's
// next line isn't reached.
void refuse(const std::optional<FolderRefusal> &refusal) {
  if (refusal) throw ToolError(sentenceOf(*refusal));
}

}  // namespace

// The reference points into the store's tree, so the callers here return copies. An id the tree
// doesn't hold gets the same sentence as a deleted folder.
const FolderNode &ConnectorActions::liveFolder(const QString &id) const {
  const FolderNode *node = m_s.folders.tree().node(id);
  if (!node) throw ToolError(u"That folder was deleted."_s);
  return *node;
}

FolderNode ConnectorActions::createFolder(const QString &name, const std::optional<QString> &parent) {
  refuse(m_s.folders.checkNewFolder(name, parent));
  const std::optional<FolderNode> made = m_s.folders.createFolder(name, parent);
  // The check above has already passed, so a creation that still yields nothing is reported as the
  // folder limit.
  if (!made) throw ToolError(sentenceOf(FolderRefusal::full));
  return *made;
}

FolderNode ConnectorActions::renameFolder(const QString &id, const QString &newName) {
  refuse(m_s.folders.renameFolder(id, newName));
  return liveFolder(id);
}

FolderNode ConnectorActions::moveFolder(const QString &id, const std::optional<QString> &parent) {
  refuse(m_s.folders.moveFolder(id, parent));
  return liveFolder(id);
}

FolderNode ConnectorActions::deleteFolder(const QString &id) {
  // Copied before the deletion because the answer describes the folder, and looking it up
  // afterwards would throw.
  const FolderNode before = liveFolder(id);
  m_s.folders.deleteFolder(id);
  return before;
}

FolderNode ConnectorActions::restoreFolder(const QString &id) {
  m_s.folders.restoreFolder(id);
  // The restore's outcome is judged by this lookup, which throws if the folder isn't back in the
  // tree.
  return liveFolder(id);
}

std::optional<QString> ConnectorActions::fileNote(const QString &noteId, const std::optional<QString> &folderId) {
  const Note note = findNote(noteId);
  if (note->drawing) throw ToolError(u"Folders hold notes only."_s);
  if (note->archivedAt) throw ToolError(u"Archived notes can’t be filed."_s);
  if (isSharedWithMe(note)) throw ToolError(u"Notes shared with you can’t be filed."_s);
  // Read before the move, as afterwards the tree would show the new folder; the result is empty
  // when the note was shown in none.
  const std::optional<QString> before = m_s.folders.tree().shownFolderOfNote(note->id);
  refuse(m_s.folders.fileNotes({note->id}, folderId));
  return before;
}

}  // namespace tuvo
