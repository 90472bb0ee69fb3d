#pragma once

#include <QString>

#include <exception>

namespace tuvo {

// A refused or failed tool call; the message is the whole sentence the assistant reads.
class ToolError final : public std::exception {
public:
  explicit ToolError(QString message) : m_message(std::move(message)) {}
  [[nodiscard]] const QString &message() const noexcept { return m_message; }
  [[nodiscard]] const char *what() const noexcept override { return "tool error"; }

private:
  QString m_message;
};

}  // namespace tuvo
