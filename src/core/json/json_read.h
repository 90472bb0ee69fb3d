#pragma once

// Tolerant readers for stored records: a missing field or one of another JSON type gives
// the default (or nothing), an unknown enumeration name gives the default, and a list keeps
// the elements it can read. Nothing here throws.
#include "core/json/json_value.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <utility>

namespace tuvo::json {

// Only JSON integers count as integers: 7.0 is a double and reads as missing, not as 7.
[[nodiscard]] std::optional<qint64> optionalInt(const Value &value);
[[nodiscard]] std::optional<QString> optionalString(const Value &value);

[[nodiscard]] bool readBool(const Object &obj, QStringView key, bool def = false);
[[nodiscard]] qint64 readInt(const Object &obj, QStringView key, qint64 def = 0);
// As above, with an integer outside [min, max] clamped into it.
[[nodiscard]] qint64 readInt(const Object &obj, QStringView key, qint64 def, qint64 min, qint64 max);
// An Int or a Double.
[[nodiscard]] double readDouble(const Object &obj, QStringView key, double def = 0);
[[nodiscard]] QString readString(const Object &obj, QStringView key, const QString &def = {});

[[nodiscard]] std::optional<bool> readOptionalBool(const Object &obj, QStringView key);
[[nodiscard]] std::optional<qint64> readOptionalInt(const Object &obj, QStringView key);
[[nodiscard]] std::optional<double> readOptionalDouble(const Object &obj, QStringView key);
[[nodiscard]] std::optional<QString> readOptionalString(const Object &obj, QStringView key);

// `names` lists the value names in enum order (names[i] names static_cast<E>(i)); its
// elements are anything a QStringView is made from (const char16_t *, QString, QStringView).
template <typename E, typename Names>
[[nodiscard]] E readEnum(const Object &obj, QStringView key, const Names &names, E def) {
  const Value *found = obj.find(key);
  if (!found || !found->isString()) return def;
  const QStringView text = found->stringView();
  int i = 0;
  for (const auto &name : names) {
    if (text == QStringView(name)) return static_cast<E>(i);
    ++i;
  }
  return def;
}

template <typename E>
[[nodiscard]] E readEnum(const Object &obj, QStringView key, std::initializer_list<QStringView> names, E def) {
  return readEnum<E, std::initializer_list<QStringView>>(obj, key, names, def);
}

// The stored name of an enum value, for writers; empty when `value` is past the names.
template <typename E, typename Names>
[[nodiscard]] QString enumName(const Names &names, E value) {
  int i = 0;
  for (const auto &name : names) {
    if (i++ == static_cast<int>(value)) return QStringView(name).toString();
  }
  return {};
}

// Elements for which `read` (const Value & -> std::optional<T>) gives nothing are skipped;
// a missing field or one that is not an array gives an empty list.
template <typename T, typename Read>
[[nodiscard]] QList<T> readList(const Object &obj, QStringView key, Read &&read) {
  QList<T> out;
  const Value *found = obj.find(key);
  if (!found || !found->isArray()) return out;
  const Array &items = found->toArray();
  out.reserve(items.size());
  for (const Value &item : items) {
    std::optional<T> element = read(item);
    if (element) out.append(std::move(*element));
  }
  return out;
}

}  // namespace tuvo::json
