#pragma once

#include "kit/menu_placement.h"
#include "ui/sidebar/note_context_menu.h"

#include <QPoint>
#include <QWidget>
#include <QString>

#include <optional>

namespace tuvo {

class Sidebar;
class NotesListView;
class SidebarModel;
struct NotesListKeys;
struct SidebarConfig;

// A list of note rows that offers the rows' menus: the sidebar's notes list, or a folder
// page's. The menus read the rows' state from its model and carry a choice out through the
// callbacks of its config.
class NoteMenuHost {
public:
  virtual ~NoteMenuHost() = default;
  // The widget menus and follow-up pickers open over; a choice made after it went is dropped.
  [[nodiscard]] virtual QWidget *noteMenuOwner() = 0;
  [[nodiscard]] virtual const SidebarModel &noteMenuModel() const = 0;
  [[nodiscard]] virtual const SidebarConfig &noteMenuConfig() const = 0;
  [[nodiscard]] virtual NotesListView *noteMenuList() const = 0;
  // Where the note's row lies on the screen, for the menu to stay clear of; by default its
  // row of the list, empty where the row is not laid out.
  [[nodiscard]] virtual QRect noteRowOnScreen(const QString &noteId) const;
  // Whether the note still has a row; a choice for a row that went is dropped.
  [[nodiscard]] virtual bool noteRowListed(const QString &noteId) const;
};

// The menu of a row: the one-note menu, or in selection mode the menu of the picked notes
// with the row's own note counted.
[[nodiscard]] NoteMenuInputs noteMenuInputsOf(const NoteMenuHost &host, const QString &noteId);
[[nodiscard]] NoteMenu noteMenuOf(const NoteMenuHost &host, const QString &noteId);

// Opens the row's menu at a global position; a row not yet picked in selection mode is
// picked first.
void openNoteMenu(NoteMenuHost &host, const QString &noteId, QPoint globalPos);
// Carries out a choice of the row's menu while the row is still listed; without an anchor a
// follow-up picker opens at the row's bottom right corner.
void runNoteMenuChoice(NoteMenuHost &host, const QString &noteId, const std::optional<QString> &entryId,
                       std::optional<MenuGeometry> anchor);

// The rows' menus: a right press, a long press, the hover button, the menu key and assistive
// technology.
void addNoteRowMenuKeys(NoteMenuHost &host, NotesListKeys &keys);
// The sidebar list's menu, drag-selection and note-drag hooks for the sidebar's current config.
void addNoteMenuKeys(Sidebar &sidebar, NotesListKeys &keys);

}  // namespace tuvo
