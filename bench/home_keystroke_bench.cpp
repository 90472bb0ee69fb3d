// One keystroke in a small note as the home workspace sees it: the note store takes the
// edit, the workspace reconciles with every note and the day strip reads its inputs again.
// Cases: 10 small notes; 10,000 small notes; 10,000 notes one of which holds 50 MB. The
// 50 MB note must cost nothing per keystroke once loaded, whatever note is typed in.
#include "core/json/json.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "testing/fake_clock.h"
#include "testing/home/fake_home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/store_home_ports.h"
#include "ui/home/workspace/workspace_storage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace tuvo {
namespace {

constexpr qint64 kBase = 1'700'000'000'000;

// A settings file with `count` notes, the first one `bigBytes` long when that is not 0.
QByteArray notesFile(int count, qsizetype bigBytes) {
  json::Array notes;
  notes.reserve(count);
  for (int i = 0; i < count; ++i) {
    QString body = QStringLiteral("Note %1\nsome words on a line\n").arg(i);
    if (i == 0 && bigBytes > 0) body = QStringLiteral("Big\n") + QString(bigBytes, QLatin1Char('w'));
    notes.append(json::Object{{QStringLiteral("id"), QStringLiteral("n%1").arg(i)},
                              {QStringLiteral("body"), body},
                              {QStringLiteral("createdAt"), kBase + i},
                              {QStringLiteral("updatedAt"), kBase + i}});
  }
  return json::encode(json::Object{{QStringLiteral("notes.v2"), json::Object{{QStringLiteral("notes"), notes}}}})
      .toUtf8();
}

template <typename T>
void await(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct Home {
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(kBase + 1'000'000)};
  testing::FakeScheduler scheduler{clock};
  testing::FakeSettings settings;
  testing::FakeEditors editors;
  testing::FakeToasts toasts;
  testing::FakeCalendar calendar;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<NoteStoreHomeLibrary> library;
  std::unique_ptr<MemoryWorkspaceStorage> storage;
  std::unique_ptr<HomeWorkspace> home;

  Home(int count, qsizetype bigBytes) {
    QFile out(dir.filePath(QStringLiteral("tuvo-notes.json")));
    (void)out.open(QIODevice::WriteOnly);
    out.write(notesFile(count, bigBytes));
    out.close();
    // Writes wait on the fake scheduler, which never runs: only the keystroke is timed.
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
    notes = std::make_unique<NoteStore>(*file, clock);
    await(notes->load());
    library = std::make_unique<NoteStoreHomeLibrary>(*notes);
    storage = std::make_unique<MemoryWorkspaceStorage>();
    HomePorts ports{library.get(), &settings, nullptr, &editors, &toasts, nullptr, nullptr, &calendar, &scheduler};
    home = std::make_unique<HomeWorkspace>(ports, *storage, QString(), LaunchIntent{});
    home->start();
    scheduler.runDue();
  }
};

void homeKeystroke(benchmark::State &state) {
  const int count = int(state.range(0));
  const qsizetype bigBytes = state.range(1);
  Home h(count, bigBytes);
  // Typed into the newest small note; the big one only has to be loaded.
  const QString id = QStringLiteral("n%1").arg(count - 1);
  QString body = h.notes->findNote(id).value()->body;
  h.home->openNote(id);
  h.scheduler.runDue();
  const auto keystroke = [&] {
    const qsizetype at = body.size();
    body.append(QLatin1Char('x'));
    h.notes->updateContentFromEditor(id, body, {}, std::nullopt, EditRange{at, at, at + 1});
    h.home->onNotesChanged();
    benchmark::DoNotOptimize(h.home->dayStripBar(false));
  };
  // The first change after loading fills the store's per-note caches; typing is what follows.
  keystroke();
  for (auto _ : state) keystroke();
  state.counters["notes"] = count;
}

BENCHMARK(homeKeystroke)
    ->Args({10, 0})
    ->Args({10000, 0})
    ->Args({10000, qsizetype(50) << 20})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tuvo
