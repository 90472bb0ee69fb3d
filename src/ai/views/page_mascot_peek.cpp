/*
 * Keeps a small mascot at a corner of a host widget and shows or hides it as PagePeekState
 * decides. An event filter on the whole application feeds keys and pointer events into that state,
 * which asks back through pageUncovered() whether the page is free. Its shownChanged signal runs
 * one animation forwards or backwards, and every step lands in refresh(), which sets visibility
 * and repaints. The position travels separately: follow() stores host and corner, and place() runs
 * again when the host or a widget around it moves.
 */
#include "ai/views/page_mascot_peek.h"

#include "ai/peeks/peek_frames.h"
#include "ai/views/assistant_layout.h"
#include "ai/views/mascot_peek.h"
#include "core/observable.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover_card.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Reduces Qt's mouse, touch, tablet and wheel events to the few changes the state knows. Nothing
// returned means the event is no pointer input and must not reach pointerEvent().
std::optional<PagePeekState::PointerChange> pointerChange(const QEvent *event) {
  using Change = PagePeekState::PointerChange;
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
      return Change::Hover;
    case QEvent::MouseMove:
      // A mouse move with no button held is plain hovering; with one held it belongs to a press
      // still in progress.
      return static_cast<const QMouseEvent *>(event)->buttons() == Qt::NoButton ? Change::Hover : Change::Move;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      return Change::Press;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TabletRelease:
      return Change::Release;
    case QEvent::TouchCancel:
      return Change::Cancel;
    case QEvent::TouchUpdate:
    case QEvent::TabletMove:
    case QEvent::Wheel:
      return Change::Move;
    default:
      return std::nullopt;
  }
}

// Whether `inner` is `outer` or lies inside it.
bool within(const QObject *inner, const QObject *outer) {
  for (const QObject *o = inner; o; o = o->parent())
    if (o == outer) return true;
  return false;
}

// Only the first point counts, so a touch with several fingers goes by the id of its first one.
// Events without points give 0.
int pointerId(const QEvent *event) {
  const auto *pointer = dynamic_cast<const QPointerEvent *>(event);
  if (!pointer || pointer->points().isEmpty()) return 0;
  return pointer->points().front().id();
}

}  // namespace

PageMascotPeek::PageMascotPeek(Scheduler &scheduler, std::function<bool()> isBusy, Observable *activity,
                               QWidget *parent)
    : QWidget(parent), m_in(cubicBezierCurve(0.215, 0.61, 0.355, 1)), m_out(cubicBezierCurve(0.55, 0.055, 0.675, 0.19)),
      m_fade(animationsDisabled(parent)) {
  setObjectName(u"page-tuvo"_s);
  // Clicks pass through to whatever lies under the mascot.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(kBox);
  m_controller = new QVariantAnimation(this);
  m_controller->setDuration(700);
  m_controller->setStartValue(0.0);
  m_controller->setEndValue(1.0);
  connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { refresh(); });
  // The last valueChanged comes while the animation still counts as running. refresh() reads that
  // state, so it runs once more after the stop.
  connect(m_controller, &QVariantAnimation::finished, this, [this] { refresh(); });

  // Must exist before the event filter is installed and before setActivity(), since both use
  // m_state without a check.
  m_state = new PagePeekState(scheduler, std::move(isBusy), [this] { return pageUncovered(); },
                              QRandomGenerator::global()->generate(), this);
  connect(m_state, &PagePeekState::shownChanged, this, [this](bool shown) { animate(shown); });
  connect(qApp, &QGuiApplication::applicationStateChanged, m_state, &PagePeekState::applicationStateChanged);
  qApp->installEventFilter(this);
  setActivity(activity);
  refresh();
}

PageMascotPeek::~PageMascotPeek() {
  // The application object may already be gone when this is destroyed at shutdown.
  if (qApp) qApp->removeEventFilter(this);
  disconnect(m_activityLink);
}

void PageMascotPeek::setActivity(Observable *activity) {
  // Setting the same source again must not add a second connection.
  if (m_activity == activity) return;
  disconnect(m_activityLink);
  m_activity = activity;
  if (activity) m_activityLink = connect(activity, &Observable::changed, m_state, &PagePeekState::resetIdle);
}

void PageMascotPeek::setBusyCheck(std::function<bool()> isBusy) { m_state->setBusyCheck(std::move(isBusy)); }

void PageMascotPeek::follow(QWidget *host, QPointF corner) {
  const bool changed = host != m_host;
  m_host = host;
  m_corner = corner;
  place();
  // A new corner only moves the widget; a new host can also change whether it may be drawn, which
  // refresh() works out.
  if (changed) refresh();
}

void PageMascotPeek::place() {
  QWidget *layer = parentWidget();
  QWidget *host = m_host.data();
  // mapTo() needs the layer to be an ancestor of the host, so nothing moves until that holds.
  if (!host || !layer || !within(host, layer)) return;
  const QPointF at = QPointF(host->mapTo(layer, QPoint(0, 0))) + m_corner;
  // With a corner at (812.6, 540.2) on a layer 800 wide and 600 high, right is 800 and bottom 540,
  // so the 60 by 113 box goes to (740, 427).
  const int right = std::min(int(std::lround(at.x())), layer->width());
  const int bottom = std::min(int(std::lround(at.y())), layer->height());
  move(right - width(), bottom - height());
}

bool PageMascotPeek::hostShown() const {
  const QWidget *host = m_host.data();
  // Without a host the page counts as shown.
  return host == nullptr || host->isVisible();
}

bool PageMascotPeek::underFloatingPanel() const {
  // It stands over the host's window, above the card the assistant panel floats on over the
  // note: there it would cover the panel.
  const QWidget *layer = parentWidget();
  if (!layer) return false;
  const QRect box(mapTo(layer, QPoint(0, 0)), size());
  // Climbs from the host to the layer and tests the floating card of each AssistantLayout on the
  // way. Both rectangles are in the layer's coordinates, otherwise they could not be compared.
  for (const QWidget *w = m_host.data(); w && w != layer; w = w->parentWidget()) {
    const auto *layout = qobject_cast<const AssistantLayout *>(w);
    const QWidget *card = layout ? layout->floatingCard() : nullptr;
    if (card && card->isVisible() && QRect(card->mapTo(layer, QPoint(0, 0)), card->size()).intersects(box)) return true;
  }
  return false;
}

bool PageMascotPeek::pageUncovered() const {
  if (!hostShown() || underFloatingPanel()) return false;
  // A modal window covers the page unless the mascot itself stands in it.
  if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window()) return false;
  const OverlayLayer *layer = OverlayLayer::of(const_cast<PageMascotPeek *>(this));
  return !layer || layer->depth() == 0;
}

bool PageMascotPeek::eventFilter(QObject *watched, QEvent *event) {
  // An event reaches the window, then its widget and the widget's parents: counting each
  // delivery is harmless, the state only restarts its wait.
  if (!watched->isWidgetType() && !watched->isWindowType()) return false;
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
      // refresh() reads the host's visibility, so it has to run again when that changes.
      if (watched == m_host) refresh();
      return false;
    case QEvent::Move:
    case QEvent::Resize:
      // The host or a widget around it moved: the layer does not follow by itself.
      if (within(m_host, watched)) place();
      return false;
    default:
      break;
  }
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    m_state->keyEvent();
  } else if (const auto change = pointerChange(event)) {
    m_state->pointerEvent(*change, pointerId(event));
  }
  return false;
}

// Turns around from wherever the animation stands. Hiding at a linear value of 0.5 continues
// backwards from 350 of 700 ms instead of jumping to fully shown first.
void PageMascotPeek::animate(bool shown) {
  const auto direction = shown ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
  const double at = m_controller->currentValue().isValid() ? m_controller->currentValue().toDouble() : 0.0;
  // Already hidden and at rest: starting backwards would begin at the end value and flash the
  // mascot.
  if (!shown && at <= 0 && m_controller->state() != QAbstractAnimation::Running) return;
  m_controller->stop();
  m_controller->setDirection(direction);
  m_controller->start();
  // Has to follow start(), which resets the time of a stopped animation to the beginning or,
  // backwards, to the end.
  m_controller->setCurrentTime(int(at * m_controller->duration()));
  refresh();
}

// The curve is applied here and not in the animation, so that currentValue() stays linear and
// animate() can turn it back into a time.
double PageMascotPeek::value() const {
  const QVariant current = m_controller->currentValue();
  const double linear = current.isValid() ? current.toDouble() : 0.0;
  const bool in = m_controller->direction() == QAbstractAnimation::Forward;
  return in ? m_in.valueForProgress(linear) : m_out.valueForProgress(linear);
}

// At a value of 0.25 the image stands 45 pixels to the right, three quarters of the box; when
// fading it stays in place.
double PageMascotPeek::slideOffset() const { return m_fade ? 0.0 : (1 - value()) * kBox.width(); }
double PageMascotPeek::opacity() const { return m_fade ? value() : 1.0; }

void PageMascotPeek::refresh() {
  // A forward run starts at value 0, so the value alone would keep the widget hidden on the first
  // frame.
  const bool forwards =
      m_controller->state() == QAbstractAnimation::Running && m_controller->direction() == QAbstractAnimation::Forward;
  const bool drawn = (value() > 0 || forwards) && hostShown();
  // isHidden() tells the widget's own setting even while its parent is hidden, so setVisible() is
  // called only on a real change.
  if (isHidden() == drawn) setVisible(drawn);
  update();
}

void PageMascotPeek::changeEvent(QEvent *event) {
  // A change of style or palette may come with a different animation setting, so the choice
  // between sliding and fading is read again.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) m_fade = animationsDisabled(this);
  QWidget::changeEvent(event);
}

void PageMascotPeek::paintEvent(QPaintEvent *) {
  const QImage &image = loadCaretPeekMascot();
  if (image.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(opacity());
  // The image keeps its proportions, centred and standing on the lower edge: 120 by 113 becomes 60
  // by 56.5 with its top at 56.5. What slides past the right edge is clipped by the widget.
  const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(kBox), Qt::KeepAspectRatio);
  const QRectF target(QPointF((kBox.width() - fitted.width()) / 2 + slideOffset(), kBox.height() - fitted.height()),
                      fitted);
  p.drawImage(target, image);
}

}  // namespace tuvo
