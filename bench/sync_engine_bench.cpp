// The sync engine: staging one keystroke in a 200 KB note (interface thread, goal < 8 ms); the
// first sync of a new device that pulls 2000 notes made of 50 000 operations (time, and the
// peak memory of the process as a counter); and the edit-to-visible latency between two
// tuvo-device processes over a loopback stand-in (goal p95 < 500 ms).
#include "account/crypto/master_key.h"
#include "account/crypto/primitives.h"
#include "account/crypto/sealed_box.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "model/note_doc.h"
#include "model/note_doc_fields.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/service.h"
#include "testing/device/device_process.h"
#include "testing/stand_in/stand_in_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Measures sync at two levels. The first two benchmarks run a real engine in this process over
// temporary stores, with one fixed space and a client that replays prepared pages, so no network
// time is included. The last one starts two device processes against a local server and polls one
// for the other's edits. Asynchronous steps in the in-process setup are finished by running the
// event loop until their future is done, so the stores are loaded before the engine is built on
// them.
template <typename T>
void waitForSyncBench(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Knows a single personal space, "P". The prepared operations must carry the same id, or find()
// would return nothing for them.
class BenchSpaces final : public tuvo::sync::EngineSpaces {
public:
  std::optional<tuvo::sync::EngineSpace> personalSpace() const override { return tuvo::sync::EngineSpace{u"P"_s}; }
  std::optional<tuvo::sync::EngineSpace> find(const QString &id) const override {
    return id == u"P" ? personalSpace() : std::nullopt;
  }
  // There is no separate space key to offer: the pulled operations are sealed with the master key,
  // which the engine receives through its options.
  std::optional<QByteArray> spaceKey(const QString &) const override { return std::nullopt; }
  QList<tuvo::sync::EngineSpace> all() const override { return {*personalSpace()}; }
};

// Serves prepared pages in order, accepts every push.
class BenchClient final : public tuvo::sync::NoteSyncClient {
public:
  QList<tuvo::sync::PullPage> pages;
  // Only moves forward. A new device brings a new client, so its replay starts again at the first
  // page.
  qsizetype next = 0;
  QCoro::Task<tuvo::sync::PushReply> pushOps(tuvo::sync::NotePush) override { co_return tuvo::sync::PushReply{}; }
  // Prepared pages are handed out by position, whatever cursor is asked for. After the last one,
  // the reply holds no operations and repeats the caller's cursor, so the position does not move.
  QCoro::Task<tuvo::sync::PullPage> pullOps(QString spaceId, qint64 after) override {
    if (next < pages.size()) co_return pages[next++];
    tuvo::sync::PullPage empty;
    empty.spaceId = spaceId;
    empty.cursor = after;
    co_return empty;
  }
};

// Member order matters: the engine holds plain pointers to the client, spaces and stores, and
// being declared last it is destroyed first. The folder is declared first, so it outlives the
// stores that use it.
struct BenchDevice {
  QTemporaryDir dir;
  std::unique_ptr<tuvo::JsonFileStore> file;
  std::unique_ptr<tuvo::NoteStore> notes;
  std::unique_ptr<tuvo::SyncState> state;
  std::unique_ptr<tuvo::DocStore> docs;
  BenchSpaces spaces;
  BenchClient client;
  std::unique_ptr<tuvo::sync::SyncEngine> engine;

  explicit BenchDevice(const tuvo::crypto::MasterKey &master) {
    file = std::make_unique<tuvo::JsonFileStore>(u"tuvo-notes.json"_s,
                                                 tuvo::JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    notes = std::make_unique<tuvo::NoteStore>(*file, tuvo::SystemClock::instance());
    // Loading has to finish before the sync state and the engine are set up on the same file
    // store.
    waitForSyncBench(notes->load());
    state = std::make_unique<tuvo::SyncState>(*file);
    state->load();
    docs = std::make_unique<tuvo::DocStore>(u"benchdevice"_s,
                                            tuvo::DocStoreOptions{dir.filePath(u"tuvo-docs"_s), nullptr, nullptr, 8});
    waitForSyncBench(docs->ready());
    tuvo::sync::SyncEngineOptions options;
    options.client = &client;
    options.docs = docs.get();
    options.notes = notes.get();
    options.state = state.get();
    options.spaces = &spaces;
    options.masterKey = master;
    engine = std::make_unique<tuvo::sync::SyncEngine>(std::move(options));
  }
};

void BM_StageOneKeystrokeIn200KBNote(benchmark::State &state) {
  const tuvo::crypto::MasterKey master = tuvo::crypto::MasterKey::generate();
  BenchDevice device(master);
  waitForSyncBench(device.engine->start());
  QString body;
  while (body.size() < 200 * 1024) body += u"A line of a long note that keeps on going. "_s;
  const tuvo::Note note = device.notes->createNote(body);
  // Stages the whole new note before timing begins, so that the loop measures one letter and not
  // the first 200 KB.
  device.engine->stageLocalChanges();
  // The 43-character line is repeated 4763 times, giving 204809 characters, so typing starts at
  // 102404.
  qint64 at = body.size() / 2;
  for (auto _ : state) {
    body.insert(at, u'x');
    // The range describes a pure insertion: nothing is replaced at the position, and one character
    // stands there afterwards. It has to match the insert made in the body just above.
    device.notes->updateContentFromEditor(note->id, body, {}, std::nullopt, tuvo::EditRange{at, at, at + 1});
    ++at;
    // The clock starts after the store has taken the edit, so only the staging is reported.
    const auto start = std::chrono::steady_clock::now();
    device.engine->stageLocalChanges();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_StageOneKeystrokeIn200KBNote)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// 2000 notes of 25 ops each from another device, in pages of 500 in seq order.
QList<tuvo::sync::PullPage> firstSyncPages(const tuvo::crypto::MasterKey &master) {
  QList<tuvo::sync::PulledOp> ops;
  // Runs on across notes, while deviceSeq below restarts at 1 for each note: the first operation
  // of the second note has seq 26 and deviceSeq 1.
  qint64 seq = 0;
  const QDateTime at = QDateTime::currentDateTimeUtc();
  for (int n = 0; n < 2000; ++n) {
    // One document lives through the 25 updates of its note, so an update is made against the text
    // before it. The text grows by one word each time.
    tuvo::NoteDoc doc(u"other-device"_s);
    tuvo::NoteDocFields fields;
    const QString id = u"note-"_s + QString::number(n);
    for (int k = 0; k < 25; ++k) {
      fields.text += u"word "_s + QString::number(k) + u' ';
      const tuvo::json::Array batch = doc.update(fields, std::nullopt, 1'700'000'000'000 + k);
      tuvo::sync::PulledOp op;
      op.seq = ++seq;
      op.spaceId = u"P"_s;
      op.noteId = id;
      op.deviceId = u"other-device"_s;
      op.deviceSeq = k + 1;
      op.epoch = 1;
      op.engine = u"fugue1"_s;
      // Sealed with the same master key that the receiving device is given; with another key it
      // could not open the payloads.
      op.payload = tuvo::crypto::sealBytes(
          tuvo::json::encodeUtf8(tuvo::json::Value(tuvo::json::Object{{u"ops"_s, batch}})), master.bytes());
      op.at = at;
      ops.append(op);
    }
  }
  QList<tuvo::sync::PullPage> pages;
  // Gives 100 pages. As 500 operations are exactly 20 notes of 25, no note is split between pages.
  for (qsizetype i = 0; i < ops.size(); i += 500) {
    tuvo::sync::PullPage page;
    page.spaceId = u"P"_s;
    page.ops = ops.mid(i, 500);
    // The cursor is the seq of the page's last operation: 500 for the first page, 50000 for the
    // last, where hasMore turns false.
    page.cursor = page.ops.last().seq;
    page.hasMore = i + 500 < ops.size();
    pages.append(page);
  }
  return pages;
}

void BM_FirstSyncOf2000NotesAnd50000Ops(benchmark::State &state) {
  const tuvo::crypto::MasterKey master = tuvo::crypto::MasterKey::generate();
  const QList<tuvo::sync::PullPage> pages = firstSyncPages(master);
  for (auto _ : state) {
    // A fresh, empty device for each iteration; creating and destroying it is part of the measured
    // time, while building the pages is not.
    BenchDevice device(master);
    device.client.pages = pages;
    waitForSyncBench(device.engine->start());
    if (device.notes->notes().size() != 2000) state.SkipWithError("notes missing");
  }
  // This is the highest memory use since the process began, so it also includes building the pages
  // and any benchmark that ran earlier. Linux reports it in kilobytes.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_FirstSyncOf2000NotesAnd50000Ops)->Unit(benchmark::kMillisecond)->Iterations(2);

// Two device processes; one edit at a time on A, timed until B's dump shows it.
void BM_EditToVisibleBetweenTwoDevices(benchmark::State &state) {
  tuvo::standin::StandInServer server;
  if (!server.listen()) return state.SkipWithError("no stand-in");
  tuvo::standin::testing::ScriptedClient account(server.baseUrl(), u"setup"_s);
  const QString userId = account.signIn(server.service(), u"ann@example.org"_s);
  const tuvo::json::Value bundle = tuvo::json::parse(
      uR"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
      uR"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"recoveryWrappedMasterKey":null,"identity":null})");
  account.call("POST", u"keys"_s, bundle);
  QTemporaryDir dir;
  const QString key = QString::fromLatin1(tuvo::crypto::randomBytes(32).toBase64());
  // Both devices get the same token, master key and space, and differ only in their data folder,
  // so they act as two devices of one account.
  auto arguments = [&](const QString &name) {
    return QStringList{u"--data"_s,  dir.filePath(name), u"--service"_s,    server.baseUrl().toString(),
                       u"--token"_s, account.token,      u"--master-key"_s, key,
                       u"--space"_s, server.service().personalSpaceId(userId)};
  };
  tuvo::testing::DeviceProcess a(arguments(u"a"_s));
  tuvo::testing::DeviceProcess b(arguments(u"b"_s));
  if (!a.ready() || !b.ready()) return state.SkipWithError("devices did not start");
  const QString id = a.command(u"new Latency"_s);
  QElapsedTimer wait;
  wait.start();
  // B must have the note before the first timed edit, or that round would also measure the note's
  // own arrival.
  while (!b.command(u"dump"_s).contains(id) && wait.elapsed() < 15000) {
  }
  QList<double> latencies;
  int n = 0;
  for (auto _ : state) {
    // The closing x keeps words distinct when searched for: "w1" would be found inside "w10", but
    // "w1x" is not found inside "w10x".
    const QString word = u"w"_s + QString::number(++n) + u"x"_s;
    QElapsedTimer timer;
    // Started before the command is sent, so the figure includes A's reply and the dump requests
    // to B. A round that never shows the word ends after about 10 s.
    timer.start();
    a.command(u"type "_s + id + u" end "_s + word);
    while (!b.command(u"dump"_s).contains(word) && timer.elapsed() < 10000) {
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    latencies.append(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.isEmpty()) {
    state.counters["p50_ms"] = latencies[latencies.size() / 2];
    // With 60 rounds the index is 60 * 95 / 100 = 57, the 58th smallest time; the median above
    // takes index 30.
    state.counters["p95_ms"] = latencies[std::min<qsizetype>(latencies.size() - 1, latencies.size() * 95 / 100)];
  }
}
BENCHMARK(BM_EditToVisibleBetweenTwoDevices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
