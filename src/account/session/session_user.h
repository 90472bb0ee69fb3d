#pragma once

#include "core/json/json_value.h"

#include <QString>

#include <optional>

namespace tuvo {

// The signed-in person as the account service describes them.
struct SessionUser {
  QString id;
  QString email;
  bool emailVerified = false;
  QString name;
  std::optional<QString> image;  // none: no picture

  // None unless `value` is an object with text "id" and "email".
  [[nodiscard]] static std::optional<SessionUser> fromJson(const json::Value &value);
  // All five keys, "image" null when there is none.
  [[nodiscard]] json::Object toJson() const;

  friend bool operator==(const SessionUser &, const SessionUser &) = default;
};

}  // namespace tuvo
