#pragma once

#include <QString>
#include <QUnhandledException>

#include <exception>
#include <string>

namespace tuvo {

// The common shape of a thrown failure: a kind the asking screen maps to a sentence,
// and a message for the log. Each subsystem derives its own with its own kind enum.
template <typename Kind>
class Error : public std::exception {
public:
  Error(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)), m_what(m_message.toStdString()) {}

  [[nodiscard]] Kind kind() const noexcept { return m_kind; }
  [[nodiscard]] const QString &message() const noexcept { return m_message; }
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  Kind m_kind;
  QString m_message;
  std::string m_what;
};

// The message of a failure, looking through the wrapper a worker thread's future puts
// around what it threw.
inline QString failureText(const std::exception &e) {
  if (const auto *wrapped = dynamic_cast<const QUnhandledException *>(&e); wrapped && wrapped->exception()) {
    try {
      std::rethrow_exception(wrapped->exception());
    } catch (const std::exception &inner) {
      return QString::fromUtf8(inner.what());
    } catch (...) {
    }
  }
  return QString::fromUtf8(e.what());
}

}  // namespace tuvo
