/*
 * Paints progress rings and animates the one that counts finished items. The geometry comes from
 * shape helpers as plain numbers, and the functions here turn it into strokes and fills at an
 * origin. The widget keeps the fraction it shows apart from the one it is heading for, so that new
 * progress can arrive in the middle of a move.
 */
#include "kit/views/done_progress_ring.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tuvo {

namespace {

void paintSector(QPainter &p, const QRectF &square, double sweepDegrees, const QColor &colour) {
  QPainterPath path;
  path.moveTo(square.center());
  // Qt's angles run counter-clockwise from three o'clock: start at the top, sweep clockwise.
  path.arcTo(square, 90, -sweepDegrees);
  path.closeSubpath();
  p.fillPath(path, colour);
}

// The shape's coordinates are relative to its own top-left, so both the circle and the sector are
// shifted by the origin. A shape without a sector leaves the ring hollow.
void paintShape(QPainter &p, const RingShape &shape, QPointF origin, const QColor &ring, const QColor &fill) {
  p.setPen(QPen(ring, shape.ringWidth));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(origin + shape.centre, shape.ringRadius, shape.ringRadius);
  if (shape.sector) paintSector(p, shape.sector->translated(origin), shape.sweepDegrees, fill);
}

}  // namespace

void paintRing(QPainter &painter, const RingShape &shape, QPointF origin, const QColor &ringColour,
               const QColor &fillColour, const QColor &checkColour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The finished state replaces the ring entirely with a filled disc, and the tick is stroked on
  // top afterwards.
  if (shape.finishedDisc) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColour);
    painter.drawEllipse(origin + shape.centre, shape.discRadius, shape.discRadius);
    painter.setPen(QPen(checkColour, shape.tickWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPointF points[3] = {origin + shape.tick[0], origin + shape.tick[1], origin + shape.tick[2]};
    painter.drawPolyline(points, 3);
  } else {
    paintShape(painter, shape, origin, ringColour, fillColour);
  }
  painter.restore();
}

void paintRecapRing(QPainter &painter, const QRectF &box, double value, const QColor &colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Going straight to paintShape() skips the disc branch, so a recap never turns into a ticked
  // disc, even at its full value.
  paintShape(painter, recapRingShape(box.size(), value), box.topLeft(), colour, colour);
  painter.restore();
}

// The first fraction is shown at once; only later calls to setProgress() animate.
DoneProgressRing::DoneProgressRing(int done, int total, Colours colours, int size, QWidget *parent)
    : QWidget(parent), m_colours(std::move(colours)), m_shown(doneProgressFraction(done, total)) {
  setFixedSize(size, size);
  setAccessibleName(doneProgressLabel(done, total));
  m_animation = new QVariantAnimation(this);
  m_animation->setDuration(int(DoneRingTween::kDuration.count()));
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  m_animation->setEasingCurve(curve);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_shown = v.toDouble();
    update();
  });
}

// While a move is running the target is its end value; at rest it is the value shown.
double DoneProgressRing::targetValue() const {
  return m_animation->state() == QAbstractAnimation::Running ? m_animation->endValue().toDouble() : m_shown;
}

void DoneProgressRing::setProgress(int done, int total) {
  // The label is renewed before the early return below, since the counts can change while the
  // fraction stays the same, as from 1 of 2 to 2 of 4.
  setAccessibleName(doneProgressLabel(done, total));
  const double target = doneProgressFraction(done, total);
  // Comparing with the target rather than the shown value keeps a repeated call from restarting a
  // move already under way.
  if (target == targetValue()) return;
  m_animation->stop();
  // A move from 0.25 to 0.5 caught at 0.4 continues from 0.4 to the new target without a jump.
  m_animation->setStartValue(m_shown);
  m_animation->setEndValue(target);
  m_animation->start();
}

void DoneProgressRing::setColours(Colours colours) {
  m_colours = std::move(colours);
  update();
}

QColor DoneProgressRing::ringColour() const {
  // The theme is looked up at each call, so a ring without its own colour takes the current
  // theme's track at the next paint.
  return m_colours.ring.value_or(currentUiTheme(this).track.toQColor());
}

void DoneProgressRing::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintRing(p, doneRingShape(QSizeF(size()), m_shown), QPointF(0, 0), ringColour(), m_colours.fill,
            m_colours.check);
}

}  // namespace tuvo
