#pragma once

#include "drawings/drawing.h"

#include <QPointF>

#include <optional>

namespace tuvo {

// Distance from q to the segment a–b (to a when the segment has no length).
[[nodiscard]] double distanceToSegment(QPointF q, QPointF a, QPointF b);
// Outlines only: the inside of a rectangle or an ellipse is no hit; the tolerance grows by half
// the stroke width.
[[nodiscard]] bool hitTestElement(const DrawingElement &element, QPointF q, double tolerance);
// The topmost (last) element hit at q.
[[nodiscard]] std::optional<DrawingElement> topElementAt(const QList<DrawingElement> &elements, QPointF q,
                                                         double tolerance);
// With Shift: squares and circles for rect and ellipse, 45° steps for line and arrow.
[[nodiscard]] QPointF constrainEndPoint(DrawKind kind, QPointF start, QPointF pointer, bool shift);

}  // namespace tuvo
