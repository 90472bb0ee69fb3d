/*
 * Keeps the highlight, stored before listeners hear of it so that they read the new value, and
 * tests points against the grip rectangles.
 */
#include "editor/note/table_hover_state.h"

#include <algorithm>

namespace tuvo {

void TableHoverState::setHighlight(std::optional<TableHighlight> highlight) {
  if (highlight == m_highlight) return;
  m_highlight = highlight;
  notifyChanged();
}

bool TableHoverState::isOverGrips(QPointF globalPoint) const {
  return std::any_of(m_gripRects.cbegin(), m_gripRects.cend(),
                     [&](const QRectF &r) { return r.contains(globalPoint); });
}

}  // namespace tuvo
