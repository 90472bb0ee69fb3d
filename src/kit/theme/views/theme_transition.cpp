/*
 * Runs a 0 to 1 animation whose frames install blended palettes, and installs the full target
 * theme when it ends. One animation object is made on the first real transition and reused; its
 * handlers read m_from and m_to when they fire, so show() must set both before start().
 */
#include "kit/theme/views/theme_transition.h"

#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QVariantAnimation>

namespace tuvo {

ThemeTransition::ThemeTransition(QApplication &app, QObject *parent) : QObject(parent), m_app(app) {}

bool ThemeTransition::isRunning() const {
  return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void ThemeTransition::show(const UiThemePtr &target) {
  if (!target) return;
  const UiThemePtr shown = currentUiThemePtr();
  // Stopping midway emits no finished from the animation, so a replaced run does not install its
  // old target.
  if (m_animation) m_animation->stop();
  if (!shown || shown == target) {
    installToolkitTheme(m_app, toToolkitTheme(target));
    emit finished();
    return;
  }
  // A change during a running transition starts from what is on screen now.
  m_from = shown;
  m_to = target;
  if (!m_animation) {
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kDurationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
      if (isRunning()) frame(v.toDouble());
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
      installToolkitTheme(m_app, toToolkitTheme(m_to));
      emit finished();
    });
  }
  m_animation->start();
}

void ThemeTransition::frame(double t) {
  const UiThemePtr mid = m_from->lerp(m_to.get(), t);
  const ToolkitTheme theme = toToolkitTheme(mid);
  installToolkitPalette(theme);
}

}  // namespace tuvo
