/*
 * Carries out table commands on a note's text, whether they come from keys, menus, grips or column
 * resizing. Tables are addressed by their start offset and parsed afresh from the current text for
 * each operation, so a stale offset simply finds nothing. A change usually runs in two steps:
 * applyTableEdit puts the new text into the core, then followTableEdit moves the highlight and the
 * open cell editor to their new indices. Clipboard and menu answers may arrive later through
 * callbacks, which therefore check that the editor is still alive and look the table up again.
 */
#include "editor/note/note_table_editor.h"

#include "editor/markdown/editing/table_edit.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/note/note_editor_core.h"

#include <QtCore/qnamespace.h>

#include <cmath>

namespace tuvo {
namespace {

// The part of a column's width that holds no text; resizeTableColumn subtracts it before
// converting to characters.
constexpr double kCellInsetWidth = 28;

bool isRowCommand(TableCommand c) {
  return c == TableCommand::rowAbove || c == TableCommand::rowBelow || c == TableCommand::rowUp ||
         c == TableCommand::rowDown || c == TableCommand::deleteRow;
}

// Moves keep the grip highlight, which travels with its line; other edits clear it in
// followTableEdit.
bool isMoveCommand(TableCommand c) {
  return c == TableCommand::rowUp || c == TableCommand::rowDown || c == TableCommand::columnBack ||
         c == TableCommand::columnForward;
}

}  // namespace

NoteTableEditor::NoteTableEditor(NoteEditorCore &core, std::function<ParsedNotePtr(const QString &)> parse,
                                 TableEditorPorts ports)
    : m_core(core), m_parse(std::move(parse)), m_ports(std::move(ports)) {}

// Pending callbacks hold a weak reference to this flag and test it before touching the editor.
NoteTableEditor::~NoteTableEditor() { *m_alive = false; }

std::optional<markdown::TableSpan> NoteTableEditor::tableAt(qsizetype tableStart) const {
  if (!m_parse) return std::nullopt;
  const ParsedNotePtr parsed = m_parse(m_core.value().text);
  if (!parsed) return std::nullopt;
  std::optional<markdown::TableSpan> table = parsed->tableAt(tableStart);
  // Only an exact start counts, so an offset that no longer begins a table is not mistaken for the
  // table found there.
  if (!table || table->start != tableStart) return std::nullopt;
  return table;
}

// A missing row or column means the command addresses a whole line rather than one cell. Indices
// are checked against the table as it is now, since they may come from a menu opened earlier.
void NoteTableEditor::tableAction(qsizetype tableStart, TableCommand command, std::optional<int> row,
                                  std::optional<int> column, const std::optional<QList<TableCellAction>> &cellActions) {
  if (!m_core.isEditable()) return;
  const std::optional<markdown::TableSpan> table = tableAt(tableStart);
  if (!table) return;
  const int rows = int(table->rows.size()), columns = table->columnCount();
  if ((row && (*row < 0 || *row >= rows)) || (column && (*column < 0 || *column >= columns))) return;
  if (isTableClipboardCommand(command)) {
    // Clipboard commands work on a single cell; without both indices they do nothing.
    if (row && column) tableClipboardCommand(tableStart, command, *row, *column, cellActions);
    return;
  }
  std::optional<TableEditOutcome> outcome = runTableCommand(m_core.value(), *table, command, row, column);
  if (!outcome || !outcome->result.changedText() || outcome->result.value.text == m_core.value().text) return;
  const std::optional<EditingCell> &cell = m_core.editingCell();
  // Decided before the edit is applied, while the open cell's indices still refer to the old
  // table. A missing row or column matches any.
  const bool targetsCell = cell && cell->tableStart == tableStart && (!row || *row == cell->row) &&
                           (!column || *column == cell->column);
  applyTableEdit(outcome->result);
  // The cell editor moves into the row or column just made after it.
  if (targetsCell && command == TableCommand::rowBelow) outcome->rowMap = [](int i) { return i + 1; };
  // With the editor in column 1, the new column is 2, so the map sends 1 to 2. The highlight is
  // unaffected, as inserting clears it anyway.
  if (targetsCell && command == TableCommand::columnRight) outcome->columnMap = [](int i) { return i + 1; };
  followTableEdit(tableStart, outcome->rowMap, outcome->columnMap, isMoveCommand(command));
}

void NoteTableEditor::applyTableEdit(const markdown::EditResult &result) {
  markdown::EditResult edit = result;
  if (const std::optional<EditingCell> &cell = m_core.editingCell()) {
    // The note's caret waits at the start of the open cell's row, away from the change.
    if (const std::optional<markdown::TableSpan> table = tableAt(cell->tableStart);
        table && cell->row >= 0 && cell->row < table->rows.size()) {
      edit.value.selection = markdown::EditorSelection::caret(result.mapOffset(table->rows[cell->row].start));
    }
  }
  // The text under any composing range has been replaced, so no range is carried over.
  edit.value.composing = {-1, -1};
  m_core.applyFormattingResult(edit);
}

void NoteTableEditor::followTableEdit(qsizetype tableStart, const std::optional<IndexMap> &rowMap,
                                      const std::optional<IndexMap> &columnMap, bool keepSelection) {
  // Only a highlight in the edited table can be kept. A missing map means that axis was not
  // reordered and its index stands.
  const std::optional<TableHighlight> highlight = m_hover.highlight();
  if (keepSelection && highlight && highlight->tableStart == tableStart) {
    TableHighlight moved = *highlight;
    const std::optional<IndexMap> &map = moved.axis == TableAxis::row ? rowMap : columnMap;
    if (map) moved.index = (*map)(moved.index);
    m_hover.setHighlight(moved);
  } else {
    m_hover.setHighlight(std::nullopt);
  }
  std::optional<EditingCell> cell = m_core.editingCell();
  // A cell editor open in another table is left alone. In this one it is reopened even when no map
  // is given, because the text beneath it has changed.
  if (cell && cell->tableStart == tableStart) {
    if (rowMap) cell->row = (*rowMap)(cell->row);
    if (columnMap) cell->column = (*columnMap)(cell->column);
    m_core.setEditingCell(cell);
    if (m_ports.reopenCellEditor) m_ports.reopenCellEditor(cell);
  }
}

// Returns true when the key was used up. A highlight whose table is gone or whose index is past
// the end is dropped first, so no command runs on a stale line.
bool NoteTableEditor::handleGripSelectionKey(const TableKey &key) {
  const std::optional<TableHighlight> selected = m_hover.highlight();
  if (!selected || key.release) return false;
  const std::optional<markdown::TableSpan> table = tableAt(selected->tableStart);
  const int count = !table ? 0 : selected->axis == TableAxis::row ? int(table->rows.size()) : table->columnCount();
  if (!table || selected->index >= count) {
    m_hover.setHighlight(std::nullopt);
    return false;
  }
  if (key.key == Qt::Key_Escape) {
    m_hover.setHighlight(std::nullopt);
    return true;
  }
  std::optional<TableCommand> command = tableCommandForKey(key, true);
  const bool bare = !key.control && !key.meta && !key.alt && !key.shift;
  if (bare && (key.key == Qt::Key_Backspace || key.key == Qt::Key_Delete))
    command = selected->axis == TableAxis::row ? TableCommand::deleteRow : TableCommand::deleteColumn;
  // The command's axis must match the highlight's: rowUp runs on a highlighted row but not on a
  // highlighted column.
  if (command && isRowCommand(*command) == (selected->axis == TableAxis::row)) {
    if (selected->axis == TableAxis::row)
      tableAction(selected->tableStart, *command, selected->index, std::nullopt);
    else
      tableAction(selected->tableStart, *command, std::nullopt, selected->index);
    // The key counts as used even when tableAction changed nothing, so it does not go on to act on
    // the text.
    return true;
  }
  // A key that is no command for the selection: a held modifier or a repeat keeps it.
  if (!key.repeat && bare) m_hover.setHighlight(std::nullopt);
  return false;
}

void NoteTableEditor::tableClipboardCommand(qsizetype tableStart, TableCommand command, int row, int column,
                                            const std::optional<QList<TableCellAction>> &cellActions) {
  // When the caller supplies its own cell actions, those of the matching kind run instead and the
  // note's text is not edited here.
  if (cellActions) {
    for (const TableCellAction &action : *cellActions)
      if (action.kind == command && action.run) action.run();
    return;
  }
  const std::optional<markdown::TableSpan> table = tableAt(tableStart);
  if (!table) return;
  // tableAction has already checked the row against this text. The column needs its own check,
  // because a row may have fewer cells than the table has columns; such a cell reads as empty.
  const markdown::TableRowSpan &r = table->rows[row];
  QString cellText;
  if (column < r.cells.size()) {
    const QString &text = m_core.value().text;
    // The start is clamped to the text and the end to start or later, so the length cannot be
    // negative.
    const qsizetype s = std::clamp<qsizetype>(r.cells[column].start, 0, text.size());
    cellText = text.mid(s, std::clamp<qsizetype>(r.cells[column].end, s, text.size()) - s);
  }
  // Without a port to ask, the note counts as shown.
  const auto shown = [this] { return !m_ports.shown || m_ports.shown(); };
  if (command == TableCommand::paste) {
    if (!m_ports.readClipboard) return;
    std::weak_ptr<bool> alive = m_alive;
    m_ports.readClipboard([this, alive, shown, tableStart, row, column](std::optional<QString> pasted) {
      const std::shared_ptr<bool> live = alive.lock();
      // Liveness is tested first, because the later conditions already use the editor's members.
      if (!live || !*live || !pasted || pasted->isEmpty() || !shown() || !m_core.isEditable()) return;
      // The text may have changed while the clipboard was being read, so neither the earlier table
      // nor its row count can be reused.
      const std::optional<markdown::TableSpan> now = tableAt(tableStart);
      if (!now || row >= now->rows.size()) return;
      const markdown::EditResult result =
          markdown::TableEdit(m_core.value(), *now).setCell(column, row, pasted->trimmed());
      if (result.changedText() && result.value.text != m_core.value().text) applyTableEdit(result);
    });
    return;
  }
  // A cut writes the text out before clearing the cell. An empty cell is still written but causes
  // no edit.
  if (m_ports.writeClipboard) m_ports.writeClipboard(cellText);
  if (command == TableCommand::cut && !cellText.isEmpty() && shown()) {
    const markdown::EditResult result = markdown::TableEdit(m_core.value(), *table).setCell(column, row, QString());
    if (result.changedText() && result.value.text != m_core.value().text) applyTableEdit(result);
  }
}

void NoteTableEditor::showTableMenu(qsizetype tableStart, QPointF position, std::optional<int> column,
                                    std::optional<int> row, const std::optional<QList<TableCellAction>> &cellActions) {
  if (!m_core.isEditable() || (!row && !column)) return;
  const std::optional<markdown::TableSpan> table = tableAt(tableStart);
  if (!table) return;
  // A row's or a column's menu closes the cell editor first.
  if ((!row || !column) && m_core.editingCell()) {
    m_core.setEditingCell(std::nullopt);
    if (m_ports.reopenCellEditor) m_ports.reopenCellEditor(std::nullopt);
  }
  // Stored before the port is checked, so tableCommandEnabled can answer for this menu even if
  // none is opened here.
  m_menu = {row, column, int(table->rows.size()), table->columnCount(), std::nullopt};
  if (cellActions) {
    QList<TableCommand> offered;
    for (const TableCellAction &a : *cellActions) offered.append(a.kind);
    m_menu.offered = offered;
  }
  if (!m_ports.openMenu) return;
  TableMenuRequest request;
  request.groups = tableMenuGroups(row.has_value(), column.has_value());
  if (column) request.alignment = table->alignmentOf(*column);
  // The context is copied, so this menu keeps judging by its own table even if another menu
  // replaces m_menu.
  request.enabled = [context = m_menu](TableCommand c) {
    return tuvo::tableCommandEnabled(c, context.row, context.column, context.rows, context.columns, context.offered);
  };
  request.position = position;
  std::weak_ptr<bool> alive = m_alive;
  // The choice arrives later; tableAction looks up the table and checks the indices again before
  // acting.
  m_ports.openMenu(request, [this, alive, tableStart, row, column, cellActions](std::optional<TableCommand> chosen) {
    const std::shared_ptr<bool> live = alive.lock();
    if (!live || !*live || !chosen || (m_ports.shown && !m_ports.shown())) return;
    tableAction(tableStart, *chosen, row, column, cellActions);
  });
}

// Answers for the menu requested last, with the table size as it was then.
bool NoteTableEditor::tableCommandEnabled(TableCommand command) const {
  return tuvo::tableCommandEnabled(command, m_menu.row, m_menu.column, m_menu.rows, m_menu.columns, m_menu.offered);
}

void NoteTableEditor::openGripMenu(qsizetype tableStart, QRectF gripRect, std::optional<int> row,
                                   std::optional<int> column) {
  // A rectangle without width has no usable lower left corner, so its centre serves as the anchor.
  const QPointF anchor = gripRect.width() > 0 ? gripRect.bottomLeft() : gripRect.center();
  // showTableMenu takes the column before the row, the reverse of the order here.
  showTableMenu(tableStart, anchor, column, row);
}

void NoteTableEditor::moveTableLine(qsizetype tableStart, TableAxis axis, int from, int to) {
  if (!m_core.isEditable()) return;
  const std::optional<markdown::TableSpan> table = tableAt(tableStart);
  if (!table) return;
  const markdown::TableEdit edit(m_core.value(), *table);
  const markdown::EditResult result = axis == TableAxis::row ? edit.moveRow(from, to) : edit.moveColumn(from, to);
  // The highlight goes even when the move turns out to change nothing.
  m_hover.setHighlight(std::nullopt);
  if (!result.changedText() || result.value.text == m_core.value().text) return;
  applyTableEdit(result);
  const IndexMap map = movedLineMap(from, to);
  // Only the moved axis gets a map, so an open cell keeps its other index.
  followTableEdit(tableStart, axis == TableAxis::row ? std::optional(map) : std::nullopt,
                  axis == TableAxis::column ? std::optional(map) : std::nullopt, false);
}

void NoteTableEditor::resizeTableColumn(qsizetype tableStart, int column, std::optional<double> width) {
  if (!m_core.isEditable() || !m_ports.averageCharWidth) return;
  const std::optional<markdown::TableSpan> table = tableAt(tableStart);
  const std::optional<double> charWidth = m_ports.averageCharWidth(tableStart);
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // widths, before the division below.
  if (!table || !charWidth || !(*charWidth > 0)) return;
  std::optional<int> characters;
  // A width of 108 at 8 per character gives (108 - 28) / 8 = 10 characters. Without a width, no
  // count is passed on.
  if (width) characters = int(std::lround((*width - kCellInsetWidth) / *charWidth));
  const markdown::EditResult result = markdown::TableEdit(m_core.value(), *table).setColumnWidth(column, characters);
  if (!result.changedText() || result.value.text == m_core.value().text) return;
  applyTableEdit(result);
  followTableEdit(tableStart, std::nullopt, std::nullopt, false);
}

// The new line is to end up at index position, so it is added after position - 1: position 3 means
// rowBelow on row 2. Position 0 gives -1, which tableAction turns down.
void NoteTableEditor::addRowOrColumn(qsizetype tableStart, TableAxis axis, int position) {
  if (axis == TableAxis::row)
    tableAction(tableStart, TableCommand::rowBelow, position - 1, std::nullopt);
  else
    tableAction(tableStart, TableCommand::columnRight, std::nullopt, position - 1);
}

}  // namespace tuvo
