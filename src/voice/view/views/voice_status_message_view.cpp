/*
 * Shows a short status message with an optional spinner, detail line and action button. The view
 * is built once from a VoiceStatusMessage, and the widgets it leaves out stay null behind their
 * getters. The spinner takes its motion from a shared clock object: showing the ring decides
 * whether motion is wanted, and painting turns the clock's angle into a ring fraction.
 */
#include "voice/view/views/voice_status_message_view.h"

#include "kit/views/progress_ring.h"
#include "kit/views/popover_card.h"
#include "kit/views/spinner_clock.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/views/voice_page_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tuvo {

SpinnerRing::SpinnerRing(QWidget *parent)
    : QWidget(parent), m_clock(new SpinnerClock(this, std::chrono::milliseconds(1600))) {
  setScaledFixedSize(*this, 14, 14);
}

bool SpinnerRing::running() const { return m_clock->running(); }

// With animations off the ring stands still at a quarter.
double SpinnerRing::value() const { return m_clock->wanted() ? m_clock->angle() / 360 * 0.95 : 0.25; }

void SpinnerRing::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The animation setting is read at each show, so a change made while the ring is visible takes
  // effect the next time it is shown.
  m_clock->setWanted(!animationsDisabled(this));
}

void SpinnerRing::paintEvent(QPaintEvent *) {
  m_clock->painted();
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  // At 180 degrees value() gives 180 / 360 * 0.95 = 0.475, and the factor keeps the ring from
  // closing fully.
  ProgressRing::paint(p, QRectF(rect()), value(), theme.border.toQColor(), theme.accent.toQColor());
}

VoiceStatusMessageView::VoiceStatusMessageView(const VoiceStatusMessage &message, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("voice-status"));
  const UiTheme &theme = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 22, 14, 22, 20);
  column->setSpacing(0);
  auto *line = new QHBoxLayout;
  setScaledSpacing(*line, 8);
  if (message.busy) {
    m_spinner = new SpinnerRing(this);
    line->addWidget(m_spinner, 0, Qt::AlignVCenter);
  }
  m_text = new QLabel(message.text, this);
  setVoicePageFont(*m_text, 13.5);
  m_text->setWordWrap(true);
  setLabelColour(m_text, theme.textSecondary.toQColor());
  line->addWidget(m_text, 1);
  column->addLayout(line);
  if (message.detail) {
    addScaledSpacing(*column, 4);
    auto *detail = new QLabel(*message.detail, this);
    detail->setObjectName(QStringLiteral("voice-status-detail"));
    setVoicePageFont(*detail, 12);
    detail->setWordWrap(true);
    setLabelColour(detail, theme.textMuted.toQColor());
    column->addWidget(detail);
  }
  // A label without a callback gives no button, so the copied action is known to be callable when
  // clicked.
  if (message.actionLabel && message.action) {
    addScaledSpacing(*column, 10);
    m_button = new QPushButton(*message.actionLabel, this);
    m_button->setObjectName(QStringLiteral("voice-status-action"));
    const auto action = message.action;
    connect(m_button, &QPushButton::clicked, this, [action] { action(); });
    column->addWidget(m_button, 0, Qt::AlignLeft);
  }
  // The stretch takes the spare height and keeps the message at the top.
  column->addStretch(1);
}

}  // namespace tuvo
