/*
 * Shows the top part of one child and fades it as that part grows or shrinks. setRevealed starts
 * the animation, whose steps go through apply; apply stores the value, sets the opacity and asks
 * the parent's layout to read sizeHint again. The resize that follows clips the child instead of
 * squeezing it. m_value stays linear and is eased only when read, in shownFraction.
 */
#include "ui/home/views/animated_reveal.h"

#include "kit/views/popover_card.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <cmath>

namespace tuvo {

namespace {

const QEasingCurve &revealCurve() {
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
  }();
  return curve;
}

int childHeightOf(const QWidget *child) {
  const QSize hint = child->sizeHint();
  // A plain widget without a layout hints −1, so 0 is the floor.
  return std::max({hint.height(), child->minimumHeight(), 0});
}

}  // namespace

AnimatedReveal::AnimatedReveal(QWidget *child, bool revealed, QWidget *parent)
    : QWidget(parent), m_child(child), m_animation(new QVariantAnimation(this)),
      m_opacity(new QGraphicsOpacityEffect(child)), m_revealed(revealed), m_value(revealed ? 1 : 0) {
  // The fixed vertical policy makes a parent layout use sizeHint's height as it is, which lets the
  // hint drive the reveal.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  m_child->setParent(this);
  m_child->move(0, 0);
  m_child->show();
  m_child->installEventFilter(this);
  m_opacity->setEnabled(false);
  m_child->setGraphicsEffect(m_opacity);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toDouble()); });
  apply(m_value);
}

bool AnimatedReveal::running() const { return m_animation->state() == QAbstractAnimation::Running; }

double AnimatedReveal::shownFraction() const { return revealCurve().valueForProgress(std::clamp(m_value, 0.0, 1.0)); }

void AnimatedReveal::setRevealed(bool revealed) {
  if (revealed == m_revealed) return;
  // Set before any apply, which needs it to tell a reveal just opening at value 0 (visible) from a
  // closed one (hidden).
  m_revealed = revealed;
  const double target = revealed ? 1.0 : 0.0;
  m_animation->stop();
  if (animationsDisabled(this)) {
    apply(target);
    return;
  }
  // The controller's speed: a whole run in its duration, a part of it in that share.
  const double full = double((revealed ? kOpening : kClosing).count());
  // Turned round at 0.25, closing takes 160 × 0.25 = 40 ms and opening 120 × 0.75 = 90 ms.
  const int duration = int(std::lround(full * std::abs(target - m_value)));
  if (duration <= 0) {
    apply(target);
    return;
  }
  m_animation->setStartValue(m_value);
  m_animation->setEndValue(target);
  m_animation->setDuration(duration);
  m_animation->start();
  // Opening from closed shows the reveal at once, at no height yet.
  apply(m_value);
}

void AnimatedReveal::apply(double value) {
  m_value = std::clamp(value, 0.0, 1.0);
  const bool dismissed = m_value <= 0 && !m_revealed;
  const double shown = shownFraction();
  m_opacity->setOpacity(shown);
  // The effect draws through an off-screen layer: only while partly shown.
  m_opacity->setEnabled(shown < 1);
  setVisible(!dismissed);
  updateGeometry();
  update();
}

QSize AnimatedReveal::sizeHint() const {
  const QSize hint = m_child->sizeHint();
  return {hint.width(), int(std::lround(childHeightOf(m_child) * shownFraction()))};
}

QSize AnimatedReveal::minimumSizeHint() const {
  // The minimum height equals the hint, so a tight layout does not press the reveal below its
  // shown share.
  return {m_child->minimumSizeHint().width(), sizeHint().height()};
}

void AnimatedReveal::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The child keeps its whole height; the reveal shows its top part.
  m_child->setGeometry(0, 0, width(), childHeightOf(m_child));
}

bool AnimatedReveal::eventFilter(QObject *watched, QEvent *event) {
  // This widget has no layout to react when the child's content changes size, so the request is
  // passed on to the parent's layout here.
  if (watched == m_child && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
