/*
 * Paints a small switch whose look follows a position between 0 and 1. setValue() changes the
 * logical value at once, while the position catches up through an animation; colours and knob are
 * both derived from the position, so they move together. Mouse input passes through to whatever
 * lies behind.
 */
#include "kit/views/compact_switch.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace tuvo {

namespace {

// Blends each channel in a straight line, alpha included: t of 0 gives the first colour and 1 the
// second.
QColor mixed(const Colour &from, const Colour &to, double t) {
  const QColor a = from.toQColor();
  const QColor b = to.toQColor();
  const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
  return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                          float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
}

}  // namespace

CompactSwitch::CompactSwitch(bool value, QWidget *parent, CompactSwitchStyle style)
    : QWidget(parent), m_value(value), m_position(value ? 1 : 0), m_style(style) {
  setScaledFixedSize(*this, m_style.width, m_style.height);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize CompactSwitch::sizeHint() const {
  return {interfaceScale().lengthPx(m_style.width), interfaceScale().lengthPx(m_style.height)};
}

void CompactSwitch::setValue(bool value) {
  if (value == m_value) return;
  m_value = value;
  // Without a duration the position jumps straight to its end, and no animation is created.
  if (m_style.moveMs <= 0) {
    m_position = value ? 1 : 0;
    update();
    return;
  }
  if (!m_move) {
    m_move = new QVariantAnimation(this);
    QEasingCurve outCubic(QEasingCurve::BezierSpline);
    outCubic.addCubicBezierSegment({0.215, 0.61}, {0.355, 1.0}, {1.0, 1.0});
    m_move->setEasingCurve(outCubic);
    connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
      m_position = v.toDouble();
      update();
    });
  }
  m_move->stop();
  m_move->setDuration(m_style.moveMs);
  // Starting from the position now shown avoids a jump on reversal: switched off at 0.4, the knob
  // goes from 0.4 back to 0, still over the full duration.
  m_move->setStartValue(m_position);
  m_move->setEndValue(value ? 1.0 : 0.0);
  m_move->start();
}

void CompactSwitch::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(m_style.disabledOpacity);
  p.setPen(Qt::NoPen);
  p.setBrush(mixed(t.track, t.accent, m_position));
  const InterfaceScale &k = interfaceScale();
  p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.setBrush(mixed(t.surface, t.onAccent, m_position));
  const double knob = k.length(m_style.knob);
  const double inset = k.length(m_style.inset);
  // With the default style unscaled, the knob can travel 30 - 14 - 4 = 12, so x runs from 2 when
  // off to 14 when on, and is 8 halfway.
  const double x = inset + (width() - knob - 2 * inset) * m_position;
  p.drawEllipse(QRectF(x, inset, knob, knob));
}

}  // namespace tuvo
