#pragma once

#include "kit/celebration.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tuvo {

// Confetti springing from a point of the window; passes every pointer event through.
class CelebrationBurst final : public QWidget {
  Q_OBJECT

public:
  CelebrationBurst(QPointF origin, const UiTheme &theme, const QColor &accent, bool finale,
                   std::function<void()> onDone, QWidget *overlay);

  [[nodiscard]] const QList<ConfettiParticle> &particles() const { return m_particles; }
  [[nodiscard]] double progress() const { return m_progress; }
  [[nodiscard]] QVariantAnimation *animation() const { return m_animation; }
  // Paints the burst at a progress, for tests and screenshots.
  void paintAt(QPainter &painter, double progress) const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QPointF m_origin;
  QList<ConfettiParticle> m_particles;
  QVariantAnimation *m_animation;
  double m_progress = 0;
  std::function<void()> m_onDone;
};

// Starts a burst over the window of `context` at `origin` (in that window's coordinates).
// Nothing without a window or while animations are off; the burst removes itself.
QPointer<CelebrationBurst> showCelebration(QWidget *context, QPointF origin, bool finale = false);

}  // namespace tuvo
