// The folders' headless work per rebuild, 10,000 notes in 500 folders up to ten levels deep
// (goal < 10 ms each): the sidebar tree's entries and rows with every folder open, and the
// page of the one top-level folder that holds every other folder, grouped by day.
#include "ui/sidebar/folder_page_grouping.h"
#include "ui/sidebar/folder_tree_entries.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolders = 500;
constexpr int kNotes = 10000;
constexpr qint64 kDayMs = 24 * 3600 * 1000;
// Fixed rather than read from the clock, so the notes' dates and the day they are grouped against
// are the same on every run.
const QDate kToday(2025, 3, 7);

struct Library {
  tuvo::FolderTree tree;
  QList<tuvo::Note> notes;
  QSet<QString> open;
};

Library makeLibrary() {
  QRandomGenerator rng(11);
  QList<tuvo::Folder> folders;
  QList<int> depth;
  Library lib;
  for (int i = 0; i < kFolders; ++i) {
    std::optional<QString> parent;
    int d = 1;
    if (i > 0) {
      // A parent is always an earlier folder, so no cycle can form and folder 0 is the only root.
      // A parent at depth 10 is swapped for folder 0, whose depth is 1, so the new folder lands at
      // depth 2; a parent at depth 9 still gives depth 10.
      int p = int(rng.bounded(i));
      while (depth[p] >= 10) p = 0;
      parent = folders[p].id;
      d = depth[p] + 1;
    }
    depth.append(d);
    const QString id = u"folder-"_s + QString::number(i);
    // 500 folders draw from 200 names, so some names repeat and only the id tells those folders
    // apart.
    folders.append(tuvo::Folder{id, {u"Name "_s + QString::number(rng.bounded(200)), 1}, {parent, 1}, {false, 1},
                                qint64(rng.bounded(100000)), {}});
    lib.open.insert(id);
  }
  QHash<QString, QString> filings;
  const qint64 now = QDateTime(kToday, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
  for (int i = 0; i < kNotes; ++i) {
    tuvo::NoteData data;
    data.id = u"note-"_s + QString::number(i);
    data.body = u"Note "_s + QString::number(i);
    // From 0 to 364 whole days before noon UTC on kToday. The product needs 64 bits: 364 days are
    // 31,449,600,000 ms, more than a 32-bit int holds.
    data.updatedAt = tuvo::Instant::fromMillis(now - qint64(rng.bounded(365)) * kDayMs);
    data.createdAt = data.updatedAt;
    lib.notes.append(tuvo::Note(std::move(data)));
    // About one note in ten stays unfiled. The id is read from the stored note because `data` has
    // been moved from.
    if (rng.bounded(10) > 0) filings.insert(lib.notes.last()->id, folders[int(rng.bounded(kFolders))].id);
  }
  lib.tree = tuvo::FolderTree::build(folders, filings);
  return lib;
}

void FolderTreeEntries(benchmark::State &state) {
  const Library lib = makeLibrary();
  for (auto _ : state) {
    const auto rows = tuvo::folderTreeRows(tuvo::folderTreeEntries(lib.tree, lib.notes, lib.open),
                                           tuvo::FolderNameFieldState::closed());
    benchmark::DoNotOptimize(rows.rows.size());
  }
}
BENCHMARK(FolderTreeEntries)->Name("folder_grouping/tree_entries/10000")->Unit(benchmark::kMillisecond);


void FolderPageGrouping(benchmark::State &state) {
  const Library lib = makeLibrary();
  const auto groupByDay = [](const QList<tuvo::Note> &notes) {
    return tuvo::groupSidebarNotes(notes, tuvo::NotesGrouping::byDate, {}, {}, {}, kToday);
  };
  for (auto _ : state) {
    const auto page = tuvo::folderPageContent(lib.tree, u"folder-0"_s, lib.notes, lib.notes, groupByDay);
    benchmark::DoNotOptimize(page.groups.size());
  }
  // Built once more after the timed loop, so the count adds nothing to the measured time.
  state.counters["page_notes"] =
      double(tuvo::folderPageContent(lib.tree, u"folder-0"_s, lib.notes, lib.notes, groupByDay).pageNotes.size());
}
BENCHMARK(FolderPageGrouping)->Name("folder_grouping/page/10000")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
