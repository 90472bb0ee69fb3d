#include "model/fugue_tree.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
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

// Long enough to fill more than one block of entries at chunk size 1 and several of nodes:
// a copy owns what it holds, and blocks a dropped tree gave back serve the next one.
TEST_P(FugueTreeTest, CopiesGoOnApartAndOutliveTheOriginal) {
  QString expected;
  for (qint64 counter = 0; counter < 12000; counter += 100) {
    QString run;
    for (int i = 0; i < 100; ++i) run += QChar(char16_t(u'a' + (counter / 100 + i) % 26));
    const auto at = tree.insertPositionAt(expected.size());
    tree.integrate(u"me", counter, false, at.isLeft, at.parent, run);
    expected += run;
  }
  auto original = std::make_unique<FugueTree>(tree);
  FugueTree copy = *original;
  type(*original, u"me"_s, 12000, 6000, u"ORIGINAL"_s);
  type(copy, u"you"_s, 0, 6000, u"copy"_s);
  EXPECT_EQ(original->text(), QString(expected).insert(6000, u"ORIGINAL"));
  original.reset();
  FugueTree next{GetParam()};
  type(next, u"me"_s, 0, 0, expected);
  type(copy, u"you"_s, 4, 0, u"start"_s);
  copy.checkInvariants();
  EXPECT_EQ(copy.text(), u"start"_s + QString(expected).insert(6000, u"copy"));
  EXPECT_EQ(next.text(), expected);
  next.checkInvariants();
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, FugueTreeTest, ::testing::Values(1, 2, 3, 4, 256));

// Runs as a snapshot reader holds them.
struct RunList {
  std::vector<QString> names;
  std::vector<FugueTree::RunRecord> runs;
  QString units;

  std::uint32_t nameIndex(const QString &name) {
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) return std::uint32_t(it - names.begin());
    names.push_back(name);
    return std::uint32_t(names.size() - 1);
  }
  void add(const QString &replica, qint64 counter, const QString &parent, qint64 parentCounter, bool isLeft,
           const QString &text, bool deleted = false) {
    runs.push_back({nameIndex(replica), parent.isNull() ? FugueTree::kNoReplica : nameIndex(parent), counter,
                    parentCounter, units.size(), text.size(), isLeft, deleted});
    units += text;
  }
  static RunList of(const FugueTree &tree) {
    RunList list;
    for (const FugueTree::Run &run : tree.runs()) {
      list.add(run.replica, run.counter, run.parent ? run.parent->replica : QString(), run.parent ? run.parent->counter : 0,
               run.isLeft, run.text, run.deleted);
    }
    return list;
  }
  // Every unit as "replica:counter unit deleted", in the order given.
  [[nodiscard]] QStringList units_() const {
    QStringList out;
    for (const FugueTree::RunRecord &run : runs) {
      for (qsizetype j = 0; j < run.textSize; ++j) {
        out << u"%1:%2 %3 %4"_s.arg(names[run.replica]).arg(run.counter + j).arg(units[run.textAt + j]).arg(run.deleted);
      }
    }
    return out;
  }
};

QStringList treeUnits(const FugueTree &tree) { return RunList::of(tree).units_(); }

// The one pass with a stack and the in-order walk give the same answer and, when yes, the
// same parents and id order; returns the answer.
bool expectBothWaysAgree(const RunList &list) {
  FugueTree::RunLinks byStack;
  FugueTree::RunLinks byWalk;
  const std::optional<bool> stack = FugueTree::runsAreInOrderByStack(list.names, list.runs, &byStack);
  const bool walk = FugueTree::runsAreInOrderByWalk(list.names, list.runs, &byWalk);
  EXPECT_TRUE(stack.has_value());  // ids this close are always the pass's to decide
  EXPECT_EQ(stack.value_or(!walk), walk);
  if (stack.value_or(false) && walk) {
    EXPECT_EQ(byStack.byId, byWalk.byId);
    EXPECT_EQ(byStack.parents.size(), byWalk.parents.size());
    for (size_t i = 0; i < std::min(byStack.parents.size(), byWalk.parents.size()); ++i) {
      EXPECT_EQ(byStack.parents[i].at, byWalk.parents[i].at) << i;
      EXPECT_EQ(byStack.parents[i].offset, byWalk.parents[i].offset) << i;
    }
  }
  return walk;
}

// A tree grown by three replicas inserting at random places on either side, with deletes.
FugueTree randomTree(std::mt19937 &rng, int steps) {
  FugueTree tree(4);
  const QString replicas[] = {u"b"_s, u"a"_s, u"ab"_s};
  qint64 counters[3] = {0, 0, 0};
  for (int step = 0; step < steps; ++step) {
    const qsizetype length = tree.visibleLength();
    if (length > 0 && rng() % 4 == 0) {
      const auto at = qsizetype(rng() % length);
      std::vector<Node> nodes;
      for (qsizetype i = 0, n = std::min<qsizetype>(1 + rng() % 6, length - at); i < n; ++i) {
        nodes.push_back(tree.visibleAt(at + i));
      }
      tree.hideNodes(nodes);
      continue;
    }
    const int r = int(rng() % 3);
    QString text;
    for (unsigned i = 0, n = 1 + rng() % 6; i < n; ++i) text += QChar(char16_t(u'a' + rng() % 26));
    Node parent = FugueTree::kRoot;
    bool isLeft = false;
    if (tree.nodeCount() > 0 && rng() % 8 != 0) {
      // Any node, not only where a local edit would go: concurrent inserts meet there.
      const auto order = RunList::of(tree);
      const auto &run = order.runs[rng() % order.runs.size()];
      parent = tree.nodeById(order.names[run.replica], run.counter + qint64(rng() % run.textSize));
      isLeft = rng() % 2 == 0;
    }
    tree.integrate(replicas[r], counters[r], false, isLeft, parent, text);
    counters[r] += text.size() + qint64(rng() % 3);
  }
  return tree;
}

TEST(FugueTreeRunOrderTest, HandMadeCases) {
  struct Case {
    const char *what;
    std::function<void(RunList &)> make;
    bool inOrder;
  };
  const QString none;
  const Case cases[] = {
      {"no runs", [](RunList &) {}, true},
      {"one run", [&](RunList &l) { l.add(u"a"_s, 0, none, 0, false, u"abc"_s); }, true},
      {"a run cut where deleting began",
       [&](RunList &l) {
         l.add(u"a"_s, 0, none, 0, false, u"ab"_s);
         l.add(u"a"_s, 2, u"a"_s, 1, false, u"cd"_s, true);
       },
       true},
      {"a left kid before its parent",
       [&](RunList &l) {
         l.add(u"a"_s, 3, u"a"_s, 0, true, u"x"_s);
         l.add(u"a"_s, 0, none, 0, false, u"abc"_s);
       },
       true},
      {"a left kid after its parent", [&](RunList &l) {
         l.add(u"a"_s, 0, none, 0, false, u"abc"_s);
         l.add(u"a"_s, 3, u"a"_s, 0, true, u"x"_s);
       },
       false},
      {"a right kid of a middle unit sorting before the run's next unit, the run whole",
       [&](RunList &l) {
         l.add(u"b"_s, 0, none, 0, false, u"abc"_s);
         l.add(u"a"_s, 0, u"b"_s, 0, false, u"x"_s);
       },
       false},
      {"the same, the run cut around it",
       [&](RunList &l) {
         l.add(u"b"_s, 0, none, 0, false, u"a"_s);
         l.add(u"a"_s, 0, u"b"_s, 0, false, u"x"_s);
         l.add(u"b"_s, 1, u"b"_s, 0, false, u"bc"_s);
       },
       true},
      {"a right kid of a middle unit sorting after the run's next unit",
       [&](RunList &l) {
         l.add(u"a"_s, 0, none, 0, false, u"abc"_s);
         l.add(u"b"_s, 0, u"a"_s, 0, false, u"x"_s);
       },
       true},
      {"root kids out of id order",
       [&](RunList &l) {
         l.add(u"b"_s, 0, none, 0, false, u"x"_s);
         l.add(u"a"_s, 0, none, 0, false, u"y"_s);
       },
       false},
      {"a parent missing", [&](RunList &l) { l.add(u"a"_s, 0, u"z"_s, 4, false, u"x"_s); }, false},
      {"a parent past every counter of its replica, where another replica's ids would follow",
       [&](RunList &l) {
         l.add(u"a"_s, 0, none, 0, false, u"xy"_s);
         l.add(u"b"_s, 0, none, 0, false, u"z"_s);
         l.add(u"c"_s, 0, u"a"_s, 2, false, u"w"_s);
       },
       false},
      {"a parent past its run's end",
       [&](RunList &l) {
         l.add(u"a"_s, 0, none, 0, false, u"ab"_s);
         l.add(u"b"_s, 0, u"a"_s, 2, false, u"x"_s);
       },
       false},
      {"an id twice",
       [&](RunList &l) {
         l.add(u"a"_s, 0, none, 0, false, u"ab"_s);
         l.add(u"a"_s, 1, u"a"_s, 0, false, u"zz"_s);
       },
       false},
      {"a cycle of parents",
       [&](RunList &l) {
         l.add(u"p"_s, 0, u"q"_s, 0, false, u"1"_s);
         l.add(u"q"_s, 0, u"p"_s, 0, false, u"2"_s);
       },
       false},
      {"a left kid of the root", [&](RunList &l) { l.add(u"a"_s, 0, none, 0, true, u"x"_s); }, false},
      {"an empty run", [&](RunList &l) { l.add(u"a"_s, 0, none, 0, false, QString()); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RunList list;
    c.make(list);
    EXPECT_EQ(FugueTree::runsAreInOrder(list.names, list.runs), c.inOrder);
    EXPECT_EQ(expectBothWaysAgree(list), c.inOrder);
    if (c.inOrder) {
      FugueTree built;
      ASSERT_TRUE(built.assignRuns(list.names, list.runs, list.units));
      EXPECT_EQ(treeUnits(built), list.units_());
    }
  }
}

// Built from the parents and id order that runsAreInOrder found, a tree is node for node the
// one built by searching them (ids, kids, order and chunks alike).
void expectLinkedBuildIsTheSame(const RunList &list, FugueTree &searched, int chunkSize, int round) {
  FugueTree::RunLinks links;
  ASSERT_TRUE(FugueTree::runsAreInOrder(list.names, list.runs, &links)) << round;
  FugueTree linked(chunkSize);
  ASSERT_TRUE(linked.assignRuns(list.names, list.runs, list.units, true, &links)) << round;
  linked.checkInvariants();
  ASSERT_EQ(linked.debugDump(), searched.debugDump()) << round;
  ASSERT_EQ(linked.text(), searched.text()) << round;
}

// What the writer writes is always found in order; whatever is found in order builds into
// exactly that order. Runs changed at random (moved, re-parented, re-sided, renumbered, cut)
// probe the second.
TEST(FugueTreeRunOrderTest, FoundInOrderOnlyWhenTheBuiltOrderIsTheGivenOne) {
  std::mt19937 rng(46);
  int inOrderChanged = 0;
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    // Now and then a tree of hundreds of runs, for the ways taken on large inputs.
    const FugueTree tree = randomTree(rng, round % 10 == 0 ? 400 : 5 + int(rng() % 40));
    const RunList written = RunList::of(tree);
    ASSERT_TRUE(FugueTree::runsAreInOrder(written.names, written.runs)) << round;
    {
      FugueTree trusted(3);
      ASSERT_TRUE(trusted.assignRuns(written.names, written.runs, written.units, true));
      trusted.checkInvariants();
      ASSERT_EQ(treeUnits(trusted), treeUnits(tree)) << round;
      expectLinkedBuildIsTheSame(written, trusted, 3, round);
    }
    for (int change = 0; change < 8 && !written.runs.empty(); ++change) {
      RunList list = written;
      auto &runs = list.runs;
      const size_t i = rng() % runs.size();
      switch (rng() % 6) {
        case 0: std::swap(runs[i], runs[rng() % runs.size()]); break;
        case 1: {
          const auto &other = runs[rng() % runs.size()];
          runs[i].parentReplica = other.replica;
          runs[i].parentCounter = other.counter + qint64(rng() % other.textSize);
          break;
        }
        case 2: runs[i].isLeft = !runs[i].isLeft; break;
        case 3: runs[i].counter += qint64(rng() % 5) - 2; break;
        case 4: {
          const FugueTree::RunRecord moved = runs[i];
          runs.erase(runs.begin() + qsizetype(i));
          runs.insert(runs.begin() + qsizetype(rng() % (runs.size() + 1)), moved);
          break;
        }
        default: {
          // A cut inside a run keeps the order.
          FugueTree::RunRecord &run = runs[i];
          if (run.textSize < 2) break;
          const qsizetype at = 1 + qsizetype(rng() % (run.textSize - 1));
          FugueTree::RunRecord rest = run;
          rest.counter += at;
          rest.parentReplica = run.replica;
          rest.parentCounter = rest.counter - 1;
          rest.isLeft = false;
          rest.textAt += at;
          rest.textSize -= at;
          run.textSize = at;
          runs.insert(runs.begin() + qsizetype(i) + 1, rest);
          ASSERT_TRUE(FugueTree::runsAreInOrder(list.names, list.runs));
          break;
        }
      }
      if (!FugueTree::runsAreInOrder(list.names, list.runs)) {
        ++refused;
        continue;
      }
      FugueTree built;
      ASSERT_TRUE(built.assignRuns(list.names, list.runs, list.units)) << round;
      ASSERT_EQ(treeUnits(built), list.units_()) << round;
      // Built trusting the order, the tree is the same and whole.
      FugueTree trusted;
      ASSERT_TRUE(trusted.assignRuns(list.names, list.runs, list.units, true)) << round;
      trusted.checkInvariants();
      ASSERT_EQ(treeUnits(trusted), list.units_()) << round;
      ASSERT_EQ(trusted.text(), built.text()) << round;
      expectLinkedBuildIsTheSame(list, built, FugueTree::kDefaultChunkSize, round);
      if (list.units_() != written.units_()) ++inOrderChanged;
    }
  }
  // Both kinds of change occur, so that each half of the claim was put to the test.
  EXPECT_GT(refused, 100);
  EXPECT_GT(inOrderChanged, 10);
}

// The pass with a stack stands in for the walk: on what the writer writes and on every change
// of it (the walk's answer being the one to match, either way), it answers as the walk does.
TEST(FugueTreeRunOrderTest, TheStackPassAnswersAsTheWalk) {
  std::mt19937 rng(1234);
  int yes = 0;
  int no = 0;
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE(round);
    const RunList written = RunList::of(randomTree(rng, round % 20 == 0 ? 300 : 3 + int(rng() % 30)));
    ASSERT_TRUE(expectBothWaysAgree(written));
    for (int change = 0; change < 10 && !written.runs.empty(); ++change) {
      RunList list = written;
      auto &runs = list.runs;
      FugueTree::RunRecord &run = runs[rng() % runs.size()];
      const FugueTree::RunRecord &other = runs[rng() % runs.size()];
      switch (rng() % 5) {
        case 0: std::swap(run, runs[rng() % runs.size()]); break;
        case 1:
          run.parentReplica = other.replica;
          run.parentCounter = other.counter + qint64(rng() % other.textSize);
          break;
        case 2: run.isLeft = !run.isLeft; break;
        case 3: run.counter = std::max<qint64>(0, run.counter + qint64(rng() % 5) - 2); break;
        default: run.parentReplica = FugueTree::kNoReplica; break;
      }
      ++(expectBothWaysAgree(list) ? yes : no);
    }
  }
  EXPECT_GT(yes, 300);
  EXPECT_GT(no, 1000);
}

// Counters too far apart for the pass's tables leave the answer to the walk.
TEST(FugueTreeRunOrderTest, IdsFarApartAreLeftToTheWalk) {
  RunList list;
  list.add(u"a"_s, 0, QString(), 0, false, u"ab"_s);
  list.add(u"a"_s, qint64(1) << 40, u"a"_s, 1, false, u"cd"_s);
  EXPECT_FALSE(FugueTree::runsAreInOrderByStack(list.names, list.runs).has_value());
  EXPECT_TRUE(FugueTree::runsAreInOrder(list.names, list.runs));
  std::swap(list.runs[0], list.runs[1]);
  EXPECT_FALSE(FugueTree::runsAreInOrder(list.names, list.runs));
}

// A tree built from runs found in order leaves its chunks to be written when first reached;
// every question and change after that must go as in a tree built at once, wherever the
// chunks it reaches sit (small chunks put many boundaries in the way).
TEST(FugueTreeRunOrderTest, BuiltFromRunsInOrderGoesOnAsBuiltAtOnce) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    const int chunkSize = std::array{1, 3, 128}[round % 3];
    const RunList list = RunList::of(randomTree(rng, round % 6 == 0 ? 400 : 10 + int(rng() % 60)));
    FugueTree::RunLinks links;
    ASSERT_TRUE(FugueTree::runsAreInOrder(list.names, list.runs, &links)) << round;
    FugueTree lazy(chunkSize);
    FugueTree eager(chunkSize);
    ASSERT_TRUE(lazy.assignRuns(list.names, list.runs, list.units, true, &links)) << round;
    ASSERT_TRUE(eager.assignRuns(list.names, list.runs, list.units)) << round;
    qint64 counter = 0;
    for (int step = 0; step < 12; ++step) {
      SCOPED_TRACE(round * 100 + step);
      const qsizetype length = eager.visibleLength();
      ASSERT_EQ(lazy.visibleLength(), length);
      const auto node = Node(1 + rng() % std::max<qsizetype>(eager.nodeCount(), 1));
      if (eager.nodeCount() > 0) {
        // Questions about one node; the first one may well reach an unwritten chunk.
        switch (rng() % 5) {
          case 0: ASSERT_EQ(lazy.indexOf(node), eager.indexOf(node)); break;
          case 1: ASSERT_EQ(lazy.orderIndexOf(node), eager.orderIndexOf(node)); break;
          case 2: ASSERT_EQ(lazy.nextVisible(node), eager.nextVisible(node)); break;
          case 3: ASSERT_EQ(lazy.previousVisible(node), eager.previousVisible(node)); break;
          default: ASSERT_EQ(lazy.gapHasNoNewline(node), eager.gapHasNoNewline(node)); break;
        }
      }
      const auto at = qsizetype(rng() % (length + 1));
      if (length > 0 && rng() % 3 == 0) {
        // Small deletes splice, large ones (past 32 units) drop the caches.
        std::vector<Node> hidden;
        for (qsizetype i = 0, n = std::min<qsizetype>(1 + rng() % 40, length - std::min(at, length - 1));
             i < n; ++i) {
          hidden.push_back(eager.visibleAt(std::min(at, length - 1) + i));
        }
        ASSERT_EQ(lazy.hideNodes(hidden), eager.hideNodes(hidden));
      } else {
        const auto where = eager.insertPositionAt(at);
        const auto lazyWhere = lazy.insertPositionAt(at);
        ASSERT_EQ(lazyWhere.parent, where.parent);
        ASSERT_EQ(lazyWhere.isLeft, where.isLeft);
        const QString text = step % 2 ? u"xyz"_s : u"q"_s;
        ASSERT_EQ(lazy.integrate(u"zz"_s, counter, false, where.isLeft, where.parent, text),
                  eager.integrate(u"zz"_s, counter, false, where.isLeft, where.parent, text));
        counter += text.size();
      }
      ASSERT_EQ(lazy.text(), eager.text());
      lazy.checkInvariants();
    }
    ASSERT_EQ(lazy.debugDump(), eager.debugDump()) << round;
    // A copy made while chunks are still unwritten goes on by itself.
    FugueTree copy = lazy;
    ASSERT_EQ(copy.integrate(u"zz"_s, counter, false, false, FugueTree::kRoot, u"c"_s),
              eager.integrate(u"zz"_s, counter, false, false, FugueTree::kRoot, u"c"_s));
    ASSERT_EQ(copy.text(), eager.text());
    copy.checkInvariants();
  }
}

}  // namespace
}  // namespace tuvo
