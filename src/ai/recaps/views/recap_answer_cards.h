#pragma once

// The voice card's waveform, which tests look into.
#include "voice/view/views/peak_bars_painter.h"

#include <QWidget>

namespace tuvo {

// The quoted recording's peaks, 220 by 30, lit up to where the quote begins.
class RecapWaveform final : public QWidget {
  Q_OBJECT

public:
  RecapWaveform(PeakBarsPainter::Input input, QWidget *parent = nullptr);

  [[nodiscard]] const PeakBarsPainter::Input &input() const { return m_painter.input(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  PeakBarsPainter m_painter;
};

}  // namespace tuvo
