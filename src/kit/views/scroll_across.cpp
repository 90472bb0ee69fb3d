/*
 * Makes a vertical mouse wheel scroll an area sideways. scrollAcrossWithoutBar marks the area with
 * a property and puts a WheelAcross filter on its viewport, where wheel events arrive. The filter
 * sends a turned copy of a mainly vertical event to the horizontal scroll bar and swallows the
 * original; other events pass through unchanged.
 */
#include "kit/views/scroll_across.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace tuvo {

namespace {

// Parented to the area, so the filter is deleted with it and needs no other owner.
class WheelAcross final : public QObject {
public:
  explicit WheelAcross(QAbstractScrollArea &area) : QObject(&area), m_area(area) {}

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint angle = wheel->angleDelta();
    QScrollBar *across = m_area.horizontalScrollBar();
    // Sideways turns already scroll it; a row with nothing hidden leaves the wheel to what holds it.
    if (std::abs(angle.x()) >= std::abs(angle.y()) || across->maximum() <= across->minimum()) return false;
    // The vertical deltas move to the x axis with their sign kept: an angle of (0, -120) is sent
    // on as (-120, 0).
    QWheelEvent turned(wheel->position(), wheel->globalPosition(), QPoint(wheel->pixelDelta().y(), 0),
                       QPoint(angle.y(), 0), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                       wheel->inverted(), wheel->source(), wheel->pointingDevice());
    QCoreApplication::sendEvent(across, &turned);
    return true;
  }

private:
  QAbstractScrollArea &m_area;
};

}  // namespace

void scrollAcrossWithoutBar(QAbstractScrollArea &area) {
  area.setProperty(kScrollsAcrossProperty, true);
  area.viewport()->installEventFilter(new WheelAcross(area));
}

}  // namespace tuvo
