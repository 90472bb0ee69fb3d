/*
 * Keeps one synced record per calendar day holding that day's tab order and pin count. pinTab and
 * unpinTab take the visible order from orderedTabs, move one id and pass the result to setTabs,
 * which drops repeats, limits the size, stamps the list and stores it. A day without a live record
 * has the default order, so setting that order with no pins removes the record.
 */
#include "model/records/day_tabs_store.h"

#include "model/records/day_key.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tuvo {

json::Object DayTabList::toJson() const {
  return withUnknownFields(unknown, {{u"order"_s, JsonCodec<QStringList>::encode(order)}, {u"pinned"_s, pinned}});
}

std::optional<DayTabList> DayTabList::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  std::optional<QStringList> order = JsonCodec<QStringList>::decode(o.value(u"order"));
  if (!order || order->size() > kMaxTabs) return std::nullopt;
  // A set smaller than the list reveals a repeat: "a", "a" gives 1 against 2.
  if (QSet<QString>(order->cbegin(), order->cend()).size() != order->size()) return std::nullopt;
  const json::Value pinned = o.value(u"pinned");
  if (!pinned.isInt() || pinned.toInt() < 0 || pinned.toInt() > order->size()) return std::nullopt;
  // Fields not known here are carried along so that toJson can write them back.
  return DayTabList{std::move(*order), pinned.toInt(), unknownFields(o, {u"order", u"pinned"})};
}

json::Object DayTabs::toJson() const {
  return withUnknownFields(unknown, {{u"kind"_s, u"dayTabs"_s}, {u"day"_s, day}, {u"tabs"_s, tabs.toJson()}});
}

std::optional<DayTabs> DayTabs::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value day = o.value(u"day");
  if (!day.isString() || !parseDayKey(day.stringView())) return std::nullopt;
  auto tabs = stampedField<DayTabList>(o.value(u"tabs"));
  if (!tabs) return std::nullopt;
  return DayTabs{day.toString(), std::move(*tabs), unknownFields(o, {u"kind", u"day", u"tabs"})};
}

// Expects two records of the same day, since the day is taken from the first.
DayTabs DayTabs::merge(const DayTabs &first, const DayTabs &second) {
  return DayTabs{first.day, StampedValue<DayTabList>::newer(first.tabs, second.tabs),
                 mergeUnknownFields(first.unknown, second.unknown)};
}

DayTabsStore::DayTabsStore(JsonFileStore &fileStore, const Clock &clock, QObject *parent)
    : SyncedRecordStore(fileStore, u"dayTabs.v1"_s, clock, parent),
      m_days(
          [](const QString &key, const json::Value &v) -> std::optional<DayTabs> {
            auto r = DayTabs::fromJson(v);
            // A record filed under another day's key is dropped, or a lookup by date would return
            // the wrong day's tabs.
            if (!r || r->day != key) return std::nullopt;
            return r;
          },
          [](const DayTabs &r) { return r.toJson(); }, &DayTabs::merge, true) {}

std::optional<DayTabList> DayTabsStore::tabsFor(QDate day) const {
  const auto r = m_days.liveValue(dayKey(day));
  if (!r) return std::nullopt;
  return r->tabs.v;
}

bool DayTabsStore::setTabs(QDate day, const QStringList &defaultOrder, const QStringList &order, qint64 pinned) {
  const QString key = dayKey(day);
  const std::optional<DayTabs> current = m_days.liveValue(key);
  if (pinned == 0 && order == defaultOrder) {
    // Returning before commit keeps a repeated reset from saving or notifying.
    if (!current) return true;
    m_days.remove(key, nowMillis());
    commit();
    return true;
  }
  // The reader rejects a list with a repeated id or a pinned count past its end, which
  // would lose the whole day at the next start, so such a list is never written.
  QStringList kept;
  QSet<QString> seen;
  for (const QString &id : order) {
    if (kept.size() == DayTabList::kMaxTabs) break;
    if (!seen.contains(id)) {
      seen.insert(id);
      kept.append(id);
    }
  }
  // Clamped after the list is cut down: a, b, a with 9 pinned becomes a, b with 2.
  pinned = std::clamp<qint64>(pinned, 0, kept.size());
  if (current && current->tabs.v.pinned == pinned && current->tabs.v.order == kept) return true;
  // Only live days count, so a removed day frees its place and needs a free one to come back.
  if (!current && m_days.liveCount() >= kMaxDays) return false;

  const qint64 now = nowMillis();
  const auto *entry = m_days.entry(key);
  // The new stamp must come after the old one even if the clock runs behind. For a removed day
  // that is the time of its tombstone: removed at 5000 and set again at 4000, it gets 5001.
  std::optional<qint64> previous;
  if (current)
    previous = current->tabs.at;
  else if (entry)
    previous = entry->updatedAt;
  DayTabList list{kept, pinned, current ? current->tabs.v.unknown : json::Object()};
  DayTabs record{key, {std::move(list), stampAfter(previous, now)}, entry ? entry->payload.unknown : json::Object()};
  m_days.put(key, std::move(record), now);
  commit();
  return true;
}

OrderedDayTabs DayTabsStore::orderedTabs(QDate day, const QStringList &noteIds) const {
  const std::optional<DayTabList> stored = tabsFor(day);
  if (!stored) return {noteIds, 0};
  const QSet<QString> given(noteIds.cbegin(), noteIds.cend());
  OrderedDayTabs out;
  QSet<QString> taken;
  for (qsizetype i = 0; i < stored->order.size(); ++i) {
    const QString &id = stored->order[i];
    if (!given.contains(id) || taken.contains(id)) continue;
    taken.insert(id);
    out.ids.append(id);
    // Tests the stored position, so a pinned id that is no longer given is not counted. Stored n3,
    // n2, n0 with 2 pinned, but n3 gone, leaves 1 pinned.
    if (i < stored->pinned) ++out.pinned;
  }
  for (const QString &id : noteIds) {
    if (taken.contains(id)) continue;
    taken.insert(id);
    out.ids.append(id);
  }
  return out;
}

bool DayTabsStore::pinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) {
  OrderedDayTabs tabs = orderedTabs(day, dayNoteIds);
  const qsizetype at = tabs.ids.indexOf(noteId);
  // An id that is not among the day's notes counts as done, as does one already pinned.
  if (at < 0 || at < tabs.pinned) return true;
  if (tabs.pinned >= DayTabList::kMaxTabs) return false;
  tabs.ids.removeAt(at);
  tabs.ids.prepend(noteId);
  return setTabs(day, dayNoteIds, tabs.ids, tabs.pinned + 1);
}

bool DayTabsStore::unpinTab(QDate day, const QStringList &dayNoteIds, const QString &noteId) {
  OrderedDayTabs tabs = orderedTabs(day, dayNoteIds);
  const qsizetype at = tabs.ids.indexOf(noteId);
  if (at < 0 || at >= tabs.pinned) return true;
  tabs.ids.removeAt(at);
  // After the removal, pinned - 1 is the first place behind the remaining pins: n3, n2, n0 with 2
  // pinned becomes n2, n3, n0 with 1 when n3 is unpinned.
  tabs.ids.insert(tabs.pinned - 1, noteId);
  return setTabs(day, dayNoteIds, tabs.ids, tabs.pinned - 1);
}

void DayTabsStore::applyRemote(const DayTabs &record, qint64 at) {
  m_days.merge(record.day, record, at);
  commit();
}

void DayTabsStore::resetForAccount() {
  m_days.removeTombstones();
  m_days.resetForAccount();
  save();
}

json::Object DayTabsStore::toStoreJson() const {
  return json::Object{{u"days"_s, m_days.toJson()}};
}

void DayTabsStore::readStoreJson(const json::Object &stored) {
  m_days.fromJson(stored.value(u"days"));
}

}  // namespace tuvo
