/*
 * Pins how drawings behave as values: what JSON they accept and write, when two count as equal,
 * and how bounds and edits come out. Reading is lenient per element but strict about the root, and
 * tenths are the precision that both writing and equality work to. Edits return new objects, so
 * the tests go on using the originals afterwards.
 */
#include "drawings/drawing.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Empty when the root is not an object; a test that dereferences the result relies on the root
// being one.
std::optional<Drawing> read(const QString &text) {
  return Drawing::fromJson(json::parse(text));
}

TEST(DrawingJson, WhatReadsAsADrawing) {
  EXPECT_TRUE(read(uR"({"elements":[]})"_s)->isEmpty());
  EXPECT_TRUE(read(uR"({})"_s)->isEmpty());
  EXPECT_FALSE(read(uR"([])"_s));
  EXPECT_FALSE(read(u"3"_s));
  EXPECT_FALSE(read(u"null"_s));
}

// Five entries drop out: no id, an unknown kind, a string coordinate, null points, and a line with
// only three numbers. The rest sort by z and then by id, so z (0) comes first and a precedes b at
// z 1 although b is listed earlier.
TEST(DrawingJson, BadEntriesAreSkippedOthersLoadSorted) {
  const auto d = read(
      uR"({"elements":[
    {"id":"b","k":"pen","p":[0,0],"z":1},
    {"k":"pen","p":[0,0]},
    {"id":"c","k":"blob","p":[0,0]},
    {"id":"d","k":"pen","p":["1",0]},
    {"id":"e","k":"pen","p":null},
    {"id":"f","k":"line","p":[0,0,5]},
    {"id":"a","k":"rect","p":[0,0,5,5,9],"z":1},
    {"id":"z","k":"arrow","p":[1,1,2,2],"z":0}]})"_s);
  ASSERT_TRUE(d);
  QStringList ids;
  for (const auto &e : d->elements()) ids.append(e.id());
  EXPECT_EQ(ids, (QStringList{u"z"_s, u"a"_s, u"b"_s}));
  EXPECT_EQ(d->elements()[1].points().size(), 4);  // odd count drops the last entry
  // One above the highest z that loaded, which is 1.
  EXPECT_EQ(d->nextZ(), 2);
}

// Unusable widths and sizes fall back to 2 and 20, a fractional z is cut rather than rounded, and
// a colour counts only as a number: 4278190080 is 0xFF000000.
TEST(DrawingJson, FieldDefaults) {
  const auto e = [](const QString &extra) {
    return *DrawingElement::fromJson(u"x"_s, json::parse(uR"({"k":"text","p":[1,2])"_s + extra + u"}"_s));
  };
  EXPECT_EQ(e(uR"(,"w":0)"_s).strokeWidth(), 2);
  EXPECT_EQ(e(uR"(,"w":-1)"_s).strokeWidth(), 2);
  EXPECT_EQ(e(uR"(,"w":"3")"_s).strokeWidth(), 2);
  EXPECT_EQ(e(uR"(,"f":0)"_s).fontSize(), 20);
  EXPECT_EQ(e(uR"(,"z":2.9)"_s).z(), 2);
  EXPECT_EQ(e(uR"(,"z":"1")"_s).z(), 0);
  EXPECT_FALSE(e(uR"(,"c":"red")"_s).colour());
  EXPECT_EQ(e(uR"(,"c":4278190080)"_s).colour(), 0xFF000000u);
}

// Halves round away from zero, as 20.25 and -1.25 show. The colour key is left out when there is
// none, and the id is written by the drawing, not by the element itself.
TEST(DrawingJson, WritingRoundsToTenths) {
  const DrawingElement pen(u"p1"_s, DrawKind::pen, {10.04, 20.25}, 0, std::nullopt, 4);
  EXPECT_EQ(json::encode(pen.toJson()), uR"({"k":"pen","p":[10,20.3],"z":0,"w":4})"_s);
  const DrawingElement neg(u"p2"_s, DrawKind::pen, {1.25, -1.25}, 0, 0xFF112233u, 2.0);
  EXPECT_EQ(json::encode(neg.toJson()), uR"({"k":"pen","p":[1.3,-1.3],"z":0,"c":4279312947,"w":2})"_s);
  const DrawingElement text(u"t"_s, DrawKind::text, {0, 0}, 3, std::nullopt, 2, u"hi"_s, 18);
  EXPECT_EQ(json::encode(Drawing::create({text}).toJson()),
            uR"({"elements":[{"id":"t","k":"text","p":[0,0],"z":3,"w":2,"s":"hi","f":18}]})"_s);
}

TEST(DrawingEquality, DifferencesBelowRoundingAreEqual) {
  const DrawingElement a(u"a"_s, DrawKind::line, {1.00, 0, 5, 5}, 0, std::nullopt, 2);
  const DrawingElement b(u"a"_s, DrawKind::line, {1.01, 0, 5, 5}, 0, std::nullopt, 2);
  const DrawingElement c(u"a"_s, DrawKind::line, {1.2, 0, 5, 5}, 0, std::nullopt, 2);
  EXPECT_EQ(a, b);
  // Equal elements must hash alike, or hashed containers would miss them; 1.00 and 1.01 both round
  // to 1, while 1.2 stays apart.
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, c);
  EXPECT_EQ(Drawing::create({a}), Drawing::create({b}));
  EXPECT_NE(Drawing::create({a}), Drawing::create({a, c.copyWith({.points = QList<double>{0, 0, 1, 1}})}));
  const DrawingElement otherId(u"b"_s, DrawKind::line, {1.00, 0, 5, 5}, 0, std::nullopt, 2);
  EXPECT_NE(a, otherId);
}

TEST(DrawingElements, BoundsAndEdits) {
  const DrawingElement text(u"t"_s, DrawKind::text, {10, 20}, 0, std::nullopt, 2, u"ab\nlonger"_s, 20);
  // The longest line has 6 characters, so the width is 6 × 0.55 × 20 = 66, and two lines of 26
  // make 52. Empty text still gets a 20 by 26 box.
  EXPECT_EQ(text.bounds(), QRectF(10, 20, 66, 52));
  const DrawingElement empty(u"t"_s, DrawKind::text, {0, 0}, 0, std::nullopt, 2, QString(), 20);
  EXPECT_EQ(empty.bounds(), QRectF(0, 0, 20, 26));
  const DrawingElement pen(u"p"_s, DrawKind::pen, {3, 4, -1, 9}, 0, std::nullopt, 2);
  EXPECT_EQ(pen.bounds(), QRectF(QPointF(-1, 4), QPointF(3, 9)));
  EXPECT_EQ(pen.translate(1, 1).points(), (QList<double>{4, 5, 0, 10}));
  const Drawing d = Drawing::create({pen, text});
  EXPECT_EQ(d.withoutIds({u"p"_s}).elements().size(), 1);
  // An element with a known id replaces the old one, so the first x moves from 3 to 4.
  EXPECT_EQ(d.withElements({pen.translate(1, 0)}).elementById(u"p"_s)->points().first(), 4);
  // An empty optional passed for the colour clears it, which differs from leaving the field out
  // and keeping the old value.
  EXPECT_EQ(
      pen.copyWith({.colour = std::optional<quint32>(7u)}).copyWith({.colour = std::optional<quint32>()}).colour(),
      std::nullopt);
}

}  // namespace
}  // namespace tuvo
