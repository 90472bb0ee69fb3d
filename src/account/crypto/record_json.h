#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QDateTime>

#include <initializer_list>
#include <optional>

// Small helpers shared by the key records' tolerant readers and their writers.
namespace tuvo::crypto::recordjson {

// Standard base64 with "=" padding; anything else (a non-string, a stray character) is nothing.
[[nodiscard]] std::optional<QByteArray> decodeBase64(const json::Value &value);
[[nodiscard]] std::optional<QByteArray> decodeBase64(const json::Value &value, qsizetype exactSize);
[[nodiscard]] QString encodeBase64(const QByteArray &bytes);

// An ISO 8601 date-time text, in UTC; nothing for other values.
[[nodiscard]] std::optional<QDateTime> readTime(const json::Value &value);
[[nodiscard]] QString writeTime(const QDateTime &time);

// True when the text has at least one character outside the white-space set.
[[nodiscard]] bool hasNonBlank(const QString &text);

// The entries of `object` whose keys are not `known`, in order: kept so that a record
// written back does not lose what a newer client put there.
[[nodiscard]] json::Object unknownFields(const json::Object &object, std::initializer_list<QStringView> known);
void appendFields(json::Object &to, const json::Object &fields);

}  // namespace tuvo::crypto::recordjson
