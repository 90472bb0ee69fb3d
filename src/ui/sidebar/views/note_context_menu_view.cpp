/*
 * Connects the rows of a notes list to their context menus and carries out what the user picks.
 * addNoteRowMenuKeys installs hooks that ask whether a row has a menu, open it or run an entry;
 * openNoteMenu and the entry hook both end in runNoteMenuChoice. There the host's selection mode
 * decides between acting on one note and acting on the picked notes. Menus close later than they
 * open, so the host is found again through a guarded owner pointer before a choice runs.
 */
#include "ui/sidebar/views/note_context_menu_view.h"

#include "platform/desktop/key_combo.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"
#include "ui/sidebar/note_actions_menu.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// "Ctrl+Shift+D": the binding's label without the spaces around "+".
std::optional<QString> deleteHintOf(const std::optional<QKeySequence> &binding) {
  // Just the first combination of the binding is shown, even when the sequence has several. It is
  // wrapped in a key event that is never sent, because comboForEvent reads events; a combination
  // it cannot express gives no hint.
  if (!binding || binding->isEmpty()) return std::nullopt;
  const QKeyCombination combo = (*binding)[0];
  const QKeyEvent event(QEvent::KeyPress, combo.key(), combo.keyboardModifiers());
  const std::optional<KeyCombo> key = comboForEvent(event);
  return key ? std::optional<QString>(key->compactLabel()) : std::nullopt;
}

// Tags are offered when a TagsScope is found from the owner widget, folders when there is both a
// callback to move notes and a folder to move them to. The cast is needed because noteMenuOwner is
// not const; the widget is just looked up here.
PickedScope pickedScopeOf(const NoteMenuHost &host) {
  const SidebarConfig &c = host.noteMenuConfig();
  QWidget *owner = const_cast<NoteMenuHost &>(host).noteMenuOwner();
  return {TagsScope::find(owner) != nullptr, bool(c.moveNotesToFolder) && c.foldersPresent};
}

// Null when there is no list or its model is of another type; callers take null to mean that the
// note has no row.
const SidebarNoteRowModel *menuRowsOf(const NoteMenuHost &host) {
  const NotesListView *list = host.noteMenuList();
  return list ? qobject_cast<const SidebarNoteRowModel *>(list->model()) : nullptr;
}

QRect rowRectOnScreen(const NoteMenuHost &host, const QString &noteId) { return host.noteRowOnScreen(noteId); }

// bottomRight of a QRect is its last pixel inside: a row at (10, 20) sized 200 by 56 gives (209,
// 75). A note without a laid-out row anchors at (0, 0).
MenuGeometry rowCornerAnchor(const NoteMenuHost &host, const QString &noteId) {
  const QRect rect = rowRectOnScreen(host, noteId);
  return MenuGeometry::atPoint(QPointF(rect.isEmpty() ? QPoint() : rect.bottomRight()));
}

bool rowStillListed(NoteMenuHost &host, const QString &noteId) {
  const QWidget *owner = host.noteMenuOwner();
  return owner && owner->isVisible() && host.noteRowListed(noteId);
}

// The host behind a menu's owner, once the menu has closed; null when the owner went.
NoteMenuHost *menuHostOf(const QPointer<QWidget> &owner) {
  // The cast goes sideways from QWidget to NoteMenuHost, so the owner widget must itself implement
  // the host interface. For any other owner the result is null and the choice is dropped.
  QWidget *widget = owner.data();
  return widget ? dynamic_cast<NoteMenuHost *>(widget) : nullptr;
}

void runPickedMenuChoice(NoteMenuHost &host, const QString &entryId, const MenuGeometry &anchor) {
  const SidebarConfig &c = host.noteMenuConfig();
  // The model and the scope turn the entry id into a kind and the note ids it applies to; an id
  // that gives no choice ends here. Tags and folders open a follow-up picker at the anchor, while
  // an action runs at once.
  const std::optional<PickedChoice> choice = pickedChoice(host.noteMenuModel(), entryId, pickedScopeOf(host));
  if (!choice) return;
  switch (choice->kind) {
    case PickedChoice::Kind::tags:
      showTagsPopover(host.noteMenuOwner(), anchor, choice->ids);
      break;
    case PickedChoice::Kind::folder:
      if (c.moveNotesToFolder) c.moveNotesToFolder(choice->ids, anchor);
      break;
    case PickedChoice::Kind::action:
      if (c.runPickedAction) c.runPickedAction(choice->action, choice->ids);
      break;
  }
}

}  // namespace

bool NoteMenuHost::noteRowListed(const QString &noteId) const {
  const SidebarNoteRowModel *rows = menuRowsOf(*this);
  return rows && rows->rowOf(noteId) >= 0;
}

// The list is used without a null check because a row of 0 or more proves it exists: without a
// list there are no rows and row stays -1. visualRect answers in viewport coordinates, hence the
// mapping through the viewport.
QRect NoteMenuHost::noteRowOnScreen(const QString &noteId) const {
  const NotesListView *list = noteMenuList();
  const SidebarNoteRowModel *rows = menuRowsOf(*this);
  const int row = rows ? rows->rowOf(noteId) : -1;
  if (row < 0) return {};
  const QRect local = list->visualRect(list->model()->index(row, 0));
  return {list->viewport()->mapToGlobal(local.topLeft()), local.size()};
}

// The menu learns whether each callback is set, not the callback itself, so it can be built
// without running anything. A note the model does not know gives default inputs.
NoteMenuInputs noteMenuInputsOf(const NoteMenuHost &host, const QString &noteId) {
  const SidebarConfig &c = host.noteMenuConfig();
  const std::optional<Note> note = host.noteMenuModel().note(noteId);
  if (!note) return {};
  NoteMenuCallbacks callbacks;
  callbacks.archive = bool(c.archive);
  callbacks.deleteNote = bool(c.deleteNote);
  callbacks.picked = bool(c.runPickedAction);
  callbacks.share = bool(c.shareNote);
  const PickedScope scope = pickedScopeOf(host);
  callbacks.tagsScope = scope.tagsScope;
  callbacks.folderStore = scope.folderStore;
  return noteMenuInputs(host.noteMenuModel(), *note, c.rows.shownIds, callbacks, deleteHintOf(c.deleteNoteBinding));
}

NoteMenu noteMenuOf(const NoteMenuHost &host, const QString &noteId) {
  if (host.noteMenuModel().selectionMode())
    return pickedActionMenu(host.noteMenuModel(), noteId, pickedScopeOf(host));
  NoteMenu menu;
  menu.groups = oneNoteMenuGroups(noteMenuInputsOf(host, noteId));
  return menu;
}

void openNoteMenu(NoteMenuHost &host, const QString &noteId, QPoint globalPos) {
  const SidebarConfig &c = host.noteMenuConfig();
  if (host.noteMenuModel().selectionMode() && !c.rows.selection.contains(noteId) && c.toggleSelected)
    c.toggleSelected(noteId);
  const NoteMenu menu = noteMenuOf(host, noteId);
  if (menu.isEmpty()) return;
  // Shared by the two callbacks below, which outlive this function: onGeometry writes the menu's
  // placement and onResult reads it to place a follow-up picker. It starts at the press point in
  // case no geometry is reported.
  auto anchor = std::make_shared<MenuGeometry>(MenuGeometry::atPoint(QPointF(globalPos)));
  ContextMenuConfig config;
  config.globalPosition = globalPos;
  config.entries = groupMenuEntries(menu.groups, menu.header,
                                    [noteId](const QString &id) { return noteMenuEntryKey(id, noteId); });
  config.avoid = rowRectOnScreen(host, noteId);
  const NotesListView *list = host.noteMenuList();
  QWidget *owner = host.noteMenuOwner();
  const QScreen *screen = owner->screen();
  const QRect screenRect = screen ? screen->geometry() : QRect();
  const QPoint listLeft = list->mapToGlobal(QPoint(0, 0));
  // A strip as wide as the list and as tall as the screen. A list at x 76, 280 wide, on a 1080 px
  // high screen gives (76, 0, 280, 1080).
  config.region = QRect(listLeft.x(), screenRect.top(), list->width(), screenRect.height());
  config.style.minWidth = 232;
  config.onGeometry = [anchor](const MenuGeometry &geometry) { *anchor = geometry; };
  config.onResult = [guard = QPointer<QWidget>(owner), noteId, anchor](std::optional<QString> id) {
    if (NoteMenuHost *self = menuHostOf(guard)) runNoteMenuChoice(*self, noteId, id, *anchor);
  };
  showContextMenu(owner, std::move(config));
}

// Without an entry, as when a menu closes with nothing chosen, this returns early. In selection
// mode the picked notes are acted on; otherwise the entry id selects one action for this note, and
// an unknown id falls through the chain without effect.
void runNoteMenuChoice(NoteMenuHost &host, const QString &noteId, const std::optional<QString> &entryId,
                       std::optional<MenuGeometry> anchor) {
  // A choice that arrives after its row left the list does nothing.
  if (!entryId || !rowStillListed(host, noteId)) return;
  const MenuGeometry at = anchor ? *anchor : rowCornerAnchor(host, noteId);
  if (host.noteMenuModel().selectionMode()) {
    runPickedMenuChoice(host, *entryId, at);
    return;
  }
  // The callbacks may hand the host a new config: copied before one runs.
  const SidebarConfig c = host.noteMenuConfig();
  const QString &id = *entryId;
  const auto run = [&noteId](const std::function<void(const QString &)> &callback) {
    if (callback) callback(noteId);
  };
  // These actions exist just in the form that takes a list, so the single note is passed as a list
  // of one.
  const auto picked = [&](PickedAction action) {
    if (c.runPickedAction) c.runPickedAction(action, {noteId});
  };
  if (id == u"archive"_s) run(c.archive);
  else if (id == u"restore"_s) picked(PickedAction::restore);
  else if (id == u"put-back"_s) picked(PickedAction::putBack);
  else if (id == u"hide"_s) picked(PickedAction::hide);
  else if (id == u"unhide"_s) picked(PickedAction::unhide);
  else if (id == u"delete"_s) run(c.deleteNote);
  else if (id == u"share"_s) run(c.shareNote);
  else if (id == u"pin"_s) run(c.togglePinned);
  else if (id == u"open-side"_s) run(c.openToTheSide);
  else if (id == u"open-tab"_s) run(c.openInNewTab);
  else if (id == u"tags"_s) showTagsPopover(host.noteMenuOwner(), at, {noteId});
  else if (id == u"folder"_s && c.moveNotesToFolder && c.foldersPresent) c.moveNotesToFolder({noteId}, at);
}

// The hooks hold a plain pointer to the host, so the host must outlive keys. They read model and
// config when called and so follow later changes.
void addNoteRowMenuKeys(NoteMenuHost &host, NotesListKeys &keys) {
  NoteMenuHost *self = &host;
  keys.hasMenu = [self](const QString &id) { return hasNoteMenu(noteMenuInputsOf(*self, id)); };
  keys.hasActionsButton = [self](const QString &id) {
    return !self->noteMenuModel().selectionMode() && hasNoteMenu(noteMenuInputsOf(*self, id));
  };
  keys.onMenu = [self](const QString &id, QPoint at) { openNoteMenu(*self, id, at); };
  keys.menuEntries = [self](const QString &id) { return noteMenuOf(*self, id).entries(); };
  keys.onMenuEntry = [self](const QString &id, const QString &entry) {
    const SidebarConfig &c = self->noteMenuConfig();
    // The entry can run at once outside selection mode, for a row already picked, or when there is
    // no way to pick it. Otherwise the row is picked first and the entry waits for the next turn
    // of the event loop.
    if (!self->noteMenuModel().selectionMode() || c.rows.selection.contains(id) || !c.toggleSelected) {
      runNoteMenuChoice(*self, id, entry, std::nullopt);
      return;
    }
    // The picked notes are read once the list has taken the row's own note in.
    c.toggleSelected(id);
    // The timer is dropped if the owner is destroyed first. id and entry are captured by value
    // because the references end with this call.
    QTimer::singleShot(0, self->noteMenuOwner(), [guard = QPointer<QWidget>(self->noteMenuOwner()), id, entry] {
      if (NoteMenuHost *still = menuHostOf(guard)) runNoteMenuChoice(*still, id, entry, std::nullopt);
    });
  };
}

void addNoteMenuKeys(Sidebar &sidebar, NotesListKeys &keys) {
  addNoteRowMenuKeys(sidebar, keys);
  Sidebar *self = &sidebar;
  const SidebarConfig &c = sidebar.config();
  // The two drag-selection callbacks are taken from the config as it is now, so keys must be
  // filled again after they change. The note-drag hooks below look the config up on each call.
  keys.onDragSelectStart = c.dragSelectStart;
  keys.onDragSelectExtend = c.dragSelectTo;
  if (c.dragNotes) {
    keys.onDragNote = [self](const QString &id) {
      const std::optional<Note> note = self->model().note(id);
      const std::optional<SidebarDragData> data = note ? self->model().dragData(*note) : std::nullopt;
      const SidebarConfig &config = self->config();
      if (data && config.dragNotes) config.dragNotes(*data, self->list());
    };
    // True when the dragged row is itself one of the picked notes; a drag from an unpicked row
    // does not count as dragging the selection.
    keys.dragsPicked = [self](const QString &id) {
      return self->model().selectionMode() && self->config().rows.selection.contains(id);
    };
  }
}

}  // namespace tuvo
