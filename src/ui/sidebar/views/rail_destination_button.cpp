/*
 * Draws one entry of the rail and answers the mouse, the keyboard and assistive tools for it. The
 * config and the hover flag decide targetFill; animateFill eases m_fill towards it, and paintEvent
 * draws m_fill as it stands at that moment. setConfig may be called again at any time: it replaces
 * the texts and the badge, and the click handler reads m_config at the press, so a new onTap needs
 * no new connection. Most lengths pass through the interface scale when used, which is why
 * applyScale has only the fixed size and the badge's place to renew.
 */
#include "ui/sidebar/views/rail_destination_button.h"

#include "kit/views/glyph_icon.h"
#include "ui/sidebar/rail_model.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

constexpr int kIconSize = 22;
constexpr int kIconGap = 5;
constexpr double kLabelSize = 11.5;
// Scaled as text in paintEvent, unlike the icon and the gap, so the line grows along with the
// label's font.
constexpr int kLabelLineHeight = 14;
constexpr int kCornerRadius = 12;
// Used unscaled, like the ring's offset and pen width.
constexpr int kFocusRadius = 7;
constexpr int kBadgeLeft = 34;
constexpr int kFillMs = 120;

QEasingCurve fillCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // Starts steeply and flattens towards the end. A spline curve has to finish at (1, 1) to arrive
  // at the end value.
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
  return curve;
}

// Tells assistive tools that the button can be selected and whether it is. The casts inside hold
// because accessibleFactory makes this interface for a RailDestinationButton and nothing else.
class AccessibleDestination final : public QAccessibleWidget {
public:
  explicit AccessibleDestination(RailDestinationButton *button) : QAccessibleWidget(button, QAccessible::Button) {}
  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = static_cast<const RailDestinationButton *>(widget())->config().selected;
    return s;
  }
  [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString &name) override {
    // click() emits the same signal as a mouse press, so onTap runs by one path, and a disabled
    // button ignores it.
    if (name == pressAction()) static_cast<RailDestinationButton *>(widget())->click();
  }
};

QAccessibleInterface *accessibleFactory(const QString &, QObject *object) {
  if (auto *b = qobject_cast<RailDestinationButton *>(object)) return new AccessibleDestination(b);
  // Null tells Qt that this factory does not serve the object, so it goes on looking elsewhere.
  return nullptr;
}

QFont badgeFont(const QWidget *w) {
  QFont f = w->font();
  f.setPixelSize(10);
  f.setWeight(QFont::DemiBold);
  return f;
}

}  // namespace

// ---- RailBadge

RailBadge::RailBadge(int count, QWidget *parent) : QWidget(parent), m_count(count) {
  // Mouse events over the pill go to the button beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // No layout manages the badge, and its count never changes after construction, so it is sized
  // once here.
  resize(sizeHint());
}

QString RailBadge::text() const {
  return railBadgeText(m_count);
}

QSize RailBadge::sizeHint() const {
  // Fixed pixel sizes: the badge ignores the system text scaling.
  const double w = QFontMetricsF(badgeFont(this)).horizontalAdvance(text());
  // The text gets 5 px on each side and the pill is at least as wide as high. A digit 5.6 px wide
  // gives 6 + 10 = 16, a circle; a text of 18.2 px gives 19 + 10 = 29.
  return {std::max(16, int(std::ceil(w)) + 10), 16};
}

void RailBadge::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath pill;
  pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.fillPath(pill, ui.dangerColour().toQColor());
  p.setPen(Qt::white);
  p.setFont(badgeFont(this));
  p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- RailDestinationButton

RailDestinationButton::RailDestinationButton(RailDestinationConfig config, QWidget *parent) : QAbstractButton(parent) {
  // A static local runs its initialiser once, so the first button made installs the factory for
  // all of them.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleFactory);
    return true;
  }();
  (void)installed;
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  m_animation = new QVariantAnimation(this);
  m_animation->setDuration(kFillMs);
  m_animation->setEasingCurve(fillCurve());
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_fill = v.value<QColor>();
    update();
  });
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_config.onTap) m_config.onTap();
  });
  // The animation has to exist by now, since setConfig ends in animateFill, which uses it.
  setConfig(std::move(config));
  m_fill = targetFill();
  setFixedSize(sizeHint());
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, &RailDestinationButton::applyScale);
}

void RailDestinationButton::setConfig(RailDestinationConfig config) {
  m_config = std::move(config);
  setObjectName(m_config.key);
  setAccessibleName(m_config.spokenLabel.isEmpty() ? m_config.label : m_config.spokenLabel);
  setText(m_config.label);
  // A badge cannot change its count, so a new one is made each time. The pointer is cleared
  // because applyScale and badge() read it, and a count of zero or less makes no replacement.
  delete m_badge;
  m_badge = nullptr;
  if (m_config.badge > 0) {
    m_badge = new RailBadge(m_config.badge, this);
    m_badge->setObjectName(m_config.key + QStringLiteral("-badge"));
    // With unscaled lengths the square starts at 8, so the badge sits at 8 + 34 = 42, level with
    // the square's top.
    m_badge->move(squareRect().left() + interfaceScale().lengthPx(kBadgeLeft), squareRect().top());
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_badge->show();
  }
  animateFill();
}

QSize RailDestinationButton::sizeHint() const {
  const InterfaceScale &k = interfaceScale();
  // The 4 extra are 2 above the square, where squareRect puts it, and 2 below.
  return {k.lengthPx(kColumnWidth), k.lengthPx(kSquare + 4)};
}

QRect RailDestinationButton::squareRect() const {
  const InterfaceScale &k = interfaceScale();
  const int square = k.lengthPx(kSquare);
  // Centres the square in the column: (76 - 60) / 2 = 8 on each side when unscaled.
  return {(k.lengthPx(kColumnWidth) - square) / 2, k.lengthPx(2), square, square};
}

QColor RailDestinationButton::targetFill() const {
  const UiTheme &ui = currentUiTheme(this);
  // Selection wins over hovering, so the pointer changes nothing on the selected entry.
  if (m_config.selected) return ui.fillSelected.toQColor();
  if (m_hovered) return ui.hoverTint().toQColor();
  return Qt::transparent;
}

void RailDestinationButton::animateFill() {
  const QColor target = targetFill();
  // The first fill and changes while hidden are set at once. The animation is stopped first, or
  // its next step would overwrite m_fill.
  if (!m_fill.isValid() || !isVisible()) {
    m_animation->stop();
    m_fill = target;
    update();
    return;
  }
  m_animation->stop();
  // Starting from the colour now shown keeps a reversal smooth: a pointer that leaves halfway
  // through the fade turns it back from there without a jump.
  m_animation->setStartValue(m_fill);
  m_animation->setEndValue(target);
  m_animation->start();
}

void RailDestinationButton::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  m_hovered = true;
  animateFill();
}

void RailDestinationButton::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  m_hovered = false;
  animateFill();
}

void RailDestinationButton::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Return:
    // QAbstractButton itself takes care of Space; Return and Enter are added here. Up and Down
    // walk the focus chain as Shift+Tab and Tab do.
    case Qt::Key_Enter: click(); return;
    case Qt::Key_Down: focusNextChild(); return;
    case Qt::Key_Up: focusPreviousChild(); return;
    default: QAbstractButton::keyPressEvent(event);
  }
}

void RailDestinationButton::changeEvent(QEvent *event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    // A running animation would end on a colour of the former theme, so the fill jumps to the new
    // one. The base call above has already asked for the repaint.
    m_animation->stop();
    m_fill = targetFill();
  }
}

void RailDestinationButton::applyScale() {
  setFixedSize(sizeHint());
  // The badge is placed by hand, so nothing else moves it when the scale changes.
  if (m_badge) m_badge->move(squareRect().left() + interfaceScale().lengthPx(kBadgeLeft), squareRect().top());
  update();
}

void RailDestinationButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const InterfaceScale &k = interfaceScale();
  const QRectF square(squareRect());
  QPainterPath shape;
  shape.addRoundedRect(square, k.length(kCornerRadius), k.length(kCornerRadius));
  if (m_fill.alpha() > 0) p.fillPath(shape, m_fill);
  if (hasFocus()) {
    QPainterPath ring;
    // The 2 px stroke is centred 1.5 px outside the square, so it covers the band from 0.5 to 2.5
    // px and leaves a thin gap.
    ring.addRoundedRect(square.adjusted(-1.5, -1.5, 1.5, 1.5), kFocusRadius, kFocusRadius);
    p.strokePath(ring, QPen(ui.ringColour().toQColor(), 2));
  }
  const QColor ink = (m_config.selected ? ui.text : ui.textMuted).toQColor();
  QFont font = this->font();
  // Turns pixels into points at 96 per inch: 11.5 px becomes 8.625 pt.
  font.setPointSizeF(k.textSize(kLabelSize) * 72.0 / 96.0);
  font.setWeight(QFont::Normal);
  const double icon = k.length(kIconSize);
  const double gap = k.length(kIconGap);
  const double lineHeight = k.textSize(kLabelLineHeight);
  // Centres icon, gap and label as one block. Unscaled they take 22 + 5 + 14 = 41 of 60, which
  // leaves 9.5 above and below.
  const double top = square.top() + (square.height() - (icon + gap + lineHeight)) / 2;
  paintGlyph(p, m_config.icon, QRectF(square.center().x() - icon / 2.0, top, icon, icon), ink);
  // The label may run past the square into the column's margins, so common labels stay whole.
  const QRectF labelRect(2, top + icon + gap, width() - 4, lineHeight);
  p.setFont(font);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(m_config.label);
  // The unscaled column leaves 76 - 4 = 72 px. A label that fits is centred; a longer one is set
  // from the left so that its beginning stays readable.
  if (textWidth <= labelRect.width()) {
    p.setPen(ink);
    p.drawText(labelRect, Qt::AlignCenter, m_config.label);
  } else {
    // Too long: one line that fades out at the right instead of an ellipsis.
    QLinearGradient fade(labelRect.right() - 12, 0, labelRect.right(), 0);
    fade.setColorAt(0, ink);
    // The fade ends on the same ink at alpha 0, so just the opacity changes along the way.
    QColor clear = ink;
    clear.setAlpha(0);
    fade.setColorAt(1, clear);
    p.setPen(QPen(QBrush(fade), 1));
    p.setClipRect(labelRect);
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, m_config.label);
  }
}

}  // namespace tuvo
