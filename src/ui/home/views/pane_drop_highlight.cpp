/*
 * Draws the rounded, labelled box of a drop preview and animates it. preview() stores the drops
 * and starts two independent animations, one for the opacity and one for the rectangle; they ask
 * for repaints, and paintEvent reads their values. m_current decides whether the box fades in or
 * out, while m_shown says what is drawn, so the box can keep its label and place during a
 * fade-out.
 */
#include "ui/home/views/pane_drop_highlight.h"

#include "ui/home/pane_rules.h"
#include "ui/home/views/pane_drop_targets.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tuvo {

PaneDropHighlight::PaneDropHighlight(PaneDropHighlightStyle style, QWidget *parent)
    : QWidget(parent), m_style(style) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  m_fade = new QVariantAnimation(this);
  m_fade->setDuration(m_style.fadeMs);
  m_fade->setStartValue(0.0);
  m_fade->setEndValue(0.0);
  connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(m_fade, &QVariantAnimation::finished, this, [this] {
    // finished also comes at the end of a fade-in, whose end value is 1, and that must not hide
    // the box.
    if (!m_current && m_fade->endValue().toDouble() == 0.0) {
      hide();
      if (onFadedOut) onFadedOut();
    }
  });
  m_move = new QVariantAnimation(this);
  m_move->setDuration(m_style.moveMs);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment({0.215, 0.61}, {0.355, 1.0}, {1.0, 1.0});
  m_move->setEasingCurve(curve);
  connect(m_move, &QVariantAnimation::valueChanged, this, [this] { update(); });
  hide();
}

QString PaneDropHighlight::label() const { return m_shown ? paneDropLabel(*m_shown) : QString(); }

double PaneDropHighlight::opacity() const { return m_fade->currentValue().toDouble(); }

// The inset is taken after halving: in a widget 400 wide with inset 6, left spans 6 to 194 and
// right 206 to 394. Any other zone gets the full width.
QRectF PaneDropHighlight::areaFor(PaneDropZone zone) const {
  QRectF r = rect();
  if (zone == PaneDropZone::left) r.setWidth(r.width() / 2);
  if (zone == PaneDropZone::right) r.setLeft(r.width() / 2);
  return r.adjusted(m_style.inset, m_style.inset, -m_style.inset, -m_style.inset);
}

QRectF PaneDropHighlight::targetArea() const { return m_shown ? areaFor(m_shown->zone) : QRectF(); }

void PaneDropHighlight::preview(const std::optional<PaneDrop> &current, const std::optional<PaneDrop> &lastShown) {
  const std::optional<PaneDrop> before = m_shown;
  m_current = current;
  m_shown = lastShown;
  // Slides only while visible. m_shown outlives a fade-out, so without this check a new preview
  // could slide in from the old zone.
  if (m_shown && before && before->zone != m_shown->zone && isVisible()) {
    // A slide cut short continues from where the box is now; this must be read before stop() ends
    // the Running state.
    const QRectF from = m_move->state() == QAbstractAnimation::Running ? m_move->currentValue().toRectF()
                                                                       : areaFor(before->zone);
    m_move->stop();
    m_move->setStartValue(from);
    m_move->setEndValue(areaFor(m_shown->zone));
    m_move->start();
  } else if (m_shown && !before) {
    m_move->stop();
  }
  const double target = m_current ? 1.0 : 0.0;
  if (m_shown) {
    show();
    raise();
  }
  // A fade already running to the same target is left alone. Otherwise the new one starts at the
  // present opacity, so a fade-in turned back at 0.4 runs from 0.4 to 0.
  if (m_fade->endValue().toDouble() != target || m_fade->state() != QAbstractAnimation::Running) {
    const double now = opacity();
    m_fade->stop();
    m_fade->setStartValue(now);
    m_fade->setEndValue(target);
    m_fade->start();
  }
  update();
}

void PaneDropHighlight::paintEvent(QPaintEvent *) {
  if (!m_shown) return;
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity());
  const QRectF area = m_move->state() == QAbstractAnimation::Running ? m_move->currentValue().toRectF()
                                                                     : areaFor(m_shown->zone);
  p.setPen(QPen(ui.focusOutline.toQColor(), m_style.border));
  p.setBrush(ui.accent.withAlpha(m_style.fillOpacity).toQColor());
  // The pen is centred on the path, so a 1.5 border is moved in by 0.75 to stay inside the area.
  const double half = m_style.border / 2;
  p.drawRoundedRect(area.adjusted(half, half, -half, -half), m_style.radius, m_style.radius);

  QFont f = font();
  f.setPixelSize(m_style.textSize);
  f.setWeight(QFont::Normal);
  const QFontMetricsF fm(f);
  // With the default style an area 188 wide leaves 188 - 16 - 22 = 150 for the text; narrow panes
  // stop at 0.
  const double maxText = std::max(0.0, area.width() - 2 * m_style.pillMarginX - 2 * m_style.pillPaddingX);
  const QString text = fm.elidedText(label(), Qt::ElideRight, maxText);
  const QSizeF pill(fm.horizontalAdvance(text) + 2 * m_style.pillPaddingX, fm.height() + 2 * m_style.pillPaddingY);
  const QRectF pillRect(area.center().x() - pill.width() / 2, area.center().y() - pill.height() / 2, pill.width(),
                        pill.height());
  p.setPen(Qt::NoPen);
  p.setBrush(ui.raisedFill().toQColor());
  p.drawRoundedRect(pillRect, pill.height() / 2, pill.height() / 2);
  p.setFont(f);
  p.setPen(ui.text.toQColor());
  p.drawText(pillRect, Qt::AlignCenter, text);
}

}  // namespace tuvo
