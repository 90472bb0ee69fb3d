/*
 * Computes a confetti burst as plain data, with no painting and no state kept between calls.
 * makeConfetti() deals the particles once from the origin, and confettiPieceAt() then turns one
 * particle and a progress from 0 to 1 into the shape to draw. Both need the same origin, since a
 * particle holds only an angle and a distance from it.
 */
#include "kit/celebration.h"

#include "kit/theme/ui_theme.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <random>

namespace tuvo {

std::chrono::milliseconds celebrationDuration(bool finale) {
  return std::chrono::milliseconds(finale ? 1150 : 620);
}

QString celebrationKey(bool finale) {
  return finale ? QStringLiteral("celebration-finale") : QStringLiteral("celebration-burst");
}

bool shouldShowCelebration(bool hasOverlay, bool animationsDisabled) { return hasOverlay && !animationsDisabled; }

std::array<Colour, 3> celebrationColours(const UiTheme &theme, const Colour &accent) {
  return {theme.confettiColour, accent, theme.textSecondary};
}

QList<ConfettiParticle> makeConfetti(QPointF origin, bool finale, const std::array<Colour, 3> &colours) {
  // A fixed seed for the hash keeps a burst the same from run to run.
  std::mt19937 generator(static_cast<std::uint32_t>(qHashMulti(0, origin.x(), origin.y())));
  // The top 24 bits over 2^24 give a value from 0 up to, but not including, 1.
  const auto uniform = [&generator] { return static_cast<double>(generator() >> 8) / 16777216.0; };
  const int count = finale ? 18 : 11;
  const double reach = finale ? 66 : 42;
  QList<ConfettiParticle> particles;
  particles.reserve(count);
  for (int i = 0; i < count; ++i) {
    // The six draws keep this order; swapping or dropping one changes the burst an origin gives.
    const double r1 = uniform();
    const double r2 = uniform();
    const double r3 = uniform();
    const double r4 = uniform();
    const double r5 = uniform();
    const double r6 = uniform();
    ConfettiParticle p;
    // Straight up, since y grows downward, give or take 1.05 radians.
    p.angle = (r1 - 0.5) * 2.1 - std::numbers::pi / 2;
    p.distance = r2 * reach + 46;
    p.size = r3 * 1.9 + 2.2;
    p.spin = (r4 - 0.5) * 7;
    p.colour = colours[static_cast<std::size_t>(i % 3)];
    p.delay = r5 * 0.12;
    p.phase = r6 * 2 * std::numbers::pi;
    particles.append(p);
  }
  return particles;
}

std::optional<ConfettiPiece> confettiPieceAt(const ConfettiParticle &particle, QPointF origin, double progress) {
  // A delay of 1 or more would never start; guard the division.
  const double span = 1 - particle.delay;
  const double t = span > 0 ? std::clamp((progress - particle.delay) / span, 0.0, 1.0) : 0.0;
  if (t <= 0) return std::nullopt;
  // Lies between 0 and 0.9, so the width below swings from 0.1 to 1 times the size and never
  // vanishes.
  const double flip = std::abs(std::cos(particle.phase + 11 * t) * 0.9);
  ConfettiPiece piece;
  // Full until halfway, then a linear fade: t = 0.75 gives 0.5.
  piece.opacity = t < 0.5 ? 1.0 : 1 - (t - 0.5) * 2;
  // The t² term on y is the fall: about 24 at t = 0.5 and 95 at the end.
  piece.centre = QPointF(origin.x() + std::cos(particle.angle) * particle.distance * t,
                         origin.y() + std::sin(particle.angle) * particle.distance * t + 95 * t * t);
  piece.rotation = particle.spin * t;
  piece.width = (flip + 0.1) * particle.size;
  piece.height = 1.7 * particle.size;
  piece.colour = particle.colour;
  return piece;
}

}  // namespace tuvo
