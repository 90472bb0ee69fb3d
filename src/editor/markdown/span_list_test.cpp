#include "editor/markdown/span_list.h"

#include "editor/markdown/markdown_spans.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tuvo::markdown {
namespace {

QList<SpanRange> rangesFrom(int start, int count) {
  QList<SpanRange> out;
  for (int i = 0; i < count; ++i) out.append({SpanOffset(start + 3 * i), SpanOffset(start + 3 * i + 2)});
  return out;
}

QList<SpanRange> shifted(QList<SpanRange> list, qsizetype d) {
  for (SpanRange &r : list) r = r.shiftedBy(d);
  return list;
}

// A list read through every way a reader walks it: forward, backward, by index and by jumps.
void expectReadsAs(const SpanList<SpanRange> &list, const QList<SpanRange> &model) {
  ASSERT_EQ(list.size(), model.size());
  EXPECT_EQ(list.toList(), model);
  qsizetype i = 0;
  for (const SpanRange &r : list) ASSERT_EQ(r, model[i++]) << i;
  for (auto it = list.end(); it != list.begin();) {
    --it;
    ASSERT_EQ(*it, model[it - list.begin()]);
  }
  for (qsizetype k = 0; k < model.size(); k += 37) {
    ASSERT_EQ(list[k], model[k]);
    ASSERT_EQ(*(list.begin() + k), model[k]);
    ASSERT_EQ((list.end() - (model.size() - k))->start, model[k].start);
  }
}

// Splices as the parse cache makes them, against the same splices of a flat list: a head kept,
// a fresh middle, a tail moved by the length change; over and over, at random places.
TEST(SpanList, SplicesReadAsTheFlatListsTheyStandFor) {
  QRandomGenerator random(7);
  QList<SpanRange> model = rangesFrom(0, 3000);
  SpanList<SpanRange> list = model;
  for (int step = 0; step < 300; ++step) {
    const qsizetype head = random.bounded(int(model.size()) + 1);
    const qsizetype cut = std::min<qsizetype>(model.size() - head, random.bounded(6));
    const int fresh = random.bounded(6);
    const int shift = random.bounded(-4, 5);
    const SpanOffset at = head > 0 ? model[head - 1].end : 0;
    const QList<SpanRange> middle = rangesFrom(0, fresh);

    SpanList<SpanRange>::Builder into;
    into.append(list, 0, head, 0);
    into.append(SpanList<SpanRange>(middle), at);
    into.append(list, head + cut, list.size() - head - cut, shift);
    const SpanList<SpanRange> next = into.take();

    QList<SpanRange> expected = model.mid(0, head);
    expected += shifted(middle, at);
    expected += shifted(model.mid(head + cut), shift);
    if (step % 50 == 0) {
      expectReadsAs(next, expected);
    } else {
      ASSERT_EQ(next.toList(), expected) << step;
    }
    // The old list is left as it was: parses share its blocks.
    ASSERT_EQ(list.toList(), model) << step;
    list = next;
    model = expected;
  }
  expectReadsAs(list, model);
  // Small blocks join their neighbours again: the list does not crumble into many blocks.
  EXPECT_LT(list.blockCount(), 3 * (model.size() / SpanList<SpanRange>::kBlockSize + 4));
}

TEST(SpanList, AnEditSharesTheBlocksItDoesNotCut) {
  const SpanList<SpanRange> old = rangesFrom(0, 10 * SpanList<SpanRange>::kBlockSize);
  SpanList<SpanRange>::Builder into;
  const qsizetype middle = old.size() / 2;
  into.append(old, 0, middle, 0);
  into.append(SpanList<SpanRange>{{1, 2}}, old[middle - 1].end);
  into.append(old, middle, old.size() - middle, 5);
  const SpanList<SpanRange> now = into.take();
  EXPECT_TRUE(now.sharesItemWith(0, old, 0));
  EXPECT_TRUE(now.sharesItemWith(now.size() - 1, old, old.size() - 1));
  EXPECT_EQ(now.last(), old.last().shiftedBy(5));
  EXPECT_EQ(now[middle], (SpanRange{1 + old[middle - 1].end, 2 + old[middle - 1].end}));
}

// The last item of a builder replaced, wherever it is held: among items copied, or in a block
// shared with another list (moved or not), which must stay as it was.
TEST(SpanList, ABuilderReplacesItsLastItem) {
  const SpanList<SpanRange> old = rangesFrom(0, 4 * SpanList<SpanRange>::kBlockSize);
  const QList<SpanRange> oldItems = old.toList();
  for (const qsizetype d : {qsizetype(0), qsizetype(7)}) {
    for (const qsizetype count : {qsizetype(1), qsizetype(100), 2 * SpanList<SpanRange>::kBlockSize}) {
      SpanList<SpanRange>::Builder into;
      EXPECT_TRUE(into.isEmpty());
      into.append(old, 0, count, d);
      ASSERT_EQ(into.last(), old[count - 1].shiftedBy(d));
      const SpanRange joined{old[count - 1].start + SpanOffset(d), 100000};
      into.replaceLast(joined);
      into.append(SpanRange{200000, 200001});
      into.append(old, 3 * SpanList<SpanRange>::kBlockSize, SpanList<SpanRange>::kBlockSize, 300000);
      QList<SpanRange> model = shifted(oldItems.mid(0, count), d);
      model.last() = joined;
      model.append({200000, 200001});
      model += shifted(oldItems.mid(3 * SpanList<SpanRange>::kBlockSize), 300000);
      expectReadsAs(into.take(), model);
      EXPECT_EQ(old.toList(), oldItems);
    }
  }
}

// Binary searches over a list of blocks, as the readers' windows use them.
TEST(SpanList, FindsByBisectionAndByReach) {
  // Ranges sorted by start whose ends do not rise with them: one long range early on.
  QList<SpanRange> model = rangesFrom(0, 2000);
  model[3].end = 5000;
  SpanList<SpanRange>::Builder into;
  into.append(SpanList<SpanRange>(model), 0);
  into.append(SpanList<SpanRange>(model.mid(0, 0)), 0);
  const SpanList<SpanRange> list = into.take();
  ASSERT_GT(list.blockCount(), 4);
  for (const qsizetype at : {0, 10, 4000, 4999, 5000, 5500, 5999, 6000}) {
    const auto it = std::partition_point(list.cbegin(), list.cend(), [at](const SpanRange &r) { return r.start < at; });
    const auto expected =
        std::partition_point(model.cbegin(), model.cend(), [at](const SpanRange &r) { return r.start < at; });
    EXPECT_EQ(it - list.cbegin(), expected - model.cbegin()) << at;
    // Every range that ends after `at` lies at or after the first the reach finds.
    const qsizetype from = list.firstReaching(at) - list.cbegin();
    for (qsizetype i = 0; i < from; ++i) ASSERT_LE(model[i].end, at) << at << " " << i;
  }
  EXPECT_EQ(list.firstReaching(4000) - list.cbegin(), 0);  // the long range still reaches
  EXPECT_EQ(SpanList<SpanRange>().firstReaching(3), SpanList<SpanRange>().cend());
}

// Records holding strings and lists move with their blocks like plain ranges do.
TEST(SpanList, MovesRecordsWithMembers) {
  QList<LinkSpan> links;
  for (int i = 0; i < 600; ++i) links.append({SpanOffset(10 * i), SpanOffset(10 * i + 4), QString::number(i)});
  const SpanList<LinkSpan> old = links;
  SpanList<LinkSpan>::Builder into;
  into.append(old, 0, 300, 0);
  into.append(old, 301, 299, -10);
  const SpanList<LinkSpan> now = into.take();
  ASSERT_EQ(now.size(), 599);
  EXPECT_EQ(now[299].destination, u"299");
  EXPECT_EQ(now[300], (LinkSpan{3000, 3004, u"301"_qs}));
  EXPECT_EQ(now.last(), (LinkSpan{5980, 5984, u"599"_qs}));
  EXPECT_EQ(old[300].destination, u"300");
}

}  // namespace
}  // namespace tuvo::markdown
