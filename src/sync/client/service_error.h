#pragma once

// The failures of the service clients. Callers branch on the kind (signed out, unreachable,
// refused, outdated, keys reset); anything that is not a ServiceError is a programming error
// and passes through unchanged.
#include "core/json/json_value.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace tuvo::sync {

class ServiceError : public std::exception {
public:
  explicit ServiceError(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
  [[nodiscard]] const QString &message() const noexcept { return m_message; }
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  QString m_message;
  std::string m_what;
};

// No session token, or the server rejected it.
class SignedOutError : public ServiceError {
public:
  using ServiceError::ServiceError;
};

// Not reached, too slow, stalled, or answered 429 / 5xx. `answered` is true only for such an
// answer of a request core; `status` is set only by the sync server's core.
class UnreachableError : public ServiceError {
public:
  explicit UnreachableError(QString message, std::optional<int> status = std::nullopt, bool answered = false)
      : ServiceError(std::move(message)), m_status(status), m_answered(answered) {}
  [[nodiscard]] std::optional<int> status() const noexcept { return m_status; }
  [[nodiscard]] bool answered() const noexcept { return m_answered; }

private:
  std::optional<int> m_status;
  bool m_answered;
};

// A reply that could not be used, or a request that broke a limit checked before sending.
class BadReplyError : public ServiceError {
public:
  using ServiceError::ServiceError;
};

// The server refused with a status of 400 or more; callers compare `code`.
class ServerRefusal : public BadReplyError {
public:
  ServerRefusal(int status, QString code, json::Object body = {})
      : BadReplyError(QString::number(status) + u' ' + code), m_status(status), m_code(std::move(code)),
        m_body(std::move(body)) {}
  [[nodiscard]] int status() const noexcept { return m_status; }
  [[nodiscard]] const QString &code() const noexcept { return m_code; }
  [[nodiscard]] const json::Object &body() const noexcept { return m_body; }

private:
  int m_status;
  QString m_code;
  json::Object m_body;
};

class OutdatedClientError : public ServiceError {
public:
  OutdatedClientError() : ServiceError(QStringLiteral("Please update Tuvo Notes to keep your notes in sync.")) {}
};

class EncryptionResetError : public ServiceError {
public:
  EncryptionResetError() : ServiceError(QStringLiteral("encryption was reset")) {}
};

}  // namespace tuvo::sync
