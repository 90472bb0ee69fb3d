#pragma once

#include "core/json/json_value.h"

#include <QString>

#include <optional>

namespace tuvo {

// One change of a note not yet accepted by the server.
struct OutboxEntry {
  QString id = {};
  QString spaceId = {};
  std::optional<json::Array> ops = {};
  std::optional<qint64> deviceSeq = {};
  std::optional<json::Object> snapshot = {};
  qint64 covers = 0;
  std::optional<bool> deleted = {};
  std::optional<QString> from = {};
  bool seed = false;
  // Memory only.
  bool inFlight = false;
  qint64 size = 0;
  bool building = false;

  // None unless `value` is an object with text "id" and "spaceId". Entries read back may
  // have been sent before the restart, so they are never extended again.
  [[nodiscard]] static std::optional<OutboxEntry> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
};

}  // namespace tuvo
