/*
 * Keeps tags and per-note tag sets in two collections whose fields carry their own stamps, so that
 * a merge can take each from the side that changed it later. Local operations check their input,
 * write with the current time and commit; records from sync are merged in and then committed. A
 * deleted tag stays as an entry with its payload, and notes keep its register, so readers filter
 * by live tags and a deletion can be undone. putNoteTags and mergeDuplicates leave the commit to
 * their caller.
 */
#include "model/records/tag_store.h"

#include "core/ids.h"
#include "core/tag_colour.h"
#include "core/text/text.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

bool isColourName(const QString &name) {
  return name == u"none" || std::any_of(kTagColourNames.cbegin(), kTagColourNames.cend(),
                                        [&](const auto &n) { return name == QStringView(n); });
}

// Stays at the largest value instead of overflowing, which is undefined for signed integers.
qint64 plusOne(qint64 at) {
  return at == std::numeric_limits<qint64>::max() ? at : at + 1;
}

// The form in which names are compared: "Work" and "work " both give "work", so they count as one
// tag.
QString nameKey(QStringView name) {
  return text::trim(name).toLower();
}

}  // namespace

TagStore::TagStore(JsonFileStore &fileStore, const Clock &clock, QObject *parent)
    : SyncedRecordStore(fileStore, u"tags.v1"_s, clock, parent),
      m_tags([](const QString &key, const json::Value &v) { return Tag::fromJson(v, key); },
             [](const Tag &t) { return t.toJson(); }, &Tag::merge, true),
      m_notes(
          [](const QString &key, const json::Value &v) -> std::optional<NoteTags> {
            auto r = NoteTags::fromJson(v);
            // NoteTags::fromJson is not told the key, so a record filed under another note's id is
            // turned away here.
            if (!r || r->noteId != key) return std::nullopt;
            return r;
          },
          [](const NoteTags &r) { return r.toJson(); }, &NoteTags::merge, true) {
  m_notifyOnLoad = false;
  m_notifyDuringBatch = true;
}

QList<Tag> TagStore::tags() const {
  QList<Tag> out;
  for (const auto &e : m_tags.entries()) {
    if (!e.deleted) out.append(e.payload);
  }
  // Two devices can give new tags the same order value; the id settles such ties, so the result
  // does not depend on the order of the entries.
  std::sort(out.begin(), out.end(), [](const Tag &a, const Tag &b) {
    return a.order.v != b.order.v ? a.order.v < b.order.v : a.id < b.id;
  });
  return out;
}

QList<Tag> TagStore::tagsByCreation() const {
  QList<Tag> out;
  for (const auto &e : m_tags.entries()) {
    if (!e.deleted) out.append(e.payload);
  }
  std::sort(out.begin(), out.end(), [](const Tag &a, const Tag &b) {
    return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
  });
  return out;
}

QList<Tag> TagStore::tagsOf(const QString &noteId) const {
  QList<Tag> out;
  const auto record = m_notes.liveValue(noteId);
  if (!record) return out;
  // Ids whose tag is deleted or has no record are passed over but remain in the note's record.
  for (const QString &id : record->orderedTagIds()) {
    if (auto tag = m_tags.liveValue(id)) out.append(std::move(*tag));
  }
  return out;
}

// Deleted note records are listed too.
QStringList TagStore::noteIds() const {
  QStringList out;
  for (const auto &e : m_notes.entries()) out.append(e.key);
  return out;
}

bool TagStore::isLiveTag(const QString &tagId) const {
  const auto *e = m_tags.entry(tagId);
  return e && !e->deleted;
}

// Filters the registers, then trims by size, and stores the result. The caller's record is not
// changed, and its order stamp is kept even when ids leave the order list.
void TagStore::putNoteTags(const NoteTags &record, qint64 now) {
  NoteTags candidate{record.noteId, {}, record.order, record.unknown};
  for (const auto &[id, reg] : record.tags) {
    const auto *e = m_tags.entry(id);
    // A register stays when its tag has no record here, is live, or was deleted no longer ago than
    // the grace period; exactly 30 days still counts as within it.
    if (!e || !e->deleted || e->updatedAt >= now - kDeletedTagGraceMs) candidate.tags.append({id, reg});
  }
  // Starts from the caller's list each time and keeps the ids that still have a register, so it
  // has to run again after each removal.
  auto rebuildOrder = [&] {
    QStringList order;
    for (const QString &id : record.order.v) {
      if (candidate.tag(id)) order.append(id);
    }
    candidate.order.v = order;
  };
  rebuildOrder();
  // The limit applies to the UTF-8 bytes of the JSON text, so it is measured anew after each
  // dropped register.
  while (jsonText(candidate.toJson()).toUtf8().size() > kMaxNoteTagBytes) {
    qsizetype drop = -1;
    for (qsizetype i = 0; i < candidate.tags.size(); ++i) {
      const auto &[id, reg] = candidate.tags[i];
      // A tag that is live and set on the note is not up for dropping. False registers are, and so
      // are true ones whose tag is deleted or has no record.
      if (reg.v && isLiveTag(id)) continue;
      // The oldest stamp goes first; among equal stamps, the one earliest in the list.
      if (drop < 0 || reg.at < candidate.tags[drop].second.at) drop = i;
    }
    // Nothing more can go, so the record is stored although it is over the limit.
    if (drop < 0) break;
    candidate.tags.removeAt(drop);
    rebuildOrder();
  }
  // Copied out first, because the next call moves candidate and its noteId with it.
  const QString key = candidate.noteId;
  m_notes.put(key, std::move(candidate), now);
}

std::optional<Tag> TagStore::findByName(QStringView name) const {
  const QString key = nameKey(name);
  // Oldest first, so when several live tags share a name the answer is the one mergeDuplicates
  // would keep.
  for (const Tag &tag : tagsByCreation()) {
    if (nameKey(tag.name.v) == key) return tag;
  }
  return std::nullopt;
}

std::optional<Tag> TagStore::createTag(QStringView name) {
  return createTag(name, {}, {});
}

std::optional<Tag> TagStore::createTag(QStringView name, const QString &id, const QString &colourName) {
  const auto valid = validTagName(name);
  if (!valid) return std::nullopt;
  // An existing tag is returned unchanged; the id and colour passed in are then ignored.
  if (auto existing = findByName(*valid)) return existing;
  const qint64 now = nowMillis();
  const QList<Tag> all = tags();
  std::array<int, kTagColourCount> counts{};
  for (const Tag &tag : all) {
    for (int i = 0; i < kTagColourCount; ++i) {
      if (tag.colour.v == QStringView(kTagColourNames[size_t(i)])) ++counts[size_t(i)];
    }
  }
  // min_element gives the first of equal counts, so ties go by the order of kTagColourNames. Tags
  // with "none" or an unlisted colour count towards no entry.
  const auto least = std::min_element(counts.begin(), counts.end()) - counts.begin();
  // tags() is sorted by order, so the last one holds the highest value: with 0, 2 and 5 the new
  // tag gets 6.
  const qint64 order = all.isEmpty() ? 0 : all.last().order.v + 1;
  // A deleted record also holds its id, so reusing that id cannot overwrite a tag that could be
  // restored.
  Tag tag{id.isEmpty() || m_tags.entry(id) ? newUuidV4() : id,
          {*valid, now},
          {isColourName(colourName) ? colourName : QString::fromUtf16(kTagColourNames[size_t(least)]), now},
          {order, now},
          now,
          {}};
  m_tags.put(tag.id, tag, now);
  commit();
  return tag;
}

bool TagStore::renameTag(const QString &tagId, QStringView name) {
  auto tag = m_tags.liveValue(tagId);
  const auto valid = validTagName(name);
  if (!tag || !valid) return false;
  const auto other = findByName(*valid);
  // Finding the tag itself is fine, which allows a change of case such as "ideas" to "IDEAS".
  if (other && other->id != tagId) return false;
  if (tag->name.v == *valid) return true;
  const qint64 now = nowMillis();
  tag->name = StampedValue<QString>::withValueUnbounded(*valid, now, tag->name);
  m_tags.put(tagId, std::move(*tag), now);
  commit();
  return true;
}

bool TagStore::setTagColour(const QString &tagId, const QString &colourName) {
  auto tag = m_tags.liveValue(tagId);
  if (!tag || !isColourName(colourName) || tag->colour.v == colourName) return false;
  const qint64 now = nowMillis();
  tag->colour = StampedValue<QString>::withValueUnbounded(colourName, now, tag->colour);
  m_tags.put(tagId, std::move(*tag), now);
  commit();
  return true;
}

std::optional<Tag> TagStore::deleteTag(const QString &tagId) {
  auto tag = m_tags.liveValue(tagId);
  if (!tag) return std::nullopt;
  m_tags.remove(tagId, nowMillis());
  commit();
  return tag;
}

bool TagStore::restoreTag(const QString &tagId) {
  const auto *e = m_tags.entry(tagId);
  if (!e || !e->deleted) return false;
  // Copied before the put, since e points into the collection being written.
  Tag tag = e->payload;
  m_tags.put(tagId, std::move(tag), nowMillis());
  // A tag of the same name made meanwhile: one tag of that name stays, holding both's notes.
  mergeDuplicates();
  commit();
  return true;
}

// Each tag's order becomes its position in the list. Ids without a live tag still use up a
// position, and tags not listed keep their old value.
void TagStore::reorderTags(const QStringList &tagIds) {
  const qint64 now = nowMillis();
  for (qsizetype j = 0; j < tagIds.size(); ++j) {
    auto tag = m_tags.liveValue(tagIds[j]);
    if (!tag || tag->order.v == j) continue;
    tag->order = StampedValue<qint64>::withValueUnbounded(j, now, tag->order);
    m_tags.put(tagIds[j], std::move(*tag), now);
  }
  commit();
}

// Turns the wanted list into register changes against the stored record, touching just what
// differs so that unchanged registers keep their stamps for later merges.
bool TagStore::setNoteTags(const QString &noteId, const QStringList &tagIds) {
  if (tagIds.size() > kMaxTagsPerNote) return false;
  const QSet<QString> listed(tagIds.cbegin(), tagIds.cend());
  if (listed.size() != tagIds.size()) return false;
  for (const QString &id : tagIds) {
    if (!isLiveTag(id)) return false;
  }

  const auto *entry = m_notes.entry(noteId);
  const bool live = entry && !entry->deleted;
  // A deleted record's payload is used as well, so its old stamps are taken into account.
  const NoteTags base = entry ? entry->payload : NoteTags{noteId, {}, {{}, 0}, {}};
  const qint64 baseTime = entry ? entry->updatedAt : 0;
  const qint64 now = nowMillis();
  // Gives now, unless the register or the record is as new or newer; then one past the later of
  // them. With now 1000, a register at 990 and a record at 1100 the stamp is 1101, so the change
  // still wins when the clock is behind.
  auto stamp = [&](std::optional<qint64> oldAt) {
    const qint64 later = oldAt ? std::max(*oldAt, baseTime) : baseTime;
    return later < now ? now : plusOne(later);
  };
  auto oldAt = [&](const QString &id) -> std::optional<qint64> {
    const auto *reg = base.tag(id);
    return reg ? std::optional<qint64>(reg->at) : std::nullopt;
  };

  NoteTags next = base;
  for (const QString &id : tagIds) {
    const auto *reg = base.tag(id);
    // On a live record a tag already set keeps its stamp. On a deleted one each listed tag is
    // stamped again, to come after the deletion.
    if (live && reg && reg->v) continue;
    next.setTag(id, {true, stamp(oldAt(id))});
  }
  const QStringList baseIds = base.orderedTagIds();
  for (const QString &id : baseIds) {
    // A deleted tag's true register is left alone, so restoring the tag brings it back to this
    // note.
    if (listed.contains(id) || !isLiveTag(id)) continue;
    next.setTag(id, {false, stamp(oldAt(id))});
  }
  // Listed tags take the places of the note's former live tags; tags deleted elsewhere keep theirs.
  QStringList order;
  // With former order a, gone, b, where gone is deleted, and c, a, d listed, the result is c,
  // gone, a, d.
  qsizetype nextListed = 0;
  for (const QString &id : baseIds) {
    if (!isLiveTag(id))
      order.append(id);
    else if (nextListed < tagIds.size())
      order.append(tagIds[nextListed++]);
  }
  while (nextListed < tagIds.size()) order.append(tagIds[nextListed++]);
  if (order != base.order.v) next.order = {order, stamp(base.order.at)};

  // Nothing is written or announced when the record stays the same. A missing or deleted record is
  // written even for an empty list.
  if (live && jsonText(next.toJson()) == jsonText(base.toJson())) return true;
  putNoteTags(next, now);
  commit();
  return true;
}

void TagStore::applyRemoteTag(const Tag &tag, qint64 at) {
  m_tags.merge(tag.id, tag, at);
  commit();
}

void TagStore::applyRemoteNoteTags(const NoteTags &record, qint64 at) {
  m_notes.merge(record.noteId, record, at);
  commit();
}

// Walks the tags from oldest to newest, keeps the first of each name and maps the others to it.
// Notes are then moved over to the kept tags before the duplicates are removed.
bool TagStore::mergeDuplicates() {
  QHash<QString, QString> keptByKey;
  QHash<QString, QString> keptOf;  // duplicate id → kept id
  QStringList duplicates;
  for (const Tag &tag : tagsByCreation()) {
    const QString key = nameKey(tag.name.v);
    const auto it = keptByKey.constFind(key);
    if (it == keptByKey.cend()) {
      keptByKey.insert(key, tag.id);
    } else {
      keptOf.insert(tag.id, *it);
      duplicates.append(tag.id);
    }
  }
  if (duplicates.isEmpty()) return false;

  const qint64 now = nowMillis();
  // Goes by index because putNoteTags writes to this same collection inside the loop; the payload
  // is copied for the same reason.
  for (qsizetype i = 0; i < m_notes.size(); ++i) {
    const auto &e = m_notes.entries()[size_t(i)];
    if (e.deleted) continue;
    const QStringList ids = e.payload.orderedTagIds();
    // orderedTagIds lists true registers, so a note that has a duplicate merely switched off is
    // not rewritten.
    if (std::none_of(ids.begin(), ids.end(), [&](const QString &id) { return keptOf.contains(id); })) continue;
    NoteTags record = e.payload;
    QStringList taken;
    for (const QString &id : ids) {
      QString take = id;
      if (const auto it = keptOf.constFind(id); it != keptOf.cend()) {
        // A copy, since the next line overwrites the register it came from.
        const StampedValue<bool> previous = *record.tag(id);
        // One past the old stamp, so that the switch-off wins over the true value in a merge: true
        // at 50 becomes false at 51.
        record.setTag(id, {false, plusOne(previous.at)});
        const StampedValue<bool> *kept = record.tag(*it);
        record.setTag(*it, kept ? StampedValue<bool>::newer(*kept, previous) : previous);
        take = *it;
      }
      // A note carrying both the duplicate and the kept tag lists the kept one once, at the
      // earlier place.
      if (!taken.contains(take)) taken.append(take);
    }
    record.order = {taken, plusOne(record.order.at)};
    putNoteTags(record, now);
  }
  for (const QString &id : duplicates) m_tags.remove(id, now);
  return true;
}

void TagStore::resetLocal() {
  m_tags.resetForAccount();
  // Tombstones of notes are dropped, whereas deleted tags stay and can still be restored.
  m_notes.removeTombstones();
  m_notes.resetForAccount();
  m_unknown.clear();
  commit();
}

// Holds one row per id, whose time can only rise.
bool TagStore::noteUnknownRecord(const QString &id, qint64 at) {
  for (auto &[known, time] : m_unknown) {
    if (known != id) continue;
    if (at <= time) return false;
    time = at;
    return true;
  }
  m_unknown.append({id, at});
  return true;
}

bool TagStore::forgetUnknownRecord(const QString &id) {
  return m_unknown.removeIf([&](const auto &r) { return r.first == id; }) > 0;
}

json::Object TagStore::toStoreJson() const {
  json::Array unknown;
  for (const auto &[id, at] : m_unknown) unknown.append(json::Object{{u"id"_s, id}, {u"updatedAt"_s, at}});
  return json::Object{{u"tags"_s, m_tags.toJson()}, {u"notes"_s, m_notes.toJson()}, {u"unknown"_s, unknown}};
}

void TagStore::readStoreJson(const json::Object &stored) {
  m_tags.fromJson(stored.value(u"tags"));
  m_notes.fromJson(stored.value(u"notes"));
  const json::Value unknown = stored.value(u"unknown");
  if (!unknown.isArray()) return;
  for (const json::Value &item : unknown.toArray()) {
    const json::Value id = item[u"id"];
    const json::Value at = item[u"updatedAt"];
    // Going through noteUnknownRecord folds repeated ids into one row with the newest time; rows
    // lacking a text id or an integer time are skipped.
    if (id.isString() && at.isInt()) noteUnknownRecord(id.toString(), at.toInt());
  }
}

}  // namespace tuvo
