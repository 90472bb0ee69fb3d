/*
 * Pins the stored form of coded sets with fixed texts, then checks round trips, refusals, the
 * budget search and unions. Two helpers work out values and bytes from the key hash without going
 * through fit(), so the tests can look at scales that fit() would not choose. A changed golden
 * text means that sets already stored would no longer read back the same.
 */
#include "ai/recaps/golomb_set.h"

#include <QRandomGenerator>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QStringList kThreeNotes{u"note-1"_s, u"note-2"_s, u"note-3"_s};

// Repeats the mapping for seed 0 only. The keys must be distinct, because their number is used as
// the count.
QList<quint32> valuesAt(const QStringList &keys, qint64 scale) {
  QList<quint32> values;
  for (const QString &key : keys)
    values.append(quint32((quint64(golombKeyHash(key, 0)) * quint64(keys.size()) * quint64(scale)) >> 32));
  std::sort(values.begin(), values.end());
  return values;
}

QByteArray bytesAt(const QStringList &keys, qint64 scale) {
  return golombEncode(valuesAt(keys, scale), keys.size(), scale);
}

TEST(GolombSet, GoldenVectors) {
  const GolombSet none = GolombSet::fromKeys({}, 0).fit(1000);
  // Two checksum bytes and one byte of padding: even a set with no values fills a group of three.
  EXPECT_EQ(none.bytes().size(), 3);
  EXPECT_EQ(none.toBase64(), u"yov/"_s);

  struct Case {
    quint32 seed;
    QList<quint32> values;
    QString base64;
  };
  const Case cases[] = {
      {0, {376, 771, 2937}, u"NpteGL8dv///"_s},
      {kAllNotesSeed, {1627, 1697, 3052}, u"AX/i2I2pf///"_s},
  };
  for (const Case &c : cases) {
    // The budget is far above the nine bytes needed, so the first scale tried, 1024, is kept.
    const GolombSet set = GolombSet::fromKeys(kThreeNotes, c.seed).fit(1000);
    EXPECT_EQ(set.scale(), 1024);
    EXPECT_EQ(set.values(), c.values);
    EXPECT_EQ(set.toBase64(), c.base64);
    const std::optional<GolombSet> back = GolombSet::fromParts(3, 1024, c.base64, c.seed == kAllNotesSeed);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values(), c.values);
    for (const QString &key : kThreeNotes) EXPECT_TRUE(back->contains(key));
  }
  EXPECT_EQ(riceBits(1), 0);
  // 1024 × 45426 / 65536 is 709 rounded down, a ten-bit number, which leaves 9.
  EXPECT_EQ(riceBits(1024), 9);
}

TEST(GolombSet, EmptyStoredSetContainsNothing) {
  // Stored values that are present but empty must mean "nothing", unlike absent values, which mean
  // "everything".
  const std::optional<GolombSet> empty = GolombSet::fromParts(0, 1024, u"yov/"_s, false);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->contains(u"note-1"));
  EXPECT_EQ(empty->falsePositiveRate(), 0);
}

TEST(GolombSet, RandomSetsRoundTripWithoutFalseNegatives) {
  // A fixed seed repeats the same 60 rounds on every run, so a reported round number can be
  // reproduced.
  QRandomGenerator random(20260105);
  for (int round = 0; round < 60; ++round) {
    QStringList keys;
    const int n = int(random.bounded(300));
    for (int i = 0; i < n; ++i) keys.append(u"note-"_s + QString::number(random.generate64(), 36));
    const bool allNotes = round % 2 == 1;
    // Budgets run from 16 to 615 bytes against up to 299 keys, so some rounds fit at full scale,
    // some at a smaller one and some not at all.
    const GolombSet fitted = GolombSet::fromKeys(keys, allNotes ? kAllNotesSeed : 0).fit(16 + random.bounded(600));
    if (!fitted.values()) {
      EXPECT_TRUE(fitted.bytes().isEmpty());
      continue;
    }
    const std::optional<GolombSet> back =
        GolombSet::fromParts(fitted.count(), fitted.scale(), fitted.toBase64(), allNotes);
    ASSERT_TRUE(back) << "round " << round;
    EXPECT_EQ(back->values(), fitted.values());
    for (const QString &key : keys) ASSERT_TRUE(back->contains(key)) << "round " << round;
    // Without its keys a set cannot be coded again, so even a budget of one byte returns it
    // unchanged.
    EXPECT_EQ(back->fit(1), *back) << "a stored set keeps its size";
  }
}

TEST(GolombSet, RefusesBadStoredParts) {
  // A valid base64 text of three bytes whose checksum cannot match its claims.
  struct Case {
    const char *name;
    qint64 count, scale;
    QString text;
  };
  // Most cases change one part of a valid set. 32768 × 65536 is exactly 2^31, the first product
  // out of range. The "+" clears only the last padding bit, which leaves the checksum right, so
  // the comparison with a fresh encoding has to refuse it.
  const Case cases[] = {
      {"scale 0", 0, 0, u"yov/"_s},
      {"scale 65537", 0, 65537, u"yov/"_s},
      {"negative count", -1, 1024, u"yov/"_s},
      {"count times scale at 2^31", 32768, 65536, u"NpteGL8dv///"_s},
      {"not base64", 3, 1024, u"Npte*L8dv///"_s},
      {"non-ASCII", 3, 1024, u"NpteGL8dv//\u00ff"_s},
      {"wrong checksum", 3, 1024, u"NqteGL8dv///"_s},
      {"another count", 2, 1024, u"NpteGL8dv///"_s},
      {"padding bits not ones", 3, 1024, u"NpteGL8dv//+"_s},
      {"one padding byte too many", 3, 1024, u"NpteGL8dv/////w=="_s},
      {"too short", 0, 1024, u"yoo="_s},
      {"empty text", 5, 1, QString()},
  };
  for (const Case &c : cases) EXPECT_FALSE(GolombSet::fromParts(c.count, c.scale, c.text, false)) << c.name;
  // The unaltered text is accepted, so the refusals above come from what each case changed.
  EXPECT_TRUE(GolombSet::fromParts(3, 1024, u"NpteGL8dv///"_s, false));
}

TEST(GolombSet, FitsTheBudgetWithFewEncodes) {
  QStringList ids;
  for (int i = 0; i < 200; ++i) ids.append(u"n-"_s + QString::number(i));
  const GolombSet keys = GolombSet::fromKeys(ids, 0);
  int encodes = 0;
  // 200 values need at least one bit each, or 25 bytes, plus two of checksum, so 20 bytes cannot
  // hold them even at scale 1. Two encodes, at 1024 and at 1, settle it.
  const GolombSet tiny = keys.fit(20, &encodes);
  EXPECT_EQ(tiny.scale(), 1);
  EXPECT_FALSE(tiny.values());
  EXPECT_TRUE(tiny.bytes().isEmpty());
  EXPECT_EQ(tiny.falsePositiveRate(), 1);
  EXPECT_TRUE(tiny.contains(u"n-7"));
  EXPECT_TRUE(tiny.contains(u"anything"));
  EXPECT_LE(encodes, 2);

  // A budget of exactly the full size must still be accepted, at the first try.
  const GolombSet roomy = keys.fit(keys.byteSize(), &encodes);
  EXPECT_EQ(roomy.scale(), 1024);
  EXPECT_EQ(encodes, 1);

  for (const qint64 budget : {qint64(90), qint64(120), qint64(150), qint64(233), keys.byteSize() - 1}) {
    const GolombSet fitted = keys.fit(budget, &encodes);
    EXPECT_LE(fitted.bytes().size(), budget);
    // One encode at 1024, one at 1, then at most ten halvings between them.
    EXPECT_LE(encodes, 12) << budget;
    EXPECT_GT(fitted.scale(), 1) << budget;
    EXPECT_LT(fitted.scale(), 1024) << budget;
    // Codes the next scale up by hand, with the same seed 0, to show that it would break the
    // budget.
    EXPECT_GT(bytesAt(ids, fitted.scale() + 1).size(), budget) << "the largest scale that fits";
  }
}

TEST(GolombSet, SeedsCollisionsAndUnion) {
  const GolombSet part = GolombSet::fromKeys({u"note-1"_s}, 0).fit(100);
  const GolombSet all = GolombSet::fromKeys({u"note-1"_s}, kAllNotesSeed).fit(100);
  EXPECT_NE(part.values(), all.values());

  // At scale 1 two keys map to 0 or 1: half of all pairs share a value, stored as a zero gap.
  for (int i = 0; i < 50; ++i) {
    const QStringList pair{u"a"_s + QString::number(i), u"b"_s + QString::number(i)};
    const QList<quint32> values = valuesAt(pair, 1);
    // valuesAt() sorts, so equal neighbours mean a collision; the first such pair is enough for
    // the test.
    if (values[0] != values[1]) continue;
    // Goes through the stored form because fit() would take scale 1024 for so small a set, where
    // the pair need not collide.
    const std::optional<GolombSet> set = GolombSet::fromParts(2, 1, QString::fromLatin1(bytesAt(pair, 1).toBase64()), false);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->values(), values);
    // One distinct value out of 2 × 1 possible ones.
    EXPECT_EQ(set->falsePositiveRate(), 0.5) << "the shared value counts once";
    EXPECT_TRUE(set->contains(pair[0]) && set->contains(pair[1]));
    return;
  }
  ADD_FAILURE() << "no colliding pair found";
}

TEST(GolombSet, Union) {
  const GolombSet a = GolombSet::fromKeys({u"x"_s, u"y"_s}, 0);
  const GolombSet b = GolombSet::fromKeys({u"y"_s, u"z"_s}, 0);
  const std::optional<GolombSet> both = GolombSet::unite({a, b});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->seed(), kAllNotesSeed);
  // y is in both sets and counts once.
  EXPECT_EQ(both->count(), 3);
  // Coding b drops its keys, so there is no exact union any more.
  EXPECT_FALSE(GolombSet::unite({a, b.fit(100)}));
}

}  // namespace
}  // namespace tuvo
