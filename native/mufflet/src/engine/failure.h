#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/tensor.h"

namespace tuvo::mufflet {

// A failure of the engine: one short English text. Inside the engine it travels as an
// exception so that the operators read as straight-line code; every public entry point
// turns it into an Expected before it leaves.
class EngineFailure : public std::exception {
public:
  explicit EngineFailure(std::string text) : m_text(std::move(text)) {}
  [[nodiscard]] const char *what() const noexcept override { return m_text.c_str(); }
  [[nodiscard]] const std::string &text() const { return m_text; }

private:
  std::string m_text;
};

[[noreturn]] inline void fail(std::string text) {
  throw EngineFailure(std::move(text));
}

// The result of a public engine call: a value or the failure text.
template <typename T>
class Expected {
public:
  Expected(T value) : m_state(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Expected failure(std::string text) { return Expected(Tag{}, std::move(text)); }

  [[nodiscard]] bool ok() const { return m_state.index() == 0; }
  [[nodiscard]] T &value() { return std::get<0>(m_state); }
  [[nodiscard]] const T &value() const { return std::get<0>(m_state); }
  [[nodiscard]] const std::string &error() const { return std::get<1>(m_state); }

private:
  struct Tag {};
  Expected(Tag, std::string text) : m_state(std::in_place_index<1>, std::move(text)) {}
  std::variant<T, std::string> m_state;
};

// Runs fn, catching engine failures into the Expected.
template <typename Fn>
auto catch_failure(Fn &&fn) -> Expected<std::invoke_result_t<Fn>> {
  using T = std::invoke_result_t<Fn>;
  try {
    return Expected<T>(fn());
  } catch (const EngineFailure &f) {
    return Expected<T>::failure(f.text());
  }
}

namespace detail {
inline std::string piece(const std::string &s) {
  return s;
}
inline std::string piece(std::string_view s) {
  return std::string(s);
}
inline std::string piece(const char *s) {
  return s;
}
inline std::string piece(const Shape &s) {
  return shape_text(s);
}
template <typename N>
requires std::is_integral_v<N> std::string piece(N n) {
  return std::to_string(n);
}
}  // namespace detail

// Fills the {} places of a message template in order.
template <typename... Args>
std::string fill(std::string_view templ, const Args &...args) {
  const std::string pieces[] = {detail::piece(args)..., std::string()};
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] == '{' && i + 1 < templ.size() && templ[i + 1] == '}' && next < sizeof...(Args)) {
      out += pieces[next++];
      ++i;
    } else {
      out += templ[i];
    }
  }
  return out;
}

}  // namespace tuvo::mufflet
