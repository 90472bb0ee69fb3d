/*
 * Defines a buffer template with a push for rvalues, and a main that pushes one int and makes its
 * exit status from empty().
 */
#include <memory>
#include <string_view>
#include "widget.h"

namespace ui {

template <typename T, std::size_t N = 4>
class RingBuffer final : public Base<T> {
public:
  explicit RingBuffer(int capacity) noexcept : m_capacity(capacity) {}
  [[nodiscard]] constexpr bool empty() const { return m_size == 0; }
  void push(T &&value) override;
  auto begin() -> T * { return m_data.get(); }

private:
  std::unique_ptr<T[]> m_data;
  int m_capacity = 0, m_size{0};
};

template <typename T, std::size_t N>
void RingBuffer<T, N>::push(T &&value) {
  static_assert(N > 0, "N must be positive");
  auto raw = R"(raw "string" \n)";
  auto lambda = [this, &value](int x) mutable { return x * 2; };
  // For a T that is not integral the branch is discarded at compile time: nothing is stored and
  // m_size stays as it was.
  if constexpr (std::is_integral_v<T>) {
    m_data[m_size++ % m_capacity] = std::move(value);
  }
  const char16_t *wide = u"wide";
  std::string_view sv = "view"sv;
  // The digit separator has no effect on the value: bin is 170.
  float f = 3.14f; long l = 42L; int bin = 0b1010'1010;
  std::cout << raw << wide << sv << f << l << bin << lambda(1) << std::endl;
}

}  // namespace ui

int main() {
  ui::RingBuffer<int> rb(8);
  rb.push(1);
  return rb.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}
