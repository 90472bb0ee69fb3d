/*
 * Slides and fades a child widget into place for each step reported by a pulse. A step calls
 * start(), which sets the direction and restarts the animation; every value then goes through
 * applyFrame, which takes shift and opacity from frameAt. listenTo changes binding and
 * subscription together, so an id is never used with another binding's pulse.
 */
#include "kit/views/step_slide.h"

#include "kit/back_forward_router.h"
#include "kit/progress_ring.h"
#include "kit/views/pointer_scope_binding.h"
#include "kit/views/popover_card.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <cmath>

namespace tuvo {

StepSlide::StepSlide(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
  m_child->setParent(this);
  m_opacity = new QGraphicsOpacityEffect(this);
  m_opacity->setOpacity(1);
  // Off at rest, so the child is drawn directly and not through an offscreen image.
  m_opacity->setEnabled(false);
  m_child->setGraphicsEffect(m_opacity);
  m_animation = new QVariantAnimation(this);
  m_animation->setDuration(kDurationMs);
  m_animation->setStartValue(0.0);
  m_animation->setEndValue(1.0);
  connect(m_animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &v) { applyFrame(v.toDouble()); });
  connect(m_animation, &QVariantAnimation::finished, this, [this] { applyFrame(1); });
}

StepSlide::~StepSlide() {
  // The subscription's callback captures this object, so it has to go before the object does.
  listenTo(nullptr);
}

void StepSlide::listenTo(PointerScopeBinding *binding) {
  if (binding == m_binding) return;
  // If the binding died first, the QPointer is null and the id is simply dropped, with nothing
  // left to unsubscribe from.
  if (m_binding && m_subscription) m_binding->pulse().unsubscribe(*m_subscription);
  m_subscription.reset();
  m_binding = binding;
  if (m_binding)
    m_subscription = m_binding->pulse().subscribe([this](BackForwardStep step) {
      start(step == BackForwardStep::forward ? 1 : -1);
    });
}

bool StepSlide::isRunning() const {
  return m_animation->state() == QAbstractAnimation::Running;
}

std::pair<double, double> StepSlide::frameAt(double t, int direction) {
  const double eased = easeOutCubic(t);
  // At t = 0 a forward step gives a shift of 24 and opacity 0.4. At t = 0.5 cubic easing gives
  // 0.875, so shift 3 and opacity 0.925; a back step has the shift at -3.
  return {direction * kDistance * (1 - eased), 0.6 * eased + 0.4};
}

void StepSlide::start(int direction) {
  if (animationsDisabled(this)) return;
  m_direction = direction;
  // Starting a running animation has no effect, so it is stopped first; a quick second step then
  // begins its slide from 0.
  m_animation->stop();
  m_animation->start();
}

void StepSlide::applyFrame(double value) {
  const auto [shift, opacity] = frameAt(value, m_direction);
  m_child->move(int(std::lround(shift)), 0);
  m_opacity->setEnabled(value < 1);
  m_opacity->setOpacity(opacity);
}

QSize StepSlide::sizeHint() const {
  return m_child->sizeHint();
}

void StepSlide::resizeEvent(QResizeEvent *) {
  // Only the size is set, so a resize during a slide leaves the current shift alone.
  m_child->resize(size());
}

}  // namespace tuvo
