#pragma once

#include <QLineF>
#include <QList>

#include <cstdint>
#include <optional>

namespace tuvo {

// The notepad texture's specks for an area: the same strokes on every paint of the same size.
[[nodiscard]] int notepadSpeckCount(double width, double height);
[[nodiscard]] QList<QLineF> notepadSpecks(double width, double height);

// The y of each ruled line (where its 0.7 px stroke is centred) from the top of the area; the
// lines sit under the text lines and move with the scroll.
[[nodiscard]] QList<double> ruledLineYs(double height, double lineHeight, double topOffset,
                                        std::optional<double> scroll);

// Uniform values in [0, 1) from a fixed seed (a 32-bit mixing generator).
class PaperRandom {
public:
  explicit PaperRandom(std::uint32_t seed) : m_state(seed) {}
  double next();

private:
  std::uint32_t m_state;
};

}  // namespace tuvo
