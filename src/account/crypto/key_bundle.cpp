/*
 * Reads the account's key records from JSON and writes the bundle for upload. Each reader builds
 * on the readers of its parts and decides which failures matter: a missing master key box or kdf
 * rejects the whole record, while other parts fall back to nothing, to an empty record or to 1.
 */
#include "account/crypto/key_bundle.h"

#include "account/crypto/record_json.h"

namespace tuvo::crypto {

using namespace Qt::StringLiterals;

namespace {
// Anything but an integer of at least 1 counts as 1: 0, -2, 3.0 and "3" all give 1, while 5 stays
// 5.
qint64 positiveOrOne(const json::Value &value) {
  return value.isInt() && value.toInt() >= 1 ? value.toInt() : 1;
}
}  // namespace

std::optional<KeyChangeEvent> KeyChangeEvent::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  auto at = recordjson::readTime(value[u"at"]);
  if (!at)
    return std::nullopt;
  KeyChangeEvent event{*at, std::nullopt};
  const json::Value device = value[u"device"];
  // The blank test only decides whether there is a name; a name that passes is stored untrimmed,
  // surrounding spaces included.
  if (device.isString() && recordjson::hasNonBlank(device.toString()))
    event.device = device.toString();
  return event;
}

const KeyChanges &KeyChanges::empty() {
  static const KeyChanges changes;
  return changes;
}

KeyChanges KeyChanges::fromJson(const json::Value &value) {
  if (!value.isObject())
    return empty();
  // The three events are read independently, so a bad time in one leaves the others intact.
  return KeyChanges{KeyChangeEvent::fromJson(value[u"passphrase"]), KeyChangeEvent::fromJson(value[u"recoveryKey"]),
                    KeyChangeEvent::fromJson(value[u"reset"])};
}

json::Object KeyBundle::toJson() const {
  return json::Object{
      {u"wrappedMasterKey"_s, wrappedMasterKey.toJson()},
      {u"kdf"_s, kdf.toJson()},
      {u"recoveryWrappedMasterKey"_s,
       recoveryWrappedMasterKey ? json::Value(recoveryWrappedMasterKey->toJson()) : json::Value(nullptr)},
      {u"identity"_s, identity ? json::Value(identity->toJson()) : json::Value(nullptr)},
  };
}

std::optional<KeyBundle> KeyBundle::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  auto wrapped = SealedBox::fromJson(value[u"wrappedMasterKey"]);
  auto kdf = KdfParams::fromJson(value[u"kdf"]);
  if (!wrapped || !kdf)
    return std::nullopt;
  // From here on nothing can reject the bundle. An identity or recovery box that does not read
  // becomes nullopt, just like an absent one.
  return KeyBundle{std::move(*wrapped),
                   std::move(*kdf),
                   SealedBox::fromJson(value[u"recoveryWrappedMasterKey"]),
                   IdentityRecord::fromJson(value[u"identity"]),
                   positiveOrOne(value[u"version"]),
                   KeyChanges::fromJson(value[u"changes"]),
                   positiveOrOne(value[u"generation"])};
}

std::optional<ArchivedBundle> ArchivedBundle::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  auto wrapped = SealedBox::fromJson(value[u"wrappedMasterKey"]);
  auto kdf = KdfParams::fromJson(value[u"kdf"]);
  if (!wrapped || !kdf)
    return std::nullopt;
  // A retirement time that does not read is left out, since the keys can be used without it.
  return ArchivedBundle{std::move(*wrapped), std::move(*kdf), SealedBox::fromJson(value[u"recoveryWrappedMasterKey"]),
                        recordjson::readTime(value[u"retiredAt"])};
}

}  // namespace tuvo::crypto
