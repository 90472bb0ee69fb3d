/*
 * Shows a running voice recording as a bar and passes button presses out through callbacks. The
 * recorder's changed signal leads to refresh, then setState, which stores the state, feeds the
 * level history and calls layoutRow. From that one stored state layoutRow fills the dot, the
 * labels, the meter and the controls, so they cannot disagree. A resize runs layoutRow again,
 * because the width decides whether the status stands beside the meter or inside it. The child
 * widgets keep only what they paint and never touch the recorder.
 */
#include "ui/home/views/recording_bar.h"

#include "core/text/formatters.h"
#include "ui/home/views/home_view_helpers.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/small_icon_button.h"
#include "kit/theme/font_library.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/recorder/voice_recorder.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace tuvo {

namespace {

constexpr int kRecordingStatusMaxWidth = 150;

// Blends each channel, alpha included, in a straight line: t of 0 gives a and 1 gives b. Results
// are cut to whole numbers, so a channel going from 100 to 200 at 0.25 becomes 125.
QColor mixColours(const QColor &a, const QColor &b, double t) {
  const auto ch = [t](int x, int y) { return int(x + (y - x) * t); };
  return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()), ch(a.alpha(), b.alpha()));
}

void recordingLabelColour(QLabel *label, const QColor &colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

}  // namespace

// ---- the dot

RecordingDot::RecordingDot(QWidget *parent) : QWidget(parent), m_grow(new QVariantAnimation(this)) {
  // The box is larger than the biggest dot, which is 8 + 3 = 11 across, so the growing circle is
  // never cut off.
  setScaledFixedSize(*this, 14, 14);
  m_grow->setDuration(100);
  m_grow->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_diameter = v.toDouble();
    update();
  });
}

// While live, level 0.5 aims for a diameter of 9.5 and anything from 1.0 up for 11; when not live
// the target is 8 whatever the level.
void RecordingDot::setLevel(double level, bool live) {
  const double target = live ? 8 + 3 * std::clamp(level, 0.0, 1.0) : 8;
  const bool liveChanged = live != m_live;
  m_live = live;
  // The colour depends on live alone. Going live at level 0 keeps the target at 8 and returns just
  // below, so the repaint has to be asked for here.
  if (liveChanged) update();
  if (target == m_target) return;
  m_target = target;
  m_grow->stop();
  // Growth starts from the diameter now on screen, not from the old target, so a level that
  // changes in mid-animation causes no jump.
  m_grow->setStartValue(m_diameter);
  m_grow->setEndValue(target);
  m_grow->start();
}

void RecordingDot::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_live ? ui.accent.toQColor() : ui.textMuted.toQColor());
  const QPointF centre = QRectF(rect()).center();
  p.drawEllipse(centre, m_diameter / 2, m_diameter / 2);
}

// ---- the level meter

RecordingWaveform::RecordingWaveform(QWidget *parent)
    : QWidget(parent), m_levels(RecordingLevels::kCount, 0.0), m_tintAnimation(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("recording-waveform"));
  setScaledFixedHeight(*this, 24);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_tintAnimation->setDuration(160);
  connect(m_tintAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_tint = v.toDouble();
    update();
  });
}

void RecordingWaveform::setInputs(const QList<double> &levels, bool live, bool saving, bool silent,
                                  const QString &status, bool compact) {
  // This compares with the previous m_live and so must come before the assignments below. Only a
  // real change starts the fade; restarting it on each level update would keep the tint from
  // settling.
  if (live != m_live) {
    m_tintAnimation->stop();
    m_tintAnimation->setStartValue(m_tint);
    m_tintAnimation->setEndValue(live ? 1.0 : 0.0);
    m_tintAnimation->start();
  }
  m_levels = levels;
  m_live = live;
  m_saving = saving;
  m_compact = compact;
  m_status = status;
  // Saving covers the meter at any width. Otherwise only a compact bar does, when it is not live
  // or hears silence, because layoutRow hides the status label there. A wide paused bar therefore
  // has no overlay, and neither has a compact one that is live with sound.
  m_overlay = saving || (compact && (!live || silent));
  // A new copy of the levels on every build: the painter draws again.
  update();
}

void RecordingWaveform::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor neutral = ui.subtleFill().toQColor();
  const QColor tinted = ui.accent.withAlpha(0.12).toQColor();
  p.setPen(Qt::NoPen);
  p.setBrush(mixColours(neutral, tinted, m_tint));
  p.drawRoundedRect(box, 6, 6);

  // Bars from the middle line, one per level.
  const QColor barColour = m_live ? ui.accent.toQColor() : ui.textMuted.toQColor();
  p.setBrush(barColour);
  const int count = int(m_levels.size());
  const double inner = box.width() - 12;
  // An empty list gives a step of 0 instead of a division by zero. For a widget 120 wide, the box
  // is 119 and the inner width 107, so 40 levels get a step of 2.675; 0.55 of that is about 1.47,
  // and the bar is held to the minimum of 1.5.
  const double step = count > 0 ? inner / count : 0;
  const double barWidth = std::max(1.5, step * 0.55);
  const double mid = box.center().y();
  for (int i = 0; i < count; ++i) {
    const double level = std::clamp(m_levels[i], 0.0, 1.0);
    // Silence still draws a bar 2 high. In a widget 24 high the box is 23, so a full level reaches
    // 15 and half a level 7.5, spread evenly about the middle line.
    const double h = std::max(2.0, level * (box.height() - 8));
    const double x = box.left() + 6 + i * step + (step - barWidth) / 2;
    p.drawRoundedRect(QRectF(x, mid - h / 2, barWidth, h), barWidth / 2, barWidth / 2);
  }
  if (!m_overlay) return;
  // The overlay: a veil, a small ring while saving, and in a compact bar the status.
  p.setBrush(ui.surface.withAlpha(0.75).toQColor());
  p.drawRoundedRect(box, 6, 6);
  double x = box.left() + 8;
  if (m_saving) {
    p.setPen(QPen(ui.accent.toQColor(), 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This one
    // starts at twelve and runs 270 degrees clockwise, leaving the upper left quarter open.
    p.drawArc(QRectF(x, mid - 5, 10, 10), 90 * 16, -270 * 16);
    x += 16;
  }
  // A wide bar that is saving gets the veil and ring but no text here, since its status label is
  // visible beside the meter. After a ring, x has moved 16 along, so the text starts clear of it.
  if (m_compact) {
    p.setPen(ui.textSecondary.toQColor());
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    const QRectF area(x, box.top(), box.right() - x - 6, box.height());
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(m_status, Qt::ElideRight, int(area.width())));
  }
}

// ---- the stop button

StopRecordingButton::StopRecordingButton(std::function<void()> onStop, QWidget *parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("recording-stop"));
  setToolTip(QStringLiteral("Stop and keep recording"));
  setAccessibleName(QStringLiteral("Stop and keep recording"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setScaledFixedSize(*this, 32, 32);
  // The clicked signal also comes from the keyboard, as the button takes focus. An empty callback
  // makes a press do nothing.
  connect(this, &QAbstractButton::clicked, this, [onStop = std::move(onStop)] {
    if (onStop) onStop();
  });
}

void StopRecordingButton::enterEvent(QEnterEvent *event) {
  m_hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void StopRecordingButton::leaveEvent(QEvent *event) {
  m_hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void StopRecordingButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = ui.accent.toQColor();
  if (isDown()) {
    fill = fill.darker(130);
  } else if (m_hovered) {
    fill = fill.darker(115);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
  paintGlyph(p, iconStopSquare(), QRectF(rect()).adjusted(8, 8, -8, -8), ui.surface.toQColor());
}

// ---- the controls

RecordingControls::RecordingControls(RecordingActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_row(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("recording-controls"));
  m_row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*m_row, 4);
  // Builds the first toggle button. It works because m_held starts empty, which equals neither
  // true nor false, so the early return in setHeld is not taken.
  setHeld(false);
  auto *discard = new SmallIconButton(iconTrash(), QStringLiteral("Discard recording"), [this] {
    // The callback is copied before it runs, so the function object lives through the call even if
    // the call deletes these controls.
    if (const auto discardNow = m_actions.discard) discardNow();
  }, this);
  discard->setObjectName(QStringLiteral("recording-discard"));
  m_row->addWidget(discard);
  m_row->addWidget(new StopRecordingButton([this] {
    if (const auto stop = m_actions.stopAndKeep) stop();
  }, this));
}

void RecordingControls::setHeld(bool pausedOrInterrupted) {
  // layoutRow calls this on every state and resize. Without the return, the button would be
  // replaced between a press and its release, and the click would be lost.
  if (m_held == pausedOrInterrupted) return;
  m_held = pausedOrInterrupted;
  // The action is fixed when the button is built, so icon, tooltip and effect change together by
  // replacing the whole button.
  std::function<void()> run = pausedOrInterrupted ? m_actions.resume : m_actions.pause;
  auto *button = new SmallIconButton(pausedOrInterrupted ? iconPlay() : iconPause(),
                                     pausedOrInterrupted ? QStringLiteral("Resume recording")
                                                         : QStringLiteral("Pause recording"),
                                     [run] {
                                       if (run) run();
                                     },
                                     this);
  button->setObjectName(QStringLiteral("recording-toggle"));
  if (m_toggle) {
    m_row->replaceWidget(m_toggle, button);
    // Later: the old button may be the one whose press changed the state.
    m_toggle->setObjectName(QString());
    // Out of the layout, the old button is still a child of this widget until the event loop
    // deletes it, so it has to be hidden now.
    m_toggle->hide();
    m_toggle->deleteLater();
  } else {
    m_row->insertWidget(0, button);
  }
  m_toggle = button;
}

QString RecordingControls::firstTooltip() const {
  return m_toggle ? m_toggle->toolTip() : QString();
}

// ---- the bar

RecordingBar::RecordingBar(VoiceRecorder &recorder, RecordingActions actions, std::function<double()> textScale,
                           QWidget *parent)
    : QWidget(parent), m_recorder(&recorder), m_textScale(std::move(textScale)) {
  setObjectName(QStringLiteral("recording-bar"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 16, 1, 12, 0);
  setScaledSpacing(*row, 10);
  m_dot = new RecordingDot(this);
  row->addWidget(m_dot, 0, Qt::AlignVCenter);
  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("recording-status"));
  setScaledMaximumWidth(*m_status, kRecordingStatusMaxWidth);
  setTextSize(m_status, 13);
  row->addWidget(m_status, 0, Qt::AlignVCenter);
  m_waveform = new RecordingWaveform(this);
  row->addWidget(m_waveform, 1, Qt::AlignVCenter);
  m_elapsed = new QLabel(this);
  m_elapsed->setObjectName(QStringLiteral("recording-elapsed"));
  setTextSize(m_elapsed, 13);
  // Tabular figures give all digits one width, so the label does not shift its neighbours as the
  // seconds count.
  m_elapsed->setFont(FontLibrary::fontFor(makeTextStyle(currentUiTheme(this).textSecondary, std::nullopt, 13, 400,
                                                       TextStyleOptions().tabularFigures())));
  row->addWidget(m_elapsed, 0, Qt::AlignVCenter);
  m_controls = new RecordingControls(std::move(actions), this);
  row->addWidget(m_controls, 0, Qt::AlignVCenter);
  connect(&recorder, &Observable::changed, this, &RecordingBar::refresh);
  // Picks up a recording that is already running, or hides the bar. It comes last because setState
  // can reach layoutRow, which uses all the child widgets.
  refresh();
}

QSize RecordingBar::sizeHint() const {
  // The scale is held between 1.0 and 1.4, and a missing callback counts as 1.0. A scale of 2.0
  // gives 48 * 1.4 = 67.2, so 67; a scale of 0.8 still gives 48.
  const double scale = std::clamp(m_textScale ? m_textScale() : 1.0, 1.0, 1.4);
  return {400, int(std::round(48 * scale))};
}

void RecordingBar::refresh() {
  // The guarded pointer turns null once the recorder is destroyed; the bar then hides just as it
  // does with no recording.
  VoiceRecorder *recorder = m_recorder.data();
  setState(recorder ? recorder->state() : std::nullopt);
}

void RecordingBar::setState(const std::optional<RecorderState> &state) {
  // Stored before the visibility changes, because showing the bar can deliver a resize event, and
  // layoutRow then reads m_state.
  m_state = state;
  setVisible(state.has_value());
  if (!state) return;
  setFixedHeight(sizeHint().height());
  // The history is fed here and not in layoutRow, so a resize adds no sample. It must come before
  // layoutRow, which hands the levels to the meter.
  m_levels.update(state->noteId, state->levelTick, state->level);
  layoutRow();
}

void RecordingBar::layoutRow() {
  // Resize events also arrive while nothing is being recorded.
  if (!m_state) return;
  const RecorderState &state = *m_state;
  const UiTheme &ui = currentUiTheme(this);
  const bool live = recordingIsLive(state);
  const bool isCompact = compact();
  const QString status = recordingStatusText(state);
  const QString elapsed = formatDuration(std::chrono::duration_cast<std::chrono::microseconds>(state.elapsed));
  m_dot->setLevel(state.level, live);
  m_status->setVisible(!isCompact);
  recordingLabelColour(m_status, live ? ui.text.toQColor() : ui.textSecondary.toQColor());
  QFont statusFont = m_status->font();
  // The weight is set before the text is measured: the heavier live font is wider, and eliding
  // with the old one would cut at the wrong place.
  statusFont.setWeight(live ? QFont::DemiBold : QFont::Normal);
  m_status->setFont(statusFont);
  m_status->setText(QFontMetrics(statusFont).elidedText(status, Qt::ElideRight, kRecordingStatusMaxWidth));
  m_waveform->setInputs(m_levels.levels(), live, state.saving, state.silent, status, isCompact);
  m_elapsed->setText(elapsed);
  recordingLabelColour(m_elapsed, ui.textSecondary.toQColor());
  m_controls->setVisible(!state.saving);
  // An interrupted recording offers Resume just as a paused one does. This runs even while the
  // controls are hidden for saving, so they hold the right button when they return.
  m_controls->setHeld(state.paused || state.interrupted);
  setAccessibleName(status + QStringLiteral(", ") + elapsed);
}

void RecordingBar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  layoutRow();
}

void RecordingBar::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.fillRect(rect(), ui.panelFill().toQColor());
  p.fillRect(QRect(0, 0, width(), 1), ui.borderSide().colour.toQColor());
}

}  // namespace tuvo
