/*
 * Paints the bar above a pane and turns pointer input on it into taps, note drags and close
 * requests. The latest config and the hover flag are the only sources of state, and refresh pushes
 * both into the object names, cursor, fades and close button. A left press is remembered in
 * m_pressAt. A far enough move uses it up for a drag, otherwise the release uses it up for a tap.
 * Painting reads the animated values, so a fade needs nothing but repaints. Screen readers reach
 * the same config and tap callback through an accessible interface registered by the first header
 * built.
 */
#include "ui/home/views/pane_header.h"

#include "kit/theme/interface_scale.h"

#include "ui/home/views/note_drag_badge.h"
#include "ui/home/views/note_drag_mime.h"
#include "kit/icon_glyph.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tuvo {

namespace {

class AccessiblePaneHeader final : public QAccessibleWidget {
public:
  explicit AccessiblePaneHeader(PaneHeader *header) : QAccessibleWidget(header, QAccessible::Button) {}

  // The name is computed from the current config at each query, so it cannot lag behind a
  // setConfig.
  [[nodiscard]] QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return PaneHeader::accessibleText(header()->config());
    return QAccessibleWidget::text(t);
  }
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = header()->config().active;
    return s;
  }
  [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
  // Runs the same callback as a mouse tap. Other action names, and a header without onTap, are
  // ignored.
  void doAction(const QString &name) override {
    if (name == pressAction() && header()->config().onTap) header()->config().onTap();
  }

private:
  [[nodiscard]] const PaneHeader *header() const { return static_cast<const PaneHeader *>(widget()); }
};

// Returning null for other objects lets Qt go on to its other accessibility factories.
QAccessibleInterface *accessibleFactory(const QString &, QObject *object) {
  if (auto *header = qobject_cast<PaneHeader *>(object)) return new AccessiblePaneHeader(header);
  return nullptr;
}

// Start and end are both 0.0, so currentValue is a valid number before the first fade. Each new
// value repaints the owner, which also owns the animation.
QVariantAnimation *makeFade(QWidget *owner, int ms) {
  auto *a = new QVariantAnimation(owner);
  a->setDuration(ms);
  a->setStartValue(0.0);
  a->setEndValue(0.0);
  QObject::connect(a, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
  return a;
}

// Compares with the end value, not the current one, so repeated calls during a fade do not restart
// it. A reversal sets out from where the fade stands: at 0.4 on the way to 1, a target of 0 runs
// from 0.4 down to 0. The current value is read first because setting new end points recalculates
// it.
void fadeTo(QVariantAnimation *a, double target) {
  const double now = a->currentValue().toDouble();
  if (a->endValue().toDouble() == target) return;
  a->stop();
  a->setStartValue(now);
  a->setEndValue(target);
  a->start();
}

// Its lengths at the window's zoom and its text at the interface text size too.
PaneHeaderStyle scaledHeaderStyle(PaneHeaderStyle style) {
  // Works on a copy and leaves the two fade times alone. The input must be the unscaled style, or
  // the zoom would be applied twice.
  const InterfaceScale &k = interfaceScale();
  k.scaleLengths({&style.height, &style.activeBar, &style.paddingX, &style.glyphSize, &style.gap});
  style.textSize = int(std::lround(k.textSize(style.textSize)));
  return style;
}

}  // namespace

// Kept for the header's life: presses on it must survive the rebuild they cause.
class PaneCloseButton final : public QAbstractButton {
public:
  PaneCloseButton(PaneHeader *header) : QAbstractButton(header), m_header(header) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Close pane"));
    setFixedSize(interfaceScale().lengthPx(22), interfaceScale().lengthPx(22));
    setCursor(Qt::ArrowCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
      p.setPen(Qt::NoPen);
      p.setBrush(ui.hoverTint().toQColor());
      p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // The strength comes from the header's hover and active state, so the header has to repaint
    // this button when either changes.
    const QColor colour = (m_header->closeIsStrong() ? ui.text : ui.textMuted).toQColor();
    const double glyph = interfaceScale().length(14);
    paintGlyph(p, iconClose(), QRectF((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph), colour);
  }

private:
  PaneHeader *m_header;
};

PaneHeader::PaneHeader(PaneHeaderConfig config, PaneHeaderStyle style, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_baseStyle(style), m_style(scaledHeaderStyle(style)) {
  // A function-local static runs the lambda once per process, however many headers are built.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleFactory);
    return true;
  }();
  (void)installed;
  setAttribute(Qt::WA_Hover);
  setFixedHeight(m_style.height);
  m_grip = makeFade(this, m_style.gripFadeMs);
  m_activeBar = makeFade(this, m_style.activeFadeMs);
  // The first build shows the active bar at once; only later changes fade.
  m_activeBar->setStartValue(m_config.active ? 1.0 : 0.0);
  // Jumping to the end of a fade whose two ends are equal makes the current value right for the
  // first paint. It also gives refresh an end value that already matches, so its fadeTo does
  // nothing.
  m_activeBar->setEndValue(m_config.active ? 1.0 : 0.0);
  m_activeBar->start();
  m_activeBar->setCurrentTime(m_activeBar->duration());
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    // Scales again from the untouched base style, never from m_style. The close button has its own
    // fixed size, so it is resized here too.
    m_style = scaledHeaderStyle(m_baseStyle);
    setFixedHeight(m_style.height);
    if (m_close) m_close->setFixedSize(interfaceScale().lengthPx(22), interfaceScale().lengthPx(22));
    refresh();
  });
  refresh();
}

// Replaces the config but keeps the hover flag and a press in progress, so a tap begun before a
// rebuild still completes, with the new onTap.
void PaneHeader::setConfig(PaneHeaderConfig config) {
  m_config = std::move(config);
  refresh();
}

QAbstractButton *PaneHeader::closeButton() const { return m_close; }

QSize PaneHeader::sizeHint() const { return {200, m_style.height}; }

// Index counts from 0 but is spoken from 1, so index 1 of 3 reads as pane 2 of 3.
QString PaneHeader::accessibleText(const PaneHeaderConfig &config) {
  if (config.title.isEmpty()) return QStringLiteral("Empty pane %1 of %2").arg(config.index + 1).arg(config.count);
  return QStringLiteral("%1, pane %2 of %3").arg(config.title).arg(config.index + 1).arg(config.count);
}

QString PaneHeader::closeTooltip(const PaneHeaderConfig &config) {
  if (config.active && !config.closeHint.isEmpty()) return QStringLiteral("Close pane  ") + config.closeHint;
  return QStringLiteral("Close pane");
}

// Safe to repeat, because the fades ignore an unchanged target. Both animations must exist before
// the first call.
void PaneHeader::refresh() {
  setObjectName(QStringLiteral("pane-title-%1").arg(m_config.index));
  setAccessibleName(accessibleText(m_config));
  setCursor(m_config.drag ? Qt::OpenHandCursor : Qt::ArrowCursor);
  fadeTo(m_grip, gripShown() ? 1.0 : 0.0);
  fadeTo(m_activeBar, m_config.active ? 1.0 : 0.0);

  if (!m_close) {
    m_close = new PaneCloseButton(this);
    // The callback is looked up at the click, so a later setConfig needs no new connection.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
      if (m_config.onClose) m_config.onClose();
    });
    m_close->show();
  }
  m_close->setToolTip(closeTooltip(m_config));
  m_close->update();
  m_close->setObjectName(QStringLiteral("close-pane-%1").arg(m_config.index));
  // Places the button again even when the header's own size has not changed, as after a zoom
  // change. The event argument is unused, so null is fine.
  resizeEvent(nullptr);
  update();
}

void PaneHeader::resizeEvent(QResizeEvent *) {
  if (!m_close) return;
  const QSize s = m_close->size();
  // At normal zoom a header 300 wide puts the 22 wide button at 300 - 4 - 22 = 274.
  m_close->move(width() - m_style.paddingX / 2 - s.width(), (height() - s.height()) / 2);
}

// Moving onto the close button does not count as leaving, since Qt sends a parent no leave event
// when the pointer enters its child.
void PaneHeader::setHovered(bool hovered) {
  if (m_hovered == hovered) return;
  m_hovered = hovered;
  refresh();
}

void PaneHeader::enterEvent(QEnterEvent *) { setHovered(true); }
void PaneHeader::leaveEvent(QEvent *) { setHovered(false); }

void PaneHeader::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) m_pressAt = event->position().toPoint();
}

void PaneHeader::mouseMoveEvent(QMouseEvent *event) {
  if (!m_pressAt || !m_config.drag) return;
  // Sums the horizontal and vertical distance, so with a start distance of 10 a move by (6, 4) is
  // enough.
  if ((event->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
  // Cleared before the drag, which runs its own event loop, so that a later release cannot count
  // as a tap.
  m_pressAt.reset();
  startDrag();
}

void PaneHeader::mouseReleaseEvent(QMouseEvent *event) {
  // Decided before the press is cleared, and the callback comes last because it may rebuild the
  // header.
  const bool tap = m_pressAt.has_value() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressAt.reset();
  if (tap && m_config.onTap) m_config.onTap();
}

void PaneHeader::startDrag() {
  // Needs a config with drag data, which mouseMoveEvent has checked. The copy stays valid if
  // setConfig replaces the config during the drag.
  const NoteDragData data = *m_config.drag;
  auto *drag = new QDrag(this);
  drag->setMimeData(noteDragMimeData(data));
  NoteDragBadge badge(data.label, int(data.dragged().size()));
  drag->setPixmap(badge.render());
  // A negative hot spot puts the badge 12 pixels right of and below the pointer, so it does not
  // cover the drop point.
  drag->setHotSpot({-12, -12});
  // The header may be rebuilt by the drop; exec keeps the drag object alive until it returns.
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void PaneHeader::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The divider along the bottom.
  p.fillRect(QRectF(0, height() - 1, width(), 1), ui.divider.toQColor());
  const double bar = m_activeBar->currentValue().toDouble();
  if (bar > 0) {
    QColor accent = ui.accent.toQColor();
    accent.setAlphaF(accent.alphaF() * bar);
    p.fillRect(QRectF(0, 0, width(), m_style.activeBar), accent);
  }

  const int g = m_style.glyphSize;
  const double y = (height() - g) / 2.0;
  double x = m_style.paddingX;
  const double grip = m_grip->currentValue().toDouble();
  if (grip > 0 && m_config.drag) {
    QColor c = ui.textMuted.toQColor();
    c.setAlphaF(c.alphaF() * grip);
    paintGlyph(p, iconGrip(), QRectF(x, y, g, g), c);
  }
  // The grip's room is kept even while it is hidden, so the title does not jump on hover. At
  // normal zoom the title starts at 8 + 14 + 6 = 28, or at 48 with the shared glyph.
  x += g + m_style.gap;
  if (m_config.shared) {
    paintGlyph(p, iconUsers(), QRectF(x, y, g, g), ui.textSecondary.toQColor());
    x += g + m_style.gap;
  }
  const int right = m_close ? m_close->x() - m_style.gap : width() - m_style.paddingX;
  QFont f = font();
  f.setPixelSize(m_style.textSize);
  const bool empty = m_config.title.isEmpty();
  f.setItalic(empty);
  if (m_config.active) f.setWeight(QFont::Medium);
  p.setFont(f);
  p.setPen((m_config.active ? ui.text : ui.textSecondary).toQColor());
  // Clamped at zero for a header too narrow for any text. The elision below measures with the
  // final italic and weight, so the cut matches what is drawn.
  const QRectF textBox(x, 0, std::max(0.0, right - x), height());
  const QString title = empty ? QStringLiteral("Empty pane") : m_config.title;
  p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(f).elidedText(title, Qt::ElideRight, int(textBox.width())));
}

}  // namespace tuvo
