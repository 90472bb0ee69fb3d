// Export and import of 2 000 notes with 1 GiB of attachments through the settings page's
// own flows (exportAllNotes, AppImporter): the longest interface-thread stall (goal < 16 ms)
// and the growth of the peak resident memory (goal < 256 MiB). TUVO_ARCHIVE_BENCH_MIB sets
// the attachments' total (default 1024); TUVO_STALL_PROBE prints the events that held the
// interface thread in each watch's longest stall, and the longest events of the watch.
#include "app/views/app_importer.h"
#include "attachments/attachment_store.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "testing/voice/await_task.h"
#include "await_future.h"
#include "resident_memory.h"
#include "ui_stall.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;

namespace {

constexpr int kNotes = 2000;
constexpr qint64 kBlobBytes = qint64(4) << 20;


// The longest interface-thread stall until `done` holds. The thread sleeps in its event loop
// between events as the application's does: a thread that spins instead is a third busy
// thread beside the import's two workers, and on two cores the scheduler's time slices, not
// the code, would set its longest gap.
double longestStallMs(const std::function<bool()> &done) {
  tuvo::bench::EventStallProbe probe;
  tuvo::bench::UiStallWatch watch;
  QElapsedTimer limit;
  limit.start();
  while (!done() && limit.elapsed() < 600'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double longest = watch.stopMs();
  probe.explain(watch.longestFromNs(), watch.longestToNs());
  return longest;
}

struct Library {
  QTemporaryDir dir;
  std::unique_ptr<tuvo::JsonFileStore> file;
  std::unique_ptr<tuvo::NoteStore> notes;
  std::unique_ptr<tuvo::AttachmentStore> blobs;
  QString archive;

  explicit Library(int blobCount) {
    file = std::make_unique<tuvo::JsonFileStore>(u"tuvo-notes.json"_s, tuvo::JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    await(file->load());
    notes = std::make_unique<tuvo::NoteStore>(*file);
    await(notes->load());
    blobs = std::make_unique<tuvo::AttachmentStore>(dir.filePath(u"support"_s));
    archive = dir.filePath(u"export.zip"_s);
    QList<tuvo::Note> made;
    const tuvo::Instant now = tuvo::SystemClock::instance().now();
    QByteArray bytes(kBlobBytes, 'x');
    for (int i = 0; i < kNotes; ++i) {
      tuvo::NoteData d;
      d.id = u"bench-%1"_s.arg(i);
      d.body = u"Note %1\nA few lines of text about note %1, with some **bold** words.\n"_s.arg(i);
      d.formats = {tuvo::FormatSpan{0, 4, tuvo::NoteFormat::heading}};
      d.createdAt = d.updatedAt = now - std::chrono::minutes(i);
      if (i < blobCount) {
        std::memcpy(bytes.data(), &i, sizeof i);
        const QString hash = awaitTask(blobs->saveBytes(bytes, u".jpg"_s));
        tuvo::ImageAttachment image;
        d.body += QChar(0xFFFC);
        d.attachments.append(tuvo::Attachment(d.body.size() - 1, hash, tuvo::randomBytes32(), u"image/jpeg"_s,
                                              kBlobBytes, std::nullopt, image));
      }
      made.append(tuvo::Note(std::move(d)));
    }
    notes->applyImport(made);
  }
};

int blobCount() {
  const qint64 mib = qEnvironmentVariableIsSet("TUVO_ARCHIVE_BENCH_MIB") ? qEnvironmentVariableIntValue("TUVO_ARCHIVE_BENCH_MIB") : 1024;
  return int(std::max<qint64>(1, (mib << 20) / kBlobBytes));
}

Library &library() {
  static Library made(blobCount());
  return made;
}

void BM_ExportAllNotes(benchmark::State &state) {
  Library &lib = library();
  QWidget page;
  double worst = 0;
  double growth = 0;
  for (auto _ : state) {
    QFile::remove(lib.archive);
    tuvo::bench::resetResidentPeak();
    const qint64 before = tuvo::bench::residentPeakKiB();
    tuvo::exportAllNotes(&page, *lib.notes, lib.blobs.get(), tuvo::SystemClock::instance(),
                         [&lib](const QString &) { return std::optional<QString>(lib.archive); }, nullptr);
    worst = std::max(worst, longestStallMs([&lib] { return QFile::exists(lib.archive); }));
    growth = std::max(growth, double(tuvo::bench::residentPeakKiB() - before) / 1024);
  }
  state.counters["longest_ui_stall_ms"] = worst;
  state.counters["peak_growth_mib"] = growth;
  state.counters["archive_mib"] = double(QFileInfo(lib.archive).size()) / (1 << 20);
}
BENCHMARK(BM_ExportAllNotes)->Unit(benchmark::kMillisecond)->Iterations(2);

// Into an empty store, as copies: read, plan, copy every attachment out, write the notes.
void BM_ImportAsCopies(benchmark::State &state) {
  Library &lib = library();
  if (!QFile::exists(lib.archive)) {
    QWidget page;
    tuvo::exportAllNotes(&page, *lib.notes, lib.blobs.get(), tuvo::SystemClock::instance(),
                         [&lib](const QString &) { return std::optional<QString>(lib.archive); }, nullptr);
    (void)longestStallMs([&lib] { return QFile::exists(lib.archive); });
  }
  double worst = 0;
  double growth = 0;
  double planMs = 0;
  for (auto _ : state) {
    QTemporaryDir into;
    tuvo::JsonFileStore file(u"tuvo-notes.json"_s, tuvo::JsonFileStoreOptions{into.path(), nullptr, nullptr, {}});
    await(file.load());
    tuvo::NoteStore notes(file);
    await(notes.load());
    tuvo::AttachmentStore blobs(into.filePath(u"support"_s));
    tuvo::AppImporter importer(notes, &blobs, tuvo::SystemClock::instance(),
                               [&lib] { return std::optional<QString>(lib.archive); });
    tuvo::bench::resetResidentPeak();
    const qint64 before = tuvo::bench::residentPeakKiB();
    std::optional<int> written;
    bool failed = false;
    importer.pickAndRead([&](std::optional<tuvo::HomeImportRead> read) {
      if (!read || !read->source) {
        failed = true;
        return;
      }
      QElapsedTimer planning;
      planning.start();
      const tuvo::HomeImportPlan plan = read->source->build(tuvo::ImportMode::copies);
      planMs = std::max(planMs, double(planning.nsecsElapsed()) / 1e6);
      importer.apply(plan, [&](int n) {
        written = n;
      });
    });
    worst = std::max(worst, longestStallMs([&] { return failed || written.has_value(); }));
    growth = std::max(growth, double(tuvo::bench::residentPeakKiB() - before) / 1024);
    if (failed || written.value_or(0) != kNotes) state.SkipWithError("the import did not write every note");
  }
  state.counters["longest_ui_stall_ms"] = worst;
  state.counters["peak_growth_mib"] = growth;
  state.counters["plan_ms"] = planMs;
}
BENCHMARK(BM_ImportAsCopies)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
