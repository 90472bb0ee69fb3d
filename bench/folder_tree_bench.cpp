// Building the folder tree from a full store: 25 000 live records (5 000 folders up to ten
// levels deep with some deleted and one merged cycle, 20 000 filings), as FolderStore::tree
// does after each change.
#include "model/records/folder_tree.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFolders = 5000;
constexpr int kFilings = 20000;

struct Input {
  QList<tuvo::Folder> folders;
  QHash<QString, QString> filings;
};

Input makeInput() {
  QRandomGenerator rng(7);
  Input in;
  QList<int> depth;
  for (int i = 0; i < kFolders; ++i) {
    std::optional<QString> parent;
    int d = 1;
    if (i > 0 && rng.bounded(10) > 1) {
      const int p = int(rng.bounded(i));
      if (depth[p] < 10) {
        parent = in.folders[p].id;
        d = depth[p] + 1;
      }
    }
    depth.append(d);
    const QString id = u"folder-"_s + QString::number(i);
    in.folders.append(tuvo::Folder{id, {u"Name "_s + QString::number(rng.bounded(500)), 1},
                                   {parent, qint64(rng.bounded(1000))}, {rng.bounded(50) == 0, 1},
                                   qint64(rng.bounded(100000)), {}});
  }
  in.folders[1].parent.v = in.folders[2].id;  // a cycle as two devices can leave one
  in.folders[2].parent.v = in.folders[1].id;
  for (int i = 0; i < kFilings; ++i)
    in.filings.insert(u"note-"_s + QString::number(i), in.folders[int(rng.bounded(kFolders))].id);
  return in;
}

void FolderTreeBuild(benchmark::State &state) {
  const Input in = makeInput();
  for (auto _ : state) {
    auto tree = tuvo::FolderTree::build(in.folders, in.filings);
    benchmark::DoNotOptimize(tree.nodeCount());
  }
}
BENCHMARK(FolderTreeBuild)->Name("FolderTree.build/25000")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
