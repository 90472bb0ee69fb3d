/*
 * Checks LineIndex and BlockHeightIndex against values worked out by hand and against slow, plain
 * models. The random tests apply the same edit to the index and to a QString or a vector of
 * heights, then compare the two after each round. Where both indexes take part, the LineSplice
 * returned by LineIndex::replace drives BlockHeightIndex::splice, so their line counts must agree.
 * The random generators have fixed seeds, so a failing round comes back on the next run.
 */
#include "editor/field/block_height_index.h"
#include "editor/field/line_index.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tuvo {
namespace {

// The line of an offset by a plain scan of the text.
qsizetype scanLineOf(const QString &text, qsizetype offset) {
  // Counts the newlines before the offset, so an offset on a newline still belongs to the line it
  // ends: in "ab\nc", offset 2 gives 0 and offset 3 gives 1. Offsets past the end are capped here,
  // unlike in lineOf, so comparisons must stay within the text.
  return QStringView(text).first(std::min(offset, text.size())).count(u'\n');
}

TEST(LineIndexTest, SmallTexts) {
  const LineIndex empty{QString()};
  EXPECT_EQ(empty.lineCount(), 1);
  EXPECT_EQ(empty.lineOf(0), 0);
  EXPECT_EQ(empty.lineStart(0), 0);
  EXPECT_EQ(empty.lineEnd(0), 0);

  const LineIndex two{u"ab\nc"};
  for (const auto &[offset, line] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}) {
    EXPECT_EQ(two.lineOf(offset), line) << offset;
  }
  EXPECT_EQ(two.lineStart(1), 3);
  EXPECT_EQ(two.lineEnd(0), 2);
  EXPECT_EQ(two.lineOf(5), 2);  // beyond the text: not clamped

  const LineIndex trailing{u"ab\n"};
  EXPECT_EQ(trailing.lineCount(), 2);
  EXPECT_EQ(trailing.lineOf(3), 1);
  EXPECT_EQ(trailing.line(1), QString());

  const LineIndex capped{u"xy\nabcd\n"};
  EXPECT_EQ(capped.toLinePosition(10, 1), 4);
  EXPECT_EQ(capped.toLinePosition(5, 1), 2);
  EXPECT_EQ(capped.text(), u"xy\nabcd\n");
}

TEST(LineIndexTest, ReplaceReportsTheSplice) {
  struct Case {
    const char16_t *text;
    qsizetype start, end;
    const char16_t *inserted;
    LineSplice splice;
    const char16_t *result;
  };
  const Case cases[] = {
      {u"abc\ndef", 1, 1, u"x", {0, 1, 1}, u"axbc\ndef"},        // typing in a line: in place
      {u"abc\ndef", 1, 1, u"x\ny", {0, 1, 2}, u"ax\nybc\ndef"},  // one line becomes two
      {u"abc\ndef", 3, 4, u"", {0, 2, 1}, u"abcdef"},            // joining two lines
      {u"abc\ndef", 2, 2, u"", {0, 0, 0}, u"abc\ndef"},          // empty splice
      {u"abc\ndef", 6, 6, u"", {1, 0, 0}, u"abc\ndef"},
      {u"a\nb\nc", 0, 5, u"z", {0, 3, 1}, u"z"},
      {u"", 0, 0, u"\n\n", {0, 1, 3}, u"\n\n"},
  };
  for (const Case &c : cases) {
    LineIndex index{QStringView(c.text)};
    EXPECT_EQ(index.replace(c.start, c.end, QStringView(c.inserted)), c.splice) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(index.text(), QStringView(c.result));
    EXPECT_NO_THROW(index.checkInvariants());
  }
}

// Random edits spliced in must leave the index equal to one built from the new text, and
// every look-up must agree with a scan.
TEST(LineIndexTest, SpliceAfterRandomEditsEqualsRebuild) {
  QRandomGenerator random(20);
  const QString alphabet = QStringLiteral("ab\n\n\xe9 ");
  QString text = QStringLiteral("first\nsecond\n\nthird");
  LineIndex index{text};
  for (int round = 0; round < 2000; ++round) {
    // The + 1 lets an edit start at the very end, since bounded() excludes its upper limit. The
    // end is capped because replace needs offsets within the text.
    const qsizetype a = random.bounded(int(text.size() + 1));
    const qsizetype d = std::min(text.size(), a + random.bounded(round % 7 == 0 ? 40 : 4));
    QString inserted;
    for (int k = random.bounded(round % 5 == 0 ? 12 : 3); k > 0; --k) {
      inserted += alphabet[random.bounded(int(alphabet.size()))];
    }
    const qsizetype before = index.lineCount();
    const LineSplice s = index.replace(a, d, inserted);
    text.replace(a, d - a, inserted);
    ASSERT_EQ(index.lineCount(), before - s.removed + s.inserted);
    ASSERT_NO_THROW(index.checkInvariants()) << index.debugDump().toStdString();
    const LineIndex rebuilt{text};
    ASSERT_EQ(index.lineCount(), rebuilt.lineCount());
    ASSERT_EQ(index.text(), text);
    for (qsizetype i = 0; i < rebuilt.lineCount(); ++i) {
      ASSERT_EQ(index.line(i), rebuilt.line(i));
      ASSERT_EQ(index.lineStart(i), rebuilt.lineStart(i));
    }
    // The step grows with the offset (0 to 8 one by one, then 10, 12, 14, 16, 19), which keeps the
    // repeated scans affordable. It can jump over the text's end, so that offset is checked on its
    // own below.
    for (qsizetype o = 0; o <= text.size(); o += 1 + o / 8) ASSERT_EQ(index.lineOf(o), scanLineOf(text, o)) << o;
    ASSERT_EQ(index.lineOf(text.size()), index.lineCount() - 1);
  }
}

TEST(BlockHeightIndexTest, SpecExamples) {
  BlockHeightIndex index = BlockHeightIndex::fromHeights({10, 20, 30});
  // Block tops are 0, 10 and 30, and a y exactly on a top belongs to the block that starts there.
  // Values outside the range go to the nearest block, and NaN to the first.
  const std::pair<double, qsizetype> cases[] = {{0, 0},     {9.99, 0},  {10, 1},   {29.99, 1},
                                                {30, 2},    {1000, 2},  {-5, 0},   {std::nan(""), 0}};
  for (const auto &[y, line] : cases) EXPECT_EQ(index.blockAt(y), line) << y;
  EXPECT_EQ(index.prefixSum(0), 0);
  EXPECT_EQ(index.prefixSum(2), 30);
  EXPECT_EQ(index.total(), 60);

  index.setHeight(1, 20);
  EXPECT_EQ(index.prefixSum(3), 60);
  index.setHeight(1, 25);
  EXPECT_EQ(index.prefixSum(2), 35);
  EXPECT_EQ(index.total(), 65);

  index.splice({1, 1, 3}, [](qsizetype j) { return 100.0 + double(j); });
  ASSERT_EQ(index.count(), 5);
  const double expected[] = {10, 101, 102, 103, 30};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(index.heightAt(i), expected[i]);
  EXPECT_EQ(index.total(), 346);

  index.splice({2, 2, 2}, [](qsizetype) { return 1.0; });  // same count: heights stay
  EXPECT_EQ(index.heightAt(2), 102);
}

TEST(BlockHeightIndexTest, NonFiniteHeightDoesNotPoisonTheTree) {
  BlockHeightIndex index = BlockHeightIndex::fromHeights({10, 20, 30});
  // NaN plus or minus a number stays NaN, so a sum that once took it in could not be repaired by
  // adjusting it in the later setHeight. The total must come out as 10 + 5 + 30.
  index.setHeight(1, std::nan(""));
  index.setHeight(1, 5);
  EXPECT_EQ(index.total(), 45);
  EXPECT_EQ(index.blockAt(12), 1);
}

// Heights follow the lines through random splices; tops and look-ups match a linear scan.
TEST(BlockHeightIndexTest, RandomSplicesMatchAPlainList) {
  QRandomGenerator random(7);
  QString text = QStringLiteral("a\nb\nc");
  LineIndex lines{text};
  std::vector<double> model{18, 24, 30};
  BlockHeightIndex index = BlockHeightIndex::fromHeights(model);
  for (int round = 0; round < 1500; ++round) {
    if (round % 3 == 0) {
      const qsizetype line = random.bounded(int(model.size()));
      // Heights are whole numbers in this test, so their sums are exact in a double and tops can
      // be compared with ASSERT_EQ. They are at least 1, which keeps top + height - 0.5 inside its
      // block.
      const double h = double(random.bounded(1, 80));
      model[size_t(line)] = h;
      index.setHeight(line, h);
    } else {
      const qsizetype a = random.bounded(int(text.size() + 1));
      const qsizetype d = std::min(text.size(), a + random.bounded(6));
      const QString inserted = random.bounded(2) ? QStringLiteral("x\n") : QStringLiteral("y");
      text.replace(a, d - a, inserted);
      const LineSplice s = lines.replace(a, d, inserted);
      // The estimate reads the line's new text, so it may run only after lines.replace; j counts
      // lines as they are after the edit.
      const auto estimate = [&](qsizetype j) { return 10.0 + double(lines.line(j).size()); };
      index.splice(s, estimate);
      // With equal counts the index keeps its heights, so the model must too. Otherwise the tail
      // starts at start + removed in the old numbering: {1, 2, 1} on four heights keeps the first,
      // adds one estimate and keeps the fourth.
      if (s.removed != s.inserted) {
        std::vector<double> next(model.begin(), model.begin() + s.start);
        for (qsizetype j = s.start; j < s.start + s.inserted; ++j) next.push_back(estimate(j));
        next.insert(next.end(), model.begin() + s.start + s.removed, model.end());
        model = std::move(next);
      }
    }
    ASSERT_EQ(index.count(), qsizetype(model.size()));
    ASSERT_EQ(index.count(), lines.lineCount());
    ASSERT_NO_THROW(index.checkInvariants());
    double top = 0;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(index.prefixSum(qsizetype(i)), top);
      ASSERT_EQ(index.blockAt(top), qsizetype(i));
      ASSERT_EQ(index.blockAt(top + model[i] - 0.5), qsizetype(i));
      top += model[i];
    }
    ASSERT_EQ(index.blockAt(top + 1), index.count() - 1);
  }
}

}  // namespace
// A long note: many groups of the tree, fractional and zero heights, a splice that changes
// the count of lines in front of the groups; every top, height and look-up against a scan.
TEST(BlockHeightIndexTest, ManyLinesMatchAScan) {
  QRandomGenerator random(11);
  std::vector<double> model(1000);
  for (double &h : model) h = random.bounded(4) == 0 ? 0.0 : double(random.bounded(1, 400)) / 7.0;
  BlockHeightIndex index = BlockHeightIndex::fromHeights(model);
  QString text(qsizetype(model.size()) - 1, u'\n');
  LineIndex lines{text};
  for (int round = 0; round < 60; ++round) {
    if (round % 2 == 0) {
      const qsizetype line = random.bounded(int(model.size()));
      model[size_t(line)] = double(random.bounded(0, 400)) / 3.0;
      index.setHeight(line, model[size_t(line)]);
    } else {
      const qsizetype a = random.bounded(int(text.size() + 1));
      const qsizetype d = std::min(text.size(), a + random.bounded(80));
      const QString inserted(random.bounded(80), u'\n');
      text.replace(a, d - a, inserted);
      const LineSplice s = lines.replace(a, d, inserted);
      const auto estimate = [](qsizetype j) { return 1.5 + double(j % 5); };
      index.splice(s, estimate);
      if (s.removed != s.inserted) {
        std::vector<double> next(model.begin(), model.begin() + s.start);
        for (qsizetype j = s.start; j < s.start + s.inserted; ++j) next.push_back(estimate(j));
        next.insert(next.end(), model.begin() + s.start + s.removed, model.end());
        model = std::move(next);
      }
    }
    ASSERT_EQ(index.count(), qsizetype(model.size()));
    ASSERT_NO_THROW(index.checkInvariants());
    double top = 0;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(index.heightAt(qsizetype(i)), model[i]);
      // Sevenths and thirds are rounded in a double, and sums added in another order may differ in
      // the last bits, hence the tolerance. Single heights compare exactly.
      ASSERT_NEAR(index.prefixSum(qsizetype(i)), top, 1e-7) << i;
      // A zero-height block has no inside to hit, so it is skipped; the smallest other heights,
      // 1/7 and 1/3, are well above 0.01.
      if (model[i] > 0.01) {
        ASSERT_EQ(index.blockAt(top + model[i] / 2), qsizetype(i)) << i;
      }
      top += model[i];
    }
    ASSERT_NEAR(index.total(), top, 1e-7);
    ASSERT_EQ(index.blockAt(top + 1), index.count() - 1);
  }
}

}  // namespace tuvo
