/*
 * Converts an outbox entry to and from its stored JSON object, checking the kind of each field on
 * the way in and leaving out unset ones on the way out.
 */
#include "sync/store/outbox_entry.h"

using namespace Qt::StringLiterals;

namespace tuvo {

std::optional<OutboxEntry> OutboxEntry::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const json::Value id = obj.value(u"id");
  const json::Value spaceId = obj.value(u"spaceId");
  if (!id.isString() || !spaceId.isString()) return std::nullopt;
  OutboxEntry entry;
  entry.id = id.toString();
  entry.spaceId = spaceId.toString();
  if (const json::Value ops = obj.value(u"ops"); ops.isArray()) entry.ops = ops.toArray();
  // A value of the wrong kind leaves the field unset and the rest of the entry is still accepted;
  // only a bad id or spaceId rejects it.
  if (const json::Value seq = obj.value(u"deviceSeq"); seq.isInt()) entry.deviceSeq = seq.toInt();
  if (const json::Value snapshot = obj.value(u"snapshot"); snapshot.isObject()) entry.snapshot = snapshot.toObject();
  entry.covers = obj.value(u"covers").toInt(0);
  if (const json::Value deleted = obj.value(u"deleted"); deleted.isBool()) entry.deleted = deleted.toBool();
  if (const json::Value from = obj.value(u"from"); from.isString()) entry.from = from.toString();
  entry.seed = obj.value(u"seed").isBool() && obj.value(u"seed").toBool();
  entry.building = true;
  return entry;
}

// Absent and false differ for `deleted`: a held false is written, an unset one is not. Zero
// `covers` and a false `seed` are omitted, since reading a missing field gives the same values.
json::Object OutboxEntry::toJson() const {
  json::Object obj{{u"id"_s, id}, {u"spaceId"_s, spaceId}};
  if (ops) obj.insert(u"ops"_s, *ops);
  if (deviceSeq) obj.insert(u"deviceSeq"_s, *deviceSeq);
  if (snapshot) obj.insert(u"snapshot"_s, *snapshot);
  if (covers != 0) obj.insert(u"covers"_s, covers);
  if (deleted) obj.insert(u"deleted"_s, *deleted);
  if (from) obj.insert(u"from"_s, *from);
  if (seed) obj.insert(u"seed"_s, true);
  return obj;
}

}  // namespace tuvo
