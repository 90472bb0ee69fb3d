#pragma once

#include <cstdint>
#include <string>

namespace tuvo::mufflet {

// Status codes of tm_clean; the kinds of CleanError map onto 1..5.
enum class ErrorKind : int32_t { Cancelled = 1, Model = 2, Input = 3, Output = 4, Other = 5 };

// The one error type of the library: a kind and (but for Cancelled) a message.
class CleanError {
public:
  CleanError(ErrorKind kind, std::string message) : m_kind(kind), m_message(std::move(message)) {}
  [[nodiscard]] static CleanError cancelled() { return {ErrorKind::Cancelled, {}}; }

  [[nodiscard]] ErrorKind kind() const { return m_kind; }
  [[nodiscard]] int32_t status() const { return static_cast<int32_t>(m_kind); }
  [[nodiscard]] const std::string &message() const { return m_message; }
  // What tm_clean writes for the caller: "cancelled", "model: ...", "input: ...",
  // "output: ..." or the message unchanged.
  [[nodiscard]] std::string caller_text() const;

private:
  ErrorKind m_kind;
  std::string m_message;
};

// "No such file or directory (os error 2)": the system's text, then the number.
[[nodiscard]] std::string io_text(int error_number);

[[nodiscard]] CleanError error_from_io_input(std::string text);
[[nodiscard]] CleanError error_from_io_output(std::string text);
[[nodiscard]] CleanError error_from_fft(std::string text);

}  // namespace tuvo::mufflet
