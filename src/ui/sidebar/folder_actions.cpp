/*
 * Supplies the entries of a folder's menu and the wording for confirming its deletion. The text
 * counts through the tree, so it describes the same nesting that the sidebar shows.
 */
#include "ui/sidebar/folder_actions.h"

#include "ui/sidebar/note_card_layout.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QList<MenuEntry> folderActionEntries(const QString &folderId, bool allowNested) {
  return groupMenuEntries(folderMenuActions(allowNested), std::nullopt,
                          [folderId](const QString &actionId) { return folderMenuKey(actionId, folderId); });
}

QString folderDeletionTitle(const QString &name) {
  return u"Delete “"_s + name + u"”?"_s;
}

QString folderDeletionText(const FolderTree &tree, const QList<Note> &notes, const FolderNode &folder) {
  const qsizetype noteCount = tree.notesIn(notes, folder.id).size();
  const qsizetype folderCount = tree.childrenOf(folder.id).size();
  const QString place = folderDisplayName(tree, folder.parent);
  // One item alone takes "moves" and no number; from two items on, the counts are joined: 2 notes
  // and 1 folder give "Its 2 notes and 1 folder move to …".
  if (noteCount == 0 && folderCount == 0) return u"It’s empty."_s;
  if (noteCount == 1 && folderCount == 0) return u"Its note moves to "_s + place + u"."_s;
  if (noteCount == 0 && folderCount == 1) return u"Its folder moves to "_s + place + u"."_s;
  return u"Its "_s + countParts(noteCount, folderCount).join(u" and "_s) + u" move to "_s + place + u"."_s;
}

}  // namespace tuvo
