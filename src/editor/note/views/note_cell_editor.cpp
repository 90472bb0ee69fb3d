/*
 * Edits one cell of a markdown table at a time, in a single text field laid over the drawn cell.
 * The core's editing cell records which cell is active, and activeCell() checks it against the
 * current table before it is used. open() fills and places the field, typed changes go through
 * commitText() into the note's text as table edits, and close() hides the field and gives the note
 * a caret position. Added rows and history steps change the table under the field, so they reopen
 * the cell through afterFrame.
 */
#include "editor/note/views/note_cell_editor.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/editing/table_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>

namespace tuvo {

namespace {

// The cell's text is inset from the grid lines as the drawn cell's is.
constexpr double kCellTextInset = 14;
// Room kept around a cell scrolled into view.
constexpr double kCellRevealMargin = 12;

Qt::Alignment cellFieldAlignment(markdown::MarkdownCellAlign align) {
  switch (align) {
  case markdown::MarkdownCellAlign::End:
    return Qt::AlignRight;
  case markdown::MarkdownCellAlign::Center:
    return Qt::AlignHCenter;
  default:
    return Qt::AlignLeft;
  }
}

}  // namespace

// The host is the Qt parent of both this object and the field, so it owns them. The field can go
// first, which is why methods fetch it through m_field and check for null.
NoteCellEditor::NoteCellEditor(QWidget *host, EditorTextField &noteField, CellEditorPorts ports)
    : QObject(host), m_host(host), m_noteField(noteField), m_ports(std::move(ports)) {
  auto *field = new EditorTextField(host);
  m_field = field;
  field->setObjectName(QStringLiteral("table-cell-editor"));
  field->setFrameShape(QFrame::NoFrame);
  field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field->hide();
  field->installEventFilter(this);
  // Undo in a cell steps the note's history, which holds every cell change.
  field->setHistoryOwner([this](bool redo) { undoRedo(redo); });
  EditorTextFieldHooks hooks;
  hooks.contextMenu = [this](EditorTextField &, QContextMenuEvent *event) {
    const auto active = activeCell();
    if (!active || !m_ports.cellMenu) return false;
    m_ports.cellMenu(active->first.tableStart, active->first.row, active->first.column, event->globalPos());
    return true;
  };
  field->setHooks(std::move(hooks));
  connect(field, &EditorTextField::textChanged, this, [this] {
    EditorTextField *f = m_field.data();
    // m_setting is true while open() loads text, so loading a cell is not written back to the note
    // as an edit. The height is fitted either way.
    if (!m_setting && f) commitText(f->text());
    fitHeight();
  });
}

NoteCellEditor::~NoteCellEditor() = default;

bool NoteCellEditor::isOpen() const {
  EditorTextField *f = m_field.data();
  return f && f->isVisible();
}

// The stored cell may outlive its table or its row after an edit or an undo, so it is looked up
// again on each call. Returns nothing when the table is gone or the row or column is out of range;
// the table is returned by value and stays usable after the note changes.
std::optional<std::pair<EditingCell, markdown::TableSpan>> NoteCellEditor::activeCell() const {
  const std::optional<EditingCell> cell = m_ports.core().editingCell();
  if (!cell) return std::nullopt;
  const std::optional<markdown::TableSpan> table = m_ports.tableAt(cell->tableStart);
  if (!table || cell->row < 0 || cell->row >= table->rows.size() || cell->column < 0 ||
      cell->column >= table->columnCount())
    return std::nullopt;
  return std::pair(*cell, *table);
}

// Returns false, before touching the core or the field, when the note is read-only, the cell does
// not exist or it has no rectangle. Calling it again for the open cell is allowed and refreshes
// the text if needed, the style and the position.
bool NoteCellEditor::open(qsizetype tableStart, int row, int column, bool caretAtStart, bool selectAll) {
  EditorTextField *f = m_field.data();
  if (!f) return false;
  NoteEditorCore &core = m_ports.core();
  if (!core.isEditable()) return false;
  const std::optional<markdown::TableSpan> table = m_ports.tableAt(tableStart);
  if (!table || row < 0 || row >= table->rows.size() || column < 0 || column >= table->columnCount()) return false;
  const std::optional<QRectF> rect = m_ports.cellRect(*table, row, column);
  if (!rect) return false;
  const QString text = markdown::TableEdit(core.value(), *table).rowCells(row).value(column);
  const EditingCell cell{row, column, tableStart};
  const std::optional<EditingCell> current = core.editingCell();
  // A hidden field counts as different even when the core already names this cell, as it does
  // after scheduleEditingCell().
  const bool different = !current || current->row != row || current->column != column ||
                         current->tableStart != tableStart || !isOpen();
  if (different) {
    core.setEditingCell(cell);
    if (m_ports.rebuild) m_ports.rebuild();
  }
  // Reopening the same cell with the same text skips this, which leaves the user's caret and
  // selection alone.
  if (different || selectAll || f->text() != text) {
    m_setting = true;
    f->setText(text);
    const qsizetype caret = caretAtStart ? 0 : text.size();
    f->setSelection(selectAll ? markdown::EditorSelection{0, text.size()} : markdown::EditorSelection::caret(caret),
                    SelectionCause::keyboard);
    m_setting = false;
  }
  const bool header = table->rows[row].isHeader;
  EditorTextFieldStyle style = f->fieldStyle();
  style.font = m_ports.font ? m_ports.font(header) : m_noteField.fieldStyle().font;
  style.sidePadding = kCellTextInset;
  style.alignment = cellFieldAlignment(table->alignmentOf(column));
  if (style.font != f->fieldStyle().font || style.sidePadding != f->fieldStyle().sidePadding ||
      style.alignment != f->fieldStyle().alignment)
    f->setFieldStyle(style);
  EditorTextFieldColours colours = m_noteField.colours();
  if (m_ports.background) colours.background = m_ports.background(header);
  f->setColours(colours);
  m_rect = *rect;
  fitHeight();
  f->show();
  f->raise();
  if (!f->hasFocus()) f->setFocus(Qt::OtherFocusReason);
  if (different && m_ports.reveal && m_ports.afterFrame) {
    // The reveal waits for afterFrame and measures the cell again, since the rebuild may move it.
    // By then the editor may be destroyed, closed or on another cell, so each is checked and the
    // scroll dropped.
    QPointer<NoteCellEditor> self(this);
    m_ports.afterFrame([self, cell] {
      NoteCellEditor *editor = self.data();
      if (!editor || !editor->isOpen()) return;
      const auto active = editor->activeCell();
      if (!active || active->first.row != cell.row || active->first.column != cell.column ||
          active->first.tableStart != cell.tableStart)
        return;
      if (const auto shown = editor->m_ports.cellRect(active->second, cell.row, cell.column))
        editor->m_ports.reveal(*shown, kCellRevealMargin);
    });
  }
  return true;
}

// The field wraps inside the cell and grows downward over the rows below when the text needs it.
void NoteCellEditor::fitHeight() {
  EditorTextField *f = m_field.data();
  if (!f || m_rect.isEmpty()) return;
  // The caret's margin is taken from the right inset, so text that fits the drawn cell fits here.
  f->setWrapWidth(std::max(1.0, m_rect.width() - 2 * kCellTextInset + f->fieldStyle().caretMargin));
  // Starts from the drawn cell's rectangle every time, so a field that grew shrinks back when text
  // is deleted. The wrap width and layout must come before contentHeight(), which depends on them.
  // If the cell is 40 high and the text needs 65, the field becomes 65 high; m_rect itself stays
  // 40.
  f->setGeometry(m_rect.toAlignedRect());
  f->layoutViewport();
  const double needed = f->contentHeight();
  if (needed > m_rect.height())
    f->setGeometry(QRectF(m_rect.topLeft(), QSizeF(m_rect.width(), needed)).toAlignedRect());
}

// caretBefore picks the side of the table where the note's caret lands.
void NoteCellEditor::close(bool caretBefore) {
  EditorTextField *f = m_field.data();
  NoteEditorCore &core = m_ports.core();
  // Goes on with a hidden field if the core still has an editing cell, as between scheduling a
  // cell and opening it.
  if (!isOpen() && !core.editingCell()) return;
  // Must be read before the editing cell is cleared below, since activeCell() depends on it.
  const auto active = activeCell();
  if (f) f->hide();
  core.setEditingCell(std::nullopt);
  if (m_ports.rebuild) m_ports.rebuild();
  // Stays -1 when the table can no longer be found, so leaveTo() gets no position in the text.
  qsizetype caret = -1;
  if (active) {
    const markdown::TableSpan &table = active->second;
    // Clamped to the text: a table starting at 0 gives 0, and one ending at the end of the text
    // gives the text's size.
    caret = caretBefore ? std::max<qsizetype>(0, table.start - 1)
                        : std::min<qsizetype>(core.value().text.size(), table.end + 1);
  }
  m_ports.leaveTo(caret);
}

// Moves the open field to where its cell is drawn now, and closes it if the cell is gone. With no
// rectangle for the cell, the last position is kept.
void NoteCellEditor::place() {
  if (!isOpen()) return;
  const auto active = activeCell();
  if (!active) {
    close(false);
    return;
  }
  const std::optional<QRectF> rect = m_ports.cellRect(active->second, active->first.row, active->first.column);
  if (!rect) return;
  m_rect = *rect;
  fitHeight();
}

// Replaces the cell's source with the escaped field text, so that typed characters cannot break
// the table's syntax.
void NoteCellEditor::commitText(const QString &text) {
  NoteEditorCore &core = m_ports.core();
  const std::optional<EditingCell> cell = core.editingCell();
  if (!cell || !core.isEditable()) return;
  const auto active = activeCell();
  if (!active) {
    close(false);
    return;
  }
  const markdown::EditResult result = markdown::TableEdit(core.value(), active->second)
                                          .setCell(cell->column, cell->row, markdown::escapeTableCell(text));
  // An edit that leaves the note's text as it was is not applied.
  if (!result.changedText() || result.value.text == core.value().text) return;
  m_ports.applyTableEdit(result);
}

// Goes down one row in the same column, adding a row when already on the last one.
void NoteCellEditor::nextCell() {
  const auto active = activeCell();
  if (!active || !m_ports.core().isEditable()) return;
  const auto &[cell, table] = *active;
  if (cell.row + 1 < table.rows.size()) {
    open(table.start, cell.row + 1, cell.column);
    return;
  }
  m_ports.applyTableEdit(markdown::TableEdit(m_ports.core().value(), table).atLastRow());
  // The row count from before the edit is the new row's index: with 3 rows, 0 to 2, the added one
  // is row 3.
  scheduleEditingCell(table.start, int(table.rows.size()), cell.column);
}

// Steps through cells in the table's own order. Going back past the first cell leaves to before
// the table; going forward past the last adds a row and starts at its column 0, unlike nextCell(),
// which keeps the column.
void NoteCellEditor::tabToCell(bool backwards) {
  if (!m_ports.core().editingCell() || !m_ports.core().isEditable()) return;
  const auto active = activeCell();
  if (!active) {
    close(false);
    return;
  }
  const auto &[cell, table] = *active;
  if (const std::optional<markdown::CellRef> next = table.neighbourCell(backwards, cell.column, cell.row)) {
    open(table.start, next->row, next->column);
  } else if (backwards) {
    close(true);
  } else {
    m_ports.applyTableEdit(markdown::TableEdit(m_ports.core().value(), table).atLastRow());
    scheduleEditingCell(table.start, int(table.rows.size()), 0);
  }
}

// Moves by arrow key. With no cell in that direction the editor closes, and the caret goes before
// the table for up and left, after it for down and right.
void NoteCellEditor::move(CellMove direction) {
  const auto active = activeCell();
  if (!active) return;
  const auto &[cell, table] = *active;
  std::optional<markdown::CellRef> target;
  switch (direction) {
  case CellMove::up:
    // CellRef takes the column first, while EditingCell and open() take the row first.
    if (cell.row > 0) target = markdown::CellRef{cell.column, cell.row - 1};
    break;
  case CellMove::down:
    if (cell.row + 1 < table.rows.size()) target = markdown::CellRef{cell.column, cell.row + 1};
    break;
  case CellMove::left:
  case CellMove::right:
    target = table.neighbourCell(direction == CellMove::left, cell.column, cell.row);
    break;
  }
  if (!target) {
    close(direction == CellMove::up || direction == CellMove::left);
    return;
  }
  // Entering from the left puts the caret at the start of the text, so pressing right continues in
  // reading order.
  open(table.start, target->row, target->column, direction == CellMove::right);
}

// Steps the note's history, then reloads the field from the restored text. If the step removed the
// cell, open() fails and the editor closes.
void NoteCellEditor::undoRedo(bool redo) {
  NoteEditorCore &core = m_ports.core();
  if (!core.isEditable()) return;
  const bool stepped = redo ? core.redo() : core.undo();
  if (!stepped) return;
  if (m_ports.rebuild) m_ports.rebuild();
  QPointer<NoteCellEditor> self(this);
  m_ports.afterFrame([self] {
    NoteCellEditor *editor = self.data();
    if (!editor) return;
    if (const std::optional<EditingCell> cell = editor->m_ports.core().editingCell())
      if (!editor->open(cell->tableStart, cell->row, cell->column)) editor->close(false);
  });
}

// Names the cell in the core at once but opens it later, because open() needs a rectangle that a
// row just added may not have before the rebuild is laid out.
void NoteCellEditor::scheduleEditingCell(qsizetype tableStart, int row, int column) {
  m_ports.core().setEditingCell(EditingCell{row, column, tableStart});
  if (m_ports.rebuild) m_ports.rebuild();
  QPointer<NoteCellEditor> self(this);
  m_ports.afterFrame([self] {
    NoteCellEditor *editor = self.data();
    if (!editor) return;
    // Reads the cell again instead of using the arguments, so a change made in between wins.
    const auto active = editor->activeCell();
    if (!active || !editor->open(active->first.tableStart, active->first.row, active->first.column))
      editor->close(false);
  });
}

// Opens the top left cell of the table around the offset with its text selected, so typing
// replaces it.
void NoteCellEditor::openFirstCell(qsizetype offset) {
  if (!m_ports.afterFrame) return;
  QPointer<NoteCellEditor> self(this);
  m_ports.afterFrame([self, offset] {
    NoteCellEditor *editor = self.data();
    if (!editor) return;
    if (const std::optional<markdown::TableSpan> table = editor->m_ports.tableAround(offset))
      editor->open(table->start, 0, 0, false, true);
  });
}

// Returns true only if a cell was hit and opened; a point on the table but in no cell's rectangle
// gives false.
bool NoteCellEditor::tapTableCell(QPointF hostPoint, qsizetype offset) {
  if (!m_ports.core().isEditable()) return false;
  const std::optional<markdown::TableSpan> table = m_ports.tableAround(offset);
  if (!table) return false;
  for (int row = 0; row < table->rows.size(); ++row)
    for (int column = 0; column < table->columnCount(); ++column) {
      const std::optional<QRectF> rect = m_ports.cellRect(*table, row, column);
      if (rect && rect->contains(hostPoint)) return open(table->start, row, column);
    }
  return false;
}

// Presses on the grips or within the table, from the first cell's top left to the last cell's
// bottom right, keep the cell open. Others close it.
void NoteCellEditor::pressOutside(QPointF hostPoint, QPointF global) {
  if (!isOpen()) return;
  if (m_ports.onGrips && m_ports.onGrips(global)) return;
  if (const auto active = activeCell(); active && m_ports.core().isEditable()) {
    const markdown::TableSpan &table = active->second;
    const int last = int(table.rows.size()) - 1;
    const int columns = table.columnCount();
    const std::optional<QRectF> first = m_ports.cellRect(table, 0, 0);
    const std::optional<QRectF> end = m_ports.cellRect(table, last, columns - 1);
    if (first && end && QRectF(first->topLeft(), end->bottomRight()).contains(hostPoint)) return;
  }
  close(false);
}

// Compares caret heights rather than counting line breaks, so wrapped lines count too. Tops less
// than 1 pixel apart are the same line, and without a field or a caret rectangle the answer is
// true.
bool NoteCellEditor::atFirstLine() const {
  EditorTextField *f = m_field.data();
  if (!f) return true;
  const std::optional<QRectF> start = f->caretRectFor({0});
  const std::optional<QRectF> caret = f->caretRectFor({f->selection().extent});
  return !start || !caret || std::abs(start->top() - caret->top()) < 1;
}

bool NoteCellEditor::atLastLine() const {
  EditorTextField *f = m_field.data();
  if (!f) return true;
  const std::optional<QRectF> end = f->caretRectFor({f->text().size()});
  const std::optional<QRectF> caret = f->caretRectFor({f->selection().extent});
  return !end || !caret || std::abs(end->top() - caret->top()) < 1;
}

// Returns true when the field must not see the key. The order matters: Alt combinations go first,
// and the arrow keys come last, after the selection check.
bool NoteCellEditor::handleKey(QKeyEvent *event) {
  EditorTextField *f = m_field.data();
  if (!f) return false;
  // Keypad keys carry an extra modifier; without this, keypad Enter would fail the NoModifier
  // test.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // Alt+Enter and Alt+Tab belong to the window, and no line break may enter a cell.
  if (mods.testFlag(Qt::AltModifier) && (enter || key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
    // Ignoring the event while returning true keeps it from the field and lets Qt pass it on to
    // the parent widget.
    event->ignore();
    return true;
  }
  if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
    close(false);
    return true;
  }
  if (enter && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    nextCell();
    return true;
  }
  if (key == Qt::Key_Tab && mods == Qt::NoModifier) {
    tabToCell(false);
    return true;
  }
  // Qt usually reports Shift+Tab as Key_Backtab, so both forms are accepted.
  if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && mods == Qt::ShiftModifier)) {
    tabToCell(true);
    return true;
  }
  if (key == Qt::Key_Z && mods == Qt::ControlModifier) {
    undoRedo(false);
    return true;
  }
  if ((key == Qt::Key_Z && (mods == (Qt::ControlModifier | Qt::ShiftModifier) ||
                            mods == (Qt::MetaModifier | Qt::ShiftModifier))) ||
      (key == Qt::Key_Y && mods == Qt::ControlModifier)) {
    undoRedo(true);
    return true;
  }
  if (key == Qt::Key_Y && mods == Qt::MetaModifier) {
    event->ignore();
    return true;
  }
  const markdown::EditorSelection s = f->selection();
  // With a selection or a modifier, arrows belong to the field. A plain caret leaves the cell just
  // at the text's edge: in "abc", left at 0 and right at 3.
  if (mods != Qt::NoModifier || !s.isCollapsed()) return false;
  const qsizetype caret = s.extent;
  if (key == Qt::Key_Left && caret == 0) {
    move(CellMove::left);
    return true;
  }
  if (key == Qt::Key_Right && caret == f->text().size()) {
    move(CellMove::right);
    return true;
  }
  if (key == Qt::Key_Up && atFirstLine()) {
    move(CellMove::up);
    return true;
  }
  if (key == Qt::Key_Down && atLastLine()) {
    move(CellMove::down);
    return true;
  }
  return false;
}

bool NoteCellEditor::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field.data() && event->type() == QEvent::KeyPress) return handleKey(static_cast<QKeyEvent *>(event));
  // Tab must reach the cell, not move the focus.
  if (watched == m_field.data() && event->type() == QEvent::ShortcutOverride) {
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape) {
      // Accepting the override makes Qt send the key as a normal press, which handleKey() then
      // receives, instead of firing a shortcut. Escape needs this too.
      event->accept();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tuvo
