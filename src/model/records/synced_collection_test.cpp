/*
 * Checks the conflict rules of synced records with a small payload made of one text register and a
 * set of unknown fields. The collection tests drive local writes, server merges, deletions,
 * acknowledgements and JSON reading, then look at the entry's stamp and flags. The later tests
 * exercise the registers and the unknown-field merge directly. Stamps are passed in as plain
 * numbers and no clock takes part, so each expected value can be worked out by hand.
 */
#include "model/records/synced_collection.h"

#include "core/json/json.h"
#include "model/records/stamped_value.h"

#include <gtest/gtest.h>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A payload with one text register and whatever unknown fields came with it.
struct Item {
  StampedValue<QString> text;
  json::Object unknown;

  [[nodiscard]] json::Object toJson() const { return withUnknownFields(unknown, {{u"text"_s, text.toJson()}}); }
  static std::optional<Item> fromJson(const json::Value &v) {
    auto text = stampedField<QString>(v[u"text"]);
    // A missing or out-of-range register rejects the whole payload, and the collection then skips
    // the stored item.
    if (!text) return std::nullopt;
    return Item{*text, unknownFields(v.toObject(), {u"text"})};
  }
  // The order of the unknown fields follows `a`. SyncedCollection::merge relies on this when it
  // passes the remote payload first and compares the result's JSON text with the remote's: a mere
  // difference in field order must not count as a local change.
  static Item merge(const Item &a, const Item &b) {
    return Item{StampedValue<QString>::newer(a.text, b.text), mergeUnknownFields(a.unknown, b.unknown)};
  }
};

SyncedCollection<Item> collection(bool keepTombstones = true) {
  return SyncedCollection<Item>([](const QString &, const json::Value &v) { return Item::fromJson(v); },
                                [](const Item &i) { return i.toJson(); }, &Item::merge, keepTombstones);
}

Item item(const QString &text, qint64 at) {
  return Item{{text, at}, {}};
}

TEST(SyncedCollectionTest, LocalStampsNeverGoBackwards) {
  auto c = collection();
  c.put(u"k"_s, item(u"a"_s, 100), 100);
  // 100 is not later than the stored 100, so the entry gets 101. The write at 50 then gives 102
  // and the removal at 10 gives 103. The register inside the payload keeps the stamp it was built
  // with.
  c.put(u"k"_s, item(u"b"_s, 100), 100);
  EXPECT_EQ(entryOf(c, u"k"_s).updatedAt, 101);
  c.put(u"k"_s, item(u"c"_s, 50), 50);
  EXPECT_EQ(entryOf(c, u"k"_s).updatedAt, 102);
  c.remove(u"k"_s, 10);
  EXPECT_EQ(entryOf(c, u"k"_s).updatedAt, 103);
  EXPECT_TRUE(entryOf(c, u"k"_s).deleted);
  EXPECT_EQ(entryOf(c, u"k"_s).payload.text.v, u"c"_s);  // the payload stays
  EXPECT_FALSE(c.liveValue(u"k"_s));
}

struct MergeCase {
  const char *name;
  bool deleted, dirty;
  qint64 localAt;     // the entry's stamp
  // Kept apart from the entry's stamp because the two decide different things: the register's
  // stamp picks the text, the entry's stamp guards unsent deletions and sets the stamp of the
  // result.
  qint64 localRegAt;  // its register's stamp
  QString localText;
  qint64 remoteAt;
  QString remoteText;
  // expected
  bool deletedAfter, dirtyAfter;
  qint64 updatedAfter;
  QString textAfter;
};

TEST(SyncedCollectionTest, MergeTable) {
  // A live dirty entry stays dirty whichever text wins: entry 50 against remote 70 takes R, yet is
  // stamped 71 to follow the remote. A clean or deleted entry is compared with the remote after
  // the merge: register 160 against 150 keeps L, which differs, so the entry becomes dirty at 151.
  const MergeCase cases[] = {
      // A newer unsent local deletion keeps the remote payload out; a same-age one does not.
      {"dirty tombstone beats older remote", true, true, 100, 100, u"L"_s, 99, u"R"_s, true, true, 100, u"L"_s},
      {"dirty tombstone revives at equal stamp", true, true, 100, 100, u"L"_s, 100, u"R"_s, false, false, 100, u"R"_s},
      // Local register newer: the merge differs from the remote, so it stays to be pushed.
      {"dirty live takes remote + 1", false, true, 50, 50, u"L"_s, 70, u"R"_s, false, true, 71, u"R"_s},
      {"dirty live newer stays", false, true, 90, 90, u"L"_s, 70, u"R"_s, false, true, 90, u"L"_s},
      // Equal to the remote: clean at the remote stamp, even when older than the entry.
      {"clean equal merge", false, false, 200, 100, u"L"_s, 150, u"R"_s, false, false, 150, u"R"_s},
      {"clean entry with newer local register", false, false, 100, 160, u"L"_s, 150, u"R"_s, false, true, 151, u"L"_s},
      {"clean tombstone revives", true, false, 300, 300, u"L"_s, 10, u"R"_s, false, true, 11, u"L"_s},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto col = collection();
    // Stored directly, because put always leaves a live dirty entry and could not set up the clean
    // and deleted rows.
    col.setEntry({u"k"_s, item(c.localText, c.localRegAt), c.localAt, c.deleted, c.dirty});
    col.merge(u"k"_s, item(c.remoteText, c.remoteAt), c.remoteAt);
    const auto *e = &entryOf(col, u"k"_s);
    EXPECT_EQ(e->deleted, c.deletedAfter);
    EXPECT_EQ(e->dirty, c.dirtyAfter);
    EXPECT_EQ(e->updatedAt, c.updatedAfter);
    EXPECT_EQ(e->payload.text.v, c.textAfter);
  }
}

TEST(SyncedCollectionTest, RemoteForUnknownKeyIsCleanAndWritesNoFlags) {
  auto c = collection();
  c.merge(u"k"_s, item(u"x"_s, 5), 5);
  // Comparing the exact text also fixes the key order and shows that false flags are left out
  // rather than written as false.
  EXPECT_EQ(json::encode(c.toJson()), uR"([{"key":"k","updatedAt":5,"payload":{"text":{"v":"x","at":5}}}])"_s);
  c.remove(u"k"_s, 9);
  EXPECT_EQ(json::encode(c.toJson()),
            uR"([{"key":"k","updatedAt":9,"deleted":true,"dirty":true,"payload":{"text":{"v":"x","at":5}}}])"_s);
}

TEST(SyncedCollectionTest, FromJsonSkipsBadItemsAndKeepsTheRest) {
  auto c = collection();
  // The items fail in turn for a missing key, a fractional stamp, a text stamp, a register stamp
  // below 0 and not being an object. Flags count only when they are exactly true, so "deleted":1
  // and "dirty":"yes" both read as false. What remains is e, stored twice, and f.
  c.fromJson(json::parse(uR"([
    {"updatedAt":1,"payload":{"text":{"v":"a","at":1}}},
    {"key":"b","updatedAt":12.5,"payload":{"text":{"v":"b","at":1}}},
    {"key":"c","updatedAt":"12","payload":{"text":{"v":"c","at":1}}},
    {"key":"d","updatedAt":3,"payload":{"text":{"v":"d","at":-1}}},
    7,
    {"key":"e","updatedAt":4,"deleted":1,"dirty":true,"payload":{"text":{"v":"e","at":4}}},
    {"key":"f","updatedAt":5,"deleted":true,"payload":{"text":{"v":"f","at":5}}},
    {"key":"e","updatedAt":6,"dirty":"yes","payload":{"text":{"v":"e2","at":6}}}
  ])"_s));
  ASSERT_EQ(c.size(), 2);
  EXPECT_EQ(c.entries()[0].key, u"e"_s);  // a later item replaces an earlier one in its place
  EXPECT_EQ(c.entries()[0].payload.text.v, u"e2"_s);
  EXPECT_FALSE(c.entries()[0].dirty);
  EXPECT_TRUE(c.entries()[1].deleted);
  // Reading adds to the collection and does not clear it, so a value that is no list leaves both
  // entries in place.
  c.fromJson(json::Value(u"not a list"_s));
  EXPECT_EQ(c.size(), 2);
}

TEST(SyncedCollectionTest, RemoteDeletionAcknowledgeAndReset) {
  auto kept = collection(true);
  auto dropped = collection(false);
  for (auto *c : {&kept, &dropped}) {
    c->put(u"a"_s, item(u"a"_s, 1), 100);
    c->put(u"b"_s, item(u"b"_s, 1), 100);
    // Arrives from the server and is therefore clean, which lets the deletion at 120 through; the
    // dirty entry a, stamped 100, holds out against one at 99.
    c->merge(u"c"_s, item(u"c"_s, 1), 100);
    EXPECT_FALSE(c->applyRemoteDeletion(u"a"_s, 99));  // unsent newer local change
    EXPECT_FALSE(c->applyRemoteDeletion(u"zz"_s, 99));
    EXPECT_TRUE(c->applyRemoteDeletion(u"c"_s, 120));
    // An acknowledgement counts only for the exact stamp pushed. If the entry changed while the
    // push was under way, its stamp differs and the newer change stays dirty.
    c->acknowledge(u"b"_s, 99);
    EXPECT_TRUE(entryOf(*c, u"b"_s).dirty);
    c->acknowledge(u"b"_s, 100);
    EXPECT_FALSE(entryOf(*c, u"b"_s).dirty);
  }
  ASSERT_TRUE(kept.entry(u"c"_s));
  EXPECT_TRUE(entryOf(kept, u"c"_s).deleted);
  EXPECT_FALSE(entryOf(kept, u"c"_s).dirty);
  EXPECT_EQ(entryOf(kept, u"c"_s).updatedAt, 120);
  EXPECT_FALSE(kept.applyRemoteDeletion(u"c"_s, 130));  // already a clean tombstone
  EXPECT_FALSE(dropped.entry(u"c"_s));

  // The tombstone has to survive until the server accepts it; only the acknowledgement at the
  // matching stamp 200 erases it.
  dropped.remove(u"b"_s, 200);
  dropped.acknowledge(u"b"_s, 200);
  EXPECT_FALSE(dropped.entry(u"b"_s));

  // Only live entries are marked for pushing again, so b turns dirty while the tombstone c stays
  // clean.
  kept.resetForAccount();
  EXPECT_TRUE(entryOf(kept, u"c"_s).deleted);
  EXPECT_FALSE(entryOf(kept, u"c"_s).dirty);
  EXPECT_TRUE(entryOf(kept, u"b"_s).dirty);
  dropped.put(u"d"_s, item(u"d"_s, 1), 300);
  // The put already took 300, so this deletion is stamped 301. It is still unsent, yet the reset
  // drops it because this collection keeps no tombstones; a is the one live entry left.
  dropped.remove(u"d"_s, 300);
  dropped.resetForAccount();
  EXPECT_FALSE(dropped.entry(u"d"_s));
  EXPECT_EQ(dropped.liveCount(), 1);
}

TEST(StampedValueTest, NewerAndTieBreaks) {
  using S = StampedValue<QString>;
  const S a{u"a"_s, 5}, b{u"b"_s, 5}, late{u"a"_s, 6};
  // The same winner in either argument order lets two devices that merge in opposite directions
  // end up with the same value.
  EXPECT_EQ(S::newer(a, b), b);
  EXPECT_EQ(S::newer(b, a), b);
  EXPECT_EQ(S::newer(a, late), late);
  const S a2{u"a"_s, 5};
  // newer returns a reference to one of its arguments, so the address tells which of two equal
  // registers was chosen.
  EXPECT_EQ(&S::newer(a, a2), &a);  // equal texts: the first
  // A proper prefix sorts first; code units, not locale.
  EXPECT_EQ(S::newer(S{u"ab"_s, 1}, S{u"a"_s, 1}).v, u"ab"_s);
  // "Z" is U+005A and "a" is U+0061, so the lowercase letter is greater here.
  EXPECT_EQ(S::newer(S{u"Z"_s, 1}, S{u"a"_s, 1}).v, u"a"_s);
  // Booleans compare as JSON text: "true" > "false".
  EXPECT_TRUE((StampedValue<bool>::newer({false, 3}, {true, 3}).v));
}

TEST(StampedValueTest, WithValueNeverGoesBackAndStopsAtTheCeiling) {
  using S = StampedValue<QString>;
  EXPECT_EQ(S::withValue(u"x"_s, 10, S{u"p"_s, 5}).at, 10);
  EXPECT_EQ(S::withValue(u"x"_s, 5, S{u"p"_s, 5}).at, 6);
  // At the ceiling a new write can no longer get a later stamp, so the tie-break by text decides
  // between it and the old value.
  EXPECT_EQ(S::withValue(u"x"_s, 1, S{u"p"_s, kMaxStamp}).at, kMaxStamp);
  EXPECT_EQ(S::withValue(u"x"_s, 1, S{u"p"_s, kMaxStamp - 1}).at, kMaxStamp);
  EXPECT_EQ(S::withValueUnbounded(u"x"_s, 1, S{u"p"_s, kMaxStamp}).at, kMaxStamp + 1);
  EXPECT_EQ(stampAfter(std::nullopt, 7), 7);
  EXPECT_EQ(stampAfter(kMaxStamp, 7), kMaxStamp);
}

TEST(StampedValueTest, FieldReadersCheckTypesAndBounds) {
  // `any` is the result expected of fromJson and `bounded` that of stampedField. They differ just
  // for stamps that are integers but lie outside the range, such as 2^53 and -1; 1.0 fails both
  // because it is not read as an integer.
  const struct {
    const char16_t *json;
    bool any, bounded;
  } cases[] = {
      {uR"({"v":"x","at":0})", true, true},
      {uR"({"v":"x","at":9007199254740991})", true, true},
      {uR"({"v":"x","at":9007199254740992})", true, false},
      {uR"({"v":"x","at":-1})", true, false},
      {uR"({"v":"x","at":1.0})", false, false},
      {uR"({"v":1,"at":1})", false, false},
      {uR"({"at":1})", false, false},
      {uR"(["x",1])", false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.json).toStdString());
    const json::Value v = json::parse(QString::fromUtf16(c.json));
    EXPECT_EQ(StampedValue<QString>::fromJson(v).has_value(), c.any);
    EXPECT_EQ(stampedField<QString>(v).has_value(), c.bounded);
  }
  // A text-or-null register takes null, not a number.
  EXPECT_TRUE((StampedValue<std::optional<QString>>::fromJson(json::parse(uR"({"v":null,"at":1})"_s))));
  EXPECT_FALSE((StampedValue<std::optional<QString>>::fromJson(json::parse(uR"({"v":2,"at":1})"_s))));
}

TEST(UnknownFieldsTest, KeptWrittenFirstAndMergedByText) {
  auto c = collection();
  c.fromJson(json::parse(uR"([{"key":"k","updatedAt":1,"payload":{"text":{"v":"x","at":1},"future":{"a":1},"n":1}}])"_s));
  EXPECT_EQ(json::encode(c.toJson()[0][u"payload"]), uR"({"future":{"a":1},"n":1,"text":{"v":"x","at":1}})"_s);

  const json::Object first{{u"n"_s, 1}, {u"only1"_s, u"a"_s}};
  const json::Object second{{u"n"_s, 2}, {u"only2"_s, true}};
  // Both directions give n the value 2; only the field order changes, following the first
  // argument.
  EXPECT_EQ(json::encode(mergeUnknownFields(first, second)), uR"({"n":2,"only1":"a","only2":true})"_s);
  EXPECT_EQ(json::encode(mergeUnknownFields(second, first)), uR"({"n":2,"only2":true,"only1":"a"})"_s);
}

}  // namespace
}  // namespace tuvo
