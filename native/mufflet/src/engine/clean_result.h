#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "engine/clean_error.h"

namespace tuvo::mufflet {

// The outcome of a step of the cleaning that yields nothing: empty on success.
using CleanStatus = std::optional<CleanError>;

// The outcome of a step of the cleaning that yields a value: the value or the error.
template <typename T>
class CleanResult {
public:
  CleanResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}           // NOLINT
  CleanResult(CleanError error) : m_state(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  [[nodiscard]] bool ok() const { return m_state.index() == 0; }
  [[nodiscard]] T &value() { return std::get<0>(m_state); }
  [[nodiscard]] const T &value() const { return std::get<0>(m_state); }
  [[nodiscard]] const CleanError &error() const { return std::get<1>(m_state); }

private:
  std::variant<T, CleanError> m_state;
};

}  // namespace tuvo::mufflet
