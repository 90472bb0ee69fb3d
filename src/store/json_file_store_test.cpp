/*
 * Exercises a JSON file store end to end: values put into it, the delayed write, the file on disk,
 * and the reload by a second store. Time comes from a fake scheduler that the tests advance by
 * hand, while encoding and disk work run on real worker threads. A test therefore moves the clock
 * to start a write and then waits for the store to report how it ended. Failures come from flags
 * on a wrapper around the real file operations, from a tiny disk, or from killing a separate
 * writer process. Most checks compare exact bytes, because the key order and number spelling of
 * the file are part of what must survive.
 */
#include "store/json_file_store.h"

#include "core/json/json.h"
#include "store/quit_save.h"
#include "store/store_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <any>
#include <array>
#include <atomic>
#include <csignal>
#include <limits>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Real files in a temporary folder, with failures and a gate on demand.
class TestFiles final : public StoreFiles {
public:
  // The switches and counters are atomic because the test thread sets and reads them while a
  // store's worker thread is inside the file calls.
  std::atomic<bool> failWrites{false};
  std::atomic<bool> failReads{false};
  std::atomic<bool> failMoves{false};
  std::atomic<int> writes{0};
  std::atomic<int> reads{0};
  std::atomic<bool> gated{false};
  // Starts with no permits, so a gated write blocks until the test releases one. A write takes one
  // permit: two queued writes need release(2).
  QSemaphore gate;

  std::optional<QByteArray> read(const QString &path) override {
    // Counts attempts, including those that then fail, whereas writes counts successes.
    ++reads;
    if (failReads) throw StoreFileError("could not read: input/output error");
    return m_real.read(path);
  }
  void writeAtomically(const QString &path, const QByteArray &bytes) override {
    // The gate comes before the failure check, so a blocked write obeys the value failWrites has
    // when it is let through.
    if (gated) gate.acquire();
    if (failWrites) throw StoreFileError("could not create tuvo-notes.json.tmp: read-only file system");
    m_real.writeAtomically(path, bytes);
    // Reached after the real write has returned, so a test that sees the count go up finds the new
    // file in place. The store hears of the success later still, which is why tests wait for its
    // status as well.
    ++writes;
  }
  void moveAside(const QString &from, const QString &to) override {
    // The same flag fails keepCopy too, so one switch covers both ways of keeping an original.
    if (failMoves) throw StoreFileError("could not keep: permission denied");
    m_real.moveAside(from, to);
  }
  void keepCopy(const QString &from, const QString &to) override {
    if (failMoves) throw StoreFileError("could not keep: permission denied");
    m_real.keepCopy(from, to);
  }

private:
  PosixStoreFiles m_real;
};

// Captures the debug log for the "VeveRized: " lines.
class LogCapture {
public:
  // Captures share one static list, which this empties, so two of them must not be alive at once.
  // A loop that makes one per case starts its counts from zero.
  LogCapture() {
    s_lines.clear();
    // Qt takes a plain function pointer here, so the lambda can capture nothing and has to reach
    // the lines through static members. The lock is needed because messages may arrive from worker
    // threads.
    m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
      QMutexLocker lock(&s_mutex);
      s_lines.append(text);
    });
  }
  // Tests declare the capture before the store, so the store is destroyed first and its last
  // messages still land here.
  ~LogCapture() { qInstallMessageHandler(m_previous); }
  [[nodiscard]] int count(const QString &prefix) const {
    QMutexLocker lock(&s_mutex);
    return int(std::count_if(s_lines.begin(), s_lines.end(), [&](const QString &l) { return l.startsWith(prefix); }));
  }
  [[nodiscard]] int total() const {
    QMutexLocker lock(&s_mutex);
    return int(s_lines.size());
  }

private:
  static inline QMutex s_mutex;
  static inline QStringList s_lines;
  QtMessageHandler m_previous;
};

// Members are destroyed in reverse order: the scheduler goes before the clock it refers to, and
// the folder goes last. Stores are locals of the tests, so they are gone before the scheduler
// whose raw pointer they hold.
class JsonFileStoreTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(0)};
  testing::FakeScheduler scheduler{clock};
  std::shared_ptr<TestFiles> files = std::make_shared<TestFiles>();

  [[nodiscard]] QString filePath() const { return dir.filePath(QStringLiteral("tuvo-notes.json")); }

  // Folder, scheduler and files are overwritten whatever the caller passed; the other options pass
  // through. The load has ended on return, so a file to be read must be written before this call,
  // and data() can be checked straight after it.
  std::unique_ptr<JsonFileStore> makeStore(JsonFileStore::Options extra = {}) {
    extra.folder = dir.path();
    extra.scheduler = &scheduler;
    extra.files = files;
    auto store = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), std::move(extra));
    waitFor(store->load());
    return store;
  }
  void writeFile(const QByteArray &bytes) const {
    QFile file(filePath());
    // A failed ASSERT leaves just this helper; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  [[nodiscard]] QByteArray readFile(const QString &path = {}) const {
    QFile file(path.isEmpty() ? filePath() : path);
    // A file that is missing or cannot be opened gives the same empty bytes as an empty one, so
    // comparisons with non-empty text also prove that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  [[nodiscard]] json::Object fileObject() const { return json::parseUtf8(readFile()).toObject(); }
};

// The first put sets the deadline and later ones do not move it: 100 + 100 + 49 = 249 ms shows no
// write, and one more millisecond starts it with all three values.
TEST_F(JsonFileStoreTest, BurstOfPutsWritesOnce250msAfterTheFirst) {
  auto store = makeStore();
  QList<StoreWrite> statuses;
  QObject::connect(store.get(), &JsonFileStore::statusChanged, store.get(), [&](StoreWrite s) { statuses.append(s); });
  store->put(QStringLiteral("a"), 1);
  scheduler.advance(100ms);
  store->put(QStringLiteral("b"), 2);
  scheduler.advance(100ms);
  store->put(QStringLiteral("c"), 3);
  scheduler.advance(49ms);
  EXPECT_EQ(files->writes, 0);
  EXPECT_EQ(store->status(), StoreWrite::pending);
  scheduler.advance(1ms);
  // Advancing the fake clock starts the write, but it ends on a worker in real time, so the result
  // has to be waited for.
  waitUntil([&] { return store->status() == StoreWrite::written; });
  EXPECT_EQ(files->writes, 1);
  EXPECT_EQ(readFile(), QByteArray(R"({"a":1,"b":2,"c":3})"));
  EXPECT_EQ(scheduler.pendingCount(), 0);
  // Three puts give a single pending signal, since the status did not change at the second and
  // third.
  EXPECT_EQ(statuses, (QList<StoreWrite>{StoreWrite::pending, StoreWrite::written}));
}

TEST_F(JsonFileStoreTest, FailedWriteRetriesAfter5sAndAPutInBetweenWritesAfter250ms) {
  LogCapture log;
  auto store = makeStore();
  files->failWrites = true;
  store->put(QStringLiteral("a"), 1);
  scheduler.advance(250ms);
  waitUntil([&] { return store->status() == StoreWrite::failed; });
  // Failed attempts are counted through the log, because the writes counter stays at 0 when a
  // write throws.
  EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not write tuvo-notes.json: ")), 1);
  EXPECT_TRUE(store->isDirty());

  // The retry fires 5 s later and fails again.
  scheduler.advance(4999ms);
  EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not write")), 1);
  scheduler.advance(1ms);
  // The status is already failed from the first attempt, so the second log line is what shows that
  // the retry has ended.
  waitUntil([&] { return log.count(QStringLiteral("VeveRized: could not write")) == 2; });

  // A put cancels the retry and writes 250 ms later; failed holds until a write ends.
  files->failWrites = false;
  // One of the five seconds before the next retry has passed when the put arrives. The write then
  // comes at 1,250 ms instead of 5,000 ms.
  scheduler.advance(1000ms);
  store->put(QStringLiteral("b"), 2);
  EXPECT_EQ(store->status(), StoreWrite::failed);
  scheduler.advance(249ms);
  EXPECT_EQ(files->writes, 0);
  scheduler.advance(1ms);
  waitUntil([&] { return store->status() == StoreWrite::written; });
  EXPECT_EQ(files->writes, 1);
  EXPECT_EQ(readFile(), QByteArray(R"({"a":1,"b":2})"));
  // Nothing left on the scheduler shows that the replaced retry was cancelled and not merely
  // overtaken.
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(JsonFileStoreTest, PutWhileWritingChainsASecondWrite) {
  auto store = makeStore();
  files->gated = true;
  // This write is stopped at the gate with just "a" in it, so the put of "b" that follows has to
  // be carried by a second write.
  store->putNow(QStringLiteral("a"), 1);
  store->put(QStringLiteral("b"), 2);
  scheduler.advance(250ms);  // the second write waits for the first
  EXPECT_EQ(files->writes, 0);
  files->gate.release(2);
  // The counter goes up on the worker before the store learns of the success, so both conditions
  // are needed before reading the file.
  waitUntil([&] { return files->writes == 2 && store->status() == StoreWrite::written; });
  EXPECT_EQ(readFile(), QByteArray(R"({"a":1,"b":2})"));
}

// While changes keep coming a large file is written whole at its pace, not every 250 ms; a
// small one keeps the 250 ms.
TEST_F(JsonFileStoreTest, ALargeFileIsWrittenAtItsPaceWhileChangesKeepComing) {
  // The first write is small and sets the ordinary pace, so the longer wait further down is due to
  // the large value alone.
  auto store = makeStore();
  store->put(QStringLiteral("a"), 1);
  scheduler.advance(250ms);
  waitUntil([&] { return files->writes == 1 && store->status() == StoreWrite::written; });
  // 6,000,010 bytes: a second and 200 ms before the next write.
  store->putNow(QStringLiteral("big"), QString(6'000'000, QLatin1Char('x')));
  waitUntil([&] { return files->writes == 2 && store->status() == StoreWrite::written; });
  store->put(QStringLiteral("a"), 2);
  scheduler.advance(250ms);
  store->put(QStringLiteral("a"), 3);
  // 250 + 949 = 1,199 ms since the put of 2, one short of the 1,200 ms pace. The put of 3 in
  // between must neither start a write nor restart the wait.
  scheduler.advance(949ms);
  EXPECT_EQ(files->writes, 2);
  EXPECT_TRUE(store->isDirty());
  scheduler.advance(1ms);
  waitUntil([&] { return files->writes == 3 && store->status() == StoreWrite::written; });
  // The value 2 was replaced before the write came due, so it never reached the disk: the third
  // write already holds 3.
  EXPECT_EQ(fileObject().value(u"a").toInt(), 3);
  // Small again once written small.
  store->putNow(QStringLiteral("big"), QStringLiteral("x"));
  waitUntil([&] { return files->writes == 4 && store->status() == StoreWrite::written; });
  store->put(QStringLiteral("a"), 4);
  scheduler.advance(250ms);
  waitUntil([&] { return files->writes == 5 && store->status() == StoreWrite::written; });
  EXPECT_EQ(readFile(), QByteArray(R"({"a":4,"big":"x"})"));
}

// The encoding and the disk work run below the interface thread, so that on a busy core a
// large file's write does not take a key's frame time.
TEST_F(JsonFileStoreTest, WritesRunOnAThreadBelowTheInterfaceThread) {
  // -100 lies below any real nice value, so the final comparison fails if the observer never ran
  // on a worker.
  auto niceness = std::make_shared<std::atomic_int>(-100);
  JsonFileStore::Options options;
  // Called on the thread that encodes, which is why gettid() inside it names that thread. On Linux
  // nice values belong to threads, so getpriority can tell the two apart.
  options.codecObserver = [niceness](JsonFileStore::CodecStep step, bool onWorker) {
    if (step == JsonFileStore::CodecStep::encode && onWorker)
      niceness->store(::getpriority(PRIO_PROCESS, id_t(::gettid())));
  };
  auto store = makeStore(options);
  store->putNow(QStringLiteral("a"), 1);
  waitFor(store->flush());
  // A higher nice value means a lower priority.
  EXPECT_GT(niceness->load(), ::getpriority(PRIO_PROCESS, id_t(::gettid())));
}

// Literal behaviour: flush on a clean store returns at once, before the putNow write ends.
TEST_F(JsonFileStoreTest, FlushWaitsForAWriteInFlight) {
  auto store = makeStore();
  files->gated = true;
  store->putNow(QStringLiteral("windowY.v1"), 80);
  // The putNow write is held at the gate, so the future must stay unfinished until that write has
  // ended, although no further change is waiting.
  QFuture<bool> flushed = store->flush();
  // Leaves real time and one turn of the event loop for a future that finishes too early to show
  // itself.
  QThread::msleep(20);
  QCoreApplication::processEvents();
  EXPECT_FALSE(flushed.isFinished());
  files->gate.release();
  EXPECT_TRUE(resultOf(flushed));
  EXPECT_EQ(readFile(), QByteArray(R"({"windowY.v1":80})"));
}

// Literal behaviour: flush never fails, so a last write that failed at quit passes as saved.
TEST_F(JsonFileStoreTest, FailedFinalWriteIsReportedAtQuit) {
  LogCapture log;
  auto store = makeStore();
  files->failWrites = true;
  store->put(QStringLiteral("notes.v2"), json::Object{{QStringLiteral("notes"), json::Array{}}});
  // The clock is not advanced here, so the second attempt at quit cannot depend on the five-second
  // retry timer.
  EXPECT_FALSE(resultOf(saveBeforeQuit(*store)));
  EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not finish saving before quit: ")), 1);
  EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not write tuvo-notes.json: ")), 2);  // first try and retry

  files->failWrites = false;
  store->put(QStringLiteral("x"), 1);
  // The notes from the failed save are still held, so this save has both them and "x" to write;
  // the message count stays at one because it succeeds.
  EXPECT_TRUE(resultOf(saveBeforeQuit(*store)));
  EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not finish saving before quit: ")), 1);
}

// Literal behaviour: an unreadable file leaves the store empty and the next write replaces it.
TEST_F(JsonFileStoreTest, UnreadableFileIsKeptAsideNeverOverwritten) {
  struct Case {
    const char *label;
    QByteArray bytes;
    bool failRead;
  };
  // Four ways to be unreadable: cut-off text, valid JSON that is not an object, a byte that cannot
  // occur in UTF-8, and a good file whose read fails.
  const Case cases[] = {
      {"invalid json", R"({"notes.v2": {"notes": [)", false},
      {"json list", R"([{"id":"a"}])", false},
      {"invalid utf-8", "{\"a\":\"\xff\"}", false},
      {"read error", R"({"a":1})", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Each case begins with an empty folder, so a file kept aside by the case before cannot be
    // mistaken for this one's.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    LogCapture log;
    writeFile(c.bytes);
    files->failReads = c.failRead;
    auto store = makeStore();
    // Only the load is meant to fail; reads work again before the store writes.
    files->failReads = false;
    EXPECT_TRUE(store->data().isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not read tuvo-notes.json: ")), 1);
    ASSERT_FALSE(store->keptAsidePath().isEmpty());
    EXPECT_TRUE(store->keptAsidePath().startsWith(filePath() + QStringLiteral(".unreadable-")));
    store->putNow(QStringLiteral("theme.v1"), QStringLiteral("dusk"));
    EXPECT_TRUE(resultOf(store->flush()));
    // The original is compared byte for byte, the broken part included, since the kept file is the
    // only remaining copy of the user's data.
    EXPECT_EQ(readFile(store->keptAsidePath()), c.bytes);
    EXPECT_EQ(readFile(), QByteArray(R"({"theme.v1":"dusk"})"));
  }
}

// Keeping the original has to succeed before the store may write. While it fails, the write fails
// too and the put stays in memory for the retry.
TEST_F(JsonFileStoreTest, UnreadableFileThatCannotBeMovedIsNotReplaced) {
  LogCapture log;
  const QByteArray original = R"({"notes.v2": tr)";
  writeFile(original);
  files->failMoves = true;
  auto store = makeStore();
  store->put(QStringLiteral("a"), 1);
  scheduler.advance(250ms);
  waitUntil([&] { return store->status() == StoreWrite::failed; });
  EXPECT_EQ(readFile(), original);
  // failWrites is off, so a call to write would have succeeded and been counted; zero shows that
  // the store stopped before it.
  EXPECT_EQ(files->writes, 0);
  // Once the file can be moved, the retry keeps it aside and writes.
  files->failMoves = false;
  scheduler.advance(5s);
  waitUntil([&] { return store->status() == StoreWrite::written; });
  EXPECT_EQ(readFile(store->keptAsidePath()), original);
  EXPECT_EQ(readFile(), QByteArray(R"({"a":1})"));
}

TEST_F(JsonFileStoreTest, BlankOrMissingFileStartsEmptyWithoutALogLine) {
  // A byte order mark is passed over; wide spaces are white space too.
  for (const QByteArray &bytes : {QByteArray(), QByteArray("  \n\t\r\n "), QByteArray("\xEF\xBB\xBF"),
                                  QByteArray("\xEF\xBB\xBF \n"), QByteArray(" \xC2\xA0\xE3\x80\x80\n")}) {
    LogCapture log;
    writeFile(bytes);
    auto store = makeStore();
    EXPECT_TRUE(store->data().isEmpty());
    // A blank file counts as empty and not as unreadable, so nothing is kept aside, and total()
    // checks that no message of any kind was logged.
    EXPECT_TRUE(store->keptAsidePath().isEmpty());
    EXPECT_EQ(log.total(), 0);
  }
  QFile::remove(filePath());
  auto store = makeStore();
  // Null is a value like any other: the put stores the key with null and does not remove it.
  store->putNow(QStringLiteral("a"), nullptr);
  EXPECT_TRUE(resultOf(store->flush()));
  EXPECT_EQ(readFile(), QByteArray(R"({"a":null})"));
}

TEST_F(JsonFileStoreTest, AFileThatStartsWithAByteOrderMarkIsReadWhole) {
  writeFile("\xEF\xBB\xBF{\"a\":1,\"s\":\"\xC3\xA9\"}");
  LogCapture log;
  auto store = makeStore();
  EXPECT_EQ(store->getInt(u"a"), std::optional<qint64>(1));
  EXPECT_EQ(store->getString(u"s"), std::optional<QString>(QStringLiteral("\u00E9")));
  EXPECT_TRUE(store->keptAsidePath().isEmpty());
  EXPECT_EQ(log.total(), 0);
}

TEST_F(JsonFileStoreTest, ValuesSurviveWriteAndReloadByteForByte) {
  // Holds what a careless round trip would change: keys out of alphabetical order, 1.0 beside 1, a
  // negative zero, an exponent, and two surrogate halves kept apart by an "x", which have no UTF-8
  // form and must stay escapes.
  const QByteArray text =
      "{\"z\":1,\"a\":1.0,\"s\":\"\\ud800x\\udc00\",\"e\":\"\xF0\x9F\x98\x80\","
      "\"n\":null,\"l\":[true,-0.0,1e+21]}";
  writeFile(text);
  auto store = makeStore();
  EXPECT_EQ(store->getInt(u"z"), std::optional<qint64>(1));
  // Written as 1.0 the value is a double, so getInt refuses it even though it is whole. getNumber
  // takes either kind, and the getters give nullopt on a mismatch and do not convert.
  EXPECT_EQ(store->getInt(u"a"), std::nullopt);
  EXPECT_EQ(store->getDouble(u"a"), std::optional<double>(1.0));
  EXPECT_EQ(store->getNumber(u"z"), std::optional<double>(1.0));
  EXPECT_EQ(store->getString(u"z"), std::nullopt);
  EXPECT_TRUE(store->get(u"n").isNull());
  store->putNow(QStringLiteral("z"), 1);  // same value: rewrites the same text
  EXPECT_TRUE(resultOf(store->flush()));
  EXPECT_EQ(readFile(), text);
  auto again = makeStore();
  EXPECT_EQ(json::encode(json::Value(again->data())), json::encode(json::Value(store->data())));
}

TEST_F(JsonFileStoreTest, LoadReadsOnceForEveryCaller) {
  writeFile(R"({"a":1})");
  // Built by hand because makeStore would already have loaded it; the second load() must join the
  // first while that may still be running.
  JsonFileStore store(QStringLiteral("tuvo-notes.json"), JsonFileStore::Options{dir.path(), &scheduler, files, {}});
  QFuture<void> first = store.load();
  QFuture<void> second = store.load();
  waitFor(first);
  waitFor(second);
  EXPECT_EQ(files->reads, 1);
  EXPECT_EQ(store.getInt(u"a"), std::optional<qint64>(1));
}

TEST_F(JsonFileStoreTest, LargeTextsAreDecodedAndEncodedOffTheInterfaceThread) {
  struct Seen {
    JsonFileStore::CodecStep step;
    bool onWorker;
  };
  // Shared with the observer, which keeps its own references and may append from a worker thread,
  // hence the mutex beside it.
  auto seen = std::make_shared<QList<Seen>>();
  auto mutex = std::make_shared<QMutex>();
  JsonFileStore::Options options;
  options.codecObserver = [seen, mutex](JsonFileStore::CodecStep step, bool onWorker) {
    QMutexLocker lock(mutex.get());
    seen->append({step, onWorker});
  };
  // Empties the list as it reads it, so each check sees just the steps since the previous one, and
  // a size of 1 rules out extra encoding or decoding.
  auto steps = [&] {
    QMutexLocker lock(mutex.get());
    QList<Seen> out = *seen;
    seen->clear();
    return out;
  };

  // Small file: decoded directly; every write encoded on a worker, also after a small one
  // (what was written last says nothing of what a put has grown the data to since).
  writeFile(R"({"a":1})");
  auto small = makeStore(options);
  auto s = steps();
  ASSERT_EQ(s.size(), 1);
  EXPECT_FALSE(s[0].onWorker);
  small->putNow(QStringLiteral("b"), 2);
  waitFor(small->flush());
  s = steps();
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(s[0].onWorker);
  small->putNow(QStringLiteral("c"), QString(70000, QLatin1Char('c')));
  waitFor(small->flush());
  s = steps();
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(s[0].onWorker);
  // The first store goes before its file is overwritten, so two stores never work on the same
  // path.
  small.reset();

  // Large file: decoded and, after a large encoding, encoded on a worker.
  const QString big(70000, QLatin1Char('x'));
  writeFile(json::encodeUtf8(json::Object{{QStringLiteral("big"), big}}));
  auto large = makeStore(options);
  s = steps();
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(s[0].step, JsonFileStore::CodecStep::decode);
  EXPECT_TRUE(s[0].onWorker);
  for (int i = 0; i < 2; ++i) {
    large->putNow(QStringLiteral("n"), i);
    waitFor(large->flush());
    s = steps();
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s[0].step, JsonFileStore::CodecStep::encode);
    EXPECT_TRUE(s[0].onWorker);
  }
}

// A writer process killed at random moments never leaves a torn file: it parses and holds
// one complete object, the old or a newer one. Four writers run side by side, each on its
// own folder, to keep the run short.
TEST_F(JsonFileStoreTest, KilledWritersLeaveOldOrNewObject) {
  constexpr int kLanes = 4;
  // 4 lanes times 53 rounds make 212 kills, enough for the minimum of 200 checked at the end.
  constexpr int kRounds = 53;
  // The fixed seed repeats the same delays in every run; where in a write each kill lands still
  // depends on how the processes are scheduled.
  QRandomGenerator random(20261216);
  std::array<QTemporaryDir, kLanes> folders;
  std::array<qint64, kLanes> lastCounter{};
  int kills = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::array<QProcess, kLanes> writers;
    for (int lane = 0; lane < kLanes; ++lane) {
      writers[lane].start(QStringLiteral(TUVO_STORE_WRITER), {folders[lane].path()});
    }
    // Output from a writer shows that it is running, so the kill does not merely hit a process
    // that is still starting.
    for (QProcess &writer : writers) ASSERT_TRUE(writer.waitForReadyRead(30000));
    for (QProcess &writer : writers) {
      // Up to 7,999 microseconds before each kill. The waits add up along the lanes, so the fourth
      // writer may run for about 32 ms.
      QThread::usleep(random.bounded(0, 8000));
      ::kill(pid_t(writer.processId()), SIGKILL);
    }
    for (int lane = 0; lane < kLanes; ++lane) {
      writers[lane].waitForFinished();
      ++kills;
      QFile file(folders[lane].filePath(QStringLiteral("tuvo-notes.json")));
      if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is accepted only while no earlier round found one in this lane; after
        // that it would mean the file had been lost.
        ASSERT_EQ(lastCounter[lane], 0) << "round " << round;  // killed before its first write
        continue;
      }
      const QByteArray bytes = file.readAll();
      json::Object object;
      ASSERT_NO_THROW(object = json::parseUtf8(bytes).toObject()) << "round " << round;
      const qint64 counter = object.value(u"counter").toInt(-1);
      // The counter carries on from round to round, so a lower one would mean an older object came
      // back. A missing counter reads as -1 and fails as well.
      ASSERT_GE(counter, lastCounter[lane]) << "round " << round;
      // The payload follows from the counter: 12 gives "12" repeated 2,012 times, 4,024
      // characters. A file mixed from two writes would not match its own counter.
      ASSERT_EQ(object.value(u"payload").toString(), QString::number(counter).repeated(int(2000 + counter % 5000)))
          << "round " << round;
      lastCounter[lane] = counter;
    }
  }
  EXPECT_GE(kills, 200);
  // Guards against a run that passes because the writers hardly wrote anything.
  for (qint64 counter : lastCounter) EXPECT_GT(counter, 10);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// A folder whose disk holds 64 KB: a tmpfs when the tests may mount one, else a file size
// limit on the process, which makes the same writes fail part-way.
class TinyDisk {
public:
  explicit TinyDisk(const QString &folder) : m_folder(QFile::encodeName(folder)) {
    QDir().mkpath(folder);
    // Mounting needs privileges the test process may not have; a refusal leads to the size limit
    // instead.
    m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") == 0;
    if (!m_mounted) {
      ::getrlimit(RLIMIT_FSIZE, &m_limit);
      // By default this signal ends the process when a write goes past the limit. Ignored, it lets
      // the write return an error that the store can handle.
      std::signal(SIGXFSZ, SIG_IGN);
    }
  }
  ~TinyDisk() {
    // Detaching works even while something still has the folder open, so the temporary folder can
    // be removed afterwards.
    if (m_mounted) ::umount2(m_folder.constData(), MNT_DETACH);
    if (m_full) ::setrlimit(RLIMIT_FSIZE, &m_limit);
  }
  // Later writes past 64 KB fail; what is on the disk already stays.
  void fill() {
    if (m_mounted) return;
    rlimit small = m_limit;
    // Only the soft limit goes down. The hard limit stays, which lets the destructor raise the
    // soft one again without privileges.
    small.rlim_cur = 64 * 1024;
    m_full = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }

private:
  QByteArray m_folder;
  bool m_mounted = false;
  bool m_full = false;
  rlimit m_limit{};
};

QStringList tmpFilesIn(const QString &folder) {
  // Hidden files are included because Qt otherwise leaves out names that begin with a dot.
  return QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

// The file is encoded and written a piece at a time: a store of many pieces reads back as it
// was put, and a value that cannot be written midway leaves the file as it was, without a
// temporary file.
TEST_F(JsonFileStoreTest, AFileWrittenInPiecesReadsBackAndAFailedPieceKeepsTheOldFile) {
  using namespace Qt::StringLiterals;
  const QString folder = dir.filePath(QStringLiteral("pieces"));
  // No files object is passed, so the switches of TestFiles have no effect here. The folder does
  // not exist yet either, and the store has to create it.
  JsonFileStore store(QStringLiteral("tuvo-notes.json"), JsonFileStore::Options{folder, &scheduler, {}, {}});
  waitFor(store.load());
  json::Array notes;
  for (int i = 0; i < 2000; ++i)
    notes.append(json::Object{{u"id"_s, QString::number(i)}, {u"body"_s, u"Note %1 é😀 \"x\"\n"_s.arg(i).repeated(40)}});
  store.put(u"notes"_s, notes);
  // A single string three pieces long, so one value has to be split and not just the gaps between
  // values.
  store.put(u"long"_s, QString(3 * JsonFileStore::kWritePieceBytes, u'y'));
  ASSERT_TRUE(resultOf(store.flush()));
  const QByteArray written = readFile(folder + u"/tuvo-notes.json"_s);
  EXPECT_GT(written.size(), 8 * JsonFileStore::kWritePieceBytes);
  // Joined together, the pieces must equal the text encoded in one go, including multi-byte
  // characters and escapes that may fall on a border.
  EXPECT_EQ(written, json::encodeUtf8(json::Value(store.data())));
  JsonFileStore again(QStringLiteral("tuvo-notes.json"), JsonFileStore::Options{folder, &scheduler, {}, {}});
  waitFor(again.load());
  EXPECT_EQ(json::encodeUtf8(json::Value(again.data())), written);

  // JSON has no form for NaN. The key is new and so comes after the large values, which means the
  // encoder fails when many pieces have already been written.
  store.put(u"zz"_s, json::Array{1, std::numeric_limits<double>::quiet_NaN()});
  EXPECT_FALSE(resultOf(store.flush()));
  EXPECT_EQ(store.status(), StoreWrite::failed);
  EXPECT_TRUE(tmpFilesIn(folder).isEmpty()) << tmpFilesIn(folder).join(u' ').toStdString();
  EXPECT_EQ(readFile(folder + u"/tuvo-notes.json"_s), written);
}

TEST_F(JsonFileStoreTest, FullDiskFailsTheWriteKeepsTheFileAndLeavesNoTemporaryFile) {
  LogCapture log;
  const QString folder = dir.filePath(QStringLiteral("tiny"));
  TinyDisk disk(folder);
  JsonFileStore store(QStringLiteral("tuvo-notes.json"), JsonFileStore::Options{folder, &scheduler, {}, {}});
  waitFor(store.load());
  store.putNow(QStringLiteral("a"), 1);
  ASSERT_TRUE(resultOf(store.flush()));
  // Filled after the first write, so there is an old file whose survival can be checked.
  disk.fill();
  QList<StoreWrite> seen;
  QObject::connect(&store, &JsonFileStore::statusChanged, &store, [&](StoreWrite w) { seen.append(w); });
  // 300 KB against 64 KB of room: the write starts and then fails part-way, which is when a
  // temporary file could be left behind.
  store.put(QStringLiteral("big"), QString(300 * 1024, QLatin1Char('x')));
  EXPECT_FALSE(resultOf(store.flush()));
  EXPECT_EQ(store.status(), StoreWrite::failed);
  EXPECT_EQ(seen.value(seen.size() - 1), StoreWrite::failed);
  EXPECT_TRUE(tmpFilesIn(folder).isEmpty()) << tmpFilesIn(folder).join(u' ').toStdString();
  EXPECT_EQ(readFile(folder + QStringLiteral("/tuvo-notes.json")), QByteArray(R"({"a":1})"));
  EXPECT_FALSE(resultOf(saveBeforeQuit(store)));
  EXPECT_TRUE(tmpFilesIn(folder).isEmpty());
  EXPECT_EQ(log.count(QStringLiteral("VeveRized: could not finish saving before quit: ")), 1);

  // Room again: the kept changes reach the disk and the state says so.
  store.put(QStringLiteral("big"), QStringLiteral("small"));
  EXPECT_TRUE(resultOf(store.flush()));
  EXPECT_EQ(store.status(), StoreWrite::written);
  EXPECT_EQ(readFile(folder + QStringLiteral("/tuvo-notes.json")), QByteArray(R"({"a":1,"big":"small"})"));
}

TEST_F(JsonFileStoreTest, LinkedFileIsReadThroughThenTheStoreKeepsItsOwn) {
  const QString synced = dir.filePath(QStringLiteral("synced"));
  QDir().mkpath(synced);
  const QString target = synced + QStringLiteral("/notes.json");
  QFile original(target);
  ASSERT_TRUE(original.open(QIODevice::WriteOnly));
  original.write(R"({"a":1})");
  original.close();
  struct Case {
    const char *label;
    QString linkText;
  };
  // A relative link is resolved from the folder the link is in, not from the working directory of
  // the process.
  const Case cases[] = {{"absolute", target}, {"relative", QStringLiteral("synced/notes.json")}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The round before left a regular file of the store's own here, which has to go before a link
    // can take its name.
    QFile::remove(filePath());
    ASSERT_TRUE(QFile::link(c.linkText, filePath()));
    auto store = makeStore();
    EXPECT_EQ(store->getInt(u"a"), std::optional<qint64>(1));
    store->putNow(QStringLiteral("b"), QString::fromLatin1(c.label));
    EXPECT_TRUE(resultOf(store->flush()));
    // The link is kept aside; what it led to keeps its bytes.
    EXPECT_FALSE(QFileInfo(filePath()).isSymLink());
    EXPECT_TRUE(QFileInfo(store->keptAsidePath()).isSymLink());
    // Writing through the link would have changed this file. The store replaces the link itself
    // and leaves the target as it was.
    EXPECT_EQ(readFile(target), QByteArray(R"({"a":1})"));
    EXPECT_EQ(readFile(), QByteArray(R"({"a":1,"b":")") + c.label + "\"}");
    EXPECT_TRUE(tmpFilesIn(dir.path()).isEmpty());
    EXPECT_TRUE(tmpFilesIn(synced).isEmpty());
  }
}

TEST_F(JsonFileStoreTest, RepairedFileKeepsItsOriginalAsideBeforeAnyWrite) {
  for (const bool copyFails : {false, true}) {
    SCOPED_TRACE(copyFails ? "copy fails at first" : "copy works");
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    LogCapture log;
    const QByteArray original = R"({"notes.v2":{"notes":[{"id":7,"body":"kept"}]}})";
    writeFile(original);
    auto store = makeStore();
    // Set after the load, so reading works and only the keeping of the original fails.
    files->failMoves = copyFails;
    // Returns no result, so a failure to keep the original shows up in the next flush.
    store->keepOriginalAside(QStringLiteral("note 1 had no usable id"));
    EXPECT_EQ(log.count(QStringLiteral("VeveRized: repaired tuvo-notes.json while reading it: note 1 had no")), 1);
    store->put(QStringLiteral("notes.v2"), json::Object{{QStringLiteral("notes"), json::Array{}}});
    if (copyFails) {
      // Without a kept original the repaired data must not reach the disk: the flush fails and the
      // file stays as it was. Once keeping works, the next flush does both.
      EXPECT_FALSE(resultOf(store->flush()));
      EXPECT_EQ(readFile(), original);
      EXPECT_TRUE(store->keptAsidePath().isEmpty());
      files->failMoves = false;
    }
    EXPECT_TRUE(resultOf(store->flush()));
    ASSERT_TRUE(store->keptAsidePath().startsWith(filePath() + QStringLiteral(".original-")));
    EXPECT_EQ(readFile(store->keptAsidePath()), original);
    EXPECT_EQ(readFile(), QByteArray(R"({"notes.v2":{"notes":[]}})"));
  }
}

TEST_F(JsonFileStoreTest, CopyElsewhereHoldsTheUnsavedData) {
  auto store = makeStore();
  files->failWrites = true;
  store->put(QStringLiteral("a"), QStringLiteral("typed"));
  EXPECT_FALSE(resultOf(store->flush()));
  const QString copy = dir.filePath(QStringLiteral("elsewhere/copy.json"));
  // failWrites is still on, so the copy succeeds because it does not go through the failing write.
  // The "elsewhere" folder is created on the way.
  store->saveCopyTo(copy);
  EXPECT_EQ(readFile(copy), QByteArray(R"({"a":"typed"})"));
  // Here the parent is the copy itself, a regular file, so no folder can be made and the caller
  // gets an exception.
  EXPECT_THROW(store->saveCopyTo(dir.filePath(QStringLiteral("elsewhere/copy.json/x"))), StoreFileError);
}

// A reader's work on its key, done where the file is decoded, reaches it once and only while
// the key holds the value the work was done on.
TEST_F(JsonFileStoreTest, WorkPreparedAtLoadIsHandedOverOnlyForTheValueItWasMadeFrom) {
  const QString big(70000, QLatin1Char('x'));
  const QString unsavedFolder = dir.filePath(QStringLiteral("unsaved"));
  struct Case {
    const char *label;
    bool largeFile;    // decoded on a worker
    bool throws;       // the preparer fails
    bool putBefore;    // the key is put again before the reader takes the work
    bool unsavedCopy;  // an unsaved copy of the last run replaces the key at load
    bool handedOver;
  };
  // The last column expects the work just where the load kept the file's value, the preparer
  // succeeded, and no put followed. The size of the file decides the thread, not whether the work
  // is handed over.
  const Case cases[] = {
      {"large file", true, false, false, false, true},
      {"small file", false, false, false, false, true},
      {"preparer fails", true, true, false, false, false},
      {"key put again", true, false, true, false, false},
      {"unsaved copy put back", true, false, false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    QDir(unsavedFolder).removeRecursively();
    writeFile(json::encodeUtf8(json::Object{{QStringLiteral("k"), QStringLiteral("file")},
                                            {QStringLiteral("pad"), c.largeFile ? big : QString()}}));
    if (c.unsavedCopy) {
      ASSERT_TRUE(QDir().mkpath(unsavedFolder));
      const QString copy = unsavedFolder + QStringLiteral("/tuvo-notes.json.unsaved");
      QFile f(copy);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(R"({"k":"typed before the last quit"})");
      f.close();
      // Opened again for reading and writing because write-only would empty the file.
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      // Dated a minute ahead so that the copy is plainly newer than the main file written just
      // before, however coarse the file system's times are.
      ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    JsonFileStore::Options options;
    options.folder = dir.path();
    options.scheduler = &scheduler;
    options.files = files;
    options.unsavedCopyFolders = {unsavedFolder};
    JsonFileStore store(QStringLiteral("tuvo-notes.json"), options);
    auto onWorker = std::make_shared<std::atomic<bool>>(false);
    // Registered before load(), since the preparer runs as part of it. The case and the flag are
    // captured by value because the call may come on a worker thread.
    store.prepareOnLoad(QStringLiteral("k"), [c, onWorker](const json::Value &value) -> std::any {
      *onWorker = QThread::currentThread() != qApp->thread();
      // The exception must not break the load: the key keeps its value and only the prepared work
      // is missing.
      if (c.throws) throw std::runtime_error("no");
      return value.toString() + QStringLiteral(" read");
    });
    waitFor(store.load());
    EXPECT_EQ(*onWorker, c.largeFile);
    if (c.putBefore) store.put(QStringLiteral("k"), QStringLiteral("changed"));
    // An empty any means no usable work, and the reader then has to work from the value itself.
    const std::any first = store.takePrepared(QStringLiteral("k"));
    ASSERT_EQ(first.has_value(), c.handedOver);
    if (c.handedOver) {
      EXPECT_EQ(std::any_cast<QString>(first), QStringLiteral("file read"));
    }
    EXPECT_FALSE(store.takePrepared(QStringLiteral("k")).has_value()) << "handed over once";
    // Whatever became of the prepared work, the key holds the newest value: the later put, else
    // the unsaved copy, else the file's own.
    EXPECT_EQ(store.getString(u"k").value_or(QString()), c.putBefore     ? QStringLiteral("changed")
                                                         : c.unsavedCopy ? QStringLiteral("typed before the last quit")
                                                                         : QStringLiteral("file"));
  }
}

}  // namespace
}  // namespace tuvo
