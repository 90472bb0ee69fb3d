#pragma once

#include "core/error.h"

namespace tuvo::crypto {

enum class CryptoErrorKind {
  InvalidArgument,  // a key or parameter of the wrong size or range
  Facility,         // the cryptography library refused or failed
};

// A failure of the cryptography facility. Callers pass it on unchanged; readers and
// openers never raise it (they give nothing instead).
class CryptoError : public Error<CryptoErrorKind> {
public:
  CryptoError(CryptoErrorKind kind, QString message, QString argumentName = {}, qint64 value = 0)
      : Error(kind, std::move(message)), m_argumentName(std::move(argumentName)), m_value(value) {}

  [[nodiscard]] const QString &argumentName() const noexcept { return m_argumentName; }
  [[nodiscard]] qint64 value() const noexcept { return m_value; }

private:
  QString m_argumentName;
  qint64 m_value;
};

}  // namespace tuvo::crypto
