#include "core/spare_storage.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <random>

namespace tuvo {
namespace {

// A spare is written into only when nothing else holds it and it has the room: a holder of an
// earlier text or list never sees it change.
TEST(SpareStorage, IsTakenOnlyWhenNoOneElseHoldsItAndItHasTheRoom) {
  const struct {
    const char *name;
    bool held;
    qsizetype asked;
    bool taken;
  } cases[] = {
      {"free and roomy", false, 100, true},
      {"held elsewhere", true, 100, false},
      {"too small", false, 1'000'000, false},
  };
  for (const auto &c : cases) {
    QString spare(200, u'x');
    const QChar *storage = spare.constData();
    QString holder = c.held ? spare : QString();
    const QString out = fromSpare(spare, c.asked);
    EXPECT_EQ(out.constData() == storage, c.taken) << c.name;
    EXPECT_TRUE(out.isEmpty()) << c.name;
    EXPECT_EQ(spare.isNull(), c.taken) << c.name;
    EXPECT_EQ(holder, c.held ? QString(200, u'x') : QString()) << c.name;

    QList<int> list(200, 7);
    const int *items = list.constData();
    QList<int> listHolder = c.held ? list : QList<int>();
    const QList<int> outList = fromSpare(list, c.asked);
    EXPECT_EQ(outList.constData() == items, c.taken) << c.name;
    EXPECT_TRUE(outList.isEmpty()) << c.name;
    EXPECT_EQ(listHolder, c.held ? QList<int>(200, 7) : QList<int>()) << c.name;
  }
}

TEST(SpareStorage, KeepsOnlyWhatIsLongEnough) {
  QString spare;
  keepSpare(spare, QString(10, u'a'), 16);
  EXPECT_TRUE(spare.isNull());
  const QString longer(16, u'b');
  keepSpare(spare, longer, 16);
  EXPECT_TRUE(spare.isSharedWith(longer));
  keepSpare(spare, QString(), 16);
  EXPECT_TRUE(spare.isNull());
}

// Lists made one from another as a long note's keys make them (a head kept, new items, the
// tail kept and moved), through one spare, some results held: each is what the model gives,
// the held ones never change, and most are written into the spare. Then the same with the
// spare readied between keys for a key foreseen at a place (the one that follows or
// another): a foreseen key that keeps the count finds its tail in place already.
TEST(SpareStorage, KeptAroundEqualsTheModelAndLeavesHeldListsAlone) {
  for (const bool readied : {false, true}) {
    SCOPED_TRACE(readied ? "readied" : "as they come");
    std::mt19937 random(5);
    const auto below = [&random](qsizetype n) { return qsizetype(random() % quint64(std::max<qsizetype>(n, 1))); };
    QList<int> last;
    for (int i = 0; i < 400; ++i) last.append(i * 10);
    QList<int> spare;
    std::optional<KeptAround> made;
    QList<std::pair<QList<int>, QList<int>>> held;
    qsizetype at = 200;
    int written = 0;
    int stayed = 0;
    for (int step = 0; step < 2000; ++step) {
      SCOPED_TRACE(step);
      if (below(10) == 0) at = below(last.size() + 1);
      at = std::min(at, last.size());
      const qsizetype keptBefore = at;
      const qsizetype keptFrom = std::min(last.size(), at + below(3));
      const qsizetype shift = below(5) - 2;
      QList<int> fresh;
      for (qsizetype k = below(4); k > 0; --k) fresh.append(-int(step));
      const bool foreseen = readied && below(4) != 0;
      if (readied && below(5) != 0) {
        const QList<int> before = last;
        const qsizetype readyAt = foreseen ? keptFrom : below(last.size() + 1);
        const qsizetype readyShift = foreseen ? shift : below(5) - 2;
        if (const auto ready =
                readyKeptAround(spare, made, last, readyAt, readyShift, [](int &x, qsizetype by) { x += int(by); }))
          made = ready;
        ASSERT_EQ(last, before);
      }
      QList<int> model(last.cbegin(), last.cbegin() + keptBefore);
      model += fresh;
      for (qsizetype k = keptFrom; k < last.size(); ++k) model.append(last[k] + int(shift));
      const void *spareStorage = spare.constData();
      const bool free = made && spare.isDetached() && made->from == spareStorage;
      const QList<int> spareBefore = foreseen && free ? QList<int>(spare.cbegin(), spare.cend()) : QList<int>();
      QList<int> out = keptAround(spare, made, last, keptBefore, keptFrom, fresh, shift,
                                  [](int &x, qsizetype by) { x += int(by); });
      ASSERT_EQ(out, model);
      written += free && out.constData() == spareStorage;
      const qsizetype tail = last.size() - keptFrom;
      if (foreseen && free && spareBefore.size() == out.size() &&
          std::equal(out.cend() - tail, out.cend(), spareBefore.cend() - tail))
        ++stayed;
      if (below(6) == 0) held.append({out, model});
      if (held.size() > 5) held.removeFirst();
      for (const auto &[list, copy] : held) ASSERT_EQ(list, copy);
      made = KeptAround{last.constData(), keptBefore, keptFrom, shift};
      spare = std::exchange(last, out);
      at = keptBefore + fresh.size();
    }
    EXPECT_GT(written, 1000);
    if (readied) {
      EXPECT_GT(stayed, 150);
    }
  }
}

}  // namespace
}  // namespace tuvo
