#include "core/text/changed_range.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tuvo {
namespace {

TEST(ChangedRangeTest, PrefixFirstThenSuffix) {
  EXPECT_EQ(changedRange(u"aa", u"aaa"), (ChangedRange{2, 2, 3}));
  EXPECT_EQ(changedRange(u"abc", u"abc"), (ChangedRange{3, 3, 3}));
  EXPECT_EQ(changedRange(u"", u"xy"), (ChangedRange{0, 0, 2}));
  EXPECT_EQ(changedRange(u"xy", u""), (ChangedRange{0, 2, 0}));
  EXPECT_EQ(changedRange(u"abcd", u"axd"), (ChangedRange{1, 3, 2}));
}

TEST(ChangedRangeTest, UsesOnlyAHintThatFitsBothTexts) {
  // A consistent hint places the edit where the caller made it, even inside a run.
  EXPECT_EQ(changedRange(u"aa", u"aaa", ChangedRange{0, 0, 1}), (ChangedRange{0, 0, 1}));
  EXPECT_EQ(changedRange(u"aa", u"aaa", ChangedRange{0, 1, 1}), (ChangedRange{2, 2, 3}));
  // Bounds that do not fit are ignored; a wide valid hint still gives the maximal match.
  EXPECT_EQ(changedRange(u"abcdef", u"abXdef", ChangedRange{0, 9, 9}), (ChangedRange{2, 3, 3}));
  EXPECT_EQ(changedRange(u"abcdef", u"abXdef", ChangedRange{-1, 3, 3}), (ChangedRange{2, 3, 3}));
  EXPECT_EQ(changedRange(u"abcdef", u"abXdef", ChangedRange{1, 4, 4}), (ChangedRange{2, 3, 3}));
  EXPECT_EQ(changedRange(u"abcdef", u"abXdef", ChangedRange{3, 3, 3}), (ChangedRange{2, 3, 3}));
}

TEST(ChangedRangeTest, RandomPairsRebuildTheNewText) {
  QRandomGenerator random(105);
  for (int round = 0; round < 500; ++round) {
    // Long runs of few letters cross the 64-unit blocks of the scan.
    QString a, b;
    for (int i = random.bounded(300); i > 0; --i) a += QChar(u'a' + random.bounded(2));
    b = a;
    const qsizetype at = random.bounded(int(b.size() + 1));
    b.replace(at, random.bounded(int(b.size() - at + 1)), QString(random.bounded(3), u'b'));
    const ChangedRange c = changedRange(a, b);
    ASSERT_EQ(a.first(c.start) + b.sliced(c.start, c.newEnd - c.start) + a.sliced(c.oldEnd), b);
    ASSERT_LE(c.start, std::min(c.oldEnd, c.newEnd));
    // Maximal: the unit after the prefix and the one before the suffix differ.
    const qsizetype suffix = a.size() - c.oldEnd;
    if (c.start < std::min(a.size(), b.size()) - suffix) {
      ASSERT_NE(a[c.start], b[c.start]);
    }
  }
}

}  // namespace
}  // namespace tuvo
