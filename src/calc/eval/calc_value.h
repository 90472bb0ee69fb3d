#pragma once

#include "calc/eval/compound_unit.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace tuvo {

// The one failure of evaluation. The driver catches it and leaves the line without a result.
class CalcError : public std::exception {
public:
  explicit CalcError(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}
  [[nodiscard]] const QString &message() const noexcept { return m_message; }
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  QString m_message;
  std::string m_what;
};

enum class ResultKind { Number, Currency, Unit, Boolean, Other };
enum class NumericNotation { Decimal, Scientific, Binary, Octal, Hexadecimal };
enum class TemporalDisplay { Date, Time, DateTime };

struct BooleanValue {
  bool value = false;
};
struct TextValue {
  QString text;
};
struct PercentValue {
  double fraction = 0;
};
struct Quantity {
  double value = 0;
  CompoundUnit unit;
  int decimals = 0;
  int minDecimals = 0;
};
struct DateTimeValue {
  qint64 micros = 0;  // since the epoch, UTC
  std::optional<QString> zone;
  TemporalDisplay display = TemporalDisplay::DateTime;
};
struct NotationValue {
  double value = 0;
  NumericNotation notation = NumericNotation::Decimal;
};
struct NumberValue {
  double value = 0;
  int decimals = 0;
  int minDecimals = 0;
};

// An immutable calculator value of one of seven kinds.
class CalcValue {
public:
  using Variant =
      std::variant<NumberValue, Quantity, PercentValue, BooleanValue, NotationValue, DateTimeValue, TextValue>;

  CalcValue() = default;
  template <typename T>
  CalcValue(T v) : m_v(std::move(v)) {}  // NOLINT: implicit from every kind

  template <typename T>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<T>(m_v);
  }
  template <typename T>
  [[nodiscard]] const T &as() const {
    return std::get<T>(m_v);
  }
  template <typename T>
  [[nodiscard]] const T *get() const {
    return std::get_if<T>(&m_v);
  }
  [[nodiscard]] const Variant &variant() const { return m_v; }

private:
  Variant m_v;
};

[[nodiscard]] NumberValue number(double value, int decimals = 0, int minDecimals = 0);

[[nodiscard]] double toNumber(const CalcValue &v);
[[nodiscard]] bool isTruthy(const CalcValue &v);
[[nodiscard]] ResultKind kind(const CalcValue &v);

[[nodiscard]] CalcValue addValues(const CalcValue &a, const CalcValue &b, int sign);
[[nodiscard]] CalcValue scaleValue(const CalcValue &v, double factor);
[[nodiscard]] CalcValue multiplyValues(const CalcValue &a, const CalcValue &b);
[[nodiscard]] CalcValue divideValues(const CalcValue &a, const CalcValue &b);
[[nodiscard]] CalcValue powerValues(const CalcValue &base, const CalcValue &exponent);
[[nodiscard]] CalcValue moduloValues(const CalcValue &a, const CalcValue &b);
[[nodiscard]] CalcValue negateValue(const CalcValue &v);
[[nodiscard]] BooleanValue compareValues(QStringView op, const CalcValue &a, const CalcValue &b);
[[nodiscard]] int compareOrder(const CalcValue &a, const CalcValue &b);
[[nodiscard]] CalcValue convertToUnit(const CalcValue &v, const CompoundUnit &target);
[[nodiscard]] double baseValue(const Quantity &q);
[[nodiscard]] bool valuesEqual(const CalcValue &a, const CalcValue &b);

// x^n: repeated products for whole |n| < 1000, the real power otherwise.
[[nodiscard]] double scalarPower(double x, double n);
// Euclidean remainder in [0, |b|); NaN for b = 0.
[[nodiscard]] double euclideanMod(double a, double b);
// A finite whole double as a 64-bit integer; |x| ≥ 2^63 is refused with `message`.
[[nodiscard]] qint64 toInt64(double x, const char *message);

}  // namespace tuvo
