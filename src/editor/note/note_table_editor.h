#pragma once

#include "editor/note/note_editor_services.h"
#include "editor/note/table_commands.h"
#include "editor/note/table_hover_state.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class NoteEditorCore;
struct EditingCell;

// One of the cell editor's own clipboard actions, run when the menu it opened picks it.
struct TableCellAction {
  TableCommand kind = TableCommand::copy;
  std::function<void()> run;
};

// What the menu shows and how it answers: the groups of the row, column or cell, the
// column's current alignment (none without a column), the enabled test, and where.
struct TableMenuRequest {
  QList<QList<TableCommand>> groups;
  std::optional<markdown::MarkdownCellAlign> alignment;
  std::function<bool(TableCommand)> enabled;
  QPointF position;
};

// The seams of table editing that reach outside the note's text.
struct TableEditorPorts {
  // Plain text to and from the clipboard; a read answers later (none: nothing to paste).
  std::function<void(const QString &)> writeClipboard;
  std::function<void(std::function<void(std::optional<QString>)>)> readClipboard;
  // Opens the table menu; `chosen` gets the picked command or none when dismissed.
  std::function<void(const TableMenuRequest &, std::function<void(std::optional<TableCommand>)> chosen)> openMenu;
  // The average letter width of a laid-out table, for column resizing; none without a layout.
  std::function<std::optional<double>(qsizetype tableStart)> averageCharWidth;
  // The cell editor follows its cell after an edit (after the next frame) or closes.
  std::function<void(std::optional<EditingCell>)> reopenCellEditor;
  // Whether the editor is still shown (a clipboard read or a menu may outlive it).
  std::function<bool()> shown;
};

// The table commands of one note editor: every structural change is one rewrite of the
// table's text through the editor core, followed by the bookkeeping that keeps the grip
// selection and the open cell on the same rows and columns. Tables are found again by
// their start offset on the current text; a table that is gone makes a command do nothing.
class NoteTableEditor {
public:
  NoteTableEditor(NoteEditorCore &core, std::function<ParsedNotePtr(const QString &)> parse, TableEditorPorts ports);
  ~NoteTableEditor();

  [[nodiscard]] TableHoverState &hover() { return m_hover; }

  void tableAction(qsizetype tableStart, TableCommand command, std::optional<int> row, std::optional<int> column,
                   const std::optional<QList<TableCellAction>> &cellActions = std::nullopt);
  void applyTableEdit(const markdown::EditResult &result);
  void followTableEdit(qsizetype tableStart, const std::optional<IndexMap> &rowMap,
                       const std::optional<IndexMap> &columnMap, bool keepSelection);
  // The first step of the editor's key handling while a grip is selected.
  [[nodiscard]] bool handleGripSelectionKey(const TableKey &key);

  void showTableMenu(qsizetype tableStart, QPointF position, std::optional<int> column, std::optional<int> row,
                     const std::optional<QList<TableCellAction>> &cellActions = std::nullopt);
  // The enabling rule of the menu last opened (its row, column and counts at opening).
  [[nodiscard]] bool tableCommandEnabled(TableCommand command) const;

  // Grip gestures.
  void openGripMenu(qsizetype tableStart, QRectF gripRect, std::optional<int> row, std::optional<int> column);
  void moveTableLine(qsizetype tableStart, TableAxis axis, int from, int to);
  void resizeTableColumn(qsizetype tableStart, int column, std::optional<double> width);
  void addRowOrColumn(qsizetype tableStart, TableAxis axis, int position);

private:
  struct MenuContext {
    std::optional<int> row;
    std::optional<int> column;
    int rows = 0;
    int columns = 0;
    std::optional<QList<TableCommand>> offered;
  };
  [[nodiscard]] std::optional<markdown::TableSpan> tableAt(qsizetype tableStart) const;
  void tableClipboardCommand(qsizetype tableStart, TableCommand command, int row, int column,
                             const std::optional<QList<TableCellAction>> &cellActions);

  NoteEditorCore &m_core;
  std::function<ParsedNotePtr(const QString &)> m_parse;
  TableEditorPorts m_ports;
  TableHoverState m_hover;
  MenuContext m_menu;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
