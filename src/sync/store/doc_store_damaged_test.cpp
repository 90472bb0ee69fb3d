#include "sync/store/doc_store.h"

#include "store/store_files.h"
#include "testing/account/log_capture.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A record file that cannot be used is not silently lost when the note's new record is
// written: its bytes are kept aside under a name the folder's reader skips, logged once.
TEST(DocStoreDamagedRecord, BytesAreKeptAsideAndLoggedOnceBeforeTheRecordIsReplaced) {
  struct Case {
    const char *label;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"cut short", R"({"v":1,"spaceId":"s","doc":{"ops":[1,2)"},
      {"not JSON", "garbage\x01"},
      {"not UTF-8", "{\"spaceId\":\"\xff\",\"doc\":{}}"},
      {"no document", R"({"v":1,"spaceId":"s"})"},
      {"a list", R"([{"spaceId":"s","doc":{}}])"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir dir;
    testing::FakeClock clock;
    testing::FakeScheduler scheduler{clock};
    const QString docs = dir.filePath(u"tuvo-docs"_s);
    QDir().mkpath(docs);
    {
      QFile f(docs + u"/note1.json"_s);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes);
    }
    LogCapture log;
    auto store = std::make_unique<DocStore>(u"replica00001"_s, DocStoreOptions{docs, &scheduler, {}, 8});
    waitFor(store->ready());
    EXPECT_EQ(store->cached(u"note1"_s), nullptr);
    EXPECT_EQ(log.count(u"doc record file damaged"_s), 1);
    const QStringList aside = QDir(docs).entryList({u"note1.json.damaged-*"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << QDir(docs).entryList().join(u' ').toStdString();
    EXPECT_TRUE(log.joined().contains(aside.first()));

    // The note's record made again replaces nothing that was kept.
    ASSERT_NE(store->createRecord(u"note1"_s, u"s"_s), nullptr);
    waitFor(store->flush());
    EXPECT_EQ(readAll(docs + u"/"_s + aside.first()), c.bytes);
    EXPECT_NE(readAll(docs + u"/note1.json"_s), c.bytes);

    // A second start finds nothing damaged and says nothing.
    store.reset();
    LogCapture again;
    store = std::make_unique<DocStore>(u"replica00001"_s, DocStoreOptions{docs, &scheduler, {}, 8});
    waitFor(store->ready());
    EXPECT_NE(store->cached(u"note1"_s), nullptr);
    EXPECT_EQ(again.count(u"damaged"_s), 0);
    EXPECT_EQ(QDir(docs).entryList({u"note1.json.damaged-*"_s}, QDir::Files), aside);
  }
}

}  // namespace
}  // namespace tuvo
