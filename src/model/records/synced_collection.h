#pragma once

// Records synced one by one: each key holds its payload, the stamp of its last change and
// whether it is deleted (a tombstone) or dirty (a local change not yet acknowledged).
#include "core/json/json_value.h"
#include "model/records/stamped_value.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tuvo {

template <typename P>
struct SyncedEntry {
  QString key;
  P payload;  // kept after deletion: the last payload before it
  qint64 updatedAt = 0;
  bool deleted = false;
  bool dirty = false;
};

// An insertion-ordered map of synced entries. No operation saves or notifies: the owning
// store does that after each change.
template <typename P>
class SyncedCollection {
public:
  using Entry = SyncedEntry<P>;
  using Decode = std::function<std::optional<P>(const QString &key, const json::Value &)>;
  using Encode = std::function<json::Object(const P &)>;
  using Combine = std::function<P(const P &first, const P &second)>;

  SyncedCollection(Decode decode, Encode encode, Combine combine, bool keepTombstones)
      : m_decode(std::move(decode)), m_encode(std::move(encode)), m_combine(std::move(combine)),
        m_keepTombstones(keepTombstones) {}

  [[nodiscard]] const std::vector<Entry> &entries() const { return m_entries; }
  [[nodiscard]] qsizetype size() const { return qsizetype(m_entries.size()); }
  [[nodiscard]] bool keepTombstones() const { return m_keepTombstones; }
  [[nodiscard]] const Entry *entry(const QString &key) const {
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? nullptr : &m_entries[size_t(*it)];
  }
  [[nodiscard]] std::optional<P> liveValue(const QString &key) const {
    const Entry *e = entry(key);
    if (!e || e->deleted) return std::nullopt;
    return e->payload;
  }
  [[nodiscard]] qsizetype liveCount() const {
    qsizetype n = 0;
    for (const Entry &e : m_entries) n += e.deleted ? 0 : 1;
    return n;
  }
  [[nodiscard]] json::Object encode(const P &payload) const { return m_encode(payload); }
  [[nodiscard]] std::optional<P> decode(const QString &key, const json::Value &value) const {
    return m_decode(key, value);
  }

  // Local write: the stamp never goes backwards, also when the clock does.
  void put(const QString &key, P payload, qint64 at) {
    const Entry *old = entry(key);
    const qint64 previous = old ? old->updatedAt : 0;
    store(Entry{key, std::move(payload), at > previous ? at : previous + 1, false, true});
  }

  // Local deletion of an existing entry; the payload stays.
  void remove(const QString &key, qint64 at) {
    Entry *e = find(key);
    if (!e) return;
    e->updatedAt = at > e->updatedAt ? at : e->updatedAt + 1;
    e->deleted = true;
    e->dirty = true;
  }

  // A payload from the server with the server's stamp. It always goes through the record's
  // field merge; only a newer unsent local deletion keeps it out.
  void merge(const QString &key, const P &remote, qint64 at) {
    Entry *e = find(key);
    if (!e) {
      store(Entry{key, remote, at, false, false});
      return;
    }
    if (e->deleted && e->dirty && e->updatedAt > at) return;
    if (e->deleted || !e->dirty) {
      P merged = m_combine(remote, e->payload);
      const bool same = jsonText(m_encode(merged)) == jsonText(m_encode(remote));
      e->payload = std::move(merged);
      e->deleted = false;
      e->updatedAt = same ? at : at + 1;
      e->dirty = !same;
      return;
    }
    e->payload = m_combine(e->payload, remote);
    if (e->updatedAt <= at) e->updatedAt = at + 1;
  }

  // A deletion from the server; false when nothing changed.
  bool applyRemoteDeletion(const QString &key, qint64 at) {
    Entry *e = find(key);
    if (!e || (e->deleted && !e->dirty) || (e->dirty && e->updatedAt > at)) return false;
    if (!m_keepTombstones) {
      erase(key);
      return true;
    }
    e->deleted = true;
    e->dirty = false;
    e->updatedAt = at;
    return true;
  }

  // The server accepted the push of the entry stamped `at`.
  void acknowledge(const QString &key, qint64 at) {
    Entry *e = find(key);
    if (!e || e->updatedAt != at) return;
    e->dirty = false;
    if (e->deleted && !m_keepTombstones) erase(key);
  }

  // Everything live is pushed again to a newly signed-in account.
  void resetForAccount() {
    if (!m_keepTombstones) removeTombstones();
    for (Entry &e : m_entries) {
      if (!e.deleted) e.dirty = true;
    }
  }

  void removeTombstones() {
    std::erase_if(m_entries, [](const Entry &e) { return e.deleted; });
    reindex(0);
  }

  // Takes the key out altogether (the owners' own clean-up).
  void erase(const QString &key) {
    const auto it = m_index.constFind(key);
    if (it == m_index.cend()) return;
    const qsizetype at = *it;
    m_entries.erase(m_entries.begin() + at);
    m_index.remove(key);
    reindex(at);
  }

  void clear() {
    m_entries.clear();
    m_index.clear();
  }

  // Sets the stored entry as it is (tests and the owners' own upkeep).
  void setEntry(Entry e) { store(std::move(e)); }

  [[nodiscard]] json::Array toJson() const {
    json::Array out;
    out.reserve(size());
    for (const Entry &e : m_entries) {
      json::Object o{{QStringLiteral("key"), e.key}, {QStringLiteral("updatedAt"), e.updatedAt}};
      if (e.deleted) o.insert(QStringLiteral("deleted"), true);
      if (e.dirty) o.insert(QStringLiteral("dirty"), true);
      o.insert(QStringLiteral("payload"), m_encode(e.payload));
      out.append(std::move(o));
    }
    return out;
  }

  // Adds the readable items of a stored list; the others are skipped one by one.
  void fromJson(const json::Value &value) {
    if (!value.isArray()) return;
    for (const json::Value &item : value.toArray()) {
      if (!item.isObject()) continue;
      const json::Object &o = item.toObject();
      const json::Value *key = o.find(u"key");
      const json::Value *updatedAt = o.find(u"updatedAt");
      if (!key || !key->isString() || !updatedAt || !updatedAt->isInt()) continue;
      const QString k = key->toString();
      std::optional<P> payload = m_decode(k, o.value(u"payload"));
      if (!payload) continue;
      store(Entry{k, std::move(*payload), updatedAt->toInt(), o.value(u"deleted") == json::Value(true),
                  o.value(u"dirty") == json::Value(true)});
    }
  }

private:
  Entry *find(const QString &key) {
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? nullptr : &m_entries[size_t(*it)];
  }
  // A present key keeps its place.
  void store(Entry e) {
    if (Entry *old = find(e.key)) {
      *old = std::move(e);
      return;
    }
    m_index.insert(e.key, qsizetype(m_entries.size()));
    m_entries.push_back(std::move(e));
  }
  void reindex(qsizetype from) {
    if (from == 0) m_index.clear();
    for (qsizetype i = from; i < qsizetype(m_entries.size()); ++i) m_index.insert(m_entries[size_t(i)].key, i);
  }

  Decode m_decode;
  Encode m_encode;
  Combine m_combine;
  bool m_keepTombstones;
  std::vector<Entry> m_entries;
  QHash<QString, qsizetype> m_index;
};

}  // namespace tuvo
