#pragma once

#include "ui/sidebar/note_context_menu.h"
#include "ui/sidebar/sidebar_model.h"

#include <QStringList>

#include <optional>

namespace tuvo {

struct IconGlyph;

// "openTabs", "pin", …, "delete", "deleteNow": the names that the picked entries' ids and the
// selection bar's keys are made of.
[[nodiscard]] QString pickedActionName(PickedAction action);
// "picked-" and the name.
[[nodiscard]] QString pickedActionId(PickedAction action);
[[nodiscard]] const IconGlyph &pickedActionIcon(PickedAction action);
[[nodiscard]] bool pickedActionDestructive(PickedAction action);
// The label over the action's notes `ids`, out of `picked` notes in all: a count only when the
// action applies to some of them.
[[nodiscard]] QString pickedActionLabel(const SidebarModel &model, PickedAction action, const QStringList &ids,
                                        qsizetype picked);

// Whether the tag picker and the folder picker are there for the picked notes.
struct PickedScope {
  bool tagsScope = false;
  bool folderStore = false;
};

// The picked notes (the selection and the row's own note) that each picker takes.
[[nodiscard]] QStringList taggableSelectedIds(const SidebarModel &model, const QString &extraId, PickedScope scope);
[[nodiscard]] QStringList fileableSelectedIds(const SidebarModel &model, const QString &extraId, PickedScope scope);

// The menu of the picked notes for the row of `noteId`; its header counts them.
[[nodiscard]] NoteMenu pickedActionMenu(const SidebarModel &model, const QString &noteId, PickedScope scope);

// A choice of that menu, taken over the selection as it stands when it is made.
struct PickedChoice {
  enum class Kind { tags, folder, action };
  Kind kind = Kind::action;
  PickedAction action = PickedAction::archive;
  QStringList ids;
};
// None when the choice applies to no note any more.
[[nodiscard]] std::optional<PickedChoice> pickedChoice(const SidebarModel &model, const QString &entryId,
                                                       PickedScope scope);

}  // namespace tuvo
