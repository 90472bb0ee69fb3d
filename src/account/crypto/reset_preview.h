#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tuvo::crypto {

// One signed-in device of the account.
struct DeviceInfo {
  std::optional<QString> name;
  std::optional<QString> platform;
  QDateTime lastSeenAt;  // local time
  std::optional<qint64> protocol;

  // Nothing unless an object with a "lastSeenAt" date-time.
  [[nodiscard]] static std::optional<DeviceInfo> fromJson(const json::Value &value);
};

// What a reset of encryption would affect, shown before the person confirms it.
struct ResetPreview {
  QList<DeviceInfo> devices;  // most recently seen first
  QSet<QString> personalNoteIds;
  QSet<QString> orphanedSpaces;
  std::optional<QString> release;

  // Nothing unless an object; entries that do not read are skipped.
  [[nodiscard]] static std::optional<ResetPreview> fromJson(const json::Value &value);
};

}  // namespace tuvo::crypto
