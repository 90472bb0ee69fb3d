#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace tuvo {

// What a progress ring paints at one value; the host strokes and fills it.
struct RingShape {
  QPointF centre;
  // Value ≥ 1 on the done ring: a filled disc with a tick instead of the ring.
  bool finishedDisc = false;
  double discRadius = 0;
  std::array<QPointF, 3> tick{};
  double tickWidth = 0;
  double ringRadius = 0;
  double ringWidth = 0;
  // The filled sector's square; none while the value is 0. It starts at the top, clockwise.
  std::optional<QRectF> sector;
  double sweepDegrees = 0;
  static constexpr double kStartDegrees = -90;
};

// "2 of 3 done".
[[nodiscard]] QString doneProgressLabel(int done, int total);
// done / total, 0 when there is nothing to do.
[[nodiscard]] double doneProgressFraction(int done, int total);

[[nodiscard]] RingShape doneRingShape(QSizeF size, double value);
// The 14 px ring beside other progress.
[[nodiscard]] RingShape smallRingShape(QSizeF size, double value);
[[nodiscard]] RingShape recapRingShape(QSizeF size, double value);

// cubic(0.215, 0.61, 0.355, 1.0)
[[nodiscard]] double easeOutCubic(double t);

// The shown value of a done ring: at once when first built, then eased to each new fraction.
class DoneRingTween {
public:
  static constexpr std::chrono::milliseconds kDuration{200};

  explicit DoneRingTween(double initial) : m_from(initial), m_to(initial) {}
  // A new target `elapsed` after the previous change; the animation starts from what shows now.
  void retarget(double target, std::chrono::milliseconds elapsed);
  [[nodiscard]] double valueAt(std::chrono::milliseconds elapsed) const;
  [[nodiscard]] double target() const { return m_to; }

private:
  double m_from;
  double m_to;
};

}  // namespace tuvo
