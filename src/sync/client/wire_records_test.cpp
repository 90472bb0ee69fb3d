/*
 * Pins down which JSON the sync wire records accept and what they write back. Table rows and
 * single texts go through wireJson, which fills in a sealed box and parses, and then through a
 * record's fromJson, where an empty optional means the text was refused. Other checks cover the
 * values that stand in for absent or mistyped fields, unknown fields carried through to toJson,
 * and the order of written keys. The tests share constants and helpers but no changing state, so
 * they can run in any order.
 */
#include "core/json/json.h"
#include "sync/client/note_wire.h"
#include "sync/client/record_wire.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

namespace {

const char16_t *const kBox = uR"({"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5u","v":1})";

// The placeholder stands unquoted in the templates, so a text with $BOX is not valid JSON until
// the replacement, which must come before parsing. A text without it passes through unchanged.
json::Value wireJson(const QString &text) {
  return json::parse(QString(text).replace(u"$BOX"_s, QString::fromUtf16(kBox)));
}

// The name goes into SCOPED_TRACE, so a failing row can be told apart although all rows share one
// EXPECT line.
struct ReaderCase {
  const char *name;
  QString json;
  bool reads;
};

// An op needs a whole-number seq: 1.0 is refused although its value is whole. The note id becomes
// part of the check too: "n-1" reads, while "../../x" and an id of 65 characters do not. An empty
// box is accepted here.
TEST(WireRecordsTest, PulledOpReader) {
  const ReaderCase cases[] = {
      {"minimal", uR"({"seq":1,"spaceId":"s","noteId":"n-1","payload":$BOX,"at":"2026-01-02T03:04:05Z"})"_s, true},
      {"empty payload", uR"({"seq":1,"spaceId":"s","noteId":"n","payload":{"ct":"","n":"","v":0},"at":"2026-01-02T03:04:05Z"})"_s, true},
      {"no seq", uR"({"spaceId":"s","noteId":"n","payload":$BOX,"at":"2026-01-02T03:04:05Z"})"_s, false},
      {"seq double", uR"({"seq":1.0,"spaceId":"s","noteId":"n","payload":$BOX,"at":"2026-01-02T03:04:05Z"})"_s, false},
      {"bad at", uR"({"seq":1,"spaceId":"s","noteId":"n","payload":$BOX,"at":"yesterday"})"_s, false},
      {"path note id", uR"({"seq":1,"spaceId":"s","noteId":"../../x","payload":$BOX,"at":"2026-01-02T03:04:05Z"})"_s, false},
      {"long note id", uR"({"seq":1,"spaceId":"s","noteId":")"_s + QString(65, u'a') + uR"(","payload":$BOX,"at":"2026-01-02T03:04:05Z"})"_s, false},
      {"not an object", u"[1]"_s, false},
  };
  for (const ReaderCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PulledOp::fromJson(wireJson(c.json)).has_value(), c.reads);
  }
  // Optional fields are lenient where required ones are strict: the string "true" for deleted
  // reads as false and does not refuse the op.
  const auto op = PulledOp::fromJson(
      wireJson(uR"({"seq":1,"spaceId":"s","noteId":"n","payload":$BOX,"at":"2026-01-02T03:04:05Z","deleted":"true","x":1})"_s));
  ASSERT_TRUE(op);
  EXPECT_EQ(op->deviceId, u""_s);
  EXPECT_EQ(op->authorId, u""_s);
  EXPECT_EQ(op->engine, u""_s);
  EXPECT_EQ(op->deviceSeq, 0);
  EXPECT_EQ(op->epoch, 0);
  EXPECT_FALSE(op->deleted);
  // The unknown field x survives the round trip and is written after the known ones. The time
  // gains milliseconds, so 03:04:05Z comes back as 03:04:05.000Z.
  const json::Object written = op->toJson();
  EXPECT_EQ(written.keys().last(), u"x"_s);
  EXPECT_EQ(written.value(u"at").toString(), u"2026-01-02T03:04:05.000Z"_s);
}

TEST(WireRecordsTest, PulledSnapshotAndPageReaders) {
  const QString full =
      uR"({"seq":2,"spaceId":"s","noteId":"n","covers":1,"epoch":1,"engine":"fugue1","payload":$BOX,"at":"2026-01-02T03:04:05Z"})"_s;
  EXPECT_TRUE(PulledSnapshot::fromJson(wireJson(full)));
  // The empty box that an op may carry is refused in a snapshot.
  EXPECT_FALSE(PulledSnapshot::fromJson(wireJson(QString(full).replace(u"$BOX"_s, uR"({"ct":"","n":"","v":0})"_s))));
  // The comma goes with the field, so the text stays valid JSON and the refusal can come only from
  // the missing covers.
  EXPECT_FALSE(PulledSnapshot::fromJson(wireJson(QString(full).replace(u"\"covers\":1,"_s, u""_s))));

  const auto empty = PullPage::fromJson(wireJson(uR"({"spaceId":"s","cursor":7})"_s));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->cursor, 7);
  EXPECT_TRUE(empty->ops.isEmpty());
  EXPECT_TRUE(empty->snapshots.isEmpty());
  EXPECT_FALSE(empty->hasMore);
  EXPECT_FALSE(PullPage::fromJson(wireJson(uR"({"cursor":7})"_s)));
  EXPECT_FALSE(PullPage::fromJson(wireJson(uR"({"spaceId":"s","cursor":"7"})"_s)));
  // Bad entries are dropped one by one and do not refuse the page: of three ops the second lacks
  // its fields and the third has a slash in its note id, so one remains. Snapshots given as a
  // string do not fail the page either.
  const auto mixed = PullPage::fromJson(wireJson(
      uR"({"spaceId":"s","cursor":9,"hasMore":true,"ops":[{"seq":1,"spaceId":"s","noteId":"n","payload":$BOX,"at":"2026-01-02T03:04:05Z"},{"seq":2},{"seq":3,"spaceId":"s","noteId":"a/b","payload":$BOX,"at":"2026-01-02T03:04:05Z"}],"snapshots":"x"})"_s));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->ops.size(), 1);
  EXPECT_TRUE(mixed->hasMore);
}

TEST(WireRecordsTest, NotePushWriterLeavesOutWhatIsNotSet) {
  NotePush push{u"s"_s, u"n"_s, {}, {}, {}, {}, false, {}};
  EXPECT_EQ(json::encode(push.toJson()), uR"({"spaceId":"s","noteId":"n","ops":[]})"_s);
  // An explicit false differs from unset: deleted now appears among the keys, though it was left
  // out above.
  push.deleted = false;
  push.from = u"old"_s;
  push.seed = true;
  push.key = SpaceKeyEntry{crypto::WrappedKey("k", QByteArray(24, 'n')), 2, 1, 9, u"n"_s};
  const QString text = json::encode(push.toJson());
  EXPECT_EQ(json::parse(text).toObject().keys(),
            (QStringList{u"spaceId"_s, u"noteId"_s, u"ops"_s, u"key"_s, u"deleted"_s, u"from"_s, u"seed"_s}));
  // The wrapped key's fields lie flat beside the entry's own, not in a nested object.
  EXPECT_EQ(json::parse(text)[u"key"].toObject().keys(),
            (QStringList{u"wrapped"_s, u"n"_s, u"v"_s, u"keyGeneration"_s, u"contentKeyEpoch"_s}));
}

TEST(WireRecordsTest, PushReplyAndSpaceKeyEntry) {
  // The string "2" is skipped, not converted, leaving 1 and 3. An unreadable serverTime becomes
  // the current time, and the five seconds allow for the time between parsing and comparing.
  const auto reply = PushReply::fromJson(wireJson(uR"({"seqs":[1,"2",3],"serverTime":"nonsense"})"_s));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->seqs, (QList<qint64>{1, 3}));
  EXPECT_FALSE(reply->snapshotSeq);
  EXPECT_LE(qAbs(reply->serverTime.secsTo(QDateTime::currentDateTimeUtc())), 5);
  EXPECT_FALSE(SpaceKeyEntry::fromJson(wireJson(
      uR"({"wrapped":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5u","v":1,"keyGeneration":"2","contentKeyEpoch":1})"_s)));
}

// Exactly one of deletedAt and payload must be present, and null counts as absent. An unreadable
// deletedAt does not pass for a deletion.
TEST(WireRecordsTest, SyncedRecordReader) {
  const ReaderCase cases[] = {
      {"live", uR"({"id":"r","updatedAt":"2026-01-01T00:00:00Z","deletedAt":null,"payload":$BOX})"_s, true},
      {"deletion", uR"({"id":"r","updatedAt":"2026-01-01T00:00:00Z","deletedAt":"2026-01-01T00:00:00Z","payload":null})"_s, true},
      {"both", uR"({"id":"r","updatedAt":"2026-01-01T00:00:00Z","deletedAt":"2026-01-01T00:00:00Z","payload":$BOX})"_s, false},
      {"neither", uR"({"id":"r","updatedAt":"2026-01-01T00:00:00Z"})"_s, false},
      {"bad deletedAt, no payload", uR"({"id":"r","updatedAt":"2026-01-01T00:00:00Z","deletedAt":"soon"})"_s, false},
      {"bad updatedAt", uR"({"id":"r","updatedAt":"x","payload":$BOX})"_s, false},
  };
  for (const ReaderCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SyncedRecord::fromJson(wireJson(c.json)).has_value(), c.reads);
  }
  const auto live = SyncedRecord::fromJson(
      wireJson(uR"({"id":"r","updatedAt":"2026-01-01T00:00:00Z","payload":$BOX,"extra":[1]})"_s));
  ASSERT_TRUE(live);
  const json::Object written = live->toJson();
  // The absent half is written as an explicit null, in its usual place among the keys.
  EXPECT_TRUE(written.value(u"deletedAt").isNull());
  EXPECT_EQ(written.keys(), (QStringList{u"id"_s, u"updatedAt"_s, u"deletedAt"_s, u"payload"_s, u"extra"_s}));
  SyncedRecord gone{u"r"_s, QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), std::nullopt, {}};
  EXPECT_TRUE(gone.toJson().value(u"payload").isNull());
}

TEST(WireRecordsTest, RecordsReplyAndPage) {
  // A missing serverTime stays empty here, whereas PushReply fills in the current time.
  const auto reply = RecordsReply::fromJson(wireJson(uR"({"applied":"x"})"_s));
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->applied.isEmpty());
  EXPECT_TRUE(reply->conflicts.isEmpty());
  EXPECT_FALSE(reply->serverTime);
  const auto page = RecordsPage::fromJson(wireJson(uR"({"records":[],"cursor":12})"_s));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->cursor, 12);
  EXPECT_FALSE(page->hasMore);
  EXPECT_FALSE(RecordsPage::fromJson(wireJson(uR"({"records":[],"cursor":1.5})"_s)));
}

}  // namespace

}  // namespace tuvo::sync
