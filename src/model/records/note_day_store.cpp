/*
 * Keeps one day per note as a record that can be merged between devices. Local edits work out a
 * stamp, change the collection and then commit, while remote records are merged in before the
 * commit. Records are validated when read, so a damaged day or a mismatched id is dropped instead
 * of loaded.
 */
#include "model/records/note_day_store.h"

#include "model/records/day_key.h"

using namespace Qt::StringLiterals;

namespace tuvo {

json::Object NoteDay::toJson() const {
  return withUnknownFields(unknown, {{u"kind"_s, u"noteDay"_s}, {u"noteId"_s, noteId}, {u"day"_s, day.toJson()}});
}

std::optional<NoteDay> NoteDay::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value noteId = o.value(u"noteId");
  if (!noteId.isString()) return std::nullopt;
  auto day = stampedField<QString>(o.value(u"day"));
  if (!day || !parseDayKey(day->v)) return std::nullopt;
  // Fields not known here are kept and written back by toJson, so they are not lost in a round
  // trip.
  return NoteDay{noteId.toString(), std::move(*day), unknownFields(o, {u"kind", u"noteId", u"day"})};
}

NoteDay NoteDay::merge(const NoteDay &first, const NoteDay &second) {
  // Both records have to belong to the same note, as the id is taken from the first without a
  // check.
  return NoteDay{first.noteId, StampedValue<QString>::newer(first.day, second.day),
                 mergeUnknownFields(first.unknown, second.unknown)};
}

NoteDayStore::NoteDayStore(JsonFileStore &fileStore, const Clock &clock, QObject *parent)
    : SyncedRecordStore(fileStore, u"noteDays.v1"_s, clock, parent),
      m_notes(
          [](const QString &key, const json::Value &v) -> std::optional<NoteDay> {
            auto r = NoteDay::fromJson(v);
            if (!r || r->noteId != key) return std::nullopt;
            return r;
          },
          [](const NoteDay &r) { return r.toJson(); }, &NoteDay::merge, true) {}

bool NoteDayStore::setDay(const QString &noteId, QDate day) {
  const QString text = dayKey(day);
  const auto *entry = m_notes.entry(noteId);
  const bool live = entry && !entry->deleted;
  // Setting the same day again writes nothing, so it creates no newer stamp.
  if (live && entry->payload.day.v == text) return true;
  // The limit counts live records only, so at 20000 an already placed note can still change its
  // day.
  if (!live && m_notes.liveCount() >= kMaxNotes) return false;

  const qint64 now = nowMillis();
  // The plain time serves a new note. A live record is stamped with regard to its old register,
  // and a tombstone with regard to its `updatedAt`, so that placing the note again follows the
  // removal.
  StampedValue<QString> reg{text, now};
  if (live)
    reg = StampedValue<QString>::withValue(text, now, entry->payload.day);
  else if (entry)
    reg.at = stampAfter(entry->updatedAt, now);
  NoteDay record{noteId, std::move(reg), entry ? entry->payload.unknown : json::Object()};
  m_notes.put(noteId, std::move(record), now);
  commit();
  return true;
}

bool NoteDayStore::clearDay(const QString &noteId) {
  if (!m_notes.liveValue(noteId)) return false;
  m_notes.remove(noteId, nowMillis());
  commit();
  return true;
}

std::optional<QDate> NoteDayStore::dayFor(const QString &noteId) const {
  const auto *entry = m_notes.entry(noteId);
  if (!entry || entry->deleted) return std::nullopt;
  return parseDayKey(entry->payload.day.v);
}

void NoteDayStore::applyRemote(const NoteDay &record, qint64 at) {
  m_notes.merge(record.noteId, record, at);
  commit();
}

void NoteDayStore::resetForAccount() {
  // Tombstones are dropped first, so the reset deals with live records only.
  m_notes.removeTombstones();
  m_notes.resetForAccount();
  save();
}

json::Object NoteDayStore::toStoreJson() const {
  return json::Object{{u"days"_s, m_notes.toJson()}};
}

void NoteDayStore::readStoreJson(const json::Object &stored) {
  m_notes.fromJson(stored.value(u"days"));
}

}  // namespace tuvo
