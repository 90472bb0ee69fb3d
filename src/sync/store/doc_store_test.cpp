/*
 * Exercises the store against real files in a temporary folder, with a fake clock driving the
 * write timer. Since the timer fires only when a test advances the clock, bursts and pass counts
 * are exact, while the worker's disk writes are real and have to be waited for. A file layer that
 * can refuse chosen paths covers failed writes, and reopening the store on the same folder stands
 * in for a restart. The last two tests work as a pair: one runs as a child process that the other
 * kills.
 */
#include "sync/store/doc_store.h"

#include "core/json/json.h"
#include "model/note_doc.h"
#include "store/store_files.h"
#include "sync/store/sync_state.h"
#include "store/json_file_store.h"
#include "testing/account/log_capture.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// The real disk, except for the paths told to fail.
class FailingDocFiles final : public StoreFiles {
public:
  // The path must equal the one the store builds, folder, slash, id and ".json", as it is compared
  // as text.
  void failOn(const QString &path) {
    QMutexLocker lock(&m_mutex);
    m_failing.insert(path);
  }
  void heal() {
    QMutexLocker lock(&m_mutex);
    m_failing.clear();
  }
  std::optional<QByteArray> read(const QString &path) override { return m_disk.read(path); }
  void writeAtomically(const QString &path, const QByteArray &bytes) override {
    {
      // The store writes from a worker while the test changes the set, hence the lock. It is
      // released before the disk is touched.
      QMutexLocker lock(&m_mutex);
      if (m_failing.contains(path)) throw StoreFileError("disk full");
    }
    m_disk.writeAtomically(path, bytes);
  }
  void moveAside(const QString &from, const QString &to) override { m_disk.moveAside(from, to); }

private:
  QMutex m_mutex;
  QSet<QString> m_failing;
  PosixStoreFiles m_disk;
};

// Members are destroyed in reverse order, so the store goes first, while the scheduler it points
// to and the folder it may still be writing into exist.
class DocStoreTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  std::shared_ptr<FailingDocFiles> files = std::make_shared<FailingDocFiles>();
  std::unique_ptr<DocStore> store;

  [[nodiscard]] QString docs() const { return dir.filePath(u"tuvo-docs"_s); }
  // Called again after store.reset(), it loads what the earlier store left on disk.
  void open() {
    store = std::make_unique<DocStore>(u"replica00001"_s, DocStoreOptions{docs(), &scheduler, files, 8});
    waitFor(store->ready());
  }
  void put(const QString &name, const QByteArray &bytes) {
    QDir().mkpath(docs());
    QFile f(docs() + u"/"_s + name);
    // A failed assertion returns from this helper only; the test itself carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A missing file and an empty one both give an empty array, so the tests read "empty" as not
  // written.
  [[nodiscard]] QByteArray fileOf(const QString &noteId) const {
    QFile f(docs() + u"/"_s + noteId + u".json"_s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Runs the pending timed pass and waits for its files.
  void runTimedPass() {
    // Firing the timer only starts a pass. The flush queues behind it, so waiting for the flush
    // covers both, and a write hook counts one pass more.
    scheduler.advance(DocStore::kWriteDelay);
    waitFor(store->flush());
  }
};

TEST_F(DocStoreTest, LoadsOnlyWellFormedRecordFiles) {
  const QByteArray record = R"({"v":1,"spaceId":"s","deviceSeq":4,"doc":{}})";
  put(u"a.json"_s, record);
  // This name and the next don't end in ".json", so the listing passes over them without a log
  // line.
  put(u"a.json.tmp"_s, record);
  put(u"notes.txt"_s, record);
  put(u"no-doc.json"_s, R"({"spaceId":"s","doc":[]})");
  put(u"no-space.json"_s, R"({"doc":{}})");
  put(u"broken.json"_s, "{");
  // The space makes the id unusable: refused and logged, but not counted as damaged.
  put(u"bad id.json"_s, record);
  LogCapture log;
  open();
  ASSERT_EQ(store->records().size(), 1u);
  ASSERT_NE(store->cached(u"a"_s), nullptr);
  EXPECT_EQ(store->cached(u"a"_s)->deviceSeq, 4);
  EXPECT_EQ(log.count(u"doc record file damaged"_s), 3);  // no-doc, no-space, broken
  EXPECT_EQ(log.count(u"doc record file refused"_s), 1);
  EXPECT_FALSE(QFile::exists(docs() + u"/no-doc.json"_s));  // kept aside, not in the way
}

TEST_F(DocStoreTest, RefusesNoteIdsThatWouldLeaveTheFolder) {
  open();
  LogCapture log;
  // One id for each way to fail: path climbing, empty, a slash, one character over the limit of
  // 64, and a dot.
  for (const QString &id : {u"../../autostart/x"_s, u""_s, u"a/b"_s, QString(65, u'a'), u"a.b"_s}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(store->createRecord(id, u"s"_s), nullptr);
  }
  EXPECT_EQ(log.count(u"doc record refused"_s), 5);
  // The refused id itself must not reach the log.
  EXPECT_FALSE(log.joined().contains(u"autostart"_s));
  EXPECT_NE(store->createRecord(QString(64, u'a'), u"s"_s), nullptr);
  EXPECT_NE(store->createRecord(u"Az09_-"_s, u"s"_s), nullptr);
}

TEST_F(DocStoreTest, KeepsEightLiveDocumentsAndThawsTheOthersUnchanged) {
  open();
  QList<DocRecord *> made;
  // Creating a record makes it live, so the ninth, n8, exceeds the limit and freezes n0, the least
  // recently used.
  for (int i = 0; i < 9; ++i) {
    DocRecord *record = store->createRecord(u"n"_s + QString::number(i), u"s"_s);
    DocOpList sent;
    record->document().localReplace(0, 0, u"text of "_s + QString::number(i), sent);
    made.append(record);
  }
  EXPECT_EQ(store->liveCount(), 8);
  EXPECT_FALSE(made[0]->isLive());
  EXPECT_TRUE(made[0]->snapshotText.has_value());
  // Reading n0 thaws it and moves it to the recent end, so n1 is now the oldest and is frozen.
  EXPECT_EQ(made[0]->document().text(), u"text of 0"_s);
  EXPECT_FALSE(made[1]->isLive());  // the next least recent went instead
  EXPECT_EQ(store->liveCount(), 8);
}

TEST_F(DocStoreTest, ABurstOfChangesIsOneWritePass) {
  open();
  int passes = 0;
  store->setWriteHook([&passes]() -> std::function<void()> {
    ++passes;
    return nullptr;
  });
  DocRecord *record = store->createRecord(u"a"_s, u"s"_s);
  // The timer starts with createRecord() at 0 ms. Fifty steps of 4 ms reach 200 ms, and the 50 ms
  // after the loop bring it to 250, so the marks in between must not have restarted it.
  for (int i = 0; i < 50; ++i) {
    scheduler.advance(4ms);
    store->markDirty(u"a"_s);
  }
  EXPECT_EQ(record->revision, 51);  // creating it was the first change
  scheduler.advance(50ms);  // 250 ms after the first change
  waitUntil([&] { return !fileOf(u"a"_s).isEmpty(); });
  EXPECT_EQ(passes, 1);
  EXPECT_TRUE(store->dirty().isEmpty());
  // A change during a pass is written by a later one.
  QFuture<void> pass = store->flush();
  // Made after flush() was called, so this change may miss that pass; its mark keeps it for a
  // later one.
  record->seeded = true;
  store->markDirty(u"a"_s);
  waitFor(pass);
  EXPECT_EQ(passes, 2);
  runTimedPass();
  EXPECT_TRUE(fileOf(u"a"_s).contains(R"("seeded":true)"));
}

TEST_F(DocStoreTest, AFailedRecordStaysDirtyAndHoldsBackTheCompletion) {
  open();
  JsonFileStore settings(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, nullptr});
  waitFor(settings.load());
  SyncState state(settings);
  store->setWriteHook([&state] { return state.checkpoint(); });
  for (const QString &id : {u"a"_s, u"b"_s, u"c"_s}) store->createRecord(id, u"s"_s);
  // Nothing has been written yet: creating the records only armed the fake timer.
  files->failOn(docs() + u"/b.json"_s);
  state.advanceCursor(u"s"_s, 40);
  LogCapture log;
  waitFor(store->flush());
  EXPECT_FALSE(fileOf(u"a"_s).isEmpty());
  EXPECT_FALSE(fileOf(u"c"_s).isEmpty());
  EXPECT_TRUE(fileOf(u"b"_s).isEmpty());
  // The records that were written have left the dirty set; only the failed one is back in it.
  EXPECT_EQ(store->dirty(), QSet<QString>{u"b"_s});
  EXPECT_EQ(log.count(u"VeveRized: doc record for b not written: disk full"_s), 1);
  EXPECT_EQ(state.savedCursors().value(u"s"_s), 0);  // "opCursors" did not move
  files->heal();
  // This pass holds b alone. With no failure its completion runs, and the cursor moves to 40.
  waitFor(store->flush());
  EXPECT_FALSE(fileOf(u"b"_s).isEmpty());
  EXPECT_EQ(state.savedCursors().value(u"s"_s), 40);
  EXPECT_TRUE(json::encode(settings.get(u"sync.v1")).contains(uR"("opCursors":{"s":40})"_s));
}

TEST_F(DocStoreTest, RecordFilesRoundTrip) {
  open();
  DocRecord *record = store->createRecord(u"a"_s, u"s"_s);
  DocOpList sent;
  record->document().localReplace(0, 0, u"hello"_s, sent);
  OutboxEntry plain{u"dev-1-1"_s, u"s"_s};
  plain.ops = json::Array{json::Value(1)};
  plain.deviceSeq = 3;
  OutboxEntry moved{u"dev-1-2"_s, u"s"_s};
  moved.covers = 9;
  moved.from = u"old"_s;
  moved.seed = true;
  // An explicit false differs from an unset value: the expected text below has "deleted":false for
  // this entry and no such key for the other.
  moved.deleted = false;
  record->outbox = {plain, moved};
  record->unreadSpaceId = u"s"_s;
  record->unreadSeq = 5;
  waitFor(store->flush());
  const QByteArray text = fileOf(u"a"_s);
  // Compares raw text, so the order of the keys and the fields left out at their defaults are part
  // of what is checked.
  EXPECT_TRUE(text.startsWith(R"({"v":1,"spaceId":"s","deviceSeq":0,"opsSinceSnapshot":0,"ownOpsSinceSnapshot":0,)"
                              R"("seeded":false,"serverEpoch":0,"unreadSpaceId":"s","unreadSeq":5,"doc":{)"));
  EXPECT_TRUE(text.endsWith(R"("outbox":[{"id":"dev-1-1","spaceId":"s","ops":[1],"deviceSeq":3},)"
                            R"({"id":"dev-1-2","spaceId":"s","covers":9,"deleted":false,"from":"old","seed":true}]})"));
  EXPECT_FALSE(text.contains("offline"));

  store.reset();
  open();
  DocRecord *back = store->cached(u"a"_s);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->document().text(), u"hello"_s);
  ASSERT_EQ(back->outbox.size(), 2);
  EXPECT_TRUE(back->outbox[0].building);
  EXPECT_EQ(back->outbox[1].toJson(), moved.toJson());
  EXPECT_EQ(back->unreadSeq, 5);
  // The file is gone without a flush. Loading marks nothing as changed, so the removal alone
  // accounts for the changed set.
  store->remove(u"a"_s);
  EXPECT_TRUE(fileOf(u"a"_s).isEmpty());
  EXPECT_EQ(store->takeChanged(), QSet<QString>{u"a"_s});
  EXPECT_TRUE(store->isUnsynced(u"a"_s));
}

// The child side of the crash test: writes passes until it is killed.
TEST(DocStoreCrashChild, WritesUntilKilled) {
  const QString folder = qEnvironmentVariable("TUVO_DOC_CRASH_FOLDER");
  // In an ordinary test run the variable is unset and the test skips; otherwise the loop below
  // would not end.
  if (folder.isEmpty()) GTEST_SKIP() << "run by DocStoreTest.SurvivesBeingKilledWhileWriting";
  DocStore docs(u"crash0000001"_s, DocStoreOptions{folder, nullptr, nullptr, 8});
  waitFor(docs.ready());
  for (int round = 0;; ++round) {
    for (int i = 0; i < 4; ++i) {
      const QString id = u"n"_s + QString::number(i);
      // Records left by an earlier child are reused, so later rounds replace existing files as
      // well as create new ones.
      DocRecord *record = docs.cached(id) ? docs.cached(id) : docs.createRecord(id, u"s"_s);
      DocOpList sent;
      // Puts 200 letters in front each round, "a" in round 0, "z" in round 25 and "a" again in
      // round 26, so the files keep growing.
      record->document().localReplace(0, 0, QString(200, QChar(u'a' + round % 26)), sent);
      record->deviceSeq = round;
      docs.markDirty(id);
    }
    waitFor(docs.flush());
    if (round == 0) {
      std::fputs("writing\n", stdout);
      // Output to a pipe is buffered, so without the flush the line would stay inside the process.
      std::fflush(stdout);
    }
  }
}

TEST_F(DocStoreTest, SurvivesBeingKilledWhileWritingWithoutAnUnparsableRecord) {
  int kills = 0;
  for (int i = 0; i < 200; ++i) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TUVO_DOC_CRASH_FOLDER"_s, docs());
    child.setProcessEnvironment(env);
    // Starts this same test binary, with a filter that picks only the child test.
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=DocStoreCrashChild.*"_s});
    ASSERT_TRUE(child.waitForStarted(5000));
    ASSERT_TRUE(child.waitForReadyRead(10000));  // its first pass is on disk
    // A random wait of 0 to 24 ms spreads the kills over different moments of a write.
    QThread::msleep(QRandomGenerator::global()->bounded(25));
    child.kill();
    child.waitForFinished(5000);
    ++kills;
  }
  EXPECT_EQ(kills, 200);
  // The filter leaves out other names, such as temporary files a killed write may leave behind.
  const QStringList names = QDir(docs()).entryList({u"*.json"_s}, QDir::Files);
  EXPECT_FALSE(names.isEmpty());
  for (const QString &name : names) {
    QFile f(docs() + u"/"_s + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NO_THROW((void)json::parseUtf8(f.readAll())) << name.toStdString();
  }
  open();
  // Stricter than parsing: each file must also load as a record, with none refused or set aside.
  EXPECT_EQ(store->records().size(), names.size());
}

}  // namespace
}  // namespace tuvo
