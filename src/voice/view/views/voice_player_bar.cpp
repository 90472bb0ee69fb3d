/*
 * Draws the playback controls for one recording and keeps them in step with a player that may be
 * busy with another. Clicks and scrubber gestures become calls on the player; its change signal
 * and position updates come back through refresh, which redraws from a fresh derive. The one piece
 * of playback state kept here is the fraction of a drag on a recording that isn't loaded. The
 * player is held weakly, so the methods that use it check for null first.
 */
#include "voice/view/views/voice_player_bar.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/spinner_clock.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/views/noise_removal_row.h"
#include "voice/view/views/waveform_scrubber.h"
#include "voice/view/voice_page_model.h"
#include "voice/voice_player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tuvo {

PlayerBarButton::PlayerBarButton(QWidget *parent) : QAbstractButton(parent) {
  setScaledFixedSize(*this, 36, 36);
  setCursor(Qt::PointingHandCursor);
  m_spin = new SpinnerClock(this, std::chrono::milliseconds(900));
  setLook(Look::play);
}

// Sets the icon, tooltip and accessible name together and asks for the spinner only while opening.
// The tips are indexed by the enum's value, so their order must match Look: opening is 2 and gives
// "Cancel".
void PlayerBarButton::setLook(Look look) {
  static const char *const tips[] = {"Play", "Pause", "Cancel", "Couldn't download. Try again",
                                     "Couldn't play this recording"};
  m_look = look;
  const QString tip = QString::fromUtf8(tips[static_cast<int>(look)]);
  setToolTip(tip);
  setAccessibleName(tip);
  m_spin->setWanted(look == Look::opening);
  update();
}

void PlayerBarButton::paintEvent(QPaintEvent *) {
  m_spin->painted();
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(underMouse() ? theme.hoverFill(theme.raisedFill()).toQColor() : theme.raisedFill().toQColor());
  p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  const QRectF icon(10, 10, 16, 16);
  const QColor ink = theme.text.toQColor();
  switch (m_look) {
    case Look::play: paintGlyph(p, iconPlay(), icon, ink); break;
    case Look::pause: paintGlyph(p, iconPause(), icon, ink); break;
    case Look::notDownloaded: paintGlyph(p, iconCloudOff(), icon, ink); break;
    case Look::unreadable: paintGlyph(p, iconWarning(), icon, ink); break;
    case Look::opening: {
      const double d = 16 * 0.8;
      const QRectF ring(18 - d / 2, 18 - d / 2, d, d);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(ink, 1.75, Qt::SolidLine, Qt::RoundCap));
      // Qt counts arc angles in sixteenths of a degree, anticlockwise. The minus sign makes a
      // growing angle turn the ring clockwise, and 270 * 16 draws three quarters of it.
      p.drawArc(ring, int(-m_spin->angle() * 16), 270 * 16);
      break;
    }
  }
}

PlaybackSpeedButton::PlaybackSpeedButton(QWidget *parent) : QAbstractButton(parent) {
  setToolTip(QStringLiteral("Playback speed"));
  setCursor(Qt::PointingHandCursor);
  setScaledFixedHeight(*this, 24);
  setText(playbackSpeedLabel(1.0));
}

// Measures with the same 12 px font that paintEvent draws with; if the two differ, the label may
// be cut off. Text 30 wide gives 46, while text 12 wide gives 28 and is raised to 36.
QSize PlaybackSpeedButton::sizeHint() const {
  QFont f = font();
  f.setPixelSize(12);
  return {std::max(36, QFontMetrics(f).horizontalAdvance(text()) + 16), 24};
}

void PlaybackSpeedButton::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme.border.toQColor(), 1));
  p.setBrush(underMouse() ? theme.hoverTint().toQColor() : QColor(Qt::transparent));
  // The half-pixel inset keeps the 1 px outline, which is centred on its path, wholly inside the
  // widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  QFont f = font();
  f.setPixelSize(12);
  p.setFont(f);
  p.setPen(theme.textSecondary.toQColor());
  p.drawText(rect(), Qt::AlignCenter, text());
}

VoicePlayerBar::VoicePlayerBar(Attachment recording, VoicePlayer &player, NoiseRemovalService *noise, QWidget *parent)
    : QWidget(parent), m_recording(std::move(recording)), m_player(&player) {
  auto *layout = new QHBoxLayout(this);
  setScaledMargins(*layout, 22, 8, 22, 8);
  layout->setSpacing(0);
  m_play = new PlayerBarButton(this);
  m_play->setObjectName(QStringLiteral("voice-play"));
  connect(m_play, &QAbstractButton::clicked, this, &VoicePlayerBar::togglePlay);
  m_scrubber = new WaveformScrubber({[this](double f) { onTap(f); }, [this](double f) { onDrag(f); },
                                     [this] { onDragEnd(); }},
                                    this);
  m_position = new QLabel(this);
  QFont f = m_position->font();
  f.setPixelSize(12);
  m_position->setFont(f);
  m_speed = new PlaybackSpeedButton(this);
  connect(m_speed, &QAbstractButton::clicked, this, [this] {
    // Only the player's speed is changed here; the button's label follows when refresh reads that
    // speed back.
    if (VoicePlayer *p = m_player.data()) p->setSpeed(nextPlaybackSpeed(p->speed()));
  });
  layout->addWidget(m_play);
  addScaledSpacing(*layout, 12);
  layout->addWidget(m_scrubber, 1);
  addScaledSpacing(*layout, 12);
  layout->addWidget(m_position);
  addScaledSpacing(*layout, 12);
  // Without a noise service there is no row and no gap for it, and noiseRow() returns null.
  if (noise) {
    m_noise = new NoiseRemovalRow(m_recording.hash(), *noise, this);
    layout->addWidget(m_noise);
    addScaledSpacing(*layout, 8);
  }
  layout->addWidget(m_speed);
  connect(&player, &VoicePlayer::changed, this, &VoicePlayerBar::refresh);
  // The position listener holds a weak pointer instead of this, so an update that arrives after
  // the bar is destroyed does nothing.
  QPointer<VoicePlayerBar> self(this);
  player.observablePosition().listen([self](const qint64 &) {
    if (VoicePlayerBar *bar = self.data()) bar->refresh();
  });
  refresh();
}

// Works out how the player's state applies to this recording by comparing keys with its hash.
// Position stays 0 unless the recording is the loaded one, so another recording's progress never
// shows here. Duration starts from the attachment, or 0 if it has no voice data, and the player's
// own figure replaces it once the recording is loaded and that figure is known.
VoicePlayerBar::Derived VoicePlayerBar::derive() const {
  Derived d;
  const VoicePlayer *p = m_player.data();
  const VoiceAttachment *v = m_recording.voice();
  d.duration = v ? v->durationMs : 0;
  if (!p) return d;
  const QString &hash = m_recording.hash();
  d.isCurrent = p->loadedKey() == hash;
  d.isPlaying = d.isCurrent && p->playing();
  d.isOpening = p->openingKey() == hash;
  if (d.isCurrent) {
    if (p->duration()) d.duration = *p->duration();
    d.position = p->position();
  }
  return d;
}

void VoicePlayerBar::refresh() {
  const VoicePlayer *p = m_player.data();
  if (!p) return;
  const Derived d = derive();
  const QString &hash = m_recording.hash();
  PlayerBarButton::Look look = PlayerBarButton::Look::play;
  // Playing wins over opening, and opening over a failure, so an earlier failure is not shown
  // while a new attempt is under way.
  if (d.isPlaying) {
    look = PlayerBarButton::Look::pause;
  } else if (d.isOpening) {
    look = PlayerBarButton::Look::opening;
  } else if (p->failedKey() == hash && p->failure()) {
    look = *p->failure() == VoicePlaybackFailure::notDownloaded ? PlayerBarButton::Look::notDownloaded
                                                                : PlayerBarButton::Look::unreadable;
  }
  // This runs on every position update, so the look is set only when it differs, sparing the
  // tooltip and spinner needless resets.
  if (look != m_play->look()) m_play->setLook(look);
  // A drag in progress overrides the real position. Otherwise 15000 of 60000 ms gives 0.25. A
  // duration below 1 leaves the fraction empty, which also avoids dividing by zero.
  std::optional<double> fraction = m_dragFraction;
  if (!fraction && d.isCurrent && d.duration >= 1) {
    fraction = std::clamp(double(d.position) / double(d.duration), 0.0, 1.0);
  }
  const qint64 shown = m_dragFraction ? qint64(std::llround(d.duration * *m_dragFraction)) : d.position;
  const QString text = formatDurationMs(shown) + QStringLiteral(" / ") + formatDurationMs(d.duration);
  m_position->setText(text);
  const VoiceAttachment *v = m_recording.voice();
  m_scrubber->setState(v && v->peaks ? *v->peaks : QByteArray(), fraction, formatDurationMs(shown));
  m_speed->setText(playbackSpeedLabel(p->speed()));
  // The size hint depends on the label's width, so the layout has to be told when the text may
  // have changed.
  m_speed->updateGeometry();
  m_speed->update();
  QPalette pal = m_position->palette();
  pal.setColor(QPalette::WindowText, currentUiTheme(this).textSecondary.toQColor());
  m_position->setPalette(pal);
}

// A recording that is still opening counts as playing, so a second press cancels it through pause
// instead of asking to play again.
void VoicePlayerBar::togglePlay() {
  VoicePlayer *p = m_player.data();
  if (!p) return;
  const Derived d = derive();
  if (d.isPlaying || d.isOpening) {
    p->pause();
  } else {
    p->play(m_recording.hash());
  }
}

void VoicePlayerBar::playFrom(qint64 positionMs) {
  if (VoicePlayer *p = m_player.data()) p->play(m_recording.hash(), positionMs);
}

// Seeks if this recording is loaded; otherwise starts it at the tapped point. A tap at 0.25 of
// 80000 ms gives 20000.
void VoicePlayerBar::onTap(double fraction) {
  VoicePlayer *p = m_player.data();
  if (!p) return;
  const Derived d = derive();
  const qint64 at = qint64(std::llround(d.duration * fraction));
  if (d.isCurrent) {
    p->seek(at);
  } else {
    playFrom(at);
  }
}

// Dragging the loaded recording seeks as the pointer moves. For one that isn't loaded, the
// fraction is only stored and previewed, and playback waits for onDragEnd.
void VoicePlayerBar::onDrag(double fraction) {
  VoicePlayer *p = m_player.data();
  if (!p) return;
  const Derived d = derive();
  if (d.isCurrent) {
    p->seek(qint64(std::llround(d.duration * fraction)));
  } else {
    m_dragFraction = fraction;
    refresh();
  }
}

void VoicePlayerBar::onDragEnd() {
  // No stored fraction means the drag already sought live, so nothing is left to do.
  if (!m_dragFraction) return;
  const double fraction = *m_dragFraction;
  // Cleared before playFrom, so that a refresh set off by that call shows the player's position
  // and not the finished drag.
  m_dragFraction.reset();
  playFrom(qint64(std::llround(derive().duration * fraction)));
  refresh();
}

}  // namespace tuvo
