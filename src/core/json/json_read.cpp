/*
 * Reads typed values out of parsed JSON without throwing for a missing key or an unexpected type.
 * Both cases look the same to the caller: an empty optional, or the given default in the forms
 * that take one.
 */
#include "core/json/json_read.h"

#include <algorithm>

namespace tuvo::json {

// Goes by the stored type, not the numeric value: text 3.0 parses as a double and so yields
// nothing.
std::optional<qint64> optionalInt(const Value &value) {
  if (!value.isInt()) return std::nullopt;
  return value.toInt();
}

std::optional<QString> optionalString(const Value &value) {
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

bool readBool(const Object &obj, QStringView key, bool def) { return readOptionalBool(obj, key).value_or(def); }

qint64 readInt(const Object &obj, QStringView key, qint64 def) { return readOptionalInt(obj, key).value_or(def); }

// Only a found value is clamped, and the default is returned as given, even outside the range.
// With 1 to 10, a stored 50 gives 10. min must not exceed max.
qint64 readInt(const Object &obj, QStringView key, qint64 def, qint64 min, qint64 max) {
  const std::optional<qint64> found = readOptionalInt(obj, key);
  return found ? std::clamp(*found, min, max) : def;
}

double readDouble(const Object &obj, QStringView key, double def) {
  return readOptionalDouble(obj, key).value_or(def);
}

QString readString(const Object &obj, QStringView key, const QString &def) {
  const Value *found = obj.find(key);
  return found && found->isString() ? found->toString() : def;
}

std::optional<bool> readOptionalBool(const Object &obj, QStringView key) {
  const Value *found = obj.find(key);
  if (!found || !found->isBool()) return std::nullopt;
  return found->toBool();
}

std::optional<qint64> readOptionalInt(const Object &obj, QStringView key) {
  const Value *found = obj.find(key);
  return found ? optionalInt(*found) : std::nullopt;
}

std::optional<double> readOptionalDouble(const Object &obj, QStringView key) {
  const Value *found = obj.find(key);
  if (!found || !found->isNumber()) return std::nullopt;
  return found->toDouble();
}

std::optional<QString> readOptionalString(const Object &obj, QStringView key) {
  const Value *found = obj.find(key);
  return found ? optionalString(*found) : std::nullopt;
}

}  // namespace tuvo::json
