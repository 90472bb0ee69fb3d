/*
 * Turns one note's state into the menu of its row, in two steps. noteMenuInputs gathers what the
 * model allows and which callbacks exist into plain values; oneNoteMenuGroups and hasNoteMenu then
 * decide from those values alone, without the model. The inputs are a snapshot, so they have to be
 * gathered again after the selection, the tabs or the note change. The two keys at the end name a
 * row's entries and its button by note id.
 */
#include "ui/sidebar/note_context_menu.h"

#include "kit/icon_glyph.h"

using namespace Qt::StringLiterals;

namespace tuvo {

// True both for no groups and for groups that are all empty. The second case is common, as
// oneNoteMenuGroups returns three groups even when nothing applies.
bool NoteMenu::isEmpty() const {
  return std::all_of(groups.cbegin(), groups.cend(), [](const QList<MenuAction> &g) { return g.isEmpty(); });
}

QList<MenuAction> NoteMenu::entries() const {
  QList<MenuAction> out;
  for (const QList<MenuAction> &group : groups) out += group;
  return out;
}

NoteMenuInputs noteMenuInputs(const SidebarModel &model, const Note &note, const QSet<QString> &shownIds,
                              const NoteMenuCallbacks &callbacks, const std::optional<QString> &deleteHint) {
  const SidebarModelInputs &m = model.inputs();
  const SidebarRowActions a = model.rowActions(note);
  NoteMenuInputs in;
  in.noteId = note->id;
  in.isActive = note->id == m.activeNoteId;
  in.isOpen = shownIds.contains(note->id);
  in.inTabs = m.idsInTabs.contains(note->id);
  in.pinned = m.pinnedIds.contains(note->id);
  in.isShared = a.isShared;
  in.trashed = note->trashedAt.has_value();
  in.teamNonOwner = a.teamNonOwner;
  in.selectionMode = model.selectionMode();
  in.selected = m.selection.contains(note->id);
  in.tagsScope = callbacks.tagsScope;
  // Filing needs the callback and the model's consent for this note, whereas tagsScope above rests
  // on the callback alone.
  in.folderStore = callbacks.folderStore && a.fileable;
  // These three follow the model alone; no callback is checked for them.
  in.openToTheSide = a.openToTheSide;
  in.openInNewTab = a.openInNewTab;
  in.togglePinned = a.togglePinned;
  in.share = a.share && callbacks.share;
  // Hide, restore, put back and unhide all hang on the one picked callback, so without it the four
  // vanish together.
  in.hide = a.hide && callbacks.picked;
  in.restore = a.restore && callbacks.picked;
  in.putBack = a.putBack && callbacks.picked;
  in.unhide = a.unhide && callbacks.picked;
  in.archive = a.archive && callbacks.archive;
  in.deleteNote = a.deleteNote && callbacks.deleteNote;
  in.deleteLabel = a.deleteLabel;
  in.deleteHint = deleteHint;
  return in;
}

MenuGroups oneNoteMenuGroups(const NoteMenuInputs &in) {
  const auto entry = [](const QString &id, const QString &label, const IconGlyph &icon,
                        std::optional<QString> hint = std::nullopt, bool destructive = false) {
    MenuAction a;
    a.id = id;
    a.label = label;
    a.icon = icon;
    a.hint = std::move(hint);
    a.destructive = destructive;
    return a;
  };
  // The indices below rely on these three groups: opening the note, organising it, and archiving
  // or deleting it.
  MenuGroups groups(3);
  // Selection mode leaves out both ways of opening, so the first group is then empty. A note that
  // already has a tab is not offered another.
  if (!in.selectionMode && in.openInNewTab && !in.inTabs)
    groups[0].append(entry(u"open-tab"_s, u"Open in new tab"_s, iconArrowUpRight(), u"Ctrl+Enter"_s));
  if (!in.selectionMode && in.openToTheSide && !in.isActive && !in.isOpen)
    groups[0].append(entry(u"open-side"_s, u"Open to the side"_s, iconSplitView(), u"Alt+Click"_s));
  if (in.togglePinned) groups[1].append(entry(u"pin"_s, in.pinned ? u"Unpin note"_s : u"Pin note"_s, iconPin()));
  if (in.tagsScope) groups[1].append(entry(u"tags"_s, u"Tags…"_s, iconTag()));
  if (in.folderStore) groups[1].append(entry(u"folder"_s, u"Move to folder…"_s, iconFolderMove()));
  if (in.share) groups[1].append(entry(u"share"_s, in.isShared ? u"Manage sharing"_s : u"Share note"_s, iconShare()));
  if (in.hide) groups[1].append(entry(u"hide"_s, u"Move to Hidden Notes"_s, iconLock()));
  if (in.restore) groups[1].append(entry(u"restore"_s, u"Restore note"_s, iconRestore()));
  if (in.putBack) groups[1].append(entry(u"put-back"_s, u"Put back"_s, iconRestore()));
  if (in.unhide) groups[1].append(entry(u"unhide"_s, u"Move to Notes"_s, iconLockOpen()));
  // The shortcut hint goes to the archive entry when there is one and to the delete entry
  // otherwise, so the menu does not show it twice.
  if (in.archive) groups[2].append(entry(u"archive"_s, u"Archive note"_s, iconArchive(), in.deleteHint));
  if (in.deleteNote) {
    // The crossed bin marks a note already in the trash or one that teamNonOwner holds for; other
    // notes get the plain bin.
    const IconGlyph &bin = in.trashed || in.teamNonOwner ? iconTrashCross() : iconTrash();
    groups[2].append(entry(u"delete"_s, in.deleteLabel, bin, in.archive ? std::nullopt : in.deleteHint, true));
  }
  return groups;
}

bool hasNoteMenu(const NoteMenuInputs &in) {
  if (in.selectionMode) return true;
  // Repeats the condition of the "Open to the side" entry in oneNoteMenuGroups. Change both
  // together, or a row could offer a menu that turns out empty.
  const bool openSide = in.openToTheSide && !in.isActive && !in.isOpen;
  return in.togglePinned || in.archive || in.restore || in.putBack || in.hide || in.unhide || in.deleteNote ||
         in.share || openSide;
}

// Entry "pin" of note "n" becomes "pin-note-n", so the same entry in two rows has different keys.
QString noteMenuEntryKey(const QString &entryId, const QString &noteId) { return entryId + u"-note-"_s + noteId; }

QString noteActionsButtonKey(const QString &noteId) { return u"note-actions-"_s + noteId; }

}  // namespace tuvo
