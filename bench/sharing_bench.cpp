// Sharing over a stand-in that answers every request 50 ms late, as a distant server would:
// requests and time to share a note with one person (goal < 1 s).
#include "account/crypto/key_bundle.h"
#include "account/crypto/master_key.h"
#include "core/json/json.h"
#include "core/time/scheduler.h"
#include "model/note.h"
#include "model/note_store.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/records/trust_store.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace tuvo;

// Signs one account in to a server on loopback and times SharingController::shareNoteWithPerson,
// counting the requests it makes. Account bundles the client, stores and controller of that user,
// with a sync that does nothing, so the count is not mixed with sync runs. The awaitTask helper
// turns a coroutine into a plain call: it runs the task inside a small wrapper coroutine,
// processes events until the wrapper sets its flag, then returns the value or throws the task's
// exception again. awaitVoid does the same for tasks without a value.
template <typename T>
T awaitTask(QCoro::Task<T> task) {
  bool done = false;
  std::optional<T> out;
  std::exception_ptr failure;
  // Gets everything as parameters rather than captures: parameters live in the coroutine's own
  // frame, while captures would go away with the temporary lambda. The references stay valid
  // because awaitTask does not return before finished is set.
  [](QCoro::Task<T> t, bool &finished, std::optional<T> &result, std::exception_ptr &error) -> QCoro::Task<void> {
    try {
      result = co_await std::move(t);
    } catch (...) {
      // Kept for the caller. If it escaped here, finished would never be set and the loop below
      // would not end.
      error = std::current_exception();
    }
    finished = true;
  }(std::move(task), done, out, failure);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  // Comes before the result is read, because after an exception out is empty.
  if (failure) std::rethrow_exception(failure);
  return std::move(*out);
}

// An optional cannot hold void, so the task is wrapped in one that returns a 0 nobody reads.
void awaitVoid(QCoro::Task<void> task) {
  awaitTask([](QCoro::Task<void> t) -> QCoro::Task<int> {
    co_await std::move(t);
    co_return 0;
  }(std::move(task)));
}

// Stands in for the sync that the controller requires. It reports idle, ignores requests for a run
// and answers at once that a space was brought home, so it sends no requests of its own.
class NoSync final : public sharing::SharingSync {
public:
  [[nodiscard]] sync::SyncStatus status() const override { return sync::SyncStatus::idle; }
  Observable *observable() override { return &m_changes; }
  QCoro::Task<void> start() override { co_return; }
  void requestRun() override {}
  QCoro::Task<bool> bringSpaceHome(QString) override { co_return true; }
  void rememberLeftSpace(QString) override {}

private:
  sync::PresenceObservable m_changes;
};

// One signed-in account with its own stores and controller.
struct Account {
  // The order matters throughout: signing in yields the token and user id that the client and the
  // space store need, and the file is loaded before the trust, note and space stores use it. The
  // controller comes last because it takes pointers to the rest, and as the last member it is also
  // destroyed first. An Account must not move, since those pointers lead into it.
  Account(standin::StandInServer &server, QNetworkAccessManager &nam, const QString &folder, const QString &email,
          const QString &device)
      : scripted(server.baseUrl(), device), file(u"tuvo-notes.json"_s, JsonFileStoreOptions{folder, nullptr, nullptr, {}}),
        trust(file) {
    userId = scripted.signIn(server.service(), email);
    sync::SyncApiClientConfig config;
    config.baseAddress = server.baseUrl();
    const QString token = scripted.token;
    config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
    config.deviceId = [] { return u"0123456789abcdef0123456789abcdef"_s; };
    config.keyGenerationSource = [] { return qint64(1); };
    config.httpClient = &nam;
    api = std::make_unique<sync::SyncApiClient>(config);
    const json::Value bundle = json::parse(
        uR"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
        uR"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"recoveryWrappedMasterKey":null,"identity":null})");
    // The parsed bundle is dereferenced without a check, so the text above has to remain one that
    // fromJson accepts.
    awaitVoid(api->createKeyBundle(*crypto::KeyBundle::fromJson(bundle)));
    file.load().waitForFinished();
    trust.load();
    notes = std::make_unique<NoteStore>(file, QtScheduler::instance().clock());
    notes->load().waitForFinished();
    spaces = std::make_unique<sharing::SpaceStore>(file, trust, userId);
    sharing::SharingControllerOptions options;
    options.api = api.get();
    options.spaces = spaces.get();
    options.notes = notes.get();
    options.sync = &sync;
    options.masterKey = crypto::MasterKey::generate();
    options.settings = &file;
    options.scheduler = &QtScheduler::instance();
    controller = std::make_unique<sharing::SharingController>(std::move(options));
  }
  standin::testing::ScriptedClient scripted;
  JsonFileStore file;
  sync::TrustStore trust;
  QString userId;
  std::unique_ptr<sync::SyncApiClient> api;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<sharing::SpaceStore> spaces;
  NoSync sync;
  std::unique_ptr<sharing::SharingController> controller;
};

void BM_ShareWithOnePersonAtFiftyMilliseconds(benchmark::State &state) {
  QTemporaryDir dir;
  standin::StandInServer server;
  if (!server.listen()) {
    state.SkipWithError("the stand-in did not start");
    return;
  }
  QNetworkAccessManager nam;
  QDir(dir.path()).mkpath(u"ann"_s);
  Account ann(server, nam, dir.filePath(u"ann"_s), u"ann@example.org"_s, u"dev-ann"_s);
  awaitVoid(ann.controller->refreshAll());
  // Set only after signing in, creating the key bundle and the first refresh, so the set-up is not
  // slowed down. From here on, four requests made one after another take at least 200 ms, while
  // requests sent together share the wait.
  server.service().setAnswerDelay(50);
  qsizetype requests = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString noteId = ann.notes->createNote(u"Plan "_s + QString::number(++round)).data().id;
    // A new person each round: every share makes its own space.
    const QString person = u"person%1@example.org"_s.arg(round);
    // Emptied while the clock is paused, so the log's length after the share is that round's count
    // alone.
    server.service().clearRequestLog();
    state.ResumeTiming();
    (void)awaitTask(ann.controller->shareNoteWithPerson(noteId, person, sharing::SpaceRole::member));
    requests += server.service().requestLog().size();
  }
  // The average per share: 40 requests over 10 rounds give 4.
  state.counters["requests"] = double(requests) / double(state.iterations());
}
// Real time, because most of a share is spent waiting for the delayed answers, which processor
// time would leave out.
BENCHMARK(BM_ShareWithOnePersonAtFiftyMilliseconds)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
