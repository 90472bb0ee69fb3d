#pragma once

#include "drawings/drawing.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <QSizeF>

#include <memory>
#include <optional>

class QPainter;

namespace tuvo {

class DrawingSpriteCache;

// An element in progress (being drawn or moved) is compared by object, not by value.
using DrawingElementRef = std::shared_ptr<const DrawingElement>;

// Estimated bounds, except for text, which is measured once per element object (a pen
// stroke's are kept with its object too).
[[nodiscard]] QRectF paintBoundsOf(const DrawingElement &element);
// The union of the paint bounds, each grown by its element's whole stroke width; none when empty.
[[nodiscard]] std::optional<QRectF> drawingExtent(const QList<DrawingElement> &elements);

// Screen spacing of the dot grid: 22 canvas units, times 4 while below 12 pixels.
[[nodiscard]] double drawingGridSpacing(double zoom);
// Where the first grid column and row lie for a pan (a modulo that is never negative).
[[nodiscard]] QPointF drawingGridOrigin(QPointF pan, double spacing);
[[nodiscard]] QPainterPath freehandPath(const DrawingElement &pen);
// 0 when the arrow has no length (no head).
[[nodiscard]] double arrowHeadLength(const DrawingElement &arrow);
[[nodiscard]] double rectCornerRadius(const QRectF &bounds);
void paintDrawingElement(QPainter &painter, const DrawingElement &element, const QColor &ink, const QFont &textStyle);

// The editor's surface: dot grid, elements under pan and zoom, elements in progress, selection
// frames and marquee.
struct DrawingRenderer {
  QList<DrawingElement> elements;
  QSet<QString> hiddenIds;
  QList<DrawingElementRef> previews;
  QList<QRectF> selectionFrames;
  std::optional<QRectF> marquee;
  QPointF pan;
  double zoom = 1;
  QColor inkColour;
  QColor dotColour;
  QColor accentColour;
  QFont textStyle;
  // Kept across frames by the view; without it every element is stroked on every frame.
  std::shared_ptr<DrawingSpriteCache> sprites;

  void paint(QPainter &painter, const QSizeF &size) const;
  // The two layers of a frame: grid and elements, then what is in progress, the selection
  // frames and the marquee. A view may keep the base while only the overlay changes.
  void paintBase(QPainter &painter, const QSizeF &size) const;
  void paintOverlay(QPainter &painter) const;
  // Starts making, off this thread, the kept images that a first frame of this size at this
  // device pixel ratio copies (see DrawingSpriteCache::prepare).
  void prepareSprites(const QSizeF &size, double ratio) const;
  [[nodiscard]] bool sameBase(const DrawingRenderer &old) const;
  [[nodiscard]] bool shouldRepaint(const DrawingRenderer &old) const;

private:
  [[nodiscard]] QRectF visibleCanvas(const QSizeF &size) const;
  [[nodiscard]] bool shows(const DrawingElement &element, const QRectF &visible) const;
};

// A whole drawing scaled down to fit a small area, centred, without grid.
struct DrawingThumbnailPainter {
  QList<DrawingElement> elements;
  QColor inkColour;
  QFont textStyle;

  // The scale a canvas of this size paints at (at most 1); 0 without elements.
  [[nodiscard]] double scaleFor(const QSizeF &size) const;
  // The renderer this thumbnail paints with on a canvas of that size.
  [[nodiscard]] DrawingRenderer rendererFor(const QSizeF &size) const;
  void paint(QPainter &painter, const QSizeF &size) const;
  [[nodiscard]] bool shouldRepaint(const DrawingThumbnailPainter &old) const;
};

}  // namespace tuvo
