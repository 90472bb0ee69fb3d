#pragma once

#include "ui/home/home_list_filters.h"
#include "kit/menu_model.h"

#include <QList>
#include <QString>

namespace tuvo {

// What the header's More menu is built from; one value per rebuild.
struct PageActionsInput {
  NotesShow collection = NotesShow::all;
  // The active note's facts; the rest of this group is read only when hasNote holds.
  bool hasNote = false;
  bool canEdit = false;
  bool trashed = false;
  bool inSpace = false;
  bool drawing = false;
  bool sharedWithPerson = false;  // a team space's note the person does not own
  bool tasksNote = false;
  bool pinned = false;
  bool hasDay = false;  // a calendar day is placed for the note
  // A share action can be built for the active note (sharing runs).
  bool canShare = false;
  int paneCount = 1;
  bool activePaneHasNote = false;
  bool onTop = false;
  bool askBeforeDeleting = true;
  // Display texts of the bindings ("Ctrl + D"); empty when unbound.
  QString splitHint;
  QString onTopHint;
  QString deleteHint;
};

// The note variant of the page's More menu, in list order.
[[nodiscard]] QList<MenuAction> pageActions(const PageActionsInput &in);
[[nodiscard]] MenuAction keepOnTopAction(bool onTop, const QString &hint);
// The folder page's menu: keep on top, then the folder's own actions. An entry with an
// empty id stands for a separator.
[[nodiscard]] QList<MenuAction> folderPageActions(bool onTop, const QString &onTopHint, bool allowNesting);
// A binding's display text with its keys joined by "+" alone; none when unbound.
[[nodiscard]] std::optional<QString> shortcutHint(const QString &displayText);

}  // namespace tuvo
