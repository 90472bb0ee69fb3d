/*
 * Places a notes sidebar and a page in one widget, either docked side by side with a sliding,
 * draggable edge, or with the sidebar over the page above a scrim. New inputs, resizes, drag steps
 * and finished slides all go through relayout, which settles visibility, focus and stacking and
 * hands the slot's width to placeSlot, at once or step by step through the slide. The layout never
 * changes shown itself: the scrim, Escape and a click on the handle only call onHide, and the host
 * answers with new inputs. The handle reports pointer movement, and the layout turns it into a
 * width.
 */
#include "ui/home/views/sidebar_layout.h"

#include "ui/home/sidebar_layout_rules.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_inset_area.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace tuvo {

namespace {

const QString kHandleHint = QStringLiteral("Drag to resize. Click to hide notes.");

// Starts fast and slows towards the end. The last point is (1, 1), so the slide finishes exactly
// on its target.
QEasingCurve slideCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  return curve;
}

// Closes the overlaid sidebar on a press.
class SidebarScrim final : public QWidget {
public:
  SidebarScrim(std::function<void()> tap, QWidget *parent) : QWidget(parent), m_tap(std::move(tap)) {
    setObjectName(QStringLiteral("sidebar-overlay-barrier"));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect(), currentUiTheme(this).scrimColour(40).toQColor());
  }
  void mousePressEvent(QMouseEvent *event) override {
    // Accepting the press keeps it from going on to the parent widget.
    event->accept();
    if (m_tap) m_tap();
  }

private:
  std::function<void()> m_tap;
};

}  // namespace

// Clips the sidebar; laid over the page it is a focus scope that Escape closes.
class SidebarLayout::Slot final : public QWidget {
public:
  explicit Slot(SidebarLayout *layout) : QWidget(layout), m_layout(layout) {
    setObjectName(QStringLiteral("sidebar-slot"));
    // The focus target of the overlay, named for diagnostics only: nothing announces it.
    setProperty("focusLabel", QStringLiteral("sidebar-overlay"));
  }

  // Written by relayout from the inputs. While it is false the slot paints nothing and leaves keys
  // and Tab to QWidget.
  bool overlay = false;

protected:
  void paintEvent(QPaintEvent *) override {
    if (!overlay) return;
    QPainter p(this);
    const UiTheme &ui = currentUiTheme(this);
    p.fillRect(rect(), ui.panelFill().toQColor());
    // The hairline along the overlaid sidebar's right side.
    const double line = hairlineWidth(this);
    p.fillRect(QRectF(width() - line, 0, line, height()), ui.hairline.toQColor());
  }
  void keyPressEvent(QKeyEvent *event) override {
    // Keys that a focused child ignores arrive here too, as Qt passes them up to the parent.
    // Escape with a modifier is not taken.
    if (overlay && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      event->accept();
      if (m_layout->m_inputs.onHide) m_layout->m_inputs.onHide();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  // Over the page, Tab cycles within the sidebar: the page behind is out of reach.
  bool focusNextPrevChild(bool next) override {
    if (!overlay) return QWidget::focusNextPrevChild(next);
    QList<QWidget *> chain;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the slot. Only visible, enabled tab stops inside the slot are kept.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
      if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
        chain.append(w);
    }
    // True tells Qt the key was dealt with, so the focus stays put and does not move to the page.
    if (chain.isEmpty()) return true;
    const int at = chain.indexOf(QApplication::focusWidget());
    const int n = int(chain.size());
    // With the focus on the slot itself, at is -1 and Tab goes to the first stop, Backtab to the
    // last. Adding n keeps the remainder from going negative: with 3 stops, Backtab from 0 gives
    // -1 + 3 = 2, the last one.
    const int to = at < 0 ? (next ? 0 : n - 1) : ((at + (next ? 1 : -1)) % n + n) % n;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

private:
  SidebarLayout *m_layout;
};

SidebarResizeHandle::SidebarResizeHandle(QWidget *parent) : QAbstractButton(parent), m_fade(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("sidebar-divider"));
  // A click or drag on the strip leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::SizeHorCursor);
  setToolTip(kHandleHint);
  setAccessibleName(QStringLiteral("Resize notes sidebar"));
  setAccessibleDescription(kHandleHint);
  setAttribute(Qt::WA_Hover);
  m_fade->setDuration(120);
  connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_emphasis = v.toDouble();
    update();
  });
}

void SidebarResizeHandle::paintEvent(QPaintEvent *) {
  if (m_emphasis <= 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const UiTheme &ui = currentUiTheme(this);
  QColor colour = ui.accent.toQColor();
  colour.setAlphaF(colour.alphaF() * m_emphasis);
  // Grows from 1 to 2 pixels as the line fades in; at emphasis 0.5 it is 1.5 wide at half the
  // accent's opacity.
  const double thickness = 1 + m_emphasis;
  p.fillRect(QRectF((width() - thickness) / 2, 0, thickness, height()), colour);
}

void SidebarResizeHandle::enterEvent(QEnterEvent *) { setHovered(true); }
void SidebarResizeHandle::leaveEvent(QEvent *) { setHovered(false); }

void SidebarResizeHandle::setHovered(bool hovered) {
  if (m_hovered == hovered) return;
  m_hovered = hovered;
  updateEmphasis();
}

void SidebarResizeHandle::updateEmphasis() {
  // Either flag is enough, so the line stays lit when the pointer leaves the strip during a drag.
  const double target = m_hovered || m_dragging ? 1.0 : 0.0;
  m_fade->stop();
  if (animationsDisabled(this) || !isVisible()) {
    m_emphasis = target;
    update();
    return;
  }
  // Starting from the present emphasis lets a fade turn round midway without a jump.
  m_fade->setStartValue(m_emphasis);
  m_fade->setEndValue(target);
  m_fade->start();
}

void SidebarResizeHandle::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  event->accept();
  m_pressed = true;
  // Global coordinates, because the strip moves along with the edge it drags and local ones would
  // shift under the pointer.
  m_pressX = m_lastX = event->globalPosition().x();
}

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent *event) {
  if (!m_pressed) return event->ignore();
  event->accept();
  const double x = event->globalPosition().x();
  if (!m_dragging) {
    // m_lastX stays at the press until the drag starts, so the first step covers the whole way:
    // with a distance of 10, a press at 500 and moves to 506 and 512 give one step of 12.
    if (std::abs(x - m_pressX) < QApplication::startDragDistance()) return;
    m_dragging = true;
    // Escape while dragging cancels; the cancel still keeps the width reached.
    qApp->installEventFilter(this);
    updateEmphasis();
    // Must come before the first onDragUpdate: the layout ignores steps until dragStart has set a
    // width.
    if (onDragStart) onDragStart(0);
  }
  const double dx = x - m_lastX;
  m_lastX = x;
  if (onDragUpdate) onDragUpdate(dx);
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton || !m_pressed) return event->ignore();
  event->accept();
  m_pressed = false;
  // A release ends the drag the same way Escape and hiding do, and a drag never counts as a click.
  if (m_dragging) {
    cancelDrag();
    return;
  }
  if (rect().contains(event->position().toPoint()) && onTap) onTap();
}

void SidebarResizeHandle::cancelDrag() {
  // Cleared even if no drag has begun, so a release that still arrives is ignored and does not
  // hide the sidebar.
  m_pressed = false;
  if (!m_dragging) return;
  // Cleared before the callback, which leads to a relayout: should that hide the strip, hideEvent
  // calls back in here and returns at the check above.
  m_dragging = false;
  qApp->removeEventFilter(this);
  updateEmphasis();
  if (onDragEnd) onDragEnd();
}

// relayout hides the strip when the sidebar is hidden or becomes an overlay, which can happen in
// the middle of a drag.
void SidebarResizeHandle::hideEvent(QHideEvent *event) {
  cancelDrag();
  QAbstractButton::hideEvent(event);
}

bool SidebarResizeHandle::eventFilter(QObject *, QEvent *event) {
  // Installed on the application, so it sees Escape whichever widget has the focus; returning true
  // keeps that widget from acting on it as well.
  if (m_dragging && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    cancelDrag();
    return true;
  }
  return false;
}

SidebarLayout::SidebarLayout(QWidget *sidebar, QWidget *content, QWidget *parent)
    : QWidget(parent), m_sidebar(sidebar), m_content(content), m_slot(new Slot(this)),
      m_handle(new SidebarResizeHandle(this)), m_scrim(new SidebarScrim(
                                                   [this] {
                                                     if (m_inputs.onHide) m_inputs.onHide();
                                                   },
                                                   this)),
      m_slide(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("sidebar-layout"));
  // Reparenting gives Qt the ownership: the page belongs to the layout, the sidebar to the slot,
  // whose rectangle clips it.
  if (m_content) m_content->setParent(this);
  if (m_sidebar) m_sidebar->setParent(m_slot);
  m_scrim->hide();
  addToastInsetArea(m_slot, ToastInsetArea::Kind::side);
  m_slide->setDuration(kSlideMs);
  m_slide->setEasingCurve(slideCurve());
  connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { placeSlot(v.toInt()); });
  connect(m_slide, &QVariantAnimation::finished, this, [this] { relayout(); });
  m_handle->currentWidth = [this] { return sidebarWidth(); };
  m_handle->onDragStart = [this](double) { dragStart(); };
  m_handle->onDragUpdate = [this](double dx) { dragUpdate(dx); };
  m_handle->onDragEnd = [this] { dragEnd(); };
  m_handle->onTap = [this] {
    if (m_inputs.onHide) m_inputs.onHide();
  };
}

void SidebarLayout::setInputs(SidebarLayoutInputs inputs) {
  // Read before the inputs are replaced. Only the change to an open overlay moves the focus;
  // repeated inputs leave it where the user put it.
  const bool wasOverlayShown = m_inputs.overlay && m_inputs.shown;
  m_inputs = std::move(inputs);
  relayout();
  if (m_inputs.overlay && m_inputs.shown && !wasOverlayShown) {
    // After the frame, so that Escape closes a freshly opened overlay.
    QTimer::singleShot(0, this, [this] {
      // Checked again because the inputs may have changed before the timer fired.
      if (m_inputs.overlay && m_inputs.shown) m_slot->setFocus(Qt::OtherFocusReason);
    });
  }
}

double SidebarLayout::upperLimit() const { return sidebar_layout::upperLimit(width(), m_inputs.overlay); }

double SidebarLayout::sidebarWidth() const {
  return sidebar_layout::sidebarWidth(m_inputs.storedWidth, m_dragWidth, upperLimit());
}

QWidget *SidebarLayout::slot() const { return m_slot; }

// Before the first layout m_slotWidth is -1, which callers see as 0.
int SidebarLayout::slotWidth() const { return std::max(0, m_slotWidth); }

int SidebarLayout::slotTargetWidth() const {
  // The extra pixel is room for the hairline at the slot's right edge, which the sidebar would
  // otherwise cover: a sidebar 344 wide gets a slot of 345.
  if (m_inputs.overlay) return m_inputs.shown ? int(std::lround(sidebarWidth())) + 1 : 0;
  return m_inputs.shown ? int(std::lround(sidebarWidth())) : 0;
}

bool SidebarLayout::sliding() const { return m_slide->state() == QAbstractAnimation::Running; }

void SidebarLayout::finishSlide() {
  if (!sliding()) return;
  // Moving to the end applies the last value through placeSlot; stopping alone would leave the
  // slot at a width in between.
  m_slide->setCurrentTime(m_slide->duration());
  m_slide->stop();
  relayout();
}

void SidebarLayout::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  relayout();
}

void SidebarLayout::relayout() {
  // Kept for dragUpdate, which works with the limit of the latest layout.
  m_lastUpperLimit = upperLimit();
  const bool overlay = m_inputs.overlay;
  const bool shown = m_inputs.shown;
  m_slot->overlay = overlay;
  m_slot->setFocusPolicy(overlay ? Qt::ClickFocus : Qt::NoFocus);
  m_scrim->setVisible(overlay && shown);
  m_handle->setVisible(!overlay && shown);
  if (QWidget *content = m_content.data()) {
    // Behind an open overlay the page is out of the keyboard's reach.
    const bool behind = overlay && shown;
    if (behind && content->isAncestorOf(QApplication::focusWidget())) m_slot->setFocus(Qt::OtherFocusReason);
    content->setProperty("sidebarOverlaid", behind);
    // Full size to begin with; when docked, placeSlot then narrows the page to what is right of
    // the slot.
    content->setGeometry(0, 0, width(), height());
  }
  const int target = slotTargetWidth();
  if (!shown && m_slot->isAncestorOf(QApplication::focusWidget())) {
    // A hidden sidebar holds no focus.
    if (QWidget *content = m_content.data()) content->setFocus(Qt::OtherFocusReason);
    // The page may be gone or may not take the focus, so the focus is dropped if it is still
    // inside the slot.
    if (QWidget *f = QApplication::focusWidget(); f && m_slot->isAncestorOf(f)) f->clearFocus();
  }
  // No slide over the page, on the first layout, while invisible or with animations off. Stopping
  // the slide keeps it from writing further widths over the one set here.
  if (overlay || m_slotWidth < 0 || !isVisible() || animationsDisabled(this)) {
    m_slide->stop();
    placeSlot(target);
  } else if (target != m_slotWidth || sliding()) {
    // Applies the new height and sidebar width at the present slot width first. Hiding a docked
    // sidebar with its slot at 344 keeps 344 in this pass, then slides to 0.
    placeSlot(m_slotWidth);
    slideTo(target);
  } else {
    placeSlot(target);
  }
  // Each raise puts its widget on top of the earlier ones, so from the bottom up it is page,
  // scrim, slot, handle.
  m_scrim->setGeometry(rect());
  m_scrim->raise();
  m_slot->raise();
  m_handle->raise();
}

void SidebarLayout::slideTo(int target) {
  // A slide already heading there goes on; restarting it on each relayout would drag it out.
  if (sliding() && m_slide->endValue().toInt() == target) return;
  m_slide->stop();
  // Starts from the width reached, so hiding while the slot has opened to 200 goes from 200 back
  // to 0.
  m_slide->setStartValue(m_slotWidth);
  m_slide->setEndValue(target);
  m_slide->start();
}

void SidebarLayout::placeSlot(int slotWidth) {
  m_slotWidth = slotWidth;
  const int h = height();
  const int w = int(std::lround(sidebarWidth()));
  const int sidebarH = int(sidebar_layout::sidebarHeight(h));
  const bool overlay = m_inputs.overlay;
  m_slot->setGeometry(0, 0, slotWidth, h);
  // A closing slot stays visible until its width reaches 0, otherwise the slide out would not be
  // seen.
  m_slot->setVisible(m_inputs.shown || slotWidth > 0);
  if (QWidget *sidebar = m_sidebar.data()) {
    // The sidebar keeps its full width while the slot slides, so its contents are cut off and not
    // laid out anew at each step: a slot of 100 shows the left 100 pixels.
    sidebar->setGeometry(0, 0, w, sidebarH);
    sidebar->setVisible(m_inputs.shown || slotWidth > 0);
  }
  if (QWidget *content = m_content.data(); content && !overlay) content->setGeometry(slotWidth, 0, std::max(0, width() - slotWidth), h);
  // Centred on the sidebar's edge. It follows the sidebar's width and not the slot's, so it does
  // not travel with a slide.
  const double left = sidebarWidth() - sidebar_layout::kHandleWidth / 2;
  m_handle->setGeometry(int(std::floor(left)), 0, int(sidebar_layout::kHandleWidth), h);
}

// Starts from the width on screen, which need not be the stored one, so the first step does not
// jump.
void SidebarLayout::dragStart() { m_dragWidth = sidebarWidth(); }

void SidebarLayout::dragUpdate(double dx) {
  if (!m_dragWidth) return;
  m_dragWidth = sidebar_layout::dragStep(*m_dragWidth, dx, m_lastUpperLimit);
  // The sidebar takes the new width at once; its slot follows.
  if (QWidget *sidebar = m_sidebar.data()) sidebar->resize(int(std::lround(*m_dragWidth)), sidebar->height());
  relayout();
}

void SidebarLayout::dragEnd() {
  if (!m_dragWidth) return;
  const double reached = *m_dragWidth;
  // With the drag width empty, sidebarWidth goes by the stored width again, which is why the next
  // step sets it before the relayout.
  m_dragWidth.reset();
  // The layout keeps the reached width until the host hands the stored one back.
  m_inputs.storedWidth = reached;
  if (m_inputs.onWidthChanged) m_inputs.onWidthChanged(reached);
  relayout();
}

}  // namespace tuvo
