#pragma once

#include "account/crypto/identity_keys.h"
#include "account/crypto/kdf_params.h"
#include "account/crypto/sealed_box.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tuvo::crypto {

// One change of keys: when, and the name of the device that made it.
struct KeyChangeEvent {
  QDateTime at;  // UTC
  std::optional<QString> device;

  // Nothing unless an object with an "at" date-time; a blank "device" is none.
  [[nodiscard]] static std::optional<KeyChangeEvent> fromJson(const json::Value &value);
  friend bool operator==(const KeyChangeEvent &, const KeyChangeEvent &) = default;
};

// The last change of the passphrase, of the recovery key and the last reset.
struct KeyChanges {
  std::optional<KeyChangeEvent> passphrase;
  std::optional<KeyChangeEvent> recoveryKey;
  std::optional<KeyChangeEvent> reset;

  [[nodiscard]] static const KeyChanges &empty();
  [[nodiscard]] bool isEmpty() const { return !passphrase && !recoveryKey && !reset; }
  // Never nothing: anything but an object is the empty record.
  [[nodiscard]] static KeyChanges fromJson(const json::Value &value);
  friend bool operator==(const KeyChanges &, const KeyChanges &) = default;
};

// The account's keys as the service keeps them.
struct KeyBundle {
  SealedBox wrappedMasterKey;  // under the passphrase key
  KdfParams kdf;
  std::optional<SealedBox> recoveryWrappedMasterKey;
  std::optional<IdentityRecord> identity;
  qint64 version = 1;
  KeyChanges changes;
  qint64 generation = 1;

  // The first upload: exactly wrappedMasterKey, kdf, recoveryWrappedMasterKey and identity,
  // absent ones as null; version, generation and changes are the service's.
  [[nodiscard]] json::Object toJson() const;
  // Nothing only when "wrappedMasterKey" or "kdf" does not read.
  [[nodiscard]] static std::optional<KeyBundle> fromJson(const json::Value &value);
};

// A bundle retired by a reset, kept so that old notes can still be opened.
struct ArchivedBundle {
  SealedBox wrappedMasterKey;
  KdfParams kdf;
  std::optional<SealedBox> recoveryWrappedMasterKey;
  std::optional<QDateTime> retiredAt;

  [[nodiscard]] static std::optional<ArchivedBundle> fromJson(const json::Value &value);
};

}  // namespace tuvo::crypto
