#pragma once

// Remembers which X25519 key each other member of a team space had when this device first
// saw them, and warns when a member's key changes later. Pins and warnings live under
// "trust.v1" of the settings file. The store records and warns; it blocks nothing.
#include "core/json/json_value.h"
#include "core/observable.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tuvo {
class JsonFileStore;
}

namespace tuvo::sync {

struct TrustChange {
  QString spaceId;
  QString userId;
  QString email;
  QString previous;  // the pinned fingerprint
  QString current;   // the fingerprint of the new key

  [[nodiscard]] json::Object toJson() const;
  // Nothing unless an object with all five keys as texts.
  [[nodiscard]] static std::optional<TrustChange> fromJson(const json::Value &value);
  friend bool operator==(const TrustChange &, const TrustChange &) = default;
};

// What the store reads of a space: its id, whether it is a team space, and its members.
struct TrustMember {
  QString userId;
  QString email;
  std::optional<QByteArray> x25519Public;
};
struct TrustSpace {
  QString id;
  bool team = false;
  QList<TrustMember> members;
};

class TrustStore : public Observable {
  Q_OBJECT
public:
  static constexpr QStringView kKey = u"trust.v1";

  explicit TrustStore(JsonFileStore &file, QObject *parent = nullptr);

  void load();
  void save();
  // `spaces` is the account's complete list: pins of spaces not in it are dropped.
  void checkMembers(const QList<TrustSpace> &spaces);
  [[nodiscard]] QList<TrustChange> warningsFor(const QString &spaceId) const;
  void acceptChange(const TrustChange &change);

  [[nodiscard]] const QMap<QString, QMap<QString, QString>> &pinned() const { return m_pinned; }
  [[nodiscard]] const QList<TrustChange> &warnings() const { return m_warnings; }

private:
  JsonFileStore &m_file;
  QMap<QString, QMap<QString, QString>> m_pinned;
  QList<TrustChange> m_warnings;
};

}  // namespace tuvo::sync
