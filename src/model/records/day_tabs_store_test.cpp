#include "model/records/day_key.h"
#include "model/records/day_tabs_store.h"
#include "model/records/note_day_store.h"

#include <QSignalSpy>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QStringList ids(int n, const QString &prefix = u"n"_s) {
  QStringList out;
  for (int i = 0; i < n; ++i) out.append(prefix + QString::number(i));
  return out;
}

class DayTabsStoreTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<DayTabsStore> tabs;
  std::unique_ptr<NoteDayStore> days;
  const QDate day{2024, 3, 5};
  bool daysLoaded = false;

  bool start() {
    tabs = std::make_unique<DayTabsStore>(*file, clock);
    days = std::make_unique<NoteDayStore>(*file, clock);
    const bool loaded = testing::waitFor(tabs->load());
    daysLoaded = testing::waitFor(days->load());
    return loaded;
  }
};

TEST(DayKeyTest, ShapeAndRealDates) {
  EXPECT_EQ(dayKey(QDate(987, 1, 5)), u"0987-01-05"_s);
  EXPECT_EQ(parseDayKey(u"2024-02-29"), QDate(2024, 2, 29));
  for (const char16_t *bad : {u"2023-02-29", u"2024-1-05", u"2024-01-05T00", u"2024-02-30", u"2024/01/05",
                              u"+024-01-05", u"2024-13-01", u"2024-00-10", u"２０２４-01-05"}) {
    EXPECT_FALSE(parseDayKey(QStringView(bad))) << QString::fromUtf16(bad).toStdString();
  }
}

TEST_F(DayTabsStoreTest, FirstStartWritesEmptyStructures) {
  EXPECT_FALSE(start());
  EXPECT_FALSE(daysLoaded);
  EXPECT_EQ(stored(u"dayTabs.v1"), uR"({"days":[]})"_s);
  EXPECT_EQ(stored(u"noteDays.v1"), uR"({"days":[]})"_s);
}

TEST_F(DayTabsStoreTest, SetTabsRules) {
  start();
  const QStringList def = ids(3);
  // The default order with nothing pinned needs no record.
  EXPECT_TRUE(tabs->setTabs(day, def, def, 0));
  EXPECT_EQ(tabs->collection().size(), 0);

  EXPECT_TRUE(tabs->setTabs(day, def, {u"n2"_s, u"n0"_s, u"n1"_s}, 1));
  ASSERT_TRUE(tabs->tabsFor(day));
  EXPECT_EQ(tabs->tabsFor(day)->order, (QStringList{u"n2"_s, u"n0"_s, u"n1"_s}));
  EXPECT_EQ(tabs->tabsFor(day)->pinned, 1);
  const qint64 stamp = entryOf(tabs->collection(), u"2024-03-05"_s).updatedAt;

  // The same list again changes nothing and saves nothing.
  QSignalSpy spy(tabs.get(), &Observable::changed);
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(tabs->setTabs(day, def, {u"n2"_s, u"n0"_s, u"n1"_s}, 1));
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(entryOf(tabs->collection(), u"2024-03-05"_s).updatedAt, stamp);

  // Back to the default: a dirty tombstone; doing it again changes nothing.
  EXPECT_TRUE(tabs->setTabs(day, def, def, 0));
  const auto *e = tabs->collection().entry(u"2024-03-05"_s);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->deleted && e->dirty);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_TRUE(tabs->setTabs(day, def, def, 0));
  EXPECT_EQ(spy.count(), 1);

  // 70 ids keep their first 64; a repeated id and an oversized pin count are never written.
  EXPECT_TRUE(tabs->setTabs(day, def, ids(70), 2));
  EXPECT_EQ(tabs->tabsFor(day)->order, ids(64));
  EXPECT_TRUE(tabs->setTabs(day, def, {u"a"_s, u"b"_s, u"a"_s}, 9));
  EXPECT_EQ(tabs->tabsFor(day)->order, (QStringList{u"a"_s, u"b"_s}));
  EXPECT_EQ(tabs->tabsFor(day)->pinned, 2);

  // What was written reads back whole.
  testing::waitFor(file->flush());
  openFile();
  start();
  EXPECT_EQ(tabs->tabsFor(day)->order, (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(DayTabsStoreTest, TombstonedDayIsStampedAfterTheTombstone) {
  start();
  tabs->collection().setEntry({u"2024-03-05"_s, DayTabs{u"2024-03-05"_s, {{{u"x"_s}, 0, {}}, 4000}, {}}, 5000, true, false});
  setNowMs(4000);
  EXPECT_TRUE(tabs->setTabs(day, {}, {u"a"_s}, 1));
  EXPECT_EQ(tabs->collection().liveValue(u"2024-03-05"_s)->tabs.at, 5001);
  EXPECT_EQ(entryOf(tabs->collection(), u"2024-03-05"_s).updatedAt, 5001);
}

TEST_F(DayTabsStoreTest, TwoThousandDaysThenRefused) {
  start();
  QDate d(2000, 1, 1);
  for (int i = 0; i < DayTabsStore::kMaxDays; ++i, d = d.addDays(1)) {
    const QString key = dayKey(d);
    tabs->collection().put(key, DayTabs{key, {{{u"a"_s}, 1, {}}, 1}, {}}, 1);
  }
  EXPECT_FALSE(tabs->setTabs(d, {}, {u"a"_s}, 1));
  EXPECT_TRUE(tabs->setTabs(QDate(2000, 1, 1), {}, {u"b"_s}, 1));  // an existing day can still change
  // A day put back to its default frees a place.
  EXPECT_TRUE(tabs->setTabs(QDate(2000, 1, 2), {}, {}, 0));
  EXPECT_TRUE(tabs->setTabs(d, {}, {u"a"_s}, 1));
}

TEST_F(DayTabsStoreTest, OrderedTabsKeepStoredOrderForTheGivenIds) {
  start();
  EXPECT_EQ(tabs->orderedTabs(day, ids(3)), (OrderedDayTabs{ids(3), 0}));
  // n3 is no longer among the day's notes: it neither shows nor counts as pinned.
  ASSERT_TRUE(tabs->setTabs(day, {}, {u"n3"_s, u"n2"_s, u"n0"_s}, 2));
  EXPECT_EQ(tabs->orderedTabs(day, {u"n0"_s, u"n1"_s, u"n2"_s, u"n4"_s}),
            (OrderedDayTabs{{u"n2"_s, u"n0"_s, u"n1"_s, u"n4"_s}, 1}));
  EXPECT_EQ(tabs->orderedTabs(day.addDays(1), {u"n1"_s}), (OrderedDayTabs{{u"n1"_s}, 0}));
}

TEST_F(DayTabsStoreTest, PinAndUnpin) {
  start();
  const QStringList own = ids(4);
  EXPECT_TRUE(tabs->pinTab(day, own, u"n2"_s));
  EXPECT_EQ(tabs->orderedTabs(day, own), (OrderedDayTabs{{u"n2"_s, u"n0"_s, u"n1"_s, u"n3"_s}, 1}));
  // The newest pin goes to the front of the pinned block.
  EXPECT_TRUE(tabs->pinTab(day, own, u"n3"_s));
  EXPECT_EQ(tabs->orderedTabs(day, own), (OrderedDayTabs{{u"n3"_s, u"n2"_s, u"n0"_s, u"n1"_s}, 2}));

  // Already pinned, or not a note of the day: done, nothing written.
  QSignalSpy spy(tabs.get(), &Observable::changed);
  EXPECT_TRUE(tabs->pinTab(day, own, u"n3"_s));
  EXPECT_TRUE(tabs->pinTab(day, own, u"other"_s));
  EXPECT_TRUE(tabs->unpinTab(day, own, u"n0"_s));
  EXPECT_EQ(spy.count(), 0);

  // An unpinned tab becomes the first after the pinned block.
  EXPECT_TRUE(tabs->unpinTab(day, own, u"n3"_s));
  EXPECT_EQ(tabs->orderedTabs(day, own), (OrderedDayTabs{{u"n2"_s, u"n3"_s, u"n0"_s, u"n1"_s}, 1}));
  // Unpinning the only pinned tab that does not stand first anyway keeps an entry with no pins.
  EXPECT_TRUE(tabs->unpinTab(day, own, u"n2"_s));
  ASSERT_TRUE(tabs->tabsFor(day));
  EXPECT_EQ(tabs->tabsFor(day)->pinned, 0);

  // Back in the day's own order with no pins, the entry goes.
  const QDate other = day.addDays(1);
  EXPECT_TRUE(tabs->pinTab(other, own, u"n0"_s));
  ASSERT_TRUE(tabs->tabsFor(other));
  EXPECT_TRUE(tabs->unpinTab(other, own, u"n0"_s));
  EXPECT_FALSE(tabs->tabsFor(other));
}

TEST_F(DayTabsStoreTest, PinLimits) {
  start();
  const QStringList own = ids(70);
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(tabs->pinTab(day, own, own[i]));
  EXPECT_EQ(tabs->orderedTabs(day, own).pinned, 64);
  EXPECT_FALSE(tabs->pinTab(day, own, u"n64"_s));
  EXPECT_TRUE(tabs->unpinTab(day, own, u"n5"_s));
  EXPECT_TRUE(tabs->pinTab(day, own, u"n64"_s));
  EXPECT_EQ(tabs->orderedTabs(day, own).pinned, 64);
  EXPECT_EQ(tabs->orderedTabs(day, own).ids.first(), u"n64"_s);

  // A new day is refused once 2000 days carry an order; a day with one still takes pins.
  QDate d(2000, 1, 1);
  for (int i = 1; i < DayTabsStore::kMaxDays; ++i, d = d.addDays(1)) {
    const QString key = dayKey(d);
    tabs->collection().put(key, DayTabs{key, {{{u"a"_s}, 1, {}}, 1}, {}}, 1);
  }
  EXPECT_FALSE(tabs->pinTab(day.addDays(1), own, u"n0"_s));
  EXPECT_TRUE(tabs->unpinTab(day, own, u"n0"_s));
  EXPECT_TRUE(tabs->pinTab(day, own, u"n0"_s));
}

TEST_F(DayTabsStoreTest, ReaderRejectsBadListsWhole) {
  writeFile(uR"({"dayTabs.v1":{"days":[
    {"key":"2024-01-01","updatedAt":1,"payload":{"day":"2024-01-01","tabs":{"v":{"order":["a","a"],"pinned":0},"at":1}}},
    {"key":"2024-01-02","updatedAt":1,"payload":{"day":"2024-01-02","tabs":{"v":{"order":["a",1],"pinned":0},"at":1}}},
    {"key":"2024-01-03","updatedAt":1,"payload":{"day":"2024-01-03","tabs":{"v":{"order":["a"],"pinned":-1},"at":1}}},
    {"key":"2024-01-04","updatedAt":1,"payload":{"day":"2024-01-04","tabs":{"v":{"order":["a"],"pinned":2},"at":1}}},
    {"key":"2024-01-05","updatedAt":1,"payload":{"day":"2024-01-06","tabs":{"v":{"order":["a"],"pinned":0},"at":1}}},
    {"key":"2024-01-07","updatedAt":1,"payload":{"day":"2024-01-07","tabs":{"v":{"order":["a"],"pinned":0},"at":9007199254740992}}},
    {"key":"2024-01-08","updatedAt":1,"payload":{"x":1,"kind":"dayTabs","day":"2024-01-08","tabs":{"v":{"y":2,"order":["a"],"pinned":1},"at":1}}}
  ]}})"_s);
  EXPECT_TRUE(start());
  ASSERT_EQ(tabs->collection().size(), 1);
  // Unknown fields of the record and of its list survive a rewrite, written first.
  EXPECT_EQ(json::encode(tabs->collection().toJson()[0][u"payload"]),
            uR"({"x":1,"kind":"dayTabs","day":"2024-01-08","tabs":{"v":{"y":2,"order":["a"],"pinned":1},"at":1}})"_s);
  clock.advance(std::chrono::seconds(1));
  tabs->setTabs(QDate(2024, 1, 8), {}, {u"b"_s}, 1);
  EXPECT_EQ(json::encode(tabs->collection().toJson()[0][u"payload"][u"tabs"][u"v"]),
            uR"({"y":2,"order":["b"],"pinned":1})"_s);
  EXPECT_EQ(tabs->collection().toJson()[0][u"payload"][u"x"], json::Value(1));
  // 65 ids are too many to read.
  EXPECT_FALSE(DayTabList::fromJson(json::Object{{u"order"_s, JsonCodec<QStringList>::encode(ids(65))}, {u"pinned"_s, 0}}));
  EXPECT_TRUE(DayTabList::fromJson(json::Object{{u"order"_s, JsonCodec<QStringList>::encode(ids(64))}, {u"pinned"_s, 64}}));
}

TEST_F(DayTabsStoreTest, NoteDaysSetClearAndReadBack) {
  start();
  EXPECT_TRUE(days->setDay(u"a"_s, day));
  EXPECT_EQ(days->dayFor(u"a"_s), day);
  EXPECT_FALSE(days->dayFor(u"b"_s));
  const qint64 first = days->collection().liveValue(u"a"_s)->day.at;
  // The clock runs behind: the register still moves forward.
  clock.advance(-std::chrono::hours(1));
  EXPECT_TRUE(days->setDay(u"a"_s, day.addDays(1)));
  EXPECT_EQ(days->collection().liveValue(u"a"_s)->day.at, first + 1);
  EXPECT_TRUE(days->clearDay(u"a"_s));
  EXPECT_FALSE(days->clearDay(u"a"_s));
  EXPECT_FALSE(days->dayFor(u"a"_s));  // a tombstone still holds the payload, but gives none
  EXPECT_TRUE(entryOf(days->collection(), u"a"_s).deleted);

}

TEST_F(DayTabsStoreTest, NoteDayUnderAnotherKeyIsSkipped) {
  writeFile(uR"({"noteDays.v1":{"days":[
    {"key":"x","updatedAt":1,"payload":{"noteId":"y","day":{"v":"2024-01-01","at":1}}},
    {"key":"z","updatedAt":1,"payload":{"noteId":"z","day":{"v":"2024-01-01","at":1}}},
    {"key":"w","updatedAt":1,"payload":{"noteId":"w","day":{"v":"2024-02-30","at":1}}}]}})"_s);
  EXPECT_FALSE(start());
  EXPECT_TRUE(daysLoaded);
  EXPECT_EQ(days->collection().size(), 1);
  EXPECT_EQ(days->dayFor(u"z"_s), QDate(2024, 1, 1));
}

TEST_F(DayTabsStoreTest, TwentyThousandNoteDaysThenRefused) {
  start();
  for (int i = 0; i < NoteDayStore::kMaxNotes; ++i) days->collection().put(u"n"_s + QString::number(i), NoteDay{u"n"_s + QString::number(i), {u"2024-01-01"_s, 1}, {}}, 1);
  EXPECT_FALSE(days->setDay(u"new"_s, day));
  EXPECT_FALSE(days->collection().entry(u"new"_s));
  EXPECT_TRUE(days->setDay(u"n5"_s, day));  // a note with a day can still move
  EXPECT_TRUE(days->clearDay(u"n6"_s));
  EXPECT_TRUE(days->setDay(u"new"_s, day));
}

TEST_F(DayTabsStoreTest, BatchWritesOnceAndNotifiesOnce) {
  start();
  scheduler.advance(std::chrono::seconds(1));
  QSignalSpy spy(tabs.get(), &Observable::changed);
  tabs->beginBatch();
  for (int i = 0; i < 50; ++i) {
    const QString key = dayKey(day.addDays(i));
    tabs->applyRemote(DayTabs{key, {{{u"a"_s}, 1, {}}, 10}, {}}, 10);
  }
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(stored(u"dayTabs.v1"), uR"({"days":[]})"_s);  // nothing handed to the file yet
  tabs->endBatch();
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(file->get(u"dayTabs.v1")[u"days"].toArray().size(), 50);
  EXPECT_FALSE(tabs->collection().entries()[0].dirty);
}

TEST_F(DayTabsStoreTest, ResetForAccountDropsTombstonesAndMarksAllDirty) {
  start();
  days->collection().merge(u"a"_s, NoteDay{u"a"_s, {u"2024-01-01"_s, 1}, {}}, 1);
  days->collection().merge(u"b"_s, NoteDay{u"b"_s, {u"2024-01-01"_s, 1}, {}}, 1);
  days->collection().applyRemoteDeletion(u"b"_s, 2);
  QSignalSpy spy(days.get(), &Observable::changed);
  days->resetForAccount();
  EXPECT_EQ(spy.count(), 0);
  ASSERT_EQ(days->collection().size(), 1);
  EXPECT_TRUE(entryOf(days->collection(), u"a"_s).dirty);
}

}  // namespace
}  // namespace tuvo
