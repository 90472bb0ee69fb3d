/*
 * Draws level bars with a play-head and turns mouse input into positions from 0 to 1. A left press
 * stores its x, and moves past the platform's drag distance report fractions as they come. The
 * release then ends the drag or, if none began, counts as a tap. The widget never moves its own
 * play-head: the owner answers the callbacks through setState().
 */
#include "voice/view/views/waveform_scrubber.h"

#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tuvo {

WaveformScrubber::WaveformScrubber(Actions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions)) {
  setScaledFixedHeight(*this, 36);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(QStringLiteral("Position"));
  setCursor(Qt::PointingHandCursor);
}

// Width 200 gives 50 bars, 40 gives the minimum of 12, and 800 stops at 100.
int WaveformScrubber::barCount(int width) { return std::clamp(width / 4, 12, 100); }

void WaveformScrubber::setState(const QByteArray &peaks, std::optional<double> fraction, const QString &positionText) {
  setAccessibleDescription(positionText);
  // The description is updated before this check, so the position text stays current even when no
  // repaint is needed.
  if (peaks == m_peaks && fraction == m_fraction) return;
  m_peaks = peaks;
  m_fraction = fraction;
  update();
}

double WaveformScrubber::fractionAt(double x) const {
  if (width() <= 0) return 0;
  return std::clamp(x / width(), 0.0, 1.0);
}

void WaveformScrubber::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  m_painter.setInput({m_peaks, m_fraction, theme.accent.toQColor(), theme.textMuted.toQColor(), barCount(width())});
  QPainter p(this);
  m_painter.paint(p, QRectF(rect()).adjusted(0, 4, 0, -4));
  if (m_fraction) {
    // Keeps the 2-pixel pen inside the widget at both ends: at width 200, fraction 0 draws at x =
    // 1.
    const double x = std::clamp(*m_fraction * width(), 1.0, width() - 1.0);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(theme.text.toQColor(), 2));
    p.drawLine(QPointF(x, 2), QPointF(x, height() - 2));
  }
}

void WaveformScrubber::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_pressX = static_cast<int>(event->position().x());
  m_dragging = false;
}

void WaveformScrubber::mouseMoveEvent(QMouseEvent *event) {
  if (!m_pressX) return;
  const double x = event->position().x();
  // Tested only until the drag starts; afterwards moving back near the press point still reports
  // positions.
  if (!m_dragging && std::abs(x - *m_pressX) < QApplication::startDragDistance()) return;
  m_dragging = true;
  if (m_actions.drag) m_actions.drag(fractionAt(x));
}

void WaveformScrubber::mouseReleaseEvent(QMouseEvent *event) {
  if (!m_pressX || event->button() != Qt::LeftButton) return;
  m_pressX.reset();
  if (m_dragging) {
    m_dragging = false;
    if (m_actions.dragEnd) m_actions.dragEnd();
  } else if (m_actions.tap) {
    m_actions.tap(fractionAt(event->position().x()));
  }
}

}  // namespace tuvo
