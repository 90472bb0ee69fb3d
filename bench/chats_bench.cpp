// The chat store on a large history: what one question costs the interface thread (putChat with
// 1000 chats of 20 messages: the re-encoding of the one chat and the settings put), and what a
// sync run's look for pending records costs with 8000 records known to the service.
#include "ai/chats/chat_store.h"
#include "core/time/clock.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace tuvo;

Chat makeChat(int c, int messages) {
  Chat chat;
  chat.id = QStringLiteral("chat-%1").arg(c);
  chat.title = QStringLiteral("A conversation about plans %1").arg(c);
  chat.createdAt = chat.titleAt = chat.modelAt = Instant::fromMillis(1'700'000'000'000 + c);
  chat.updatedAt = Instant::fromMillis(1'700'000'000'000 + c * 1000);
  chat.model = cloudModelOption();
  for (int m = 0; m < messages; ++m) {
    ChatMessage message{QStringLiteral("m-%1-%2").arg(c).arg(m),
                        m % 2 ? TuvoRole::assistant : TuvoRole::user,
                        QStringLiteral("Some words of question or answer, number %1. ").arg(m).repeated(6),
                        Instant::fromMillis(1'700'000'000'000 + c * 1000 + m),
                        {},
                        0,
                        std::nullopt,
                        std::nullopt};
    if (m % 2) message.read = {{QStringLiteral("note-%1").arg(m), QStringLiteral("A note"), Instant::fromMillis(m)}};
    chat.messages.append(std::move(message));
  }
  return chat;
}

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<ChatStore> store;

  explicit Fixture(int chats, int messages) {
    JsonFileStore::Options options;
    options.folder = dir.path();
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), options);
    auto loading = file->load();
    while (!loading.isFinished()) QCoreApplication::processEvents();
    store = std::make_unique<ChatStore>(*file, [] { return true; }, SystemClock::instance());
    sync::RecordChats::Hooks hooks;
    hooks.syncsNow = [] { return true; };
    hooks.recordIdOf = [](const QString &key) { return key; };
    store->attachSync(std::move(hooks));
    for (int c = chats - 1; c >= 0; --c) store->putChat(makeChat(c, messages));
  }
};

void BM_PutChatInLargeHistory(benchmark::State &state) {
  Fixture f(1000, 20);
  Chat asked = f.store->chats().front();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    asked.messages.append(ChatMessage{QStringLiteral("new-%1").arg(n++), TuvoRole::user, QStringLiteral("One more?"),
                                      asked.updatedAt, {}, 0, std::nullopt, std::nullopt});
    state.ResumeTiming();
    f.store->putChat(asked);
  }
}
BENCHMARK(BM_PutChatInLargeHistory)->Unit(benchmark::kMillisecond);

void BM_PendingChangesWith8000Known(benchmark::State &state) {
  // 380 chats of 20 one-part messages and their heads: 7980 records, all pushed.
  Fixture f(380, 20);
  const QList<sync::PendingChatRecord> first = f.store->pendingChanges();
  f.store->beginBatch();
  for (const auto &record : first) f.store->onPushed(record);
  f.store->endBatch();
  state.counters["known"] = double(first.size());
  QList<sync::PendingChatRecord> heads;
  for (const auto &record : first)
    if (record.key.startsWith(u"c:")) heads.append(record);
  for (auto _ : state) {
    // Every chat to be looked at again, as after a pushed change of each: the heaviest look.
    state.PauseTiming();
    f.store->beginBatch();
    for (const auto &head : heads) f.store->onPushed(head);
    f.store->endBatch();
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.store->pendingChanges());
  }
}
BENCHMARK(BM_PendingChangesWith8000Known)->Unit(benchmark::kMillisecond);

}  // namespace
