/*
 * Gives each error its caller-facing text and builds errors of a fixed kind from a plain string,
 * with io_text supplying the wording for a system error number.
 */
#include "engine/clean_error.h"

#include <cstring>

namespace tuvo::mufflet {

std::string CleanError::caller_text() const {
  switch (m_kind) {
    case ErrorKind::Cancelled:
      return "cancelled";
    case ErrorKind::Model:
      return "model: " + m_message;
    case ErrorKind::Input:
      return "input: " + m_message;
    case ErrorKind::Output:
      return "output: " + m_message;
    // Leaves the switch for the shared return, which passes the message on without a prefix.
    case ErrorKind::Other:
      break;
  }
  return m_message;
}

std::string io_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r may return a static string instead of filling the buffer.
  const char *text = strerror_r(error_number, buffer, sizeof buffer);
  // The text is copied into a string here, while buffer, which it may point into, still exists.
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

CleanError error_from_io_input(std::string text) {
  return {ErrorKind::Input, std::move(text)};
}
CleanError error_from_io_output(std::string text) {
  return {ErrorKind::Output, std::move(text)};
}
CleanError error_from_fft(std::string text) {
  return {ErrorKind::Other, std::move(text)};
}

}  // namespace tuvo::mufflet
