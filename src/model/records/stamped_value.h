#pragma once

// Last-writer registers of synced records, and the unknown JSON fields such records keep.
#include "core/json/json_value.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>

namespace tuvo {

// The largest stamp a register may carry: 2^53 − 1, the largest integer every peer reads exactly.
inline constexpr qint64 kMaxStamp = 9007199254740991;

// The text of a value as its tie-breaks compare it: compact JSON, keys in insertion order.
[[nodiscard]] QString jsonText(const json::Value &value);
// True when b's JSON text sorts after a's (UTF-16 code units; a proper prefix sorts first).
[[nodiscard]] bool jsonTextGreater(const json::Value &b, const json::Value &a);

// How a register's value type meets JSON. Specialised per value type.
template <typename T>
struct JsonCodec;

template <>
struct JsonCodec<bool> {
  static json::Value encode(bool v) { return v; }
  static std::optional<bool> decode(const json::Value &j) {
    return j.isBool() ? std::optional<bool>(j.toBool()) : std::nullopt;
  }
};

template <>
struct JsonCodec<qint64> {
  static json::Value encode(qint64 v) { return v; }
  static std::optional<qint64> decode(const json::Value &j) {
    return j.isInt() ? std::optional<qint64>(j.toInt()) : std::nullopt;
  }
};

template <>
struct JsonCodec<QString> {
  static json::Value encode(const QString &v) { return v; }
  static std::optional<QString> decode(const json::Value &j) {
    return j.isString() ? std::optional<QString>(j.toString()) : std::nullopt;
  }
};

// Text or null.
template <>
struct JsonCodec<std::optional<QString>> {
  static json::Value encode(const std::optional<QString> &v) { return v ? json::Value(*v) : json::Value(); }
  static std::optional<std::optional<QString>> decode(const json::Value &j) {
    if (j.isNull()) return std::optional<QString>();
    if (j.isString()) return std::optional<QString>(j.toString());
    return std::nullopt;
  }
};

// A list of texts only: any other element rejects the list.
template <>
struct JsonCodec<QStringList> {
  static json::Value encode(const QStringList &v);
  static std::optional<QStringList> decode(const json::Value &j);
};

template <typename T>
struct StampedValue {
  T v{};
  qint64 at = 0;

  friend bool operator==(const StampedValue &, const StampedValue &) = default;

  [[nodiscard]] json::Object toJson() const { return json::Object{{QStringLiteral("v"), JsonCodec<T>::encode(v)}, {QStringLiteral("at"), at}}; }

  // An object with a "v" of the value type and an integer "at"; anything else gives none.
  [[nodiscard]] static std::optional<StampedValue> fromJson(const json::Value &j) {
    if (!j.isObject()) return std::nullopt;
    const json::Object &o = j.toObject();
    const json::Value *at = o.find(u"at");
    const json::Value *v = o.find(u"v");
    if (!at || !at->isInt() || !v) return std::nullopt;
    std::optional<T> value = JsonCodec<T>::decode(*v);
    if (!value) return std::nullopt;
    return StampedValue{std::move(*value), at->toInt()};
  }

  // The later register; equal stamps are decided by the greater JSON text, then the first.
  [[nodiscard]] static const StampedValue &newer(const StampedValue &first, const StampedValue &second) {
    if (first.at != second.at) return first.at > second.at ? first : second;
    return jsonTextGreater(JsonCodec<T>::encode(second.v), JsonCodec<T>::encode(first.v)) ? second : first;
  }

  // A register that wins against `previous` even when this device's clock runs behind.
  [[nodiscard]] static StampedValue withValue(T value, qint64 at, const StampedValue &previous) {
    if (at > previous.at) return {std::move(value), at};
    return {std::move(value), previous.at >= kMaxStamp ? kMaxStamp : previous.at + 1};
  }
  // As withValue, without the 2^53 − 1 ceiling (only saturating at the integer's end).
  [[nodiscard]] static StampedValue withValueUnbounded(T value, qint64 at, const StampedValue &previous) {
    if (at > previous.at) return {std::move(value), at};
    const qint64 top = std::numeric_limits<qint64>::max();
    return {std::move(value), previous.at == top ? top : previous.at + 1};
  }
};

// StampedValue::fromJson that also rejects a stamp outside 0..kMaxStamp.
template <typename T>
[[nodiscard]] std::optional<StampedValue<T>> stampedField(const json::Value &j) {
  auto r = StampedValue<T>::fromJson(j);
  if (r && (r->at < 0 || r->at > kMaxStamp)) return std::nullopt;
  return r;
}

// The stamp that follows `previous` (none: `now` itself): now when later, else previous + 1,
// capped at kMaxStamp.
[[nodiscard]] qint64 stampAfter(std::optional<qint64> previous, qint64 now);

// Every field of `object` not named in `known`, in the object's order.
[[nodiscard]] json::Object unknownFields(const json::Object &object, std::initializer_list<QStringView> known);
// The union of both maps; a key in both takes the value with the greater JSON text (first on a tie).
[[nodiscard]] json::Object mergeUnknownFields(const json::Object &first, const json::Object &second);
// The unknown fields followed by the known ones, which replace same-named unknown ones.
[[nodiscard]] json::Object withUnknownFields(const json::Object &unknown,
                                             std::initializer_list<std::pair<QString, json::Value>> known);

}  // namespace tuvo
