/*
 * Turns synced records into JSON and back, and reads the server's answers to a push and a pull.
 * The three parsers give nothing when the value is not an object or lacks what they require, while
 * optional members fall back to empty. Both list-bearing answers read their records through
 * SyncedRecord::fromJson, so its rules hold there too.
 */
#include "sync/client/record_wire.h"

#include "account/crypto/record_json.h"
#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace tuvo::sync {

namespace rjw = crypto::recordjson;

json::Object SyncedRecord::toJson() const {
  json::Object out{{u"id"_s, id},
                   {u"updatedAt"_s, rjw::writeTime(updatedAt)},
                   {u"deletedAt"_s, deletedAt ? json::Value(rjw::writeTime(*deletedAt)) : json::Value(nullptr)},
                   {u"payload"_s, payload ? json::Value(payload->toJson()) : json::Value(nullptr)}};
  // Members kept by fromJson go back out here, so rewriting a record does not lose them. They
  // cannot repeat the four keys above, which fromJson leaves out of `unknown`.
  rjw::appendFields(out, unknown);
  return out;
}

std::optional<SyncedRecord> SyncedRecord::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const std::optional<QString> id = json::readOptionalString(obj, u"id");
  const std::optional<QDateTime> updatedAt = rjw::readTime(obj.value(u"updatedAt"));
  if (!id || !updatedAt) return std::nullopt;
  SyncedRecord record;
  record.id = *id;
  record.updatedAt = *updatedAt;
  record.deletedAt = rjw::readTime(obj.value(u"deletedAt"));
  record.payload = crypto::SealedBox::fromJson(obj.value(u"payload"));
  // Equal flags mean both or neither is set. With null for both, false == false refuses the
  // record.
  if (record.deletedAt.has_value() == record.payload.has_value()) return std::nullopt;
  record.unknown = rjw::unknownFields(obj, {u"id", u"updatedAt", u"deletedAt", u"payload"});
  return record;
}

std::optional<RecordsReply> RecordsReply::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  RecordsReply reply;
  // A missing or non-array list leaves `applied` empty without failing the reply, and elements
  // that are not strings are skipped.
  if (const json::Value *applied = obj.find(u"applied"); applied && applied->isArray()) {
    for (const json::Value &id : applied->toArray())
      if (id.isString()) reply.applied.append(id.toString());
  }
  reply.conflicts = json::readList<SyncedRecord>(obj, u"conflicts",
                                                 [](const json::Value &v) { return SyncedRecord::fromJson(v); });
  reply.serverTime = rjw::readTime(obj.value(u"serverTime"));
  return reply;
}

std::optional<RecordsPage> RecordsPage::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const json::Value *records = obj.find(u"records");
  const std::optional<qint64> cursor = json::readOptionalInt(obj, u"cursor");
  if (!records || !records->isArray() || !cursor) return std::nullopt;
  RecordsPage page;
  page.records = json::readList<SyncedRecord>(obj, u"records",
                                              [](const json::Value &v) { return SyncedRecord::fromJson(v); });
  page.cursor = *cursor;
  const json::Value *more = obj.find(u"hasMore");
  // Only a JSON true counts; a missing member, 1 or "true" reads as false.
  page.hasMore = more && more->isBool() && more->toBool();
  return page;
}

}  // namespace tuvo::sync
