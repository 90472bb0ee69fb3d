/*
 * Pins down how Value tags, converts and compares its contents, and how Object keeps order, shares
 * and looks up entries. The object tests change one copy and then read the other, which would
 * expose a missing detach. The last test goes well past the size at which lookups switch from a
 * scan to the hash index.
 */
#include "core/json/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>

#include "testing/test_environment.h"

namespace tuvo::json {
namespace {

using namespace Qt::StringLiterals;

TEST(JsonValue, TypesAndAccessors) {
  struct Case {
    const char *name;
    Value value;
    Type type;
  };
  // ~quint64(0) is 18446744073709551615, above the int64 maximum of 9223372036854775807, so the
  // integer constructor stores a double. Array{1} is a list of one element, not a list of size 1
  // with nulls.
  const Case cases[] = {
      {"null", nullptr, Type::Null},        {"bool", true, Type::Bool},
      {"int", 3, Type::Int},                {"int64", qint64(1) << 40, Type::Int},
      {"unsigned 64 beyond int64", ~quint64(0), Type::Double},
      {"double", 3.0, Type::Double},        {"string", u"s"_s, Type::String},
      {"char16 string", u"s", Type::String}, {"array", Array{1}, Type::Array},
      {"object", Object{{u"a"_s, 1}}, Type::Object},
  };
  for (const auto &c : cases) EXPECT_EQ(c.value.type(), c.type) << c.name;

  const Value i = 7;
  EXPECT_EQ(i.toInt(), 7);
  EXPECT_EQ(i.toDouble(), 7.0);
  EXPECT_TRUE(i.isNumber());
  const Value d = 7.5;
  EXPECT_EQ(d.toInt(-1), -1);  // a double never reads as an int
  EXPECT_EQ(d.toDouble(), 7.5);
  EXPECT_EQ(Value(u"x"_s).toBool(true), true);
  EXPECT_EQ(Value(1).toString(u"def"_s), u"def"_s);
  EXPECT_TRUE(Value(1).toArray().isEmpty());
  EXPECT_TRUE(Value(1).toObject().isEmpty());
  // Indexing a value that is not an object looks in a shared empty object, so it gives null.
  EXPECT_TRUE(Value(1)[u"a"].isNull());
  EXPECT_EQ(Value(Object{{u"a"_s, 2}})[u"a"], Value(2));
}

// `v[key]` is a temporary: a loop over its array or object must own what it walks.
TEST(JsonValue, ArraysAndObjectsOfATemporaryOutliveIt) {
  // These checks fix the overload choice: a temporary returns its array or object by value, a
  // const lvalue returns a reference.
  static_assert(std::is_same_v<decltype(std::declval<Value>().toArray()), Array>);
  static_assert(std::is_same_v<decltype(std::declval<Value>().toObject()), Object>);
  static_assert(std::is_same_v<decltype(std::declval<const Value &>().toArray()), const Array &>);
  const Value root = Object{{u"list"_s, Array{1, 2, 3}}, {u"map"_s, Object{{u"k"_s, u"v"_s}}}};
  qint64 sum = 0;
  // The temporary from root[u"list"] is gone before the first pass in language versions that do
  // not extend its life. The loop keeps the returned Array itself alive, so its elements stay
  // valid.
  for (const Value &v : root[u"list"].toArray()) sum += v.toInt();
  EXPECT_EQ(sum, 6);
  QStringList keys;
  for (const auto &entry : root[u"map"].toObject()) keys << entry.first;
  EXPECT_EQ(keys, QStringList{u"k"_s});
  EXPECT_TRUE(root[u"missing"].toArray().isEmpty());
  EXPECT_TRUE(root[u"list"].toObject().isEmpty());
  EXPECT_EQ(root[u"list"].toArray().size(), 3);  // the source keeps its own copy
}

TEST(JsonValue, EqualityFollowsTheEncodedText) {
  struct Case {
    const char *name;
    Value a, b;
    bool equal;
  };
  // The numeric pairs that compare equal under C++ `==`, such as 1 and 1.0, must differ here,
  // while NaN, unequal to itself in C++, must match.
  const Case cases[] = {
      {"1 vs 1.0", 1, 1.0, false},
      {"0.0 vs -0.0", 0.0, -0.0, false},
      {"-0.0 vs -0.0", -0.0, -0.0, true},
      {"NaN vs NaN", std::nan(""), std::nan(""), true},
      {"strings", u"a"_s, u"a"_s, true},
      {"null vs false", nullptr, false, false},
      {"arrays", Array{1, 2.0}, Array{1, 2.0}, true},
      {"array item type", Array{1, 2.0}, Array{1, 2}, false},
      {"object order", Object{{u"a"_s, 1}, {u"b"_s, 2}}, Object{{u"b"_s, 2}, {u"a"_s, 1}}, false},
      {"objects", Object{{u"a"_s, 1}, {u"b"_s, 2}}, Object{{u"a"_s, 1}, {u"b"_s, 2}}, true},
  };
  for (const auto &c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

TEST(JsonObject, KeepsInsertionOrderAndReplacesInPlace) {
  Object o;
  o.insert(u"zeta"_s, 1);
  o.insert(u"alpha"_s, 2);
  o.insert(u"mid"_s, 3);
  // The second "zeta" replaces the value in the first place, so the key does not move behind
  // "mid".
  o.insert(u"zeta"_s, u"again"_s);
  EXPECT_EQ(o.keys(), (QStringList{u"zeta"_s, u"alpha"_s, u"mid"_s}));
  EXPECT_EQ(o.value(u"zeta").toString(), u"again"_s);
  EXPECT_TRUE(o.remove(u"alpha"));
  EXPECT_FALSE(o.remove(u"alpha"));
  EXPECT_FALSE(o.contains(u"alpha"));
  EXPECT_EQ(o.keys(), (QStringList{u"zeta"_s, u"mid"_s}));
  QStringList seen;
  for (const auto &entry : o) seen.append(entry.first);
  EXPECT_EQ(seen, o.keys());
}

TEST(JsonObject, CopiesAreIndependent) {
  const Object original{{u"a"_s, 1}};
  Object copy = original;
  // Adding "b" detaches the copy; replacing "a" afterwards must still leave the original at 1.
  copy.insert(u"b"_s, 2);
  copy.insert(u"a"_s, 3);
  EXPECT_EQ(original.size(), 1);
  EXPECT_EQ(original.value(u"a"), Value(1));
  EXPECT_EQ(copy.value(u"a"), Value(3));
  const Value wrapped = original;
  // toObject() on a const lvalue gives a reference, so this makes a sharing copy, and remove()
  // must detach it from `wrapped`.
  Object fromValue = wrapped.toObject();
  fromValue.remove(u"a");
  EXPECT_TRUE(wrapped.toObject().contains(u"a"));
}

// Large objects look keys up through an index; it must stay right through growth and removal.
TEST(JsonObject, LargeObjectsFindEveryKeyAfterChanges) {
  Object o;
  // Growth builds the index at 17 entries with 128 slots, then rebuilds it at 65 with 512 and at
  // 257 with 2048.
  for (int i = 0; i < 500; ++i) o.insert(u"key%1"_s.arg(i), i);
  // Removes key0, key3 and so on up to key498: 167 keys, leaving 333. Each removal shifts later
  // entries, so a stale index would show up in the lookups below.
  for (int i = 0; i < 500; i += 3) ASSERT_TRUE(o.remove(u"key%1"_s.arg(i)));
  Object copy = o;
  // Replaces an existing key while the data is shared, so the copy must detach with a working
  // index and leave `o` at 1.
  copy.insert(u"key1"_s, -1);
  for (int i = 0; i < 500; ++i) {
    const QString key = u"key%1"_s.arg(i);
    EXPECT_EQ(o.contains(key), i % 3 != 0) << i;
    if (i % 3 != 0) {
      EXPECT_EQ(o.value(key).toInt(), i);
    }
  }
  EXPECT_EQ(copy.value(u"key1").toInt(), -1);
  EXPECT_EQ(o.value(u"key1").toInt(), 1);
  // key0 was removed, so key1 now comes first.
  EXPECT_EQ(o.keys().first(), u"key1"_s);
  EXPECT_EQ(o.size(), 333);
}

}  // namespace
}  // namespace tuvo::json
