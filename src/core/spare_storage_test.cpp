#include "core/spare_storage.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tuvo
