/*
 * Draws two small widgets, the account avatar with its sync dot and the writing streak's flame
 * with its day count. The button derives label, picture, tooltip and dot from the user and sync
 * status in one setter, and painting only reads the stored results. The flame keeps a progress
 * from 0 to 1 that sets both its colour and its size. A change of whether today counts starts a
 * repeating timer that moves the progress to its new end and then goes away.
 */
#include "ui/sidebar/views/account_button.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"
#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/popover_card.h"
#include "ui/sidebar/views/avatar_views.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace tuvo {

namespace {

constexpr int kSyncDotDiameter = 9;

QColor accountDotColour(AccountDot dot, const UiTheme &ui) {
  // Callers ask only when a dot exists, so everything but an error means muted here.
  return dot == AccountDot::error ? ui.dangerColour().toQColor() : ui.textMuted.toQColor();
}

QColor blendColours(const QColor &from, const QColor &to, double t) {
  // Keeps each channel between its two end values, and so within the range that fromRgbF accepts.
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                          float(from.greenF() + (to.greenF() - from.greenF()) * t),
                          float(from.blueF() + (to.blueF() - from.blueF()) * t),
                          float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

}  // namespace

// ---- AccountButton

AccountButton::AccountButton(std::function<void()> onTap, QWidget *parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("rail-account"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setScaledFixedSize(*this, 40, 40);
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  set(std::nullopt, std::nullopt);
}

void AccountButton::set(const std::optional<SessionUser> &user, std::optional<sync::SyncStatus> status) {
  m_signedIn = user.has_value();
  m_label = accountLabel(user);
  m_picture = accountPicture(user);
  m_look = accountSyncLook(status);
  setToolTip(accountTooltip(m_label, m_look.text));
  setAccessibleName(accountSpokenLabel(m_look.text));
  // The dot is made anew on each call, so a pointer taken from dot() must not be kept across
  // set().
  delete m_dot;
  m_dot = nullptr;
  if (m_look.dot != AccountDot::none) {
    m_dot = new StatusDot(accountDotColour(m_look.dot, currentUiTheme(this)), kSyncDotDiameter, this);
    m_dot->setObjectName(QStringLiteral("rail-sync-dot"));
    placeDot();
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_dot->show();
  }
  update();
}

StatusDot *AccountButton::dot() const { return m_dot; }

QSize AccountButton::sizeHint() const {
  const int side = interfaceScale().lengthPx(40);
  return {side, side};
}

// A new zoom sizes the button again: the dot stays on the avatar's corner.
void AccountButton::resizeEvent(QResizeEvent *event) {
  // Also runs while there is no dot, which placeDot accepts.
  placeDot();
  QAbstractButton::resizeEvent(event);
}

void AccountButton::placeDot() {
  if (!m_dot) return;
  // Over the avatar's bottom-right corner.
  const double diameter = interfaceScale().length(kDiameter);
  // The avatar is centred, so its right edge is half the spare width in. For a 40 px button and a
  // 28 px avatar that is 34, and a 9 px dot lands at x = 26, one pixel past the edge.
  const double right = (width() + diameter) / 2.0;
  const double bottom = (height() + diameter) / 2.0;
  m_dot->move(int(right - m_dot->width() + 1), int(bottom - m_dot->height() + 1));
}

void AccountButton::changeEvent(QEvent *event) {
  // A theme change recolours the dot in place: a new style sheet reaches every widget in
  // turn, and one made again here would leave it holding the freed one.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    if (m_dot) m_dot->setColour(accountDotColour(m_look.dot, currentUiTheme(this)));
  }
  QAbstractButton::changeEvent(event);
}

void AccountButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double diameter = interfaceScale().length(kDiameter);
  const QRectF circle((width() - diameter) / 2.0, (height() - diameter) / 2.0, diameter, diameter);
  if (m_signedIn) {
    AvatarLook look;
    look.name = m_label;
    look.picture = m_picture;
    // The initial keeps its size whatever the person's text scale.
    look.fontSize = avatarInitialSize(diameter);
    paintAvatarImage(p, circle, look, ui);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(ui.badgeFill.toQColor());
    p.drawEllipse(circle);
    const double inset = interfaceScale().length(5);
    paintGlyph(p, iconUserCircle(), circle.adjusted(inset, inset, -inset, -inset), ui.textMuted.toQColor());
  }
}

void AccountButton::keyPressEvent(QKeyEvent *event) {
  // The base class presses on Space by default; this adds both Enter keys. click() emits the same
  // signal as the mouse, so the tap callback runs either way.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return click();
  QAbstractButton::keyPressEvent(event);
}

// ---- WritingDaysCount

struct WritingDaysCount::Animation {
  // Lives only while a pulse runs: animating() tests for this object, and freeing it lets go of
  // the timer too.
  TimerHandle timer;
  Instant start;
  double from = 0;
  double to = 0;
};

WritingDaysCount::WritingDaysCount(Scheduler *scheduler, QWidget *parent)
    : QWidget(parent), m_scheduler(scheduler ? scheduler : &QtScheduler::instance()) {
  setObjectName(QStringLiteral("rail-streak"));
  setAccessibleName(text());
}

// Defined here because the unique_ptr needs the complete Animation type to delete it, and the
// header only declares that type.
WritingDaysCount::~WritingDaysCount() = default;

void WritingDaysCount::setStreak(const WritingStreak &streak) {
  // Compared before m_streak is overwritten. A different number of days alone does not count as a
  // change.
  const bool changed = m_shown && streak.writtenToday != m_streak.writtenToday;
  m_streak = streak;
  const double target = streak.writtenToday ? 1.0 : 0.0;
  setToolTip(writingStreakText(m_streak));
  setAccessibleName(text() + QStringLiteral(", ") + writingStreakText(m_streak));
  // The text may have become wider, and sizeHint depends on it.
  updateGeometry();
  // Only a change of whether today counts animates: the first display starts at the end.
  const bool first = !m_shown;
  m_shown = true;
  if (first || (changed && animationsDisabled(this))) {
    m_animation.reset();
    m_progress = target;
  } else if (changed) {
    m_animation = std::make_unique<Animation>();
    m_animation->start = m_scheduler->clock().now();
    // Starts from the progress on screen, so a change in the middle of a pulse turns round without
    // a jump.
    m_animation->from = m_progress;
    m_animation->to = target;
    m_animation->timer = m_scheduler->scheduleRepeating(std::chrono::milliseconds(16), this, [this] { tick(); });
  }
  update();
}

bool WritingDaysCount::animating() const { return m_animation != nullptr; }

void WritingDaysCount::tick() {
  if (!m_animation) return;
  const double elapsed =
      double(std::chrono::duration_cast<std::chrono::milliseconds>(m_scheduler->clock().now() - m_animation->start).count());
  // Progress follows the clock, not the number of ticks: late ticks make the pulse coarser, never
  // longer. After 300 of the 600 ms, t is 0.5.
  const double t = std::clamp(elapsed / kAnimationMs, 0.0, 1.0);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  m_progress = m_animation->from + (m_animation->to - m_animation->from) * curve.valueForProgress(t);
  if (t >= 1) {
    // Sets the exact end value while the animation still holds it; after the reset nothing here
    // may read m_animation.
    m_progress = m_animation->to;
    m_animation.reset();
  }
  update();
}

// Needs the namespace because this method's own name hides the free function.
double WritingDaysCount::flameScale() const { return tuvo::flameScale(m_progress, m_streak.writtenToday); }

QString WritingDaysCount::text() const { return writingDaysText(m_streak.days); }

QSize WritingDaysCount::sizeHint() const {
  QFont f = font();
  f.setPixelSize(11);
  // Measured with the same 11 px font that paintEvent uses. The height covers the flame, which
  // ends at 26, and the text line from 28 to 44.
  return {std::max(56, QFontMetrics(f).horizontalAdvance(text()) + 8), 48};
}

void WritingDaysCount::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor flame = blendColours(ui.textMuted.toQColor(), ui.tagColour(TagColour::rust).toQColor(), m_progress);
  const double scale = flameScale();
  const QRectF box(width() / 2.0 - 11, 4, 22, 22);
  // Swells about its bottom centre.
  p.save();
  // Moves the origin to the bottom centre, scales, and moves back, so that point stays fixed. At
  // scale 1.1 the 22 px box grows to 24.2 and only its top rises, from 4 to 1.8.
  p.translate(box.center().x(), box.bottom());
  p.scale(scale, scale);
  p.translate(-box.center().x(), -box.bottom());
  paintGlyph(p, iconFire(), box, flame);
  p.restore();
  QFont f = font();
  f.setPixelSize(11);
  p.setFont(f);
  p.setPen(ui.textMuted.toQColor());
  p.drawText(QRectF(0, box.bottom() + 2, width(), 16), Qt::AlignHCenter | Qt::TextSingleLine, text());
}

void WritingDaysCount::mousePressEvent(QMouseEvent *event) {
  // A press shows the streak text at once below the widget, without the wait of hovering.
  QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), toolTip(), this);
  QWidget::mousePressEvent(event);
}

}  // namespace tuvo
