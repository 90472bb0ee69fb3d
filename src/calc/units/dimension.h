#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace tuvo {

// Exponents of the ten base quantities; only the named slots are used by the table.
class Dimension {
public:
  static constexpr int kSlots = 10;
  enum Slot { Length = 0, Mass = 1, Time = 2, Temperature = 4, Data = 7, Currency = 8, Angle = 9 };

  constexpr Dimension() = default;
  [[nodiscard]] static constexpr Dimension base(int slot, int exponent = 1) {
    Dimension d;
    d.m_e[static_cast<std::size_t>(slot)] = exponent;
    return d;
  }
  [[nodiscard]] static constexpr Dimension derived(std::initializer_list<std::pair<int, int>> exponents) {
    Dimension d;
    for (auto [slot, exponent] : exponents) d.m_e[static_cast<std::size_t>(slot)] = exponent;
    return d;
  }

  [[nodiscard]] constexpr int exponent(int slot) const { return m_e[static_cast<std::size_t>(slot)]; }
  [[nodiscard]] constexpr bool isDimensionless() const {
    for (int e : m_e)
      if (e != 0) return false;
    return true;
  }
  // this + other × times: the dimension of a product term by term.
  [[nodiscard]] constexpr Dimension plus(const Dimension &other, int times) const {
    Dimension d = *this;
    for (std::size_t i = 0; i < m_e.size(); ++i) d.m_e[i] += other.m_e[i] * times;
    return d;
  }
  constexpr bool operator==(const Dimension &) const = default;

private:
  std::array<int, kSlots> m_e{};
};

}  // namespace tuvo
