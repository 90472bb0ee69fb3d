#pragma once

// The dotted pieces of the sidebar's recap timeline: the rail that joins the rows' dots, and
// the rule a heading draws towards its trailing view.
#include "kit/theme/colour.h"

#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace tuvo {

// Dots of radius 0.75 px down a row at `x`, every 3 px from `top`: the first row starts at its
// dot's centre, every later row at 0.
struct RecapRailPainter {
  double x = 0;
  double top = 0;
  Colour colour;

  [[nodiscard]] QList<QPointF> dots(double height) const;
  void paint(QPainter &p, double height) const;
  [[nodiscard]] bool shouldRepaint(const RecapRailPainter &previous) const;
};

// 1 × 1 px squares every 2 px across the width, each on whole device pixels whatever the
// canvas's translation.
struct DottedRulePainter {
  Colour colour;

  [[nodiscard]] static QList<QRectF> squares(const QTransform &transform, QSizeF size);
  void paint(QPainter &p, QSizeF size) const;
  [[nodiscard]] bool shouldRepaint(const DottedRulePainter &previous) const { return !(colour == previous.colour); }
};

// The rail's top in the first timeline row: the centre of a heading's dot, half of its 28 px
// height scaled by the person's text scale.
[[nodiscard]] inline double recapRailFirstTop(double textScale) { return 28 * textScale / 2; }

}  // namespace tuvo
