#pragma once

#include "core/observable.h"
#include "editor/note/table_commands.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace tuvo {

// The row or column whose grip the person selected.
struct TableHighlight {
  TableAxis axis = TableAxis::row;
  int index = 0;
  qsizetype tableStart = 0;
  friend bool operator==(const TableHighlight &, const TableHighlight &) = default;
};

// What the table grips and the editor share: the highlighted row or column and the global
// rectangles of the grips drawn last (a pointer on them neither moves the caret nor closes
// the cell editor).
class TableHoverState final : public Observable {
  Q_OBJECT

public:
  [[nodiscard]] const std::optional<TableHighlight> &highlight() const { return m_highlight; }
  // Tells the listeners only when the highlight changed.
  void setHighlight(std::optional<TableHighlight> highlight);
  [[nodiscard]] const QList<QRectF> &gripRects() const { return m_gripRects; }
  void setGripRects(QList<QRectF> rects) { m_gripRects = std::move(rects); }
  [[nodiscard]] bool isOverGrips(QPointF globalPoint) const;

private:
  std::optional<TableHighlight> m_highlight;
  QList<QRectF> m_gripRects;
};

}  // namespace tuvo
