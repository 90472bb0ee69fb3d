/*
 * Runs a view's entrance from 0 to 1 along one shared curve and repaints the view at each step.
 * The animation object is a direct child of the view, so startEntrance() and entranceOpacity()
 * find it there without any other record, and it goes away with the view.
 */
#include "kit/views/entrance_animation.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

#include "kit/views/popover_card.h"

namespace tuvo {

const QEasingCurve &kitEasingCurve() {
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    return c;
  }();
  return curve;
}

double easeOutCubicKit(double t) {
  // Progress outside 0 to 1 is pinned to the ends of the curve.
  return kitEasingCurve().valueForProgress(std::clamp(t, 0.0, 1.0));
}

EntranceAnimation::EntranceAnimation(QWidget *view, std::chrono::milliseconds duration)
    : QObject(view), m_view(view), m_animation(new QVariantAnimation(this)) {
  m_animation->setStartValue(0.0);
  m_animation->setEndValue(1.0);
  m_animation->setDuration(int(duration.count()));
  m_animation->setEasingCurve(kitEasingCurve());
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    m_progress = value.toDouble();
    if (m_view) m_view->update();
    emit progressed(m_progress);
  });
  connect(m_animation, &QVariantAnimation::finished, this, &EntranceAnimation::finished);
}

void EntranceAnimation::start() {
  // The short cut still emits progressed and finished, so listeners need no separate path for
  // switched-off animations.
  if (animationsDisabled(m_view)) {
    finish();
    return;
  }
  m_progress = 0.0;
  // start() does nothing on a running animation, so it is stopped first to begin again from 0.
  m_animation->stop();
  m_animation->start();
}

void EntranceAnimation::finish() {
  m_animation->stop();
  m_progress = 1.0;
  if (m_view) m_view->update();
  emit progressed(m_progress);
  // Stopping midway does not make the inner animation report its end, so the signal is sent from
  // here.
  emit finished();
}

bool EntranceAnimation::running() const {
  return m_animation->state() == QAbstractAnimation::Running;
}

void startEntrance(QWidget *view, std::chrono::milliseconds duration) {
  // Direct children only, so that the entrance of a nested view is not taken for this one's. A
  // reused entrance keeps the duration it was created with.
  auto *entrance = view->findChild<EntranceAnimation *>(QString(), Qt::FindDirectChildrenOnly);
  if (!entrance) entrance = new EntranceAnimation(view, duration);
  entrance->start();
}

double entranceOpacity(const QWidget *view) {
  const auto *entrance = view->findChild<EntranceAnimation *>(QString(), Qt::FindDirectChildrenOnly);
  // A view that never had an entrance is painted fully opaque.
  return entrance ? entrance->progress() : 1.0;
}

}  // namespace tuvo
