/*
 * Paints one toast as a rounded bar over its window and passes pointer input back to the toast
 * center. A change in the center or a resize of the window leads to sync(), which either hides the
 * view or measures, places, raises and repaints it. Sizing and painting share textRect(), and
 * painting and hit testing share actionRect(), so what is drawn matches what was measured and what
 * reacts. The center is held weakly and looked up again in each method that needs it. The free
 * functions at the end find or create the center of a window and hand it the toast.
 */
#include "ui/kit/views/toast_view.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/toast_placement.h"
#include "ui/kit/views/glyph_icon.h"
#include "ui/theme/colour.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

namespace tuvo {

namespace {

constexpr int kMaxLines = 4;
constexpr int kMaxErrorLines = 8;
constexpr int kActionMinHeight = 28;
constexpr int kNoActionGap = 3;

}  // namespace

ToastView::ToastView(ToastCenter &center, QWidget *window, ToastStyle style)
    : QWidget(window), m_center(&center), m_style(style) {
  setAttribute(Qt::WA_Hover);
  hide();
  connect(&center, &ToastCenter::changed, this, [this] { sync(); });
  // A child widget gets no event when its parent is resized, so the view watches the window to
  // keep its place.
  window->installEventFilter(this);
  // Picks up a toast that was already current before the connection above was made.
  sync();
}

QFont ToastView::font() const {
  QFont f;
  f.setPixelSize(m_style.textSize);
  return f;
}

// Measures the wrapped message for a view `width` wide; callers use only its size. The terms
// subtracted here are the ones sizeHint() adds back, so the two must change together, or the text
// would wrap differently when painted than when measured.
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
  // A view narrower than its fixed parts would make `available` zero or negative, hence the floor
  // of 1.
  QRect r = fm.boundingRect(QRect(0, 0, std::max(1, available), fm.lineSpacing() * lines), Qt::TextWordWrap,
                            toast ? toast->message : QString());
  // Wrapped text may measure taller than the box it was given. With a line spacing of 18, a plain
  // toast is cut at 72 and an error at 144.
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
  width += toast->actionLabel.isEmpty()
               ? kNoActionGap
               : m_style.actionGap + m_style.actionPadding * 2 + fm.horizontalAdvance(toast->actionLabel);
  const int height = std::max({m_style.minHeight, text.height() + m_style.paddingY * 2, kActionMinHeight});
  return {std::min(width, m_style.maxWidth), height};
}

// Measured from the right edge in the view's own coordinates: a width of 300, padding of 12 and
// button of 60 give x = 228. Without a label the rectangle is empty and contains no point, so a
// release then triggers nothing.
QRect ToastView::actionRect() const {
  ToastCenter *const c = m_center.data();
  if (c == nullptr) return {};
  const auto &toast = c->current();
  if (!toast || toast->actionLabel.isEmpty()) return {};
  const int w = m_style.actionPadding * 2 + QFontMetrics(font()).horizontalAdvance(toast->actionLabel);
  const int h = kActionMinHeight;
  return {width() - m_style.paddingX - w, (height() - h) / 2, w, h};
}

// An open menu only hides the view; the toast stays current in the center and shows again once the
// menu closes.
void ToastView::sync() {
  QWidget *window = parentWidget();
  ToastCenter *const c = m_center.data();
  if (c == nullptr || !c->current() || c->menuOpen() || !window) {
    hide();
    return;
  }
  setAccessibleName(c->current()->message);
  const QSize size = sizeHint();
  const ToastPlacement placement = computeToastPlacement(window->size(), {});
  setGeometry(toastGeometry(placement, window->size(), size).toRect());
  c->setLift(size.height() + kToastEdgeMargin);
  show();
  raise();
  // A new toast of the same size leaves the geometry unchanged, so the repaint has to be asked
  // for.
  update();
}

void ToastView::paintEvent(QPaintEvent *) {
  ToastCenter *const c = m_center.data();
  if (c == nullptr) return;
  const auto &toast = c->current();
  if (!toast) return;
  const UiTheme &ui = currentUiTheme(this);
  const ToolkitTheme toolkit = toToolkitTheme(currentUiThemePtr());
  const bool dark = ui.isDark();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side, so a one-pixel border centred on this edge is not clipped by the
  // widget.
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
  // Centres the icon in the badge: a badge of 24 and an icon of 14 leave 5 on each side.
  const double inset = (m_style.badgeSize - m_style.iconSize) / 2.0;
  paintGlyph(p, toast->icon, badge.adjusted(inset, inset, -inset, -inset), accent.toQColor());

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

// Accepting the press keeps it from travelling on to the parent window.
void ToastView::mousePressEvent(QMouseEvent *event) {
  event->accept();
}

void ToastView::mouseReleaseEvent(QMouseEvent *event) {
  ToastCenter *const c = m_center.data();
  if (c == nullptr) return;
  const auto &toast = c->current();
  if (toast && event->button() == Qt::LeftButton && actionRect().contains(event->position().toPoint()))
    c->pressAction(toast->id);
}

// The window already has its new size when this event arrives. The event is only observed, so the
// window still handles it.
bool ToastView::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) sync();
  return QWidget::eventFilter(watched, event);
}

ToastCenter *toastCenterFor(QWidget *context) {
  QWidget *window = context ? context->window() : nullptr;
  if (!window) return nullptr;
  // Only a center parented directly to the window counts; one deeper in the object tree is not
  // taken for this window's.
  if (auto *center = window->findChild<ToastCenter *>(QString(), Qt::FindDirectChildrenOnly)) return center;
  auto *center = new ToastCenter(QtScheduler::instance(), window);
  // The window owns both objects through the parent link, so neither pointer needs to be kept for
  // cleanup.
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
