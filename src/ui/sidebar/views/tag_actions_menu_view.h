#pragma once

#include "model/records/tag.h"
#include "ui/sidebar/tag_actions_menu.h"

#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;

namespace tuvo {

class PopoverRoute;
class TagStore;

struct TagActionsTarget {
  Tag tag;
  int noteCount = 0;
};

// Opens the tag's actions at a screen point: rename is the caller's, colour goes straight
// to the store, delete asks first and offers Undo. Nothing happens after the menu closes
// when `context` has left the screen.
void showTagActionsMenu(QWidget *context, const TagActionsTarget &target, std::function<void()> rename,
                        QPoint globalPosition, TagStore &store, UndoToast toast);

// The delete-tag confirmation; "Delete" deletes with Undo and closes it.
QPointer<PopoverRoute> confirmTagDeletion(QWidget *context, TagStore &store, const TagActionsTarget &target,
                                          UndoToast toast);

}  // namespace tuvo
