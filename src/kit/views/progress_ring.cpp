/*
 * Keeps the caller's settings and works out the missing colours from the current theme at every
 * paint, so none are stored. The widget and rows painted by a list share the static paint function
 * and so look the same.
 */
#include "kit/views/progress_ring.h"

#include "kit/progress_ring.h"
#include "kit/views/done_progress_ring.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QPainter>

#include <algorithm>

namespace tuvo {

ProgressRing::ProgressRing(Config config, QWidget *parent) : QWidget(parent), m_config(std::move(config)) {
  setScaledFixedSize(*this, 14, 14);
  // Presses go through the mark to whatever lies under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressRing::setValue(std::optional<double> value) {
  // Compares the value as given, before clamping: going from 1.5 to 2 repaints although both show
  // as 1.
  if (value == m_config.value) return;
  m_config.value = value;
  update();
}

void ProgressRing::setColour(std::optional<QColor> colour) {
  if (colour == m_config.colour) return;
  m_config.colour = colour;
  update();
}

void ProgressRing::setTrackColour(std::optional<QColor> colour) {
  if (colour == m_config.trackColour) return;
  m_config.trackColour = colour;
  update();
}

double ProgressRing::shownValue() const { return std::clamp(m_config.value.value_or(0.0), 0.0, 1.0); }

QColor ProgressRing::sectorColour() const {
  if (m_config.colour) return *m_config.colour;
  const ToolkitTheme toolkit = toToolkitTheme(currentUiThemePtr());
  // With no value the ring is not finished and keeps the primary colour.
  const bool finished = m_config.value && *m_config.value >= 1;
  return (finished ? toolkit.scheme.error : toolkit.scheme.primary).toQColor();
}

QColor ProgressRing::resolvedTrackColour() const {
  return m_config.trackColour.value_or(currentUiTheme(this).textMuted.toQColor());
}

void ProgressRing::paint(QPainter &painter, const QRectF &box, double value, const QColor &track, const QColor &fill) {
  // Clamped here as well, because callers other than the widget pass their value straight in.
  paintRing(painter, smallRingShape(box.size(), std::clamp(value, 0.0, 1.0)), box.topLeft(), track, fill, fill);
}

void ProgressRing::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paint(p, QRectF(rect()), shownValue(), resolvedTrackColour(), sectorColour());
}

}  // namespace tuvo
