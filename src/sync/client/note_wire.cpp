/*
 * Converts note sync records to and from JSON. On the way out, NotePush builds one object from its
 * ops, key entry and snapshot, leaving out optional parts that are not set. On the way in,
 * PullPage hands each list item to the parser of its type. A parser returns nothing when a
 * required field is missing or has the wrong type, while lesser fields fall back to a default.
 * Pulled records also carry the fields they do not know, so that writing them again keeps those.
 */
#include "sync/client/note_wire.h"

#include "account/crypto/record_json.h"
#include "core/json/json.h"
#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace tuvo::sync {

namespace rj = crypto::recordjson;

namespace {

// ASCII ranges only: dots, slashes, spaces and accented letters are all refused, which matters
// because these ids may name files.
bool isIdChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
}

// Strictly true only for the JSON value true.
bool wireTrue(const json::Object &obj, QStringView key) {
  // A missing key, the number 1 and the string "true" all read as false.
  const json::Value *v = obj.find(key);
  return v && v->isBool() && v->toBool();
}

}  // namespace

bool isSafeNoteId(QStringView id) {
  // An id of 64 characters passes and one of 65 does not. "a-b_1" is accepted, while "../x" fails
  // at its first dot.
  if (id.isEmpty() || id.size() > 64) return false;
  for (QChar c : id)
    if (!isIdChar(c)) return false;
  return true;
}

QByteArray jsonBytes(const json::Value &value) {
  return json::encodeUtf8(value);
}

json::Object PushOp::toJson() const {
  return json::Object{{u"deviceSeq"_s, deviceSeq}, {u"epoch"_s, epoch}, {u"engine"_s, engine},
                      {u"payload"_s, payload.toJson()}};
}

json::Object PushSnapshot::toJson() const {
  return json::Object{{u"covers"_s, covers}, {u"epoch"_s, epoch}, {u"engine"_s, engine},
                      {u"payload"_s, payload.toJson()}};
}

json::Object SpaceKeyEntry::toJson() const {
  // The counters sit in the same object as the wrapped key's own fields, not beside a nested key,
  // and fromJson reads them back from that one level. contentKeyGeneration and noteId are not
  // written, so a round trip loses them.
  json::Object out = key.toJson();
  out.insert(u"keyGeneration"_s, keyGeneration);
  out.insert(u"contentKeyEpoch"_s, contentKeyEpoch);
  return out;
}

std::optional<SpaceKeyEntry> SpaceKeyEntry::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  std::optional<crypto::WrappedKey> key = crypto::WrappedKey::fromJson(value);
  const std::optional<qint64> generation = json::readOptionalInt(obj, u"keyGeneration");
  const std::optional<qint64> epoch = json::readOptionalInt(obj, u"contentKeyEpoch");
  // The two fields read in the return below may be absent without rejecting the entry.
  if (!key || !generation || !epoch) return std::nullopt;
  return SpaceKeyEntry{std::move(*key), *generation, *epoch, json::readOptionalInt(obj, u"contentKeyGeneration"),
                       json::readOptionalString(obj, u"noteId")};
}

json::Object NotePush::toJson() const {
  json::Array opList;
  opList.reserve(ops.size());
  for (const PushOp &op : ops) opList.append(op.toJson());
  // The ops list is written even when empty. kMaxOps is not checked here, so the caller has to
  // split longer lists.
  json::Object out{{u"spaceId"_s, spaceId}, {u"noteId"_s, noteId}, {u"ops"_s, std::move(opList)}};
  if (key) out.insert(u"key"_s, key->toJson());
  // Three states reach the server: true, false, and no field at all when the value is not known.
  if (deleted) out.insert(u"deleted"_s, *deleted);
  if (from) out.insert(u"from"_s, *from);
  if (seed) out.insert(u"seed"_s, true);
  if (snapshot) out.insert(u"snapshot"_s, snapshot->toJson());
  return out;
}

// Only a value that is not an object is rejected. An empty object gives a reply with no seqs, no
// snapshotSeq and the current time.
std::optional<PushReply> PushReply::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  PushReply reply;
  if (const json::Value *seqs = obj.find(u"seqs"); seqs && seqs->isArray()) {
    // Entries that are not integers are dropped without leaving a gap: [5, "x", 7] becomes 5, 7.
    // Compare the count with the ops pushed before matching the two by position.
    for (const json::Value &seq : seqs->toArray())
      if (seq.isInt()) reply.seqs.append(seq.toInt());
  }
  reply.snapshotSeq = json::readOptionalInt(obj, u"snapshotSeq");
  reply.serverTime = rj::readTime(obj.value(u"serverTime")).value_or(QDateTime::currentDateTimeUtc());
  return reply;
}

json::Object PulledOp::toJson() const {
  json::Object out{{u"seq"_s, seq},           {u"spaceId"_s, spaceId},     {u"noteId"_s, noteId},
                   {u"deviceId"_s, deviceId}, {u"authorId"_s, authorId},   {u"deviceSeq"_s, deviceSeq},
                   {u"epoch"_s, epoch},       {u"engine"_s, engine},       {u"payload"_s, payload.toJson()},
                   {u"deleted"_s, deleted},   {u"at"_s, rj::writeTime(at)}};
  // Unknown fields go in after our own, which keeps data from a newer server when the record is
  // stored and read again.
  rj::appendFields(out, unknown);
  return out;
}

std::optional<PulledOp> PulledOp::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<qint64> seq = json::readOptionalInt(obj, u"seq");
  const std::optional<QString> spaceId = json::readOptionalString(obj, u"spaceId");
  const std::optional<QString> noteId = json::readOptionalString(obj, u"noteId");
  std::optional<crypto::SealedBox> payload = crypto::SealedBox::fromJson(obj.value(u"payload"), true);
  const std::optional<QDateTime> at = rj::readTime(obj.value(u"at"));
  // These fields place the op, so it is dropped if one of them is missing or the note id is not
  // acceptable. The device, author, deviceSeq, epoch and engine are read more leniently below.
  if (!seq || !spaceId || !noteId || !payload || !at || !isSafeNoteId(*noteId)) return std::nullopt;
  PulledOp op;
  op.seq = *seq;
  op.spaceId = *spaceId;
  op.noteId = *noteId;
  op.deviceId = json::readString(obj, u"deviceId");
  op.authorId = json::readString(obj, u"authorId");
  op.deviceSeq = json::readInt(obj, u"deviceSeq");
  op.epoch = json::readInt(obj, u"epoch");
  op.engine = json::readString(obj, u"engine");
  op.payload = std::move(*payload);
  op.deleted = wireTrue(obj, u"deleted");
  op.at = *at;
  // This list has to name every field that toJson writes. A name left out would be kept in unknown
  // as well, and toJson would then hand the same field to appendFields a second time. Add new
  // fields in the struct, toJson, the reads above and here together.
  op.unknown = rj::unknownFields(obj, {u"seq", u"spaceId", u"noteId", u"deviceId", u"authorId", u"deviceSeq",
                                       u"epoch", u"engine", u"payload", u"deleted", u"at"});
  return op;
}

json::Object PulledSnapshot::toJson() const {
  json::Object out{{u"seq"_s, seq},         {u"spaceId"_s, spaceId},     {u"noteId"_s, noteId},
                   {u"covers"_s, covers},   {u"deviceId"_s, deviceId},   {u"authorId"_s, authorId},
                   {u"epoch"_s, epoch},     {u"engine"_s, engine},       {u"payload"_s, payload.toJson()},
                   {u"deleted"_s, deleted}, {u"at"_s, rj::writeTime(at)}};
  rj::appendFields(out, unknown);
  return out;
}

std::optional<PulledSnapshot> PulledSnapshot::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<qint64> seq = json::readOptionalInt(obj, u"seq");
  const std::optional<qint64> covers = json::readOptionalInt(obj, u"covers");
  const std::optional<qint64> epoch = json::readOptionalInt(obj, u"epoch");
  const std::optional<QString> spaceId = json::readOptionalString(obj, u"spaceId");
  const std::optional<QString> noteId = json::readOptionalString(obj, u"noteId");
  const std::optional<QString> engine = json::readOptionalString(obj, u"engine");
  std::optional<crypto::SealedBox> payload = crypto::SealedBox::fromJson(obj.value(u"payload"), false);
  const std::optional<QDateTime> at = rj::readTime(obj.value(u"at"));
  // Stricter than for an op: covers, epoch and engine must be present too, so a snapshot without
  // an engine is dropped where an op would still be read.
  if (!seq || !covers || !epoch || !spaceId || !noteId || !engine || !payload || !at || !isSafeNoteId(*noteId))
    return std::nullopt;
  PulledSnapshot snap;
  snap.seq = *seq;
  snap.spaceId = *spaceId;
  snap.noteId = *noteId;
  snap.covers = *covers;
  snap.deviceId = json::readString(obj, u"deviceId");
  snap.authorId = json::readString(obj, u"authorId");
  snap.epoch = *epoch;
  snap.engine = *engine;
  snap.payload = std::move(*payload);
  snap.deleted = wireTrue(obj, u"deleted");
  snap.at = *at;
  // As for ops, the names match those written by toJson, here with covers and without deviceSeq.
  snap.unknown = rj::unknownFields(obj, {u"seq", u"spaceId", u"noteId", u"covers", u"deviceId", u"authorId",
                                         u"epoch", u"engine", u"payload", u"deleted", u"at"});
  return snap;
}

std::optional<PullPage> PullPage::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> spaceId = json::readOptionalString(obj, u"spaceId");
  const std::optional<qint64> cursor = json::readOptionalInt(obj, u"cursor");
  // Without a space or a cursor the page cannot be placed, so it is refused as a whole.
  if (!spaceId || !cursor) return std::nullopt;
  PullPage page;
  page.spaceId = *spaceId;
  page.cursor = *cursor;
  // A bad item costs only itself: the parser returns nothing for it and the rest of the page is
  // kept. The cursor is the server's own and is not lowered for dropped items.
  page.ops = json::readList<PulledOp>(obj, u"ops", [](const json::Value &v) { return PulledOp::fromJson(v); });
  page.snapshots = json::readList<PulledSnapshot>(obj, u"snapshots",
                                                  [](const json::Value &v) { return PulledSnapshot::fromJson(v); });
  // A missing or malformed hasMore reads as false, so a loop that relies on it stops rather than
  // asking forever.
  page.hasMore = wireTrue(obj, u"hasMore");
  return page;
}

}  // namespace tuvo::sync
