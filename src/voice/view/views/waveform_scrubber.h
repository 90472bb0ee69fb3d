#pragma once

#include "voice/view/views/peak_bars_painter.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

// The player bar's level bars with a play-head; taps and horizontal drags become fractions.
class WaveformScrubber final : public QWidget {
  Q_OBJECT
public:
  struct Actions {
    std::function<void(double)> tap;
    std::function<void(double)> drag;
    std::function<void()> dragEnd;
  };
  explicit WaveformScrubber(Actions actions, QWidget *parent = nullptr);

  void setState(const QByteArray &peaks, std::optional<double> fraction, const QString &positionText);
  [[nodiscard]] std::optional<double> fraction() const { return m_fraction; }
  // Bars for a width: a quarter of it, 12 to 100.
  [[nodiscard]] static int barCount(int width);
  [[nodiscard]] QSize sizeHint() const override { return {200, 36}; }
  [[nodiscard]] QSize minimumSizeHint() const override { return {48, 36}; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  [[nodiscard]] double fractionAt(double x) const;

  Actions m_actions;
  PeakBarsPainter m_painter;
  QByteArray m_peaks;
  std::optional<double> m_fraction;
  std::optional<int> m_pressX;
  bool m_dragging = false;
};

}  // namespace tuvo
