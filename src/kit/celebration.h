#pragma once

#include "kit/theme/colour.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace tuvo {

class UiTheme;

struct ConfettiParticle {
  double angle = 0;     // radians
  double distance = 0;  // logical pixels
  double size = 0;      // logical pixels
  double spin = 0;      // radians per unit of progress
  Colour colour;
  double delay = 0;  // share of the animation before it starts, 0 … 0.12
  double phase = 0;  // radians
};

// One particle as drawn at a moment: a rounded rectangle (radius 1) centred on `centre`.
struct ConfettiPiece {
  QPointF centre;
  double rotation = 0;  // radians
  double width = 0;
  double height = 0;
  double opacity = 1;
  Colour colour;
};

[[nodiscard]] std::chrono::milliseconds celebrationDuration(bool finale);
// "celebration-finale" or "celebration-burst".
[[nodiscard]] QString celebrationKey(bool finale);
// Nothing is shown without an overlay or while the platform disables animations.
[[nodiscard]] bool shouldShowCelebration(bool hasOverlay, bool animationsDisabled);
// The particle colours in the order they are dealt.
[[nodiscard]] std::array<Colour, 3> celebrationColours(const UiTheme &theme, const Colour &accent);
// The same origin always gives the same burst.
[[nodiscard]] QList<ConfettiParticle> makeConfetti(QPointF origin, bool finale, const std::array<Colour, 3> &colours);
// Nothing while the particle has not started yet.
[[nodiscard]] std::optional<ConfettiPiece> confettiPieceAt(const ConfettiParticle &particle, QPointF origin,
                                                           double progress);

}  // namespace tuvo
