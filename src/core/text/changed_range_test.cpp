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

// An edit made at a known range, widened at random as a caller may know it: the answers from
// the known range equal the ones from reading both texts whole.
TEST(ChangedRangeTest, KnownRangeGivesTheWholeTextAnswers) {
  QRandomGenerator random(7);
  for (int round = 0; round < 2000; ++round) {
    QString a;
    for (int i = random.bounded(200); i > 0; --i) a += QChar(u'a' + random.bounded(2));
    const qsizetype at = random.bounded(int(a.size() + 1));
    const qsizetype removed = random.bounded(int(std::min<qsizetype>(a.size() - at, 5) + 1));
    const QString inserted(random.bounded(4), QChar(u'a' + random.bounded(2)));
    QString b = a;
    b.replace(at, removed, inserted);
    const qsizetype widenBefore = random.bounded(int(at + 1));
    const qsizetype widenAfter = random.bounded(int(a.size() - at - removed + 1));
    const ChangedRange known{at - widenBefore, at + removed + widenAfter, at + inserted.size() + widenAfter};
    ASSERT_EQ(tightenedRange(a, b, known), changedRange(a, b)) << qPrintable(a) << " -> " << qPrintable(b);
    // Hints that fit, and ones that do not.
    for (int probe = 0; probe < 4; ++probe) {
      const qsizetype start = probe == 0 ? at : random.bounded(int(a.size() + 2)) - 1;
      const qsizetype oldEnd = probe == 0 ? at + removed : start + random.bounded(4);
      const ChangedRange hint{start, oldEnd, oldEnd + b.size() - a.size() + (probe == 3 ? 1 : 0)};
      ASSERT_EQ(changedRangeWithin(a, b, known, hint), changedRange(a, b, hint))
          << qPrintable(a) << " -> " << qPrintable(b) << " " << start << " " << oldEnd;
    }
    for (int probe = 0; probe < 8; ++probe) {
      const qsizetype length = random.bounded(int(std::min(a.size(), b.size()) + 2));
      const qsizetype oldFrom = random.bounded(int(a.size() + 2)) - 1;
      const qsizetype newFrom = probe % 2 ? oldFrom + known.shift() : (probe % 4 ? oldFrom : random.bounded(int(b.size() + 1)));
      const bool fits = length <= 0 || (oldFrom >= 0 && newFrom >= 0 && oldFrom + length <= a.size() &&
                                        newFrom + length <= b.size());
      const bool expected = length <= 0 || (fits && QStringView(a).sliced(oldFrom, length) == QStringView(b).sliced(newFrom, length));
      ASSERT_EQ(sameUnits(a, b, known, oldFrom, newFrom, length), expected)
          << qPrintable(a) << " -> " << qPrintable(b) << " " << oldFrom << " " << newFrom << " " << length;
    }
  }
}

}  // namespace
}  // namespace tuvo
