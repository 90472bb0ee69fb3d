#pragma once

#include "model/note.h"
#include "model/records/folder_refusal.h"
#include "model/records/folder_tree.h"
#include "kit/menu_placement.h"
#include "ui/sidebar/folder_operations.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

class FolderStore;
class PopoverRoute;

// What the folder picker gets for moving a folder: the current parent carries the tick,
// the moved folder and all inside it are shown disabled, and a target is checked before it
// is reported.
struct FolderMovePick {
  FolderStore *store = nullptr;
  std::optional<QString> currentParent;
  QString movingFolderId;
  std::function<std::optional<FolderRefusal>(const std::optional<QString> &target)> canPick;
};
// Shows the picker at the anchor; `done` gets the chosen folder (none inside: "My notes"),
// or nothing when it closed without a choice.
using FolderMovePicker = std::function<void(QWidget *context, const MenuGeometry &anchor, const FolderMovePick &pick,
                                            std::function<void(std::optional<std::optional<QString>>)> done)>;

// What the folder actions need beside the store.
struct FolderActionServices {
  FolderToast toast;
  // None: a plain menu of the folders stands in for the picker.
  FolderMovePicker pickFolder;
};

// Shows the folder's actions at a screen point; `onChoice` gets the chosen action id (or
// nothing) and where the menu stood, for a popover in its place.
void showFolderActionsMenu(QWidget *context, QPoint globalPosition, const FolderNode &node, bool allowNested,
                           std::function<void(std::optional<QString> actionId, const MenuGeometry &anchor)> onChoice);

// Runs a menu's choice on the folder: rename and new folder in a popover, move with the
// picker, delete after asking. Anything else does nothing. `notes`: those folders can hold.
void runFolderAction(QWidget *context, const QString &actionId, const MenuGeometry &anchor, const FolderNode &node,
                     const QList<Note> &notes, FolderStore &store, const FolderActionServices &services);

QPointer<PopoverRoute> renameFolderInPopover(QWidget *context, const MenuGeometry &anchor, FolderStore &store,
                                             const FolderNode &node);
QPointer<PopoverRoute> newFolderInPopover(QWidget *context, const MenuGeometry &anchor, FolderStore &store,
                                          const FolderNode &node);
void moveFolderWithUndo(QWidget *context, const MenuGeometry &anchor, FolderStore &store, const FolderNode &node,
                        const FolderActionServices &services);
// Asks with what the deletion does to the folder's notes and subfolders; Delete deletes with Undo.
QPointer<PopoverRoute> deleteFolderWithConfirmation(QWidget *context, FolderStore &store, const QList<Note> &notes,
                                                    const FolderNode &node, FolderToast toast);
QPointer<PopoverRoute> confirmFolderDeletion(QWidget *context, FolderStore &store, const FolderNode &node,
                                             const QString &body, FolderToast toast);

}  // namespace tuvo
