/*
 * Builds, reads, writes and merges the synced record of one checklist line. Reading is all or
 * nothing, and fields it does not know travel along in `unknown` and are written back. The JSON
 * text also decides equality, so the key order and number forms in toJson matter beyond storage.
 * Changes return a new entry and leave the receiver as it was; conflicts between copies are
 * settled in merge, by the stamps the callers put on the registers.
 */
#include "tasks/task_entry.h"

#include "core/json/json.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// None both when the key is missing and when its value does not decode as a stamped T; fromJson
// treats the two alike.
template <typename T>
std::optional<StampedValue<T>> registerField(const json::Object &object, QStringView key) {
  const json::Value *value = object.find(key);
  if (!value) return std::nullopt;
  return StampedValue<T>::fromJson(*value);
}

// Takes integers only: a text "10" or a fractional number is refused, not converted.
std::optional<qint64> intField(const json::Object &object, QStringView key) {
  const json::Value *value = object.find(key);
  if (!value || !value->isInt()) return std::nullopt;
  return value->toInt();
}

template <typename T>
const StampedValue<T> &newerRegister(const StampedValue<T> &a, const StampedValue<T> &b) {
  return StampedValue<T>::newer(a, b);
}

// Most registers of most entries were never set: their JSON is shared rather than built for
// every entry, which keeps a store of many entries small.
template <typename T>
json::Value registerJson(const StampedValue<T> &reg) {
  // Both parts have to be unset. A value stored with stamp 0 differs from the shared JSON and must
  // still be written out.
  if (reg.at != 0 || reg.v != T()) return reg.toJson();
  static const json::Value unset(StampedValue<T>{T(), 0}.toJson());
  return unset;
}

}  // namespace

// `now` stamps the words only. The time the task was added comes separately, and enteredAt and
// touchedAt stay 0.
TaskEntry TaskEntry::fresh(QString id, QString noteId, QString anchor, QString words, qint64 now, qint64 addedAt) {
  TaskEntry entry;
  entry.id = std::move(id);
  entry.noteId = std::move(noteId);
  entry.anchor = std::move(anchor);
  entry.words = {std::move(words), now};
  entry.addedAt = addedAt;
  return entry;
}

// The id is not part of the JSON, so the caller passes it in.
std::optional<TaskEntry> TaskEntry::fromJson(const QString &id, const json::Value &json) {
  if (!json.isObject()) return std::nullopt;
  const json::Object &o = json.toObject();
  const json::Value *noteId = o.find(u"noteId");
  const json::Value *anchor = o.find(u"anchor");
  if (!noteId || !noteId->isString() || !anchor || !anchor->isString()) return std::nullopt;
  auto words = registerField<QString>(o, u"words");
  auto addedAt = intField(o, u"addedAt");
  auto enteredAt = intField(o, u"enteredAt");
  auto touchedAt = intField(o, u"touchedAt");
  auto dot = registerField<bool>(o, u"dot");
  auto doNow = registerField<bool>(o, u"doNow");
  // Two layers of optional: the outer is empty when the register is missing or malformed, the
  // inner when it holds null, which is a valid open task.
  auto doneAt = registerField<std::optional<qint64>>(o, u"doneAt");
  auto dismissed = registerField<bool>(o, u"dismissed");
  if (!words || !addedAt || !enteredAt || !touchedAt || !dot || !doNow || !doneAt || !dismissed) return std::nullopt;
  TaskEntry entry;
  entry.id = id;
  entry.noteId = noteId->toString();
  entry.anchor = anchor->toString();
  entry.words = std::move(*words);
  entry.addedAt = *addedAt;
  entry.enteredAt = *enteredAt;
  entry.touchedAt = *touchedAt;
  entry.dot = *dot;
  entry.doNow = *doNow;
  entry.doneAt = *doneAt;
  entry.dismissed = *dismissed;
  // This list has to match the keys written by toJson. A known key left out here would be carried
  // in `unknown` as well.
  entry.unknown = unknownFields(o, {u"noteId", u"anchor", u"words", u"addedAt", u"enteredAt", u"touchedAt", u"dot",
                                    u"doNow", u"doneAt", u"dismissed"});
  return entry;
}

json::Object TaskEntry::toJson() const {
  return withUnknownFields(unknown, {{u"noteId"_s, noteId},
                                     {u"anchor"_s, anchor},
                                     {u"words"_s, words.toJson()},
                                     {u"addedAt"_s, addedAt},
                                     {u"enteredAt"_s, enteredAt},
                                     {u"touchedAt"_s, touchedAt},
                                     {u"dot"_s, registerJson(dot)},
                                     {u"doNow"_s, registerJson(doNow)},
                                     {u"doneAt"_s, registerJson(doneAt)},
                                     {u"dismissed"_s, registerJson(dismissed)}});
}

QString TaskEntry::jsonText() const { return json::encode(toJson()); }

// Starts from the receiver, so id, noteId and anchor are its own. The plain times have no stamp
// and use a rule that gives the same result from either side: the earliest addedAt (10 and 4 give
// 4), the latest enteredAt and touchedAt (0 and 500 give 500).
TaskEntry TaskEntry::merge(const TaskEntry &other) const {
  TaskEntry out = *this;
  out.words = newerRegister(words, other.words);
  out.dot = newerRegister(dot, other.dot);
  out.doNow = newerRegister(doNow, other.doNow);
  out.doneAt = newerRegister(doneAt, other.doneAt);
  out.dismissed = newerRegister(dismissed, other.dismissed);
  out.addedAt = std::min(addedAt, other.addedAt);
  out.enteredAt = std::max(enteredAt, other.enteredAt);
  out.touchedAt = std::max(touchedAt, other.touchedAt);
  out.unknown = mergeUnknownFields(unknown, other.unknown);
  return out;
}

TaskEntry TaskEntry::copyWith(const TaskEntryChanges &changes) const {
  TaskEntry out = *this;
  if (changes.words) out.words = *changes.words;
  if (changes.enteredAt) out.enteredAt = *changes.enteredAt;
  if (changes.touchedAt) out.touchedAt = *changes.touchedAt;
  if (changes.dot) out.dot = *changes.dot;
  if (changes.doNow) out.doNow = *changes.doNow;
  // A change that is present but holds a null value reopens the task; an absent change leaves
  // doneAt alone. The stamp is taken as given, so it must be newer than the old one to win a later
  // merge.
  if (changes.doneAt) out.doneAt = *changes.doneAt;
  if (changes.dismissed) out.dismissed = *changes.dismissed;
  return out;
}

// The anchor comes before the id. Both are strings, so swapped arguments would still compile. The
// noteId stays, which keeps the entry in its note.
TaskEntry TaskEntry::rebind(QString newAnchor, QString newId, StampedValue<QString> newWords) const {
  TaskEntry out = *this;
  out.anchor = std::move(newAnchor);
  out.id = std::move(newId);
  out.words = std::move(newWords);
  return out;
}

}  // namespace tuvo
