/*
 * Turns a recording's peak bytes into a fixed number of bars and paints them in two colours.
 * setInput must come before paint, as it computes the levels that paint only scales to the
 * rectangle.
 */
#include "voice/view/views/peak_bars_painter.h"

#include <QPainter>

#include <algorithm>

namespace tuvo {

bool PeakBarsPainter::setInput(Input input) {
  // Empty levels count as a change, so the first call goes through even with a default input.
  if (input == m_input && !m_levels.isEmpty()) return false;
  // A new fraction or colour alone keeps the levels, which makes playback progress cheap.
  if (input.peaks != m_input.peaks || input.bars != m_input.bars || m_levels.isEmpty()) {
    m_levels = levels(input.peaks, input.bars);
  }
  m_input = std::move(input);
  return true;
}

QList<double> PeakBarsPainter::levels(const QByteArray &peaks, int bars) {
  QList<double> out;
  if (bars <= 0) return out;
  out.reserve(bars);
  const qsizetype n = peaks.size();
  for (int i = 0; i < bars; ++i) {
    double level = 0;
    if (n > 0) {
      const qsizetype from = i * n / bars;
      // With 10 peaks and 4 bars, bar 1 covers peaks 2 to 4. With fewer peaks than bars each
      // stretch still holds one peak, so neighbours repeat it.
      const qsizetype to = std::max(from + 1, (i + 1) * n / bars);
      for (qsizetype k = from; k < to && k < n; ++k) level = std::max(level, quint8(peaks[k]) / 255.0);
    }
    out.append(level);
  }
  return out;
}

void PeakBarsPainter::paint(QPainter &painter, const QRectF &rect) const {
  const int count = static_cast<int>(m_levels.size());
  if (count == 0 || rect.width() <= 0) return;
  const double slot = rect.width() / count;
  const double barWidth = std::max(1.5, slot * 0.55);
  const double minHeight = 2.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    const double h = std::max(minHeight, m_levels[i] * rect.height());
    const double x = rect.left() + i * slot + (slot - barWidth) / 2;
    // A bar counts as played once its middle is reached: at 0.5, two of four bars.
    const bool played = m_input.fraction && (i + 0.5) / count <= *m_input.fraction;
    painter.setBrush(played ? m_input.played : m_input.second);
    painter.drawRoundedRect(QRectF(x, rect.center().y() - h / 2, barWidth, h), barWidth / 2, barWidth / 2);
  }
  painter.restore();
}

}  // namespace tuvo
