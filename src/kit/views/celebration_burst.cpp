/*
 * Plays a confetti burst over a whole window. The particles are made once at construction; after
 * that the animation only moves a progress value from 0 to 1, and each repaint works out every
 * piece afresh from that value. The constructor starts the animation, and showCelebration() adds
 * the deletion at its end.
 */
#include "kit/views/celebration_burst.h"

#include "kit/views/popover_card.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace tuvo {

CelebrationBurst::CelebrationBurst(QPointF origin, const UiTheme &theme, const QColor &accent, bool finale,
                                   std::function<void()> onDone, QWidget *overlay)
    : QWidget(overlay),
      m_origin(origin),
      m_particles(makeConfetti(origin, finale, celebrationColours(theme, Colour::fromArgb(accent.rgba())))),
      m_onDone(std::move(onDone)) {
  setObjectName(celebrationKey(finale));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without a background of its own, the burst leaves the window visible between the pieces.
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  // The size is taken once, so the burst doesn't follow a later resize of the overlay.
  if (overlay) setGeometry(overlay->rect());
  m_animation = new QVariantAnimation(this);
  m_animation->setDuration(int(celebrationDuration(finale).count()));
  m_animation->setStartValue(0.0);
  m_animation->setEndValue(1.0);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_progress = v.toDouble();
    update();
  });
  connect(m_animation, &QVariantAnimation::finished, this, [this] {
    // The callback is moved into a local, which keeps it alive while it runs, whatever it does to
    // this widget; an empty one is skipped.
    if (auto done = std::move(m_onDone)) done();
  });
  m_animation->start();
}

void CelebrationBurst::paintAt(QPainter &p, double progress) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (const ConfettiParticle &particle : m_particles) {
    const auto piece = confettiPieceAt(particle, m_origin, progress);
    if (!piece || piece->opacity <= 0) continue;
    p.save();
    // Moving to the centre first and then rotating makes the piece spin about its own middle, as
    // the rectangle is drawn around the origin.
    p.translate(piece->centre);
    // The rotation is in radians and QPainter takes degrees: half of pi becomes 90.
    p.rotate(piece->rotation * 180 / std::numbers::pi);
    QColor c = piece->colour.toQColor();
    // Fading multiplies the colour's own alpha: 0.8 at an opacity of 0.5 gives 0.4.
    c.setAlphaF(float(c.alphaF() * piece->opacity));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(-piece->width / 2, -piece->height / 2, piece->width, piece->height), 1, 1);
    p.restore();
  }
  p.restore();
}

void CelebrationBurst::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintAt(p, m_progress);
}

QPointer<CelebrationBurst> showCelebration(QWidget *context, QPointF origin, bool finale) {
  QWidget *overlay = context ? context->window() : nullptr;
  if (!shouldShowCelebration(overlay != nullptr, animationsDisabled(context))) return nullptr;
  const UiTheme &theme = currentUiTheme(context);
  QPointer<CelebrationBurst> burst;
  // The toolkit's primary colour is the theme's accent.
  burst = new CelebrationBurst(origin, theme, theme.accent.toQColor(), finale, {}, overlay);
  QPointer<CelebrationBurst> weak = burst;
  QObject::connect(burst->animation(), &QVariantAnimation::finished, burst, [weak] {
    // Deletion waits for the event loop, because this signal comes from an animation that the
    // burst itself owns.
    if (auto *b = weak.data()) b->deleteLater();
  });
  burst->show();
  burst->raise();
  return burst;
}

}  // namespace tuvo
