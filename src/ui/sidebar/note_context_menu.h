#pragma once

#include "kit/menu_model.h"
#include "ui/sidebar/sidebar_model.h"

#include <QString>

#include <optional>

namespace tuvo {

// What a row's one-note menu is built from: the row's state and which of its callbacks are
// given. An entry whose callback is missing is left out.
struct NoteMenuInputs {
  QString noteId;
  bool isActive = false;
  bool isOpen = false;  // in a pane of the active tab
  bool inTabs = false;
  bool pinned = false;
  bool isShared = false;
  bool trashed = false;
  bool teamNonOwner = false;
  bool selectionMode = false;
  bool selected = false;
  bool tagsScope = false;
  bool folderStore = false;
  bool openToTheSide = false;
  bool openInNewTab = false;
  bool togglePinned = false;
  bool share = false;
  bool hide = false;
  bool restore = false;
  bool putBack = false;
  bool unhide = false;
  bool archive = false;
  bool deleteNote = false;
  QString deleteLabel;
  std::optional<QString> deleteHint;  // the delete binding, "Ctrl+Shift+D"
};

// A menu's entries and the header above them (picked notes only).
struct NoteMenu {
  MenuGroups groups;
  std::optional<QString> header;

  [[nodiscard]] bool isEmpty() const;
  // Every entry of every group, in order, as assistive technology offers them.
  [[nodiscard]] QList<MenuAction> entries() const;
};

// Which callbacks the sidebar has for a row beside what the model offers.
struct NoteMenuCallbacks {
  bool archive = false;
  bool deleteNote = false;
  bool picked = false;  // hide, unhide, restore and put back go through the picked actions
  bool share = false;
  bool tagsScope = false;
  bool folderStore = false;
};

[[nodiscard]] NoteMenuInputs noteMenuInputs(const SidebarModel &model, const Note &note, const QSet<QString> &shownIds,
                                            const NoteMenuCallbacks &callbacks,
                                            const std::optional<QString> &deleteHint);

[[nodiscard]] MenuGroups oneNoteMenuGroups(const NoteMenuInputs &in);
// Selection mode always has a menu; "Open in new tab", "Tags…" and "Move to folder…" alone
// do not make one.
[[nodiscard]] bool hasNoteMenu(const NoteMenuInputs &in);
// "archive-note-<id>": how a row keys the entries of its menus.
[[nodiscard]] QString noteMenuEntryKey(const QString &entryId, const QString &noteId);
[[nodiscard]] QString noteActionsButtonKey(const QString &noteId);

}  // namespace tuvo
