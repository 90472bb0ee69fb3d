/*
 * Draws one outline around the focused control of a window while the keyboard is in use. An
 * application-wide event filter keeps the keyboard mode up to date, and a focus change then
 * decides through setRing() which control has the ring. recheck() turns that control into a shape
 * in window coordinates, and paintEvent() draws the stored shape. While there is a shape, a timer
 * repeats recheck(), so the outline follows its control without being told of moves.
 */
#include "ui/home/views/focus_ring.h"

#include "kit/views/focus_kinds.h"
#include "kit/views/overlay_layer.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tuvo {

namespace {

const char *const kRingProperty = "focusRing";
const char *const kTargetProperty = "focusRingTarget";

bool isPointerPress(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TouchBegin ||
         type == QEvent::TabletPress;
}

// Where the upward search for a target stops: a window, a dialog and a layer of the overlay.
bool endsRingSearch(const QWidget *widget) {
  return widget->isWindow() || qobject_cast<const QDialog *>(widget) || qobject_cast<const OverlayBarrier *>(widget);
}

bool isEditableTextField(const QWidget *widget) {
  if (const auto *line = qobject_cast<const QLineEdit *>(widget)) return !line->isReadOnly();
  if (const auto *text = qobject_cast<const QTextEdit *>(widget)) return !text->isReadOnly();
  if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) return !plain->isReadOnly();
  // Reached by widgets that are none of the text classes above. A spin box counts as a field even
  // when it is read-only.
  return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

}  // namespace

void setFocusRingTarget(QWidget *widget, double radius) {
  // The presence of the property is the mark and its value is the corner radius, so a radius of 0
  // still marks the widget.
  if (widget) widget->setProperty(kTargetProperty, radius);
}

// The parent is the scope's window, not the scope, so that an outline reaching past the scope's
// edge can still be drawn.
FocusRing::FocusRing(QWidget *scope) : QWidget(scope ? scope->window() : nullptr), m_scope(scope) {
  setObjectName(QStringLiteral("focus-ring"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  if (QWidget *host = parentWidget()) {
    setGeometry(host->rect());
    host->installEventFilter(this);
  }
  raise();
  m_check.setInterval(kCheckMs);
  connect(&m_check, &QTimer::timeout, this, [this] { recheck(); });
  // Installed on the application to see presses wherever they are delivered. Events of the host
  // window thus arrive through two filters, so each reaction in eventFilter() must give the same
  // result when repeated.
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
}

FocusRing::~FocusRing() {
  // qApp is null once the application object is gone. setRing(nullptr) then takes the "focusRing"
  // property off a control that is still alive.
  if (qApp) qApp->removeEventFilter(this);
  setRing(nullptr);
}

double FocusRing::ringWidth() const { return focusRingStroke(currentUiTheme(this).isHighContrast); }

bool FocusRing::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget()) {
    // Over the whole window, above whatever the window adds later.
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Resize) raise();
  }
  // Keys are never consumed: this only watches.
  if (event->type() == QEvent::KeyPress) {
    // The filter sees Tab before the focused widget does, so the mode is already on when the focus
    // moves. The key alone draws nothing; a ring appears with a focus change.
    m_keyboardMode = true;
  } else if (isPointerPress(event->type()) && watched->isWidgetType()) {
    m_keyboardMode = false;
    setRing(nullptr);
  }
  return false;
}

void FocusRing::onFocusChanged(QWidget *now) {
  // Coming back to a window that showed a ring keeps the ring working without a new key.
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) m_keyboardMode = !m_ring.isNull();
  // A widget is not its own ancestor, so the scope itself gets no ring, nor does a widget in
  // another window.
  if (!m_keyboardMode || !now || !m_scope || !m_scope->isAncestorOf(now)) {
    setRing(nullptr);
    return;
  }
  // Tests the Tab bit of the policy: Qt::StrongFocus contains it, while Qt::ClickFocus does not,
  // so a control focusable by click only gets no ring.
  const bool skipsTraversal = !(now->focusPolicy() & Qt::TabFocus);
  setRing(skipsTraversal || isTextInput(now) ? nullptr : now);
}

void FocusRing::setRing(QWidget *widget) {
  // The properties and m_ring are up to date before the signal goes out. recheck() runs even for
  // an unchanged widget, as its geometry may have changed.
  if (m_ring != widget) {
    if (QWidget *old = m_ring.data()) old->setProperty(kRingProperty, false);
    m_ring = widget;
    if (widget) widget->setProperty(kRingProperty, true);
    emit ringChanged(widget);
  }
  recheck();
}

// Looks for a mark first and for a text field second, so a marked card wins over a field inside
// it. The widget that ends a search is itself still considered.
QWidget *FocusRing::targetFor(QWidget *focused) {
  if (!focused) return nullptr;
  for (QWidget *w = focused; w; w = w->parentWidget()) {
    if (w->property(kTargetProperty).isValid()) return w;
    if (endsRingSearch(w)) break;
  }
  // The outermost field: a spin box rather than the line inside it.
  QWidget *field = nullptr;
  // There is no stop at a match: each later match replaces the earlier one, which leaves the
  // outermost.
  for (QWidget *w = focused; w; w = w->parentWidget()) {
    if (isEditableTextField(w)) field = w;
    if (endsRingSearch(w)) break;
  }
  return field ? field : focused;
}

std::optional<FocusRingShape> FocusRing::computeShape() const {
  QWidget *focused = m_ring.data();
  QWidget *host = parentWidget();
  if (!focused || !host) return std::nullopt;
  QWidget *target = targetFor(focused);
  // Another window (a dialog, a popup) has a ring of its own.
  if (!target || !target->isVisible() || target->window() != window()) return std::nullopt;
  const QRectF box(QPointF(target->mapTo(host, QPoint(0, 0))), QSizeF(target->size()));
  QList<QRectF> clips;
  // Collects the rectangles of the parents that can cut the target off, such as a scroll view's
  // viewport. The host is left out because the ring's own rectangle, passed separately, covers it.
  for (QWidget *a = target->parentWidget(); a && a != host; a = a->parentWidget())
    clips.append(QRectF(QPointF(a->mapTo(host, QPoint(0, 0))), QSizeF(a->size())));
  const QVariant radius = target->property(kTargetProperty);
  const double r = radius.isValid() ? radius.toDouble() : kFocusRingDefaultRadius;
  std::optional<FocusRingShape> shape = focusRingShape(box, clips, QRectF(rect()), ringWidth(), r);
  return shape;
}

void FocusRing::recheck() {
  std::optional<FocusRingShape> shape = computeShape();
  // Comparing first keeps the timer from repainting a ring that has not moved.
  if (shape != m_shape) {
    m_shape = std::move(shape);
    update();
  }
  // A ring follows a control that scrolls or moves without telling anyone.
  if (m_shape && !m_check.isActive()) m_check.start();
  if (!m_shape) m_check.stop();
}

void FocusRing::paintEvent(QPaintEvent *) {
  const std::optional<FocusRingShape> shape = m_shape;
  if (!shape) return;
  const double stroke = ringWidth();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(shape->paintClip);
  p.setPen(QPen(currentUiTheme(this).focusOutline.toQColor(), stroke));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(shape->ring, shape->radius, shape->radius);
}

}  // namespace tuvo
