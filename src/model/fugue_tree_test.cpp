#include "model/fugue_tree.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <random>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

using Node = FugueTree::Node;

// Every scenario runs at tiny chunk sizes too, where every insert splits chunks.
class FugueTreeTest : public ::testing::TestWithParam<int> {
protected:
  FugueTree tree{GetParam()};

  // A local insert as the document makes it: position, then a run of this replica.
  void type(FugueTree &t, const QString &replica, qint64 counter, qsizetype offset, const QString &text) {
    const auto at = t.insertPositionAt(offset);
    t.integrate(replica, counter, false, at.isLeft, at.parent, text);
    t.checkInvariants();
  }
};

TEST_P(FugueTreeTest, IntegratingTheSameRunTwiceChangesNothing) {
  EXPECT_EQ(tree.integrate(u"a", 0, false, false, FugueTree::kRoot, u"hello"), 5);
  EXPECT_EQ(tree.integrate(u"a", 0, false, false, FugueTree::kRoot, u"hello"), 0);
  EXPECT_EQ(tree.text(), u"hello");
  EXPECT_EQ(tree.nodeCount(), 5);
  tree.checkInvariants();
}

TEST_P(FugueTreeTest, DeletedRunOverExistingIdsHidesButNeverRevives) {
  tree.integrate(u"a", 0, false, false, FugueTree::kRoot, u"abcd");
  const Node b = tree.nodeById(u"a", 1);
  ASSERT_EQ(tree.hideNodes(std::span(&b, 1)), 1);
  EXPECT_EQ(tree.integrate(u"a", 0, true, false, FugueTree::kRoot, u"abcd"), 3);
  EXPECT_EQ(tree.text(), u"");
  EXPECT_EQ(tree.integrate(u"a", 0, false, false, FugueTree::kRoot, u"abcd"), 0);
  EXPECT_EQ(tree.text(), u"");
  tree.checkInvariants();
}

TEST_P(FugueTreeTest, ConcurrentEndInsertsKeepEachRunWhole) {
  for (const bool aFirst : {true, false}) {
    FugueTree t(GetParam());
    t.integrate(u"base", 0, false, false, FugueTree::kRoot, u"ab");
    const Node b = t.nodeById(u"base", 1);
    if (aFirst) {
      t.integrate(u"dev-a", 0, false, false, b, u"xy");
      t.integrate(u"dev-b", 0, false, false, b, u"12");
    } else {
      t.integrate(u"dev-b", 0, false, false, b, u"12");
      t.integrate(u"dev-a", 0, false, false, b, u"xy");
    }
    EXPECT_EQ(t.text(), u"abxy12") << aFirst;
    t.checkInvariants();
  }
}

TEST_P(FugueTreeTest, ConcurrentLeftInsertsOrderBySmallerIdFirst) {
  // Both type in front of "z" (a left child of z) while z's predecessor has right kids.
  for (const bool aFirst : {true, false}) {
    FugueTree t(GetParam());
    t.integrate(u"base", 0, false, false, FugueTree::kRoot, u"z");
    const Node z = t.nodeById(u"base", 0);
    const auto apply = [&](bool a) {
      t.integrate(a ? u"dev-a" : u"dev-b", 0, false, true, z, a ? u"abc" : u"xyz");
    };
    apply(aFirst);
    apply(!aFirst);
    EXPECT_EQ(t.text(), u"abcxyzz");
    t.checkInvariants();
  }
}

TEST_P(FugueTreeTest, SmallAndLargeDeletesGiveTheSameText) {
  QString text;
  for (int i = 0; i < 100; ++i) text += QChar(u'a' + i % 26);
  for (const int n : {32, 33}) {
    FugueTree t(GetParam());
    t.integrate(u"a", 0, false, false, FugueTree::kRoot, text);
    EXPECT_EQ(t.text(), text);
    std::vector<Node> nodes;
    for (int i = 10; i < 10 + n; ++i) nodes.push_back(t.nodeById(u"a", i));
    EXPECT_EQ(t.hideNodes(nodes), n);
    EXPECT_EQ(t.hideNodes(nodes), 0);
    EXPECT_EQ(t.text(), QString(text).remove(10, n));
    t.checkInvariants();
  }
}

TEST_P(FugueTreeTest, LocalInsertPositions) {
  EXPECT_EQ(tree.insertPositionAt(0).parent, FugueTree::kRoot);
  EXPECT_FALSE(tree.insertPositionAt(0).isLeft);
  tree.integrate(u"a", 0, false, false, FugueTree::kRoot, u"ab");
  const Node a = tree.nodeById(u"a", 0);
  tree.hideNodes(std::span(&a, 1));
  // Offset 0 with the root holding right kids: left child of the first node, a tombstone.
  const auto start = tree.insertPositionAt(0);
  EXPECT_EQ(start.parent, a);
  EXPECT_TRUE(start.isLeft);
  const auto end = tree.insertPositionAt(1);
  EXPECT_EQ(end.parent, tree.nodeById(u"a", 1));
  EXPECT_FALSE(end.isLeft);
}

TEST_P(FugueTreeTest, EmojiIsTwoNodesAndRunsSplitAtDeletes) {
  tree.integrate(u"a", 0, false, false, FugueTree::kRoot, u"😀");
  EXPECT_EQ(tree.nodeCount(), 2);
  EXPECT_EQ(tree.unitOf(tree.nodeById(u"a", 1)), u"😀"[1]);

  FugueTree t(GetParam());
  t.integrate(u"r", 0, false, false, FugueTree::kRoot, u"abc");
  const Node b = t.nodeById(u"r", 1);
  t.hideNodes(std::span(&b, 1));
  const auto runs = t.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, u"a");
  EXPECT_FALSE(runs[0].parent.has_value());
  EXPECT_EQ(runs[1].text, u"b");
  EXPECT_TRUE(runs[1].deleted);
  EXPECT_EQ(runs[1].parent, (DocId{u"r"_s, 0}));
  EXPECT_EQ(runs[2].text, u"c");
  EXPECT_FALSE(runs[2].deleted);
}

TEST_P(FugueTreeTest, LeftChildOfTheRootIsRefused) {
  EXPECT_EQ(tree.integrate(u"a", 0, false, true, FugueTree::kRoot, u"x"), 0);
  EXPECT_EQ(tree.nodeCount(), 0);
  EXPECT_EQ(tree.nodeById(u"a", 0), FugueTree::kNone);
  tree.checkInvariants();
}

TEST_P(FugueTreeTest, NeighbourhoodQuestions) {
  tree.integrate(u"a", 0, false, false, FugueTree::kRoot, u"ab\ncd");
  std::vector<Node> gone{tree.nodeById(u"a", 1), tree.nodeById(u"a", 2)};
  tree.hideNodes(gone);
  EXPECT_EQ(tree.text(), u"acd");
  EXPECT_EQ(tree.nextVisible(gone[0]), tree.nodeById(u"a", 3));
  EXPECT_EQ(tree.previousVisible(gone[1]), tree.nodeById(u"a", 0));
  EXPECT_FALSE(tree.gapHasNoNewline(gone[0]));
  EXPECT_TRUE(tree.gapHasNoNewline(tree.nodeById(u"a", 4)));
  EXPECT_EQ(tree.indexOf(tree.nodeById(u"a", 3)), 1);
  EXPECT_EQ(tree.indexOf(gone[0]), -1);
  EXPECT_EQ(tree.orderIndexOf(tree.nodeById(u"a", 3)), 3);
  EXPECT_EQ(tree.orderIndexOf(FugueTree::kRoot), -1);
}

// Typing at random places of one tree must match plain string edits at every chunk size.
TEST_P(FugueTreeTest, RandomLocalTypingMatchesAString) {
  std::mt19937 rng(7);
  QString expected;
  qint64 counter = 0;
  for (int step = 0; step < 400; ++step) {
    const auto offset = qsizetype(rng() % (expected.size() + 1));
    if (rng() % 3 == 0 && !expected.isEmpty()) {
      const auto at = qsizetype(rng() % expected.size());
      const auto n = std::min<qsizetype>(1 + rng() % 40, expected.size() - at);
      std::vector<Node> nodes;
      for (qsizetype i = 0; i < n; ++i) nodes.push_back(tree.visibleAt(at + i));
      tree.hideNodes(nodes);
      expected.remove(at, n);
    } else {
      QString run;
      for (unsigned i = 0, n = 1 + rng() % 5; i < n; ++i) run += QChar(char16_t(u'a' + rng() % 26));
      type(tree, u"me"_s, counter, offset, run);
      counter += run.size();
      expected.insert(offset, run);
    }
    ASSERT_EQ(tree.text(), expected) << step;
  }
  tree.checkInvariants();
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, FugueTreeTest, ::testing::Values(1, 2, 3, 4, 256));

}  // namespace
}  // namespace tuvo
