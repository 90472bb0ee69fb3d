#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

class QEasingCurve;
class QVariantAnimation;
class QWidget;

namespace tuvo {

// The kit's one easing: cubic (0.215, 0.61, 0.355, 1.0), fast start and soft landing.
[[nodiscard]] double easeOutCubicKit(double t);
[[nodiscard]] const QEasingCurve &kitEasingCurve();

// Runs once from 0 to 1 when started; views read progress() while painting. With animations
// switched off it starts at 1.
class EntranceAnimation final : public QObject {
  Q_OBJECT

public:
  EntranceAnimation(QWidget *view, std::chrono::milliseconds duration);

  void start();
  void finish();
  [[nodiscard]] double progress() const { return m_progress; }  // eased
  [[nodiscard]] bool running() const;

signals:
  void progressed(double progress);
  void finished();

private:
  QPointer<QWidget> m_view;
  QVariantAnimation *m_animation;
  double m_progress = 1.0;
};

inline constexpr std::chrono::milliseconds kMenuEntrance{120};

// Fades a popup in; the popup paints through entranceOpacity().
void startEntrance(QWidget *view, std::chrono::milliseconds duration = kMenuEntrance);
[[nodiscard]] double entranceOpacity(const QWidget *view);

}  // namespace tuvo
