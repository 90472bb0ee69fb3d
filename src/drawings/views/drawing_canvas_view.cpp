#include "drawings/views/drawing_canvas_view.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScreen>
#include <QTouchEvent>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr int kMousePointer = -1;  // touch points keep their own ids
constexpr int kSettleDelay = 150;   // ms without a new frame after which the view rests
// ms without a new frame after which the images the resting frame copies are made on worker
// threads: long enough that a zoom gesture does not start them on every frame, short enough
// that they are ready when the view rests.
constexpr int kPrepareDelay = 40;

bool shiftHeld(Qt::KeyboardModifiers modifiers) {
  return modifiers.testFlag(Qt::ShiftModifier);
}

}  // namespace

DrawingCanvasView::DrawingCanvasView(DrawingEditor &editor, QWidget *parent) : QWidget(parent), m_editor(editor) {
  setObjectName(u"drawing-surface"_s);
  setAccessibleName(u"drawing canvas"_s);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setMouseTracking(false);
  m_renderer = buildRenderer();
  prepareFirstFrame({});
  updateCursor();
  m_settle.setSingleShot(true);
  connect(&m_settle, &QTimer::timeout, this, [this] {
    m_baseStale = true;
    update();
  });
  m_prepare.setSingleShot(true);
  connect(&m_prepare, &QTimer::timeout, this, [this] { m_renderer.prepareSprites(size(), devicePixelRatioF()); });
}

void DrawingCanvasView::prepareFirstFrame(QSize canvas) {
  // The element images the first frame copies are made on worker threads while the pane is
  // laid out and shown. A drawing opens fitted to its canvas; until the canvas has a size, the
  // images are made as a fit to the window (or the screen) shows them, which the first frame
  // draws scaled if it comes before those for the canvas's own fit. It strokes only elements
  // with no image ready.
  if (canvas.isEmpty()) canvas = window()->isVisible() ? window()->size() : QSize();
  if (canvas.isEmpty()) canvas = screen() ? screen()->availableSize() : QSize(1024, 768);
  DrawingRenderer r = buildRenderer();
  if (!m_editor.fittedOnce()) {
    const DrawingEditor::View fitted = m_editor.fittedView(canvas);
    r.pan = fitted.pan;
    r.zoom = fitted.zoom;
  }
  r.prepareSprites(canvas, devicePixelRatioF());
}

DrawingRenderer DrawingCanvasView::buildRenderer() const {
  const UiTheme &ui = currentUiTheme(this);
  DrawingRenderer r;
  r.elements = m_editor.working().elements();
  r.hiddenIds = m_editor.hiddenIds();
  r.previews = m_editor.previews();
  r.selectionFrames = m_editor.selectionFrames();
  r.marquee = m_editor.marquee();
  r.pan = m_editor.pan();
  r.zoom = m_editor.zoom();
  r.inkColour = ui.text.toQColor();
  QColor dot = ui.text.toQColor();
  dot.setAlphaF(0.08F);
  r.dotColour = dot;
  r.accentColour = ui.accent.toQColor();
  r.textStyle = font();
  r.sprites = m_sprites;
  return r;
}

void DrawingCanvasView::refresh() {
  DrawingRenderer next = buildRenderer();
  const bool repaint = next.shouldRepaint(m_renderer);
  m_renderer = std::move(next);
  if (repaint) update();
  updateCursor();
}

void DrawingCanvasView::updateCursor() {
  const auto &gesture = m_editor.gesture();
  Qt::CursorShape shape = Qt::CrossCursor;
  if (gesture && std::holds_alternative<PanGesture>(*gesture))
    shape = Qt::ClosedHandCursor;
  else if (m_editor.spaceHeld() || m_editor.tool() == DrawTool::pan)
    shape = Qt::OpenHandCursor;
  else if (m_editor.tool() == DrawTool::select)
    shape = Qt::ArrowCursor;
  else if (m_editor.tool() == DrawTool::text)
    shape = Qt::IBeamCursor;
  if (cursor().shape() != shape) setCursor(shape);
}

void DrawingCanvasView::paintEvent(QPaintEvent *) {
  ++m_paints;
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (m_base.size() != pixels || m_base.devicePixelRatio() != ratio || !m_baseOf || !m_renderer.sameBase(*m_baseOf) ||
      m_baseStale) {
    ++m_basePaints;
    m_baseStale = false;
    m_base = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_base.setDevicePixelRatio(ratio);
    m_base.fill(Qt::transparent);
    QPainter base(&m_base);
    m_renderer.paintBase(base, size());
    m_baseOf = m_renderer;
    if (m_sprites->wantsRestingFrame()) {
      m_settle.start(m_sprites->moreToMake() ? 0 : kSettleDelay);
      if (!m_sprites->moreToMake()) m_prepare.start(kPrepareDelay);
    } else {
      m_settle.stop();
      m_prepare.stop();
    }
  }
  QPainter p(this);
  p.drawImage(QPointF(0, 0), m_base);
  m_renderer.paintOverlay(p);
}

void DrawingCanvasView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (m_paints == 0 && !m_editor.fittedOnce() && !size().isEmpty()) prepareFirstFrame(size());
  m_editor.setCanvasSize(size());
}

void DrawingCanvasView::takeFocusFor(bool touch) {
  if (touch && titleHasFocus && titleHasFocus()) return;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
}

void DrawingCanvasView::mousePressEvent(QMouseEvent *event) {
  if (event->source() != Qt::MouseEventNotSynthesized) return;  // touches come as touches
  // The editor closes the text field first: commit before the focus moves.
  m_editor.onPointerDown({kMousePointer, DrawPointerDevice::mouse, event->buttons(), event->position(),
                          shiftHeld(event->modifiers())});
  takeFocusFor(false);
  event->accept();
}

void DrawingCanvasView::mouseMoveEvent(QMouseEvent *event) {
  if (event->source() != Qt::MouseEventNotSynthesized) return;
  m_editor.onPointerMove({kMousePointer, DrawPointerDevice::mouse, event->buttons(), event->position(),
                          shiftHeld(event->modifiers())});
}

void DrawingCanvasView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->source() != Qt::MouseEventNotSynthesized) return;
  // Only when the last button lets go: the pointer stays down while any button is held.
  if (event->buttons() != Qt::NoButton) return;
  m_editor.onPointerUp({kMousePointer, DrawPointerDevice::mouse, event->button(), event->position(),
                        shiftHeld(event->modifiers())});
}

bool DrawingCanvasView::event(QEvent *event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto *touch = static_cast<QTouchEvent *>(event);
      const bool cancel = event->type() == QEvent::TouchCancel;
      const bool shift = shiftHeld(touch->modifiers());
      for (const QEventPoint &point : touch->points()) {
        const DrawPointerEvent e{point.id(), DrawPointerDevice::touch, Qt::LeftButton, point.position(), shift};
        if (cancel) {
          m_editor.onPointerUp(e, true);
          continue;
        }
        switch (point.state()) {
          case QEventPoint::Pressed:
            m_editor.onPointerDown(e);
            takeFocusFor(true);
            break;
          case QEventPoint::Updated:
            m_editor.onPointerMove(e);
            break;
          case QEventPoint::Released:
            m_editor.onPointerUp(e);
            break;
          default:
            break;
        }
      }
      event->accept();
      return true;
    }
    case QEvent::NativeGesture: {
      auto *gesture = static_cast<QNativeGestureEvent *>(event);
      if (gesture->gestureType() == Qt::BeginNativeGesture) {
        m_editor.onPanZoomStart();
      } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
        // Steps of relative growth, reported as one scale each.
        m_editor.onScale(gesture->position(), 1 + gesture->value());
      } else if (gesture->gestureType() == Qt::PanNativeGesture) {
        m_editor.onPanZoomUpdate(gesture->position(), 1, gesture->delta());
      }
      event->accept();
      return true;
    }
    default:
      return QWidget::event(event);
  }
}

void DrawingCanvasView::wheelEvent(QWheelEvent *event) {
  // A notch (120 eighths of a degree) scrolls 100 pixels; positive y scrolls down.
  QPointF delta = -QPointF(event->angleDelta()) / 120.0 * 100.0;
  if (!event->pixelDelta().isNull()) delta = -QPointF(event->pixelDelta());
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  m_editor.onScroll(event->position(), delta, modifiers);
  event->accept();
}

void DrawingCanvasView::keyPressEvent(QKeyEvent *event) {
  const DrawKeyAction action = event->isAutoRepeat() ? DrawKeyAction::repeat : DrawKeyAction::down;
  if (!m_editor.onKey({event->key(), event->modifiers(), event->text(), action})) QWidget::keyPressEvent(event);
}

void DrawingCanvasView::keyReleaseEvent(QKeyEvent *event) {
  if (event->isAutoRepeat() || !m_editor.onKey({event->key(), event->modifiers(), event->text(), DrawKeyAction::up}))
    QWidget::keyReleaseEvent(event);
}

void DrawingCanvasView::focusOutEvent(QFocusEvent *event) {
  // A space bar released elsewhere must not leave the canvas panning.
  if (m_editor.spaceHeld()) m_editor.onKey({Qt::Key_Space, {}, u" "_s, DrawKeyAction::up});
  QWidget::focusOutEvent(event);
}

}  // namespace tuvo
