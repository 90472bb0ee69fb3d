#pragma once

#include "core/time/scheduler.h"
#include "editor/note/cell_grips.h"
#include "editor/note/table_hover_state.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

// What the grips change through the note editor's table operations.
struct TableGripPorts {
  // The laid-out tables, in the overlay's coordinates.
  std::function<QList<TableGeometry>()> bounds;
  std::function<void(qsizetype tableStart, TableAxis axis, int position)> add;
  std::function<void(qsizetype tableStart, TableAxis axis, int from, int to)> move;
  std::function<void(qsizetype tableStart, int column, std::optional<double> width)> resize;
  // Opens the table menu at a global point for a row, a column or (both) a cell.
  std::function<void(qsizetype tableStart, QPointF global, std::optional<int> row, std::optional<int> column)> menu;
  // Scrolls the note by a step, clamped to its extent.
  std::function<void(double step)> scrollBy;
};

// One interactive piece of the overlay.
struct TableGripItem {
  enum Kind { rowGrip, columnGrip, rowGap, columnGap, addRow, addColumn, resizeHandle };
  Kind kind = rowGrip;
  int index = 0;
  qsizetype tableStart = 0;
  QRectF rect;
  QString key;
  QString label;
  friend bool operator==(const TableGripItem &, const TableGripItem &) = default;
};

// The grips over a note's tables: around the table under the pointer, grips for rows and
// columns (tap: the menu; drag: move), buttons between rows or columns, bars to add one at
// the end and handles on the column borders to resize. The overlay takes pointer events
// only on its pieces; the text below gets the rest, and hands its hover over.
class TableGrips final : public QWidget {
public:
  TableGrips(QWidget *parent, TableHoverState &model, Scheduler &scheduler, TableGripPorts ports);
  ~TableGrips() override;

  void setHover(std::optional<QPointF> point);
  void setHighlightColour(QColor colour) { m_highlightColour = colour; }
  void rebuild();
  [[nodiscard]] const QList<TableGripItem> &items() const { return m_items; }
  [[nodiscard]] std::optional<TableGripItem> item(const QString &key) const;
  [[nodiscard]] bool dragging() const { return m_move.has_value() || m_resize.has_value(); }
  [[nodiscard]] double scrollStep() const { return m_scrollStep; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  struct Move {
    TableAxis axis = TableAxis::row;
    int from = 0;
    QPointF position;
    qsizetype tableStart = 0;
  };
  struct Resize {
    int column = 0;
    TableColumnLimit limit;
    double startX = 0;
    qsizetype tableStart = 0;
    double startWidth = 0;
  };
  struct Press {
    TableGripItem item;
    QPointF position;
  };
  [[nodiscard]] std::optional<TableGripItem> itemAt(QPointF point) const;
  [[nodiscard]] std::optional<TableGeometry> tableOf(qsizetype tableStart) const;
  void addItem(TableGripItem item);
  void endGesture();
  void setScrollStep(double step);

  TableHoverState &m_model;
  Scheduler &m_scheduler;
  TableGripPorts m_ports;
  QColor m_highlightColour{0x2f, 0x6f, 0xeb};
  std::optional<QPointF> m_hover;
  QList<TableGeometry> m_tables;
  QList<TableGripItem> m_items;
  QList<QRectF> m_lines;  // drawn only, not hit
  QList<QRectF> m_bands;  // highlighted rows or columns
  std::optional<Press> m_press;
  std::optional<Move> m_move;
  std::optional<Resize> m_resize;
  // What the last paint was asked to draw.
  struct Drawn {
    QList<TableGripItem> items;
    QList<QRectF> lines;
    QList<QRectF> bands;
    QColor highlight;
    std::optional<TableHighlight> selected;
    std::optional<int> moving;
    friend bool operator==(const Drawn &, const Drawn &) = default;
  };
  std::optional<Drawn> m_drawn;
  double m_delta = 0;
  double m_scrollStep = 0;
  TimerHandle m_scrollTimer;
  bool m_escapeInstalled = false;
};

}  // namespace tuvo
