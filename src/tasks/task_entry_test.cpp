/*
 * Checks the JSON form, merge rules and copying of TaskEntry, and the form and exact values of
 * derived task ids. Most entry tests start from one valid payload and change a few fields, so a
 * failure points at those fields. The merge test runs from both sides, because two devices each
 * merge the other's copy into their own and have to end with equal values.
 */
#include "tasks/task_entry.h"

#include "account/crypto/master_key.h"
#include "core/json/json.h"
#include "core/regex/regex.h"
#include "tasks/task_tracker.h"
#include "testing/tasks/fake_record_sync.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A complete, valid record. Its keys stand in the order toJson writes them, which the byte
// comparison of encoded texts relies on.
json::Object payload() {
  return json::parse(
             u"{\"noteId\":\"n\",\"anchor\":\"r:3\",\"words\":{\"v\":\"h\",\"at\":1},\"addedAt\":10,"
             u"\"enteredAt\":0,\"touchedAt\":0,\"dot\":{\"v\":false,\"at\":0},\"doNow\":{\"v\":false,\"at\":0},"
             u"\"doneAt\":{\"v\":null,\"at\":5},\"dismissed\":{\"v\":false,\"at\":0}}")
      .toObject();
}

TEST(TaskEntryTest, UnknownFieldsStayAheadOfKnownOnes) {
  // The object keeps the order of insertion, so "x" goes in first and the known fields follow,
  // just as toJson puts them.
  json::Object withX{{u"x"_s, json::Array{1, u"two"_s}}};
  for (const auto &[key, value] : payload()) withX.insert(key, value);
  const auto entry = TaskEntry::fromJson(u"id1"_s, withX);
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->isDone());  // "doneAt" null with a stamp of 5 is an open task
  EXPECT_EQ(json::encode(entry->toJson()), json::encode(withX));
  EXPECT_EQ(entry->toJson().keys().first(), u"x"_s);
}

TEST(TaskEntryTest, Qualification) {
  struct Case {
    const char16_t *key;
    json::Value value;  // null with remove: the key is left out
    bool remove;
    bool accepted;
  };
  // Each row changes one key of the valid payload. The accepted "doneAt" row shows that the rest
  // of the payload reads, so the other rows fail for their own key: a wrong type, a missing key, a
  // register without a stamp, or a fractional form such as 3.0 where an integer is needed.
  const Case cases[] = {
      {u"addedAt", u"10"_s, false, false},
      {u"dismissed", {}, true, false},
      {u"words", json::Object{{u"v"_s, 5}, {u"at"_s, 1}}, false, false},
      {u"words", json::Object{{u"v"_s, u"h"_s}, {u"at"_s, 1.5}}, false, false},
      {u"noteId", 3, false, false},
      {u"doneAt", json::Object{{u"v"_s, 7}, {u"at"_s, 7}}, false, true},
      {u"doneAt", json::Object{{u"v"_s, true}, {u"at"_s, 7}}, false, false},
      {u"dot", json::Object{{u"v"_s, true}}, false, false},
      {u"touchedAt", 3.0, false, false},
  };
  for (const Case &c : cases) {
    json::Object o = payload();
    const QString key = QString::fromUtf16(c.key);
    if (c.remove)
      o.remove(key);
    else
      o.insert(key, c.value);
    EXPECT_EQ(TaskEntry::fromJson(u"id"_s, o).has_value(), c.accepted) << key.toStdString();
  }
  EXPECT_FALSE(TaskEntry::fromJson(u"id"_s, json::Array{}));
}

TEST(TaskEntryTest, MergeIsCommutativeInValuesAndIdempotent) {
  TaskEntry a = *TaskEntry::fromJson(u"a"_s, payload());
  a.unknown.insert(u"k"_s, 1);
  TaskEntry b = a;
  b.id = u"b"_s;
  b.anchor = u"r:9"_s;
  b.addedAt = 4;
  b.enteredAt = 500;
  b.touchedAt = 7;
  // Stamp 3 beats the 0 in a's copy, so the merged dot is true from either side.
  b.dot = {true, 3};
  b.doneAt = {std::optional<qint64>(99), 4};  // older than a's null at 5
  b.unknown = json::Object{{u"k"_s, 2}, {u"only"_s, true}};
  const TaskEntry ab = a.merge(b);
  const TaskEntry ba = b.merge(a);
  EXPECT_EQ(ab.id, u"a"_s);
  EXPECT_EQ(ab.anchor, u"r:3"_s);
  EXPECT_EQ(ba.id, u"b"_s);
  EXPECT_EQ(ab.addedAt, 4);
  EXPECT_EQ(ab.enteredAt, 500);
  EXPECT_EQ(ba.enteredAt, 500);
  EXPECT_TRUE(ab.dot.v);
  EXPECT_FALSE(ab.isDone());
  EXPECT_EQ(json::encode(ab.unknown.value(u"k")), u"2"_s);
  // Every value but the identity agrees from either side.
  TaskEntry baSameIdentity = ba;
  // Each merge keeps its receiver's id and anchor, so these are evened out before the values are
  // compared.
  baSameIdentity.id = ab.id;
  baSameIdentity.anchor = ab.anchor;
  EXPECT_EQ(baSameIdentity.toJson().value(u"words"), ab.toJson().value(u"words"));
  for (const char16_t *key : {u"dot", u"doNow", u"doneAt", u"dismissed", u"addedAt", u"enteredAt", u"touchedAt"})
    EXPECT_EQ(baSameIdentity.toJson().value(key), ab.toJson().value(key));
  EXPECT_EQ(a.merge(a), a);
  // Merging the same copy a second time changes nothing, so a record that arrives twice does no
  // harm.
  EXPECT_EQ(ab.merge(b), ab);
}

// A tie has to be settled by the value and not by the side it comes from. Otherwise two devices
// with stamps of 40 would each keep their own answer.
TEST(TaskEntryTest, EqualStampsTrueBeatsFalse) {
  TaskEntry a = *TaskEntry::fromJson(u"a"_s, payload());
  TaskEntry b = a;
  a.dismissed = {false, 40};
  b.dismissed = {true, 40};
  EXPECT_TRUE(a.merge(b).dismissed.v);
  EXPECT_TRUE(b.merge(a).dismissed.v);
}

TEST(TaskEntryTest, CopyWithAndRebindKeepTheRest) {
  TaskEntry a = *TaskEntry::fromJson(u"a"_s, payload());
  a.unknown.insert(u"k"_s, 1);
  // Designated initializers must follow the order of declaration in TaskEntryChanges: touchedAt
  // before doNow.
  const TaskEntry c = a.copyWith({.touchedAt = 77, .doNow = StampedValue<bool>{true, 77}});
  EXPECT_EQ(c.touchedAt, 77);
  EXPECT_TRUE(c.doNow.v);
  EXPECT_EQ(c.addedAt, a.addedAt);
  EXPECT_EQ(c.unknown, a.unknown);
  const TaskEntry r = c.rebind(u"r:12"_s, u"new"_s, {u"w2"_s, 80});
  EXPECT_EQ(r.id, u"new"_s);
  EXPECT_EQ(r.anchor, u"r:12"_s);
  EXPECT_EQ(r.words.v, u"w2"_s);
  // The time comes from the copyWith step and survives the rebind, which replaces only anchor, id
  // and words.
  EXPECT_EQ(r.touchedAt, 77);
  EXPECT_EQ(r.noteId, a.noteId);
}

// The expected ids are fixed texts. A change in the derivation would give the same task a new id,
// and records stored under the old one would no longer be found.
TEST(TaskIdsTest, GoldenVectors) {
  const crypto::MasterKey zero = testing::testMasterKey(0);
  EXPECT_EQ(zero.deriveTaskId(u"note-1"_s, u"abc123:5"_s), u"efe93987-19e9-8522-bffe-ea5c2922b941"_s);
  EXPECT_EQ(localTaskIdWith(QByteArray(64, '0'), u"note-1"_s, u"abc123:5"_s),
            u"local-93f2542c4e6aba4d5cb7d625c595f51d"_s);
  // Another account's key gives another id, of the same form.
  const QString other = testing::testMasterKey(7).deriveTaskId(u"note-1"_s, u"abc123:5"_s);
  EXPECT_NE(other, zero.deriveTaskId(u"note-1"_s, u"abc123:5"_s));
  static const Regex kForm(u"^[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  // The pattern fixes one digit to 8 and limits another to four values. A random id would pass
  // with a chance of 1/16 times 4/16, or 1 in 64, so twenty different anchors are tried.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(kForm.test(zero.deriveTaskId(u"n"_s, u"r:"_s + QString::number(i))));
}

}  // namespace
}  // namespace tuvo
