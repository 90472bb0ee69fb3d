/*
 * Shows the state of voice playback as one small widget that lets the mouse through. setState
 * stores the flags and asks for a repaint; paintEvent then draws an arc at the clock's angle or
 * the picture chosen by voiceStatusGlyphFor. Busy outranks playing, and playing outranks a
 * problem.
 */
#include "editor/note/views/voice_status_glyph.h"

#include "kit/icon_glyph.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/spinner_clock.h"

#include <QPainter>

#include <cmath>

namespace tuvo {

const IconGlyph *voiceStatusGlyphFor(bool playing, std::optional<VoicePlaybackFailure> problem) {
  if (playing) return &iconPause();
  if (!problem) return &iconPlay();
  switch (*problem) {
    case VoicePlaybackFailure::notDownloaded:
      return &iconCloudOff();
    case VoicePlaybackFailure::unreadable:
      return &iconWarning();
  }
  return nullptr;
}

VoiceStatusGlyph::VoiceStatusGlyph(double size, QColor colour, QWidget *parent)
    : QWidget(parent), m_size(size), m_colour(colour) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Rounded up so that a fractional size is not cut: 17.5 gives 18 pixels.
  const int side = int(std::ceil(size));
  setFixedSize(side, side);
  m_spin = new SpinnerClock(this, std::chrono::milliseconds(900));
}

void VoiceStatusGlyph::setState(bool playing, bool busy, std::optional<VoicePlaybackFailure> problem) {
  m_playing = playing;
  m_problem = problem;
  // The clock is told only of changes, not of each repeated call.
  if (busy != m_busy) {
    m_busy = busy;
    m_spin->setWanted(busy);
  }
  update();
}

const IconGlyph *VoiceStatusGlyph::glyph() const { return m_busy ? nullptr : voiceStatusGlyphFor(m_playing, m_problem); }

void VoiceStatusGlyph::paintEvent(QPaintEvent *) {
  m_spin->painted();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_busy) {
    const double side = 0.8 * m_size;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(QPen(m_colour, 1.75, Qt::SolidLine, Qt::RoundCap));
    const double angle = m_spin->angle();
    // Qt counts sixteenths of a degree, counter-clockwise: 270 * 16 is three quarters of a ring,
    // and the minus turns it clockwise as the angle grows.
    p.drawArc(ring, int(-angle * 16), 270 * 16);
    return;
  }
  if (const IconGlyph *g = glyph()) paintGlyph(p, *g, QRectF(0, 0, m_size, m_size), m_colour);
}

}  // namespace tuvo
