/*
 * Computes the pattern of the notepad background as plain numbers, without painting. Specks come
 * from a generator that starts from the same seed on each call, so their shape depends on the size
 * alone. The ruled lines are worked out separately from the line height and the scroll.
 */
#include "ui/sidebar/paper_layout.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {
constexpr std::uint32_t kPaperSeed = 2525143218u;
}  // namespace

// Advances the state, then mixes a copy of it. Dividing by 2^32 keeps the largest 32-bit result
// below 1.
double PaperRandom::next() {
  // mulberry32
  m_state += 0x6D2B79F5u;
  std::uint32_t t = m_state;
  t = (t ^ (t >> 15)) * (t | 1u);
  t ^= t + (t ^ (t >> 7)) * (t | 61u);
  t ^= t >> 14;
  return double(t) / 4294967296.0;
}

// One speck per 7600 square pixels, held to 20 to 150: 800 by 600 gives 480000 / 7600, rounded to
// 63. An empty area gives 0, not the minimum.
int notepadSpeckCount(double width, double height) {
  if (width <= 0 || height <= 0) return 0;
  return std::clamp(int(std::lround(width * height / 7600.0)), 20, 150);
}

QList<QLineF> notepadSpecks(double width, double height) {
  QList<QLineF> specks;
  const int count = notepadSpeckCount(width, height);
  specks.reserve(count);
  PaperRandom random(kPaperSeed);
  for (int i = 0; i < count; ++i) {
    // Each speck takes four values in a fixed order, as named statements because C++ leaves the
    // evaluation order of function arguments open. Another order or an extra draw would change the
    // whole pattern.
    const double r1 = random.next();
    const double r2 = random.next();
    const double r3 = random.next();
    const double r4 = random.next();
    const QPointF from(r1 * width, r2 * height);
    const double length = 1.2 + 3.8 * r3;
    // The angle stays within a quarter radian of horizontal, so the strokes lie nearly flat.
    const double angle = (r4 - 0.5) * 0.5;
    specks << QLineF(from, from + QPointF(std::cos(angle) * length, std::sin(angle) * length));
  }
  return specks;
}

QList<double> ruledLineYs(double height, double lineHeight, double topOffset, std::optional<double> scroll) {
  QList<double> ys;
  if (height <= 0 || lineHeight <= 0) return ys;
  double y = topOffset + lineHeight - scroll.value_or(0);
  // Lines scrolled off the top are skipped in one step. With line height 24, offset 10 and scroll
  // 50, y starts at -16 and moves up one line to 8, giving 7.5, 31.5 and so on.
  if (y < 0) y += std::ceil(-y / lineHeight) * lineHeight;
  for (; y < height; y += lineHeight) ys << y - 0.5;
  return ys;
}

}  // namespace tuvo
