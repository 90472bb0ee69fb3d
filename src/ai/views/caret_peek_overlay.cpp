/*
 * Draws a mascot leaning out beside a painted caret and plays that drawing once over a window. The
 * overlay covers the window and places the small animation widget so that its painted caret lies
 * on the given point. A QVariantAnimation then runs from 0 to 1; each value is stored and a
 * repaint asked for, and the paint works out the whole frame from that value. At the end the
 * overlay calls its callback but neither hides nor deletes itself.
 */
#include "ai/views/caret_peek_overlay.h"

#include "ai/peeks/peek_frames.h"
#include "ai/views/mascot_blink_painter.h"
#include "ai/views/mascot_peek.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover_card.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

CaretPeekAnimation::CaretPeekAnimation(QImage mascot, QWidget *parent)
    : QWidget(parent), m_mascot(std::move(mascot)), m_disabled(animationsDisabled(parent)) {
  setObjectName(u"tuvo-cursor-peek"_s);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(int(kCaretPeekSize), int(kCaretPeekSize));
}

void CaretPeekAnimation::setProgress(double t) {
  m_t = t;
  update();
}

void CaretPeekAnimation::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
    m_disabled = animationsDisabled(this);
  QWidget::changeEvent(event);
}

void CaretPeekAnimation::paintEvent(QPaintEvent *) {
  if (m_disabled) return;
  const CaretPeekFrame f = caretPeekFrame(m_t);
  const CaretPeekGeometry g = caretPeekGeometry();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  if (!m_mascot.isNull()) {
    p.save();
    // Nothing left of this edge is drawn, which makes the mascot seem to come from behind the
    // caret.
    p.setClipRect(QRectF(g.windowLeft, 0, width() - g.windowLeft, height()));
    const QRectF box = g.mascot.translated(f.dx, f.dy);
    // Turned about the bottom-left corner, then mirrored within the box.
    p.translate(box.bottomLeft());
    // The tilt is in radians and QPainter wants degrees: 0.1 becomes about 5.7.
    p.rotate(f.tilt * 180.0 / M_PI);
    p.translate(-box.bottomLeft());
    // Together with the scale, x lands at left + right - x: in a box from 10 to 30, 12 is drawn at
    // 28.
    p.translate(box.left() + box.right(), 0);
    p.scale(-1, 1);
    const QSizeF fitted = QSizeF(m_mascot.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF image(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    p.drawImage(image, m_mascot);
    if (f.closed > 0) MascotBlinkPainter(f.closed).paint(p, image);
    // Ends the clip, turn and mirroring, so the caret below is drawn upright and whole.
    p.restore();
  }

  // The toolkit's text cursor is drawn in the theme's accent.
  const QColor caret = currentUiTheme(this).accent.toQColor();
  p.setOpacity(f.caretOpacity);
  p.setPen(Qt::NoPen);
  p.setBrush(caret);
  p.drawRoundedRect(g.caret, g.caret.width() / 2, g.caret.width() / 2);
}

CaretPeekOverlay::CaretPeekOverlay(QPointF caretTop, std::function<void()> onDone, QWidget *window)
    : QWidget(window), m_onDone(std::move(onDone)) {
  setObjectName(u"tuvo-cursor-idle-peek"_s);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  if (window) {
    setGeometry(window->rect());
    window->installEventFilter(this);
  }
  m_animation = new CaretPeekAnimation(loadCaretPeekMascot(), this);
  const CaretPeekGeometry g = caretPeekGeometry();
  // Caret point minus the painted caret's top centre: (100, 50) less (8, 10) puts the widget at
  // (92, 40).
  m_animation->move((caretTop - QPointF(g.caret.center().x(), g.caret.top())).toPoint());

  m_controller = new QVariantAnimation(this);
  m_controller->setDuration(kCaretPeekMillis);
  m_controller->setStartValue(0.0);
  m_controller->setEndValue(1.0);
  connect(m_controller, &QVariantAnimation::valueChanged, this,
          [this](const QVariant &v) { m_animation->setProgress(v.toDouble()); });
  connect(m_controller, &QVariantAnimation::finished, this, [this] {
    // An overlay hidden by then reports nothing. The callback is taken out of the member before it
    // runs, so it can't run twice.
    if (!isVisible() || !m_onDone) return;
    std::exchange(m_onDone, nullptr)();
  });
  raise();
  show();
  m_controller->start();
}

CaretPeekOverlay::~CaretPeekOverlay() {
  if (parentWidget()) parentWidget()->removeEventFilter(this);
}

bool CaretPeekOverlay::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  // The event is only watched; the window still handles it.
  return false;
}

}  // namespace tuvo
