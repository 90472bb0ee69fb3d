#pragma once

// The 14 px pie-shaped progress mark shared by the assistant, the voice note view and the
// lists: a stroked track and, above 0, a sector from twelve o'clock clockwise.
#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

namespace tuvo {

class ProgressRing final : public QWidget {
  Q_OBJECT

public:
  struct Config {
    std::optional<double> value;         // none draws the track alone
    std::optional<QColor> colour;        // the toolkit's primary, its error colour at 1 or more
    std::optional<QColor> trackColour;   // the muted text colour
  };

  explicit ProgressRing(Config config = {}, QWidget *parent = nullptr);

  // Each repaints only when it changes something.
  void setValue(std::optional<double> value);
  void setColour(std::optional<QColor> colour);
  void setTrackColour(std::optional<QColor> colour);

  [[nodiscard]] std::optional<double> value() const { return m_config.value; }
  // What is drawn now: the clamped value and both resolved colours.
  [[nodiscard]] double shownValue() const;
  [[nodiscard]] QColor sectorColour() const;
  [[nodiscard]] QColor resolvedTrackColour() const;
  [[nodiscard]] QSize sizeHint() const override { return {14, 14}; }

  // The same mark painted into any box: for rows drawn by a list's own painter.
  static void paint(QPainter &painter, const QRectF &box, double value, const QColor &track, const QColor &fill);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Config m_config;
};

}  // namespace tuvo
