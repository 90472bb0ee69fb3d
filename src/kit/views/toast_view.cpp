/*
 * Paints the current toast of one window and keeps it placed near the bottom edge. Changes of the
 * center, the interface scale, the window and the registered areas lead to sync(), which hides the
 * view or measures the toast, works out its resting place and reports the lift to the center.
 * Measuring, painting and hit testing read the same scaled style, so they agree on where text and
 * action lie. Pointer, focus and key events are passed back to the center, which holds the toast's
 * state. The free functions at the end find a window's center and view among its direct children,
 * or make them.
 */
#include "kit/views/toast_view.h"

#include "kit/theme/interface_scale.h"
#include <QAccessible>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/toast_placement.h"
#include "kit/views/entrance_animation.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/spinner_clock.h"
#include "kit/views/overlay_layer.h"
#include "kit/theme/colour.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {

namespace {

constexpr int kMaxLines = 4;
constexpr int kMaxErrorLines = 8;
constexpr int kActionMinHeight = 28;
// Stands in for the action's width when there is none; textRect() and sizeHint() must both count
// it.
constexpr int kNoActionGap = 3;
constexpr std::chrono::milliseconds kEntrance{160};
constexpr double kEntranceSlide = 0.35;
constexpr int kSpinnerSize = 12;
constexpr double kSpinnerStroke = 1.75;

// The style's lengths at the window's zoom and its text at the interface text size too.
ToastStyle scaledToastStyle(ToastStyle style) {
  const InterfaceScale &scale = interfaceScale();
  // The border width is not in this list, so the outline stays the same at every zoom.
  scale.scaleLengths({&style.maxWidth, &style.minHeight, &style.paddingX, &style.paddingY, &style.badgeSize,
                      &style.iconSize, &style.badgeGap, &style.actionGap, &style.actionPadding});
  style.textSize = int(std::lround(scale.textSize(style.textSize)));
  return style;
}

}  // namespace

ToastView::ToastView(ToastCenter &center, QWidget *window, ToastStyle style)
    : QWidget(window),
      m_center(&center),
      m_baseStyle(style),
      m_style(scaledToastStyle(style)),
      m_entrance(new EntranceAnimation(this, kEntrance)),
      m_spinner(new SpinnerClock(this, std::chrono::milliseconds(1000))) {
  setObjectName(QStringLiteral("toast-surface"));
  setAttribute(Qt::WA_Hover);
  connect(m_entrance, &EntranceAnimation::progressed, this, [this] { placeWithEntrance(); });
  hide();
  connect(&center, &ToastCenter::changed, this, [this] { sync(); });
  // Made once for its window: it follows the zoom and text size as they change.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    m_style = scaledToastStyle(m_baseStyle);
    sync();
  });
  // The toast is placed from the window's size, so it has to hear of the window's resizes. The
  // sync() that follows picks up a toast the center already holds.
  window->installEventFilter(this);
  sync();
}

QFont ToastView::font() const {
  QFont f;
  f.setPixelSize(m_style.textSize);
  return f;
}

// Measures the message wrapped into what is left of `width` after the padding, the badge, its gap
// and the action. The result starts near the origin: callers use its size and place the text
// themselves.
QRect ToastView::textRect(int width) const {
  ToastCenter *const c = m_center.data();
  if (c == nullptr) return {};
  const auto &toast = c->current();
  const QFontMetrics fm(font());
  int available = width - m_style.paddingX * 2 - m_style.badgeSize - m_style.badgeGap;
  if (toast && !toast->actionLabel.isEmpty())
    available -= m_style.actionGap + m_style.actionPadding * 2 + fm.horizontalAdvance(toast->actionLabel);
  else
    available -= kNoActionGap;
  const int lines = toast && toast->error ? kMaxErrorLines : kMaxLines;
  // The width is kept at 1 or more for a view narrower than its fixed parts. boundingRect() may
  // return more height than it was given, so the next step cuts it: with a line spacing of 16 px a
  // plain toast gets at most 64 px and an error 128 px.
  QRect r = fm.boundingRect(QRect(0, 0, std::max(1, available), fm.lineSpacing() * lines), Qt::TextWordWrap,
                            toast ? toast->message : QString());
  r.setHeight(std::min(r.height(), fm.lineSpacing() * lines));
  return r;
}

QSize ToastView::sizeHint() const {
  ToastCenter *const c = m_center.data();
  if (c == nullptr) return {};
  const auto &toast = c->current();
  if (!toast) return {};
  const QFontMetrics fm(font());
  const QRect text = textRect(m_style.maxWidth);
  int width = m_style.paddingX * 2 + m_style.badgeSize + m_style.badgeGap + text.width();
  // Adds back just what textRect() took away. Unless the width is clamped, textRect(width()) then
  // has the measured text width available when painting, and the lines break in the same places.
  width += toast->actionLabel.isEmpty()
               ? kNoActionGap
               : m_style.actionGap + m_style.actionPadding * 2 + fm.horizontalAdvance(toast->actionLabel);
  const int height = std::max({m_style.minHeight, text.height() + m_style.paddingY * 2, kActionMinHeight});
  return {std::min(width, m_style.maxWidth), height};
}

// Empty without a toast or an action, so no click can hit it. The view is never asked to be lower
// than kActionMinHeight, which leaves room for this height.
QRect ToastView::actionRect() const {
  ToastCenter *const c = m_center.data();
  if (c == nullptr) return {};
  const auto &toast = c->current();
  if (!toast || toast->actionLabel.isEmpty()) return {};
  const int w = m_style.actionPadding * 2 + QFontMetrics(font()).horizontalAdvance(toast->actionLabel);
  const int h = kActionMinHeight;
  return {width() - m_style.paddingX - w, (height() - h) / 2, w, h};
}

void ToastView::sync() {
  QWidget *window = parentWidget();
  ToastCenter *const c = m_center.data();
  if (c == nullptr || !c->current() || c->menuOpen() || !window) {
    m_spinner->setWanted(false);
    // The id is forgotten only when the toast is gone. Behind an open menu it is kept, so the same
    // toast comes back without a second entrance or announcement.
    if (c == nullptr || !c->current()) m_shownId = -1;
    hide();
    return;
  }
  const ToastState &toast = *c->current();
  setAccessibleName(toast.message);
  // The action is drawn, not a child: its name goes with the message.
  setAccessibleDescription(toast.actionLabel);
  setFocusPolicy(toast.actionLabel.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
  const QSize size = sizeHint();
  const ToastPlacement placement = computeToastPlacement(window->size(), activeInsetAreas());
  // The resting place, kept apart from the widget's geometry because the entrance moves the widget
  // around it.
  m_placed = toastGeometry(placement, window->size(), size).toRect();
  // Tells the center how much room the toast takes up: a 40 px toast with a 16 px margin gives 56.
  c->setLift(size.height() + kToastEdgeMargin);
  m_spinner->setWanted(toast.progress);
  const bool fresh = toast.id != m_shownId;
  m_shownId = toast.id;
  // Started before the first placement, so that a new toast appears at the low end of its slide
  // and does not flash at its resting place.
  if (fresh) m_entrance->start();
  placeWithEntrance();
  show();
  raise();
  update();
  if (fresh) {
    // A live region: assistive technology reads each new message once.
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
  }
}

// Slides up from 0.35 of its height below its place while it fades in.
void ToastView::placeWithEntrance() {
  // Falls from 1 to 0 as the entrance runs. A 40 px toast starts 14 px low and is 7 px low at half
  // progress.
  const double rest = 1.0 - m_entrance->progress();
  setGeometry(m_placed.translated(0, int(std::lround(rest * kEntranceSlide * m_placed.height()))));
}

void ToastView::addInsetArea(QWidget *area, ToastInsetArea::Kind kind) {
  // A second call for the same widget changes nothing, and the kind given first stays. The widget
  // has to be inside this window, since its position is later mapped up to it.
  for (const Area &a : std::as_const(m_areas))
    if (a.widget == area) return;
  m_areas.append({area, kind});
  area->installEventFilter(this);
  connect(area, &QObject::destroyed, this, [this] {
    // Qt clears QPointers before it emits destroyed(), so the entry of the dying area is already
    // null here.
    m_areas.removeIf([](const Area &a) { return a.widget.isNull(); });
    sync();
  });
  sync();
}

// An area under a dialog or menu that is no longer on top does not count, unless what is
// on top is a popover, which leaves the window undimmed.
bool ToastView::isActive(const QWidget *area) const {
  const OverlayBarrier *route = nullptr;
  // Finds the nearest barrier around the area. An area with none belongs to the window itself and
  // counts at all times.
  for (const QWidget *w = area; w; w = w->parentWidget()) {
    if (auto *b = qobject_cast<const OverlayBarrier *>(w)) {
      route = b;
      break;
    }
  }
  if (!route) return true;
  OverlayLayer *layer = OverlayLayer::of(const_cast<QWidget *>(area));
  const OverlayBarrier *top = layer ? layer->top() : nullptr;
  // Without a layer or a top barrier this is false for an area that sits in a barrier. A barrier
  // with no colour on top leaves the areas below it active.
  return top == route || (top && !top->config().barrierColour);
}

QList<ToastInsetArea> ToastView::activeInsetAreas() const {
  QWidget *window = parentWidget();
  QList<ToastInsetArea> areas;
  if (!window) return areas;
  for (const Area &a : m_areas) {
    QWidget *w = a.widget.data();
    // isVisibleTo() asks whether the area would show along with the window, so areas count even
    // before the window is shown.
    if (!w || !w->isVisibleTo(window) || !isActive(w)) continue;
    ToastInsetArea area{a.kind, QRectF(QPointF(w->mapTo(window, QPoint(0, 0))), QSizeF(w->size())), false};
    if (a.kind == ToastInsetArea::Kind::bottom) {
      for (const Area &side : m_areas) {
        QWidget *s = side.widget.data();
        // Marks a bottom bar that lies within a registered side panel, so that the placement can
        // tell it from a bar of the window. An empty panel does not count.
        if (side.kind == ToastInsetArea::Kind::side && s && s != w && s->isAncestorOf(w) && !s->size().isEmpty())
          area.insideSideArea = true;
      }
    }
    areas.append(area);
  }
  return areas;
}

void ToastView::paintEvent(QPaintEvent *) {
  m_spinner->painted();
  ToastCenter *const c = m_center.data();
  if (c == nullptr) return;
  const auto &toast = c->current();
  if (!toast) return;
  const UiTheme &ui = currentUiTheme(this);
  const ToolkitTheme toolkit = toToolkitTheme(currentUiThemePtr());
  const bool dark = ui.isDark();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Applies to everything painted below, so surface, badge, text and action fade in together.
  p.setOpacity(m_entrance->progress());
  const QRectF surface = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const Colour fill = blendOver(ui.text.withAlpha(dark ? 0.055 : 0.035), ui.panel);
  p.setPen(QPen(ui.divider.withAlpha(dark ? 0.95 : 0.72).toQColor(), m_style.borderWidth));
  p.setBrush(fill.toQColor());
  const double radius = surface.height() / 2;
  p.drawRoundedRect(surface, radius, radius);

  const Colour accent = toast->error ? toolkit.scheme.error : toolkit.scheme.primary;
  const QRectF badge(m_style.paddingX, (height() - m_style.badgeSize) / 2.0, m_style.badgeSize, m_style.badgeSize);
  p.setPen(Qt::NoPen);
  p.setBrush(accent.withAlpha(dark ? 0.14 : 0.1).toQColor());
  p.drawEllipse(badge);
  if (toast->progress) {
    const double inset = (m_style.badgeSize - kSpinnerSize) / 2.0;
    p.setPen(QPen(accent.toQColor(), kSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree, counter-clockwise. The minus turns the arc
    // clockwise as the angle grows: 90 degrees gives -1440. The arc spans three quarters of the
    // circle.
    const int start = -int(m_spinner->angle() * 16);
    p.drawArc(badge.adjusted(inset, inset, -inset, -inset), start, 270 * 16);
  } else {
    const double inset = (m_style.badgeSize - m_style.iconSize) / 2.0;
    paintGlyph(p, toast->icon, badge.adjusted(inset, inset, -inset, -inset), accent.toQColor());
  }

  p.setFont(font());
  p.setPen(ui.text.toQColor());
  const QRect text = textRect(width());
  const QRect placed(int(badge.right()) + m_style.badgeGap, (height() - text.height()) / 2, text.width(),
                     text.height());
  p.drawText(placed, Qt::TextWordWrap, toast->message);
  if (!toast->actionLabel.isEmpty()) {
    p.setPen(ui.accentText.toQColor());
    p.drawText(actionRect(), Qt::AlignCenter, toast->actionLabel);
  }
}

void ToastView::enterEvent(QEnterEvent *) {
  if (ToastCenter *const c = m_center.data()) c->setHovered(true);
}

void ToastView::leaveEvent(QEvent *) {
  if (ToastCenter *const c = m_center.data()) c->setHovered(false);
}

void ToastView::mousePressEvent(QMouseEvent *event) {
  // An accepted press stays with the toast: it does not reach the window below, and the release is
  // delivered here.
  event->accept();
}

void ToastView::mouseReleaseEvent(QMouseEvent *event) {
  ToastCenter *const c = m_center.data();
  if (c == nullptr) return;
  const auto &toast = c->current();
  // The action runs on release, and only with the left button over its rectangle; clicks elsewhere
  // on the toast do nothing.
  if (toast && event->button() == Qt::LeftButton && actionRect().contains(event->position().toPoint()))
    c->pressAction(toast->id);
}

bool ToastView::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
      // The filter is installed on the window and the areas, not on the view, so the setGeometry()
      // in sync() does not lead back here. Their new geometry is already set when these events
      // arrive.
      if (watched == parentWidget() || watched != this) sync();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void ToastView::keyPressEvent(QKeyEvent *event) {
  ToastCenter *const c = m_center.data();
  const bool activate = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
  if (c && activate && c->current() && !c->current()->actionLabel.isEmpty()) {
    c->pressAction(c->current()->id);
    // The key is used up here. Other keys, and these keys without an action, go to QWidget, which
    // lets the parent have them.
    return;
  }
  QWidget::keyPressEvent(event);
}

void ToastView::focusInEvent(QFocusEvent *) {
  if (ToastCenter *const c = m_center.data()) c->setFocused(true);
  update();
}

void ToastView::focusOutEvent(QFocusEvent *) {
  if (ToastCenter *const c = m_center.data()) c->setFocused(false);
  update();
}

ToastView *toastViewFor(QWidget *context) {
  QWidget *window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  if (auto *view = window->findChild<ToastView *>(QString(), Qt::FindDirectChildrenOnly)) return view;
  (void)toastCenterFor(window);
  return window->findChild<ToastView *>(QString(), Qt::FindDirectChildrenOnly);
}

ToastCenter *toastCenterFor(QWidget *context) {
  QWidget *window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  // The view's own center comes first, because it need not be a child of the window.
  if (auto *view = window->findChild<ToastView *>(QString(), Qt::FindDirectChildrenOnly); view && view->center())
    return view->center();
  // A center found without a view is returned as it is, and no view is made for it; toastViewFor()
  // can then still return null.
  if (auto *center = window->findChild<ToastCenter *>(QString(), Qt::FindDirectChildrenOnly)) return center;
  auto *center = new ToastCenter(QtScheduler::instance(), window);
  // Center and view are both children of the window and are deleted with it.
  new ToastView(*center, window);
  return center;
}

void showToast(QWidget *context, const ToastConfig &config) {
  showToastOn(toastCenterFor(context), config);
}

ToastHandle showProgressToast(QWidget *context, const QString &message) {
  return showProgressToastOn(toastCenterFor(context), message);
}

}  // namespace tuvo
