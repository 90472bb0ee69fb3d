#pragma once

// The one status glyph of voice notes: a spinning ring while busy, else pause, play or what
// keeps the recording from playing.

#include "voice/voice_player.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace tuvo {

class SpinnerClock;

struct IconGlyph;

// The glyph shown when not busy; null for a problem without a glyph of its own.
[[nodiscard]] const IconGlyph *voiceStatusGlyphFor(bool playing, std::optional<VoicePlaybackFailure> problem);

class VoiceStatusGlyph final : public QWidget {
  Q_OBJECT

public:
  VoiceStatusGlyph(double size, QColor colour, QWidget *parent = nullptr);
  void setState(bool playing, bool busy, std::optional<VoicePlaybackFailure> problem);
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] const IconGlyph *glyph() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  double m_size;
  QColor m_colour;
  bool m_playing = false;
  bool m_busy = false;
  std::optional<VoicePlaybackFailure> m_problem;
  SpinnerClock *m_spin;
};

}  // namespace tuvo
