#pragma once

#include "editor/note/note_table_editor.h"
#include "kit/menu_model.h"

#include <QPointer>

class QWidget;

namespace tuvo {

class MenuView;

// The table menu's rows for a request: its groups split by dividers, "Insert" over the
// insert group, the alignment row as three entries with the current alignment ticked
// (start when the column has none), and every command row keyed "table-menu-" + its name,
// the deletions marked destructive.
[[nodiscard]] QList<MenuEntry> tableMenuEntries(const TableMenuRequest &request);

// Opens the table menu over the window of `context` at the request's global position;
// `chosen` gets the picked command, or none when the menu is dismissed.
QPointer<MenuView> openTableMenu(QWidget *context, const TableMenuRequest &request,
                                 std::function<void(std::optional<TableCommand>)> chosen);

}  // namespace tuvo
