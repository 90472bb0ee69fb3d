#include "editor/note/views/voice_status_glyph.h"

#include "kit/icon_glyph.h"
#include "kit/views/glyph_icon.h"

#include <QPainter>
#include <QVariantAnimation>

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
  const int side = int(std::ceil(size));
  setFixedSize(side, side);
  m_spin = new QVariantAnimation(this);
  m_spin->setStartValue(0.0);
  m_spin->setEndValue(360.0);
  m_spin->setDuration(900);
  m_spin->setLoopCount(-1);
  connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void VoiceStatusGlyph::setState(bool playing, bool busy, std::optional<VoicePlaybackFailure> problem) {
  m_playing = playing;
  m_problem = problem;
  if (busy != m_busy) {
    m_busy = busy;
    if (busy)
      m_spin->start();
    else
      m_spin->stop();
  }
  update();
}

const IconGlyph *VoiceStatusGlyph::glyph() const { return m_busy ? nullptr : voiceStatusGlyphFor(m_playing, m_problem); }

void VoiceStatusGlyph::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_busy) {
    const double side = 0.8 * m_size;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(QPen(m_colour, 1.75, Qt::SolidLine, Qt::RoundCap));
    const double angle = m_spin->currentValue().isValid() ? m_spin->currentValue().toDouble() : 0.0;
    p.drawArc(ring, int(-angle * 16), 270 * 16);
    return;
  }
  if (const IconGlyph *g = glyph()) paintGlyph(p, *g, QRectF(0, 0, m_size, m_size), m_colour);
}

}  // namespace tuvo
