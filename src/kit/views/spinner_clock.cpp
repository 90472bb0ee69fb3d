/*
 * Runs an endless animation from 0 to 360 degrees that repaints the owner at each step while it
 * can be seen. The step handler pauses it once the owner is out of sight; refresh() starts or
 * resumes it after setWanted, a show or window state event, or a reported paint. The owner has to
 * call painted() from its paint event, or a spinner scrolled back into view would stay paused.
 */
#include "kit/views/spinner_clock.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

namespace tuvo {

SpinnerClock::SpinnerClock(QWidget *owner, std::chrono::milliseconds period)
    : QObject(owner), m_owner(owner), m_animation(new QVariantAnimation(this)) {
  m_animation->setStartValue(0.0);
  m_animation->setEndValue(360.0);
  // A period of 0 or less becomes 1 ms, because a loop needs some length to advance.
  m_animation->setDuration(int(std::max<std::chrono::milliseconds::rep>(1, period.count())));
  m_animation->setLoopCount(-1);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this] {
    // A spinner that went out of sight stops here; its next paint starts it again.
    if (!onScreen()) {
      m_animation->pause();
      return;
    }
    m_owner->update();
  });
  owner->installEventFilter(this);
  watchWindow();
}

bool SpinnerClock::running() const { return m_animation->state() == QAbstractAnimation::Running; }

double SpinnerClock::angle() const {
  const QVariant value = m_animation->currentValue();
  return value.isValid() ? value.toDouble() : 0.0;
}

void SpinnerClock::setWanted(bool wanted) {
  if (wanted == m_wanted) return;
  m_wanted = wanted;
  refresh();
}

void SpinnerClock::painted() {
  // Does nothing while the animation runs, so the paints it causes itself do not restart it.
  if (m_wanted && !running()) refresh();
}

bool SpinnerClock::onScreen() const {
  if (!m_owner->isVisible()) return false;
  if (const QWidget *window = m_owner->window(); window && window->isMinimized()) return false;
  // A widget scrolled out of its viewport still counts as visible to Qt; only its empty visible
  // region gives it away.
  return !m_owner->visibleRegion().isEmpty();
}

void SpinnerClock::refresh() {
  if (!m_wanted) {
    m_animation->stop();
    return;
  }
  // The visible region is not tested here. If it is empty, the animation may start, and its next
  // step pauses it again.
  if (!m_owner->isVisible() || (m_owner->window() && m_owner->window()->isMinimized())) {
    if (running()) m_animation->pause();
    return;
  }
  // Resuming goes on from the angle where it paused; starting after a stop begins again at 0.
  if (m_animation->state() == QAbstractAnimation::Paused) m_animation->resume();
  else if (!running()) m_animation->start();
}

void SpinnerClock::watchWindow() {
  QWidget *window = m_owner->window();
  if (window == m_window.data()) return;
  if (QWidget *before = m_window.data()) before->removeEventFilter(this);
  m_window = window;
  if (window && window != m_owner) window->installEventFilter(this);
}

bool SpinnerClock::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      refresh();
      break;
    case QEvent::ParentChange:
      if (watched == m_owner) watchWindow();
      break;
    default:
      break;
  }
  // Events are only observed: the base class returns false, so they still reach their target.
  return QObject::eventFilter(watched, event);
}

}  // namespace tuvo
