/*
 * Compares the fingerprints of team members' keys with those pinned earlier and opens a warning
 * where they differ. load() must run before checkMembers(), which would otherwise find no pins,
 * take the keys it meets as first sightings and save them over the stored ones. Changes to pins or
 * warnings then go through save(), which writes both as one object and notifies listeners.
 */
#include "sync/records/trust_store.h"

#include "account/crypto/fingerprint.h"
#include "core/json/json_read.h"
#include "store/json_file_store.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

// The names must match those in fromJson(), which rejects an entry that lacks one of them.
json::Object TrustChange::toJson() const {
  return json::Object{{u"spaceId"_s, spaceId},
                      {u"userId"_s, userId},
                      {u"email"_s, email},
                      {u"previous"_s, previous},
                      {u"current"_s, current}};
}

std::optional<TrustChange> TrustChange::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  TrustChange change;
  // Pairs each stored name with the member of `change` it fills. The first that does not read as
  // text discards the half-filled change, so an entry without "email" yields nothing even if the
  // other four are present.
  const std::pair<QStringView, QString *> fields[] = {{u"spaceId", &change.spaceId},
                                                       {u"userId", &change.userId},
                                                       {u"email", &change.email},
                                                       {u"previous", &change.previous},
                                                       {u"current", &change.current}};
  for (const auto &[key, target] : fields) {
    const std::optional<QString> text = json::readOptionalString(obj, key);
    if (!text) return std::nullopt;
    *target = *text;
  }
  return change;
}

TrustStore::TrustStore(JsonFileStore &file, QObject *parent) : Observable(parent), m_file(file) {}

void TrustStore::load() {
  // Cleared before reading, so a missing or unreadable entry leaves the store empty instead of
  // keeping old state.
  m_pinned.clear();
  m_warnings.clear();
  const std::optional<json::Object> stored = m_file.getObject(kKey);
  if (!stored) return;
  if (const json::Value *pinned = stored->find(u"pinned"); pinned && pinned->isObject()) {
    for (const auto &[spaceId, members] : pinned->toObject()) {
      // Malformed parts are skipped one by one: {"t":{"bo":"AAAA","cy":5},"u":"x"} loads as space
      // t with a pin for bo alone.
      if (!members.isObject()) continue;
      QMap<QString, QString> pins;
      for (const auto &[userId, fingerprint] : members.toObject())
        if (fingerprint.isString()) pins.insert(userId, fingerprint.toString());
      m_pinned.insert(spaceId, pins);
    }
  }
  m_warnings = json::readList<TrustChange>(*stored, u"warnings",
                                           [](const json::Value &v) { return TrustChange::fromJson(v); });
}

void TrustStore::save() {
  json::Object pinned;
  for (auto it = m_pinned.cbegin(); it != m_pinned.cend(); ++it) {
    json::Object members;
    for (auto pin = it->cbegin(); pin != it->cend(); ++pin) members.insert(pin.key(), pin.value());
    pinned.insert(it.key(), std::move(members));
  }
  json::Array warnings;
  for (const TrustChange &change : std::as_const(m_warnings)) warnings.append(change.toJson());
  m_file.putNow(kKey.toString(), json::Object{{u"pinned"_s, std::move(pinned)}, {u"warnings"_s, std::move(warnings)}});
  notifyChanged();
}

void TrustStore::checkMembers(const QList<TrustSpace> &spaces) {
  bool changed = false;
  QSet<QString> listed;
  for (const TrustSpace &space : spaces) {
    // Noted before the team test, so a listed space that is not a team space keeps any pins it has
    // in the sweep below.
    listed.insert(space.id);
    if (!space.team) continue;
    // Creates an empty map for a team space seen for the first time; that alone does not count as
    // a change to save.
    QMap<QString, QString> &pins = m_pinned[space.id];
    for (const TrustMember &member : space.members) {
      // Without a key there is nothing to compare: an existing pin stays, and a member with none
      // is pinned once a key appears.
      if (!member.x25519Public) continue;
      const QString fingerprint = crypto::keyFingerprint(*member.x25519Public);
      const auto pin = pins.constFind(member.userId);
      if (pin == pins.constEnd()) {
        pins.insert(member.userId, fingerprint);
        changed = true;
        continue;
      }
      if (*pin == fingerprint) continue;
      // The pin stays on the old key until acceptChange(), so a differing key is met again on each
      // check. One open warning per member is enough: after a, b, d it still reads a to b.
      const bool open = std::any_of(m_warnings.cbegin(), m_warnings.cend(), [&](const TrustChange &w) {
        return w.spaceId == space.id && w.userId == member.userId;
      });
      if (open) continue;
      m_warnings.append(TrustChange{space.id, member.userId, member.email, *pin, fingerprint});
      changed = true;
    }
  }
  for (auto it = m_pinned.begin(); it != m_pinned.end();) {
    if (listed.contains(it.key())) {
      ++it;
      continue;
    }
    // Copied because erasing invalidates the iterator, and the key is still needed to drop the
    // space's warnings. An empty list of spaces clears all pins this way.
    const QString gone = it.key();
    it = m_pinned.erase(it);
    m_warnings.removeIf([&](const TrustChange &w) { return w.spaceId == gone; });
    changed = true;
  }
  if (changed) save();
}

QList<TrustChange> TrustStore::warningsFor(const QString &spaceId) const {
  QList<TrustChange> out;
  for (const TrustChange &change : m_warnings)
    if (change.spaceId == spaceId) out.append(change);
  return out;
}

void TrustStore::acceptChange(const TrustChange &change) {
  // Pins the key named in the warning, which may not be the member's latest. If the key has moved
  // from b to d meanwhile, the next check opens a new warning from b to d.
  m_pinned[change.spaceId].insert(change.userId, change.current);
  m_warnings.removeIf([&](const TrustChange &w) { return w.spaceId == change.spaceId && w.userId == change.userId; });
  save();
}

}  // namespace tuvo::sync
