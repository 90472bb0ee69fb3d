/*
 * Each reader is run against one parsed record whose fields cover the JSON types, so a case
 * differs from the next in its key, default or bounds. The expected values pin the fallback rules:
 * a missing or mistyped field gives the default or nothing, and a list drops the elements it
 * cannot read.
 */
#include "core/json/json_read.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include <limits>

#include "testing/test_environment.h"

namespace tuvo::json {
namespace {

using namespace Qt::StringLiterals;

enum class Kind { Day, Week, Month };
// Position is the value: "week" at index 1 reads as Kind::Week, so the order must follow Kind.
constexpr QStringView kKindNames[] = {u"day", u"week", u"month"};

const Object kRecord = parse(
                           uR"({"b":true,"i":42,"d":2.5,"whole":7.0,"big":1e300,"huge":9223372036854775807,"s":"text","n":null,
                               "kind":"week","badKind":"fortnight","kindNumber":1,
                               "list":[1,"x",2.0,2.5,null,3]})"_s)
                           .toObject();

TEST(JsonRead, MissingOrMistypedFieldsGiveTheDefault) {
  EXPECT_TRUE(readBool(kRecord, u"b"));
  EXPECT_TRUE(readBool(kRecord, u"i", true));
  EXPECT_FALSE(readBool(kRecord, u"missing"));

  struct IntCase {
    const char16_t *key;
    qint64 expected;
  };
  // The default -1 occurs nowhere in the record, so a result of -1 can only be the fallback.
  // "whole" (7.0) and "big" (1e300) are doubles and must not be converted.
  const IntCase ints[] = {{u"i", 42}, {u"whole", -1}, {u"d", -1}, {u"big", -1}, {u"s", -1}, {u"n", -1}, {u"missing", -1}};
  for (const auto &c : ints) EXPECT_EQ(readInt(kRecord, c.key, -1), c.expected) << QStringView(c.key).toString().toStdString();

  EXPECT_EQ(readDouble(kRecord, u"i"), 42.0);
  EXPECT_EQ(readDouble(kRecord, u"d"), 2.5);
  EXPECT_EQ(readDouble(kRecord, u"s", -1), -1.0);
  EXPECT_EQ(readString(kRecord, u"s"), u"text"_s);
  EXPECT_EQ(readString(kRecord, u"i", u"def"_s), u"def"_s);
  EXPECT_EQ(readString(kRecord, u"n", u"def"_s), u"def"_s);
}

TEST(JsonRead, ClampsNumbersOutOfRange) {
  // 42 lies above [0, 10] and comes back as 10; below [50, 100] it comes back as 50.
  EXPECT_EQ(readInt(kRecord, u"i", 0, 0, 10), 10);
  EXPECT_EQ(readInt(kRecord, u"i", 0, 50, 100), 50);
  EXPECT_EQ(readInt(kRecord, u"huge", 0, 0, 1000), 1000);
  // 7 would fit in [0, 10], so getting 5 shows that 7.0 was refused rather than converted or
  // clamped.
  EXPECT_EQ(readInt(kRecord, u"whole", 5, 0, 10), 5);
  EXPECT_EQ(readInt(kRecord, u"d", 5, 0, 10), 5);  // not an integer: the default
  EXPECT_EQ(readInt(kRecord, u"s", 5, 0, 10), 5);
}

TEST(JsonRead, OptionalReadersTellMissingFromPresent) {
  EXPECT_EQ(readOptionalInt(kRecord, u"i"), 42);
  EXPECT_EQ(readOptionalInt(kRecord, u"whole"), std::nullopt);
  EXPECT_EQ(readOptionalInt(kRecord, u"d"), std::nullopt);
  EXPECT_EQ(readOptionalInt(kRecord, u"missing"), std::nullopt);
  EXPECT_EQ(readOptionalString(kRecord, u"s"), u"text"_s);
  EXPECT_EQ(readOptionalString(kRecord, u"n"), std::nullopt);
  EXPECT_EQ(readOptionalBool(kRecord, u"b"), true);
  EXPECT_EQ(readOptionalBool(kRecord, u"i"), std::nullopt);
  EXPECT_EQ(readOptionalDouble(kRecord, u"i"), 42.0);
  EXPECT_EQ(readOptionalDouble(kRecord, u"s"), std::nullopt);
}

TEST(JsonRead, EnumsByNameWithFallback) {
  EXPECT_EQ(readEnum(kRecord, u"kind", kKindNames, Kind::Day), Kind::Week);
  EXPECT_EQ(readEnum(kRecord, u"badKind", kKindNames, Kind::Month), Kind::Month);
  // The number 1 is not taken as an index, which would give Kind::Week.
  EXPECT_EQ(readEnum(kRecord, u"kindNumber", kKindNames, Kind::Month), Kind::Month);
  EXPECT_EQ(readEnum(kRecord, u"missing", kKindNames, Kind::Day), Kind::Day);
  // A braced list cannot deduce `Names`, so this call goes through the initializer_list overload.
  EXPECT_EQ(readEnum(kRecord, u"kind", {u"day", u"week"}, Kind::Day), Kind::Week);
  EXPECT_EQ(enumName(kKindNames, Kind::Month), u"month"_s);
}

TEST(JsonRead, ListsSkipBadElements) {
  // 2.0 is dropped along with "x", 2.5 and null, leaving 1 and 3 in their order.
  EXPECT_EQ(readList<qint64>(kRecord, u"list", optionalInt), (QList<qint64>{1, 3}));
  EXPECT_EQ(readList<QString>(kRecord, u"list", optionalString), QList<QString>{u"x"_s});
  EXPECT_TRUE(readList<qint64>(kRecord, u"s", optionalInt).isEmpty());
  EXPECT_TRUE(readList<qint64>(kRecord, u"missing", optionalInt).isEmpty());
}

}  // namespace
}  // namespace tuvo::json
