/*
 * Reads the JSON answer that describes what a reset would affect: devices, note ids, orphaned
 * spaces and a release. ResetPreview::fromJson walks the three lists and hands each device entry
 * to DeviceInfo::fromJson. One bad entry is left out without spoiling the rest; only a value that
 * is not an object makes the whole preview fail.
 */
#include "account/crypto/reset_preview.h"

#include "account/crypto/record_json.h"

#include <algorithm>

namespace tuvo::crypto {

std::optional<DeviceInfo> DeviceInfo::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  // The time is the one required field, because the preview sorts devices by it.
  auto lastSeen = recordjson::readTime(value[u"lastSeenAt"]);
  if (!lastSeen)
    return std::nullopt;
  // readTime gives UTC; converting here means the screen can show the time as it is.
  DeviceInfo info{std::nullopt, std::nullopt, lastSeen->toLocalTime(), std::nullopt};
  const json::Value name = value[u"name"];
  // A blank name is treated as missing, while a kept name is stored untrimmed.
  if (name.isString() && recordjson::hasNonBlank(name.toString()))
    info.name = name.toString();
  const json::Value platform = value[u"platform"];
  if (platform.isString() && !platform.stringView().isEmpty())
    info.platform = platform.toString();
  if (value[u"protocol"].isInt())
    info.protocol = value[u"protocol"].toInt();
  return info;
}

std::optional<ResetPreview> ResetPreview::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  ResetPreview preview;
  // operator[] gives a copy: keep it alive while its array is walked.
  const json::Value devices = value[u"devices"];
  const json::Value noteIds = value[u"personalNoteIds"];
  const json::Value orphaned = value[u"orphanedSpaces"];
  for (const json::Value &entry : devices.toArray()) {
    if (auto device = DeviceInfo::fromJson(entry))
      preview.devices.append(std::move(*device));
  }
  // Newest first; the stable sort keeps devices with equal times in the order they arrived.
  std::stable_sort(preview.devices.begin(), preview.devices.end(),
                   [](const DeviceInfo &a, const DeviceInfo &b) { return a.lastSeenAt > b.lastSeenAt; });
  // The ids go into sets, so duplicates collapse and the order of the list is lost.
  for (const json::Value &entry : noteIds.toArray()) {
    if (entry.isString())
      preview.personalNoteIds.insert(entry.toString());
  }
  for (const json::Value &entry : orphaned.toArray()) {
    if (entry[u"spaceId"].isString())
      preview.orphanedSpaces.insert(entry[u"spaceId"].toString());
  }
  // A missing or non-text release leaves the field unset and is not an error.
  if (value[u"release"].isString())
    preview.release = value[u"release"].toString();
  return preview;
}

}  // namespace tuvo::crypto
