#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

namespace tuvo {

// A recording's peaks drawn as level bars: the bars left of the fraction in the played colour,
// the rest (all of them without a fraction) in the second colour.
class PeakBarsPainter {
public:
  struct Input {
    QByteArray peaks;
    std::optional<double> fraction;
    QColor played;
    QColor second;
    int bars = 0;
    friend bool operator==(const Input &, const Input &) = default;
  };

  // Whether the drawing changes, that is whether a repaint is needed.
  bool setInput(Input input);
  [[nodiscard]] const Input &input() const { return m_input; }
  // Each bar's level 0..1: the loudest peak of its stretch.
  [[nodiscard]] static QList<double> levels(const QByteArray &peaks, int bars);
  void paint(QPainter &painter, const QRectF &rect) const;

private:
  Input m_input;
  QList<double> m_levels;
};

}  // namespace tuvo
