// Record sync of 5000 dirty tags to the stand-in service on loopback: sealing, 25 pushes of
// 200 records over real HTTP and marking them pushed. Goal: under 3 s. Counters: requests.
#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "sync/records/record_sync.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"

#include <QCoreApplication>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Fills a tag store with 5000 tags, signs a scripted client in to a server on loopback and times
// RecordSync from requestRun() until its future finishes. The waits go through spinUntil, which
// keeps processing events: network replies reach this thread through its event loop, so a blocking
// wait would hold up the work it waits for. Stores and client are built once, and the rounds of
// the benchmark share them.
template <typename T>
void spinUntil(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_RecordSyncOf5000Tags(benchmark::State &state) {
  tuvo::standin::StandInServer server;
  if (!server.listen()) {
    state.SkipWithError("stand-in did not listen");
    return;
  }
  tuvo::standin::testing::ScriptedClient scripted(server.baseUrl(), u"bench"_s);
  scripted.signIn(server.service(), u"bench@example.org"_s);
  QNetworkAccessManager nam;
  tuvo::sync::SyncApiClientConfig config;
  config.baseAddress = server.baseUrl();
  const QString token = scripted.token;
  config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
  config.deviceId = [] { return u"0123456789abcdef0123456789abcdef"_s; };
  config.keyGenerationSource = [] { return qint64(1); };
  config.httpClient = &nam;
  tuvo::sync::SyncApiClient api(config);

  QTemporaryDir dir;
  tuvo::JsonFileStore file(u"tuvo-notes.json"_s, tuvo::JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
  spinUntil(file.load());
  tuvo::TagStore tags(file);
  spinUntil(tags.load());
  for (int i = 0; i < 5000; ++i) tags.createTag(u"tag "_s + QString::number(i));

  tuvo::sync::RecordSyncOptions options;
  options.api = &api;
  options.masterKey = tuvo::crypto::MasterKey::fromBytes(QByteArray(32, '\x05'));
  options.tags = &tags;
  // Works through the raw pointers to api and tags set above, so it is declared after both and
  // destroyed before them.
  tuvo::sync::RecordSync records(std::move(options));

  qsizetype requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tags.tagRecords().resetForAccount();
    // The request log grows from round to round, so the difference of the two lengths is this
    // round's count: 30 before and 55 after give 25. The counter shows the last round.
    const qsizetype before = server.service().requestLog().size();
    state.ResumeTiming();
    spinUntil(records.requestRun());
    state.PauseTiming();
    requests = server.service().requestLog().size() - before;
    state.ResumeTiming();
  }
  state.counters["requests"] = double(requests);
}
// Real time is measured because waiting for HTTP replies uses little processor time.
BENCHMARK(BM_RecordSyncOf5000Tags)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
