/*
 * Builds the menu shown for several picked notes and turns a chosen entry back into an action with
 * the notes it covers. The model says which actions it offers and over which notes;
 * pickedActionMenu writes those as entries, and pickedChoice asks the model again once an entry is
 * chosen. The entry id is the link between the two, so both sides must form it the same way.
 * Nothing is stored here between calls: the selection lives in the model and may change while the
 * menu is open.
 */
#include "ui/sidebar/note_actions_menu.h"

#include "kit/icon_glyph.h"
#include "ui/sidebar/note_card_layout.h"

using namespace Qt::StringLiterals;

namespace tuvo {

// The names must stay distinct, since pickedChoice recognises an action by the id made from its
// name. The deleteNotes action goes by "delete", not by its enumerator's name.
QString pickedActionName(PickedAction action) {
  switch (action) {
    case PickedAction::openTabs: return u"openTabs"_s;
    case PickedAction::pin: return u"pin"_s;
    case PickedAction::unpin: return u"unpin"_s;
    case PickedAction::hide: return u"hide"_s;
    case PickedAction::unhide: return u"unhide"_s;
    case PickedAction::archive: return u"archive"_s;
    case PickedAction::restore: return u"restore"_s;
    case PickedAction::putBack: return u"putBack"_s;
    case PickedAction::deleteNotes: return u"delete"_s;
    case PickedAction::deleteNow: return u"deleteNow"_s;
  }
  return {};
}

// The tag and folder entries use this prefix too, as "picked-tags" and "picked-folder", and
// pickedChoice tests for those first. An action named "tags" or "folder" could therefore not be
// reached.
QString pickedActionId(PickedAction action) { return u"picked-"_s + pickedActionName(action); }

const IconGlyph &pickedActionIcon(PickedAction action) {
  switch (action) {
    case PickedAction::openTabs: return iconArrowUpRight();
    case PickedAction::pin:
    case PickedAction::unpin: return iconPin();
    case PickedAction::hide: return iconLock();
    case PickedAction::unhide: return iconLockOpen();
    case PickedAction::archive: return iconArchive();
    case PickedAction::restore:
    case PickedAction::putBack: return iconRestore();
    case PickedAction::deleteNotes: return iconTrash();
    case PickedAction::deleteNow: return iconTrashCross();
  }
  return iconTrash();
}

bool pickedActionDestructive(PickedAction action) {
  return action == PickedAction::deleteNotes || action == PickedAction::deleteNow;
}

// With 5 notes picked, pinning 2 of them reads "Pin 2 notes", while pinning all 5 reads "Pin". The
// two delete actions differ: they name their count even when they cover the whole selection.
QString pickedActionLabel(const SidebarModel &model, PickedAction action, const QStringList &ids, qsizetype picked) {
  const qsizetype n = ids.size();
  // The leading space belongs to the count, so a label without one has no stray gap: "Move to
  // Hidden Notes" against "Move 2 notes to Hidden Notes".
  const QString count = n < picked ? u" "_s + formatNoteCount(n) : QString();
  // A delete over a single note borrows the label of that note's own row, so both menus word it
  // alike. If the model no longer finds the note, the counted label is used instead.
  const auto singleDeleteLabel = [&]() -> std::optional<QString> {
    if (n != 1) return std::nullopt;
    const std::optional<Note> note = model.note(ids.first());
    return note ? std::optional<QString>(model.rowActions(*note).deleteLabel) : std::nullopt;
  };
  switch (action) {
    case PickedAction::openTabs: return u"Open in tabs"_s;
    case PickedAction::pin: return u"Pin"_s + count;
    case PickedAction::unpin: return u"Unpin"_s + count;
    case PickedAction::hide: return u"Move"_s + count + u" to Hidden Notes"_s;
    case PickedAction::unhide: return u"Move"_s + count + u" to Notes"_s;
    case PickedAction::archive: return u"Archive"_s + count;
    case PickedAction::restore: return u"Restore"_s + count;
    case PickedAction::putBack: return u"Put back"_s + count;
    case PickedAction::deleteNotes: {
      if (const std::optional<QString> one = singleDeleteLabel()) return *one;
      // The n > 0 test is needed because all_of is true for an empty list. One note that is
      // missing, or that teamNonOwner does not hold for, is enough to turn "Remove 3 notes…" into
      // "Delete 3 notes…".
      const bool allOthers = n > 0 && std::all_of(ids.cbegin(), ids.cend(), [&](const QString &id) {
                               const std::optional<Note> note = model.note(id);
                               return note && model.teamNonOwner(*note);
                             });
      return (allOthers ? u"Remove "_s : u"Delete "_s) + formatNoteCount(n) + u"…"_s;
    }
    case PickedAction::deleteNow: {
      if (const std::optional<QString> one = singleDeleteLabel()) return *one;
      return u"Delete "_s + formatNoteCount(n) + u" now…"_s;
    }
  }
  return {};
}

// Keeps the order of selectedNotes and leaves out notes that are in the trash or cannot be edited.
// An empty result makes pickedActionMenu omit the entry and pickedChoice return nothing.
QStringList taggableSelectedIds(const SidebarModel &model, const QString &extraId, PickedScope scope) {
  QStringList out;
  if (!scope.tagsScope) return out;
  for (const Note &n : model.selectedNotes(extraId)) {
    if (!n->trashedAt && model.canEdit(n)) out.append(n->id);
  }
  return out;
}

QStringList fileableSelectedIds(const SidebarModel &model, const QString &extraId, PickedScope scope) {
  QStringList out;
  if (!scope.folderStore) return out;
  for (const Note &n : model.selectedNotes(extraId)) {
    // Whether a note can be filed is left wholly to the model; unlike the tag list, no trash or
    // edit test is made here.
    if (model.fileable(n)) out.append(n->id);
  }
  return out;
}

NoteMenu pickedActionMenu(const SidebarModel &model, const QString &noteId, PickedScope scope) {
  const qsizetype picked = model.selectedNotes(noteId).size();
  const QList<std::pair<PickedAction, QStringList>> offered = model.pickedActions(noteId);
  // An action that is not offered, or is offered over no notes, gives no entry, so the lists below
  // can name actions freely without checking them.
  const auto entry = [&](PickedAction action) -> std::optional<MenuAction> {
    const auto it = std::find_if(offered.cbegin(), offered.cend(),
                                 [action](const auto &p) { return p.first == action && !p.second.isEmpty(); });
    if (it == offered.cend()) return std::nullopt;
    MenuAction a;
    a.id = pickedActionId(action);
    a.label = pickedActionLabel(model, action, it->second, picked);
    a.icon = pickedActionIcon(action);
    a.destructive = pickedActionDestructive(action);
    return a;
  };
  const auto add = [&](QList<MenuAction> &group, std::initializer_list<PickedAction> actions) {
    for (PickedAction action : actions) {
      if (std::optional<MenuAction> a = entry(action)) group.append(*a);
    }
  };
  NoteMenu menu;
  // The groups are addressed by index, so all three must exist before the first add. They stay in
  // the menu even when empty.
  menu.groups.resize(3);
  add(menu.groups[0], {PickedAction::openTabs});
  add(menu.groups[1], {PickedAction::pin, PickedAction::unpin});
  if (!taggableSelectedIds(model, noteId, scope).isEmpty())
    menu.groups[1].append(MenuAction{u"picked-tags"_s, u"Tags…"_s, iconTag(), std::nullopt, false, true, std::nullopt});
  if (!fileableSelectedIds(model, noteId, scope).isEmpty()) {
    menu.groups[1].append(
        MenuAction{u"picked-folder"_s, u"Move to folder…"_s, iconFolderMove(), std::nullopt, false, true, std::nullopt});
  }
  // The tag and folder entries are appended before this call because append order is display
  // order: they sit between pinning and moving.
  add(menu.groups[1], {PickedAction::hide, PickedAction::unhide, PickedAction::restore, PickedAction::putBack});
  add(menu.groups[2], {PickedAction::archive, PickedAction::deleteNotes, PickedAction::deleteNow});
  menu.header = formatNoteCount(picked);
  return menu;
}

// The ids are gathered afresh rather than carried over from the menu. A note that stopped
// qualifying in the meantime drops out, and an unknown entry id ends in nullopt.
std::optional<PickedChoice> pickedChoice(const SidebarModel &model, const QString &entryId, PickedScope scope) {
  if (entryId == u"picked-tags"_s) {
    QStringList ids = taggableSelectedIds(model, {}, scope);
    if (ids.isEmpty()) return std::nullopt;
    // The action here is a filler that merely repeats the struct's default. Look at kind first:
    // for tags and folder the action means nothing.
    return PickedChoice{PickedChoice::Kind::tags, PickedAction::archive, std::move(ids)};
  }
  if (entryId == u"picked-folder"_s) {
    QStringList ids = fileableSelectedIds(model, {}, scope);
    if (ids.isEmpty()) return std::nullopt;
    return PickedChoice{PickedChoice::Kind::folder, PickedAction::archive, std::move(ids)};
  }
  for (const auto &[action, ids] : model.pickedActions()) {
    if (pickedActionId(action) == entryId && !ids.isEmpty()) return PickedChoice{PickedChoice::Kind::action, action, ids};
  }
  return std::nullopt;
}

}  // namespace tuvo
