#pragma once

#include "ui/kit/menu_placement.h"
#include "ui/sidebar/note_context_menu.h"

#include <QPoint>
#include <QString>

#include <optional>

namespace tuvo {

class Sidebar;
struct NotesListKeys;

// The menu of a row of the sidebar: the one-note menu, or in selection mode the menu of the
// picked notes with the row's own note counted.
[[nodiscard]] NoteMenuInputs noteMenuInputsOf(const Sidebar &sidebar, const QString &noteId);
[[nodiscard]] NoteMenu noteMenuOf(const Sidebar &sidebar, const QString &noteId);

// Opens the row's menu at a global position; a row not yet picked in selection mode is
// picked first.
void openNoteMenu(Sidebar &sidebar, const QString &noteId, QPoint globalPos);
// Carries out a choice of the row's menu while the row is still listed; without an anchor a
// follow-up picker opens at the row's bottom right corner.
void runNoteMenuChoice(Sidebar &sidebar, const QString &noteId, const std::optional<QString> &entryId,
                       std::optional<MenuGeometry> anchor);

// The list's menu, drag-selection and note-drag hooks for the sidebar's current config.
void addNoteMenuKeys(Sidebar &sidebar, NotesListKeys &keys);

}  // namespace tuvo
