#pragma once

#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/markdown_table_span.h"
#include "editor/note/note_editor_core.h"

#include <QFont>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

class EditorTextField;

// What the cell editor needs of the note editor around it.
struct CellEditorPorts {
  // The table starting there in the note's current text.
  std::function<std::optional<markdown::TableSpan>(qsizetype tableStart)> tableAt;
  // The table holding an offset of the current text.
  std::function<std::optional<markdown::TableSpan>(qsizetype offset)> tableAround;
  // A cell's rectangle in the host's coordinates; none when not laid out.
  std::function<std::optional<QRectF>(const markdown::TableSpan &, int row, int column)> cellRect;
  std::function<NoteEditorCore &()> core;
  // Applies a table edit to the note (the store hears of it at once) and shows it.
  std::function<void(const markdown::EditResult &)> applyTableEdit;
  // Puts a collapsed caret in the note and gives its text field the focus back.
  std::function<void(qsizetype caret)> leaveTo;
  // The editing cell changed: the body is built again.
  std::function<void()> rebuild;
  // Runs once the text is laid out again.
  std::function<void(std::function<void()>)> afterFrame;
  // The cell's own menu at a global position.
  std::function<void(qsizetype tableStart, int row, int column, QPointF global)> cellMenu;
  // Whether a press at a global position belongs to the table grips.
  std::function<bool(QPointF global)> onGrips;
  std::function<QColor(bool header)> background;
  // The table text's font; header cells are set in the header's weight.
  std::function<QFont(bool header)> font;
  // Scrolls the note so that a rectangle of the host shows with a margin around it.
  std::function<void(QRectF rect, double margin)> reveal;
};

enum class CellMove { up, down, left, right };

// The small text field laid over a table cell while it is edited. Every change of its text
// is written into the cell's markdown at once; keys at its edges move to other cells or leave
// the table. Enter never breaks a line in a cell: it moves down.
class NoteCellEditor final : public QObject {
public:
  NoteCellEditor(QWidget *host, EditorTextField &noteField, CellEditorPorts ports);
  ~NoteCellEditor() override;

  [[nodiscard]] EditorTextField *field() const { return m_field; }
  [[nodiscard]] bool isOpen() const;
  // The edited cell when it still names a cell of the current text.
  [[nodiscard]] std::optional<std::pair<EditingCell, markdown::TableSpan>> activeCell() const;

  // Opens the editor over a laid-out cell; false when it has no rectangle.
  bool open(qsizetype tableStart, int row, int column, bool caretAtStart = false, bool selectAll = false);
  void close(bool caretBefore = false);
  // Follows the edited cell after a layout, or closes when it is gone.
  void place();
  void commitText(const QString &text);
  void nextCell();
  void tabToCell(bool backwards);
  void move(CellMove direction);
  void undoRedo(bool redo);
  // Sets the cell at once and opens it once the new text is laid out.
  void scheduleEditingCell(qsizetype tableStart, int row, int column);
  // Once the text is laid out, opens the first header cell of the table holding the offset
  // with its whole text selected (a table just inserted).
  void openFirstCell(qsizetype offset);
  // A tap on the note at a point of the host: opens the drawn cell under it.
  bool tapTableCell(QPointF hostPoint, qsizetype offset);
  // A press on the note outside the cell editor: closes it unless it lands in its table.
  void pressOutside(QPointF hostPoint, QPointF global);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool handleKey(QKeyEvent *event);
  [[nodiscard]] bool atFirstLine() const;
  [[nodiscard]] bool atLastLine() const;
  void fitHeight();

  QWidget *m_host;
  EditorTextField &m_noteField;
  QPointer<EditorTextField> m_field;
  CellEditorPorts m_ports;
  QRectF m_rect;
  bool m_setting = false;
};

}  // namespace tuvo
