// Line and height index look-ups on a 1 MB note (about 20 000 lines): each should stay
// logarithmic, and typing within a line a single point update.
#include "editor/field/block_height_index.h"
#include "editor/field/line_index.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

using namespace tuvo;

QString megabyteNote() {
  QString text;
  for (int i = 0; text.size() < 1'000'000; ++i) {
    text += QStringLiteral("Line %1 of a long note with some words to wrap").arg(i);
    text += (i % 7 == 0) ? QStringLiteral("\n\n") : QStringLiteral("\n");
  }
  return text;
}

void lineOf(benchmark::State &state) {
  const QString text = megabyteNote();
  const LineIndex index{text};
  QRandomGenerator random(1);
  // The bound is exclusive, so the offset stays inside the text; the random draw is part of the
  // measured time.
  for (auto _ : state) benchmark::DoNotOptimize(index.lineOf(random.bounded(int(text.size()))));
}
BENCHMARK(lineOf);

void lineStart(benchmark::State &state) {
  const LineIndex index{megabyteNote()};
  QRandomGenerator random(2);
  for (auto _ : state) benchmark::DoNotOptimize(index.lineStart(random.bounded(int(index.lineCount()))));
}
BENCHMARK(lineStart);

void typeWithinALine(benchmark::State &state) {
  const QString text = megabyteNote();
  LineIndex index{text};
  const qsizetype at = text.size() / 2;
  // The insertion must come first: it puts an x at `at`, and the next pass removes just that
  // character. The note alternates between two lengths and no newline is touched, however many
  // passes run.
  bool insert = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(insert ? index.replace(at, at, u"x") : index.replace(at, at + 1, u""));
    insert = !insert;
  }
}
BENCHMARK(typeWithinALine);

void blockAt(benchmark::State &state) {
  const LineIndex lines{megabyteNote()};
  std::vector<double> heights(size_t(lines.lineCount()));
  // Heights cycle through 24, 48 and 72 by line number.
  for (size_t i = 0; i < heights.size(); ++i) heights[i] = 24.0 + double(i % 3) * 24.0;
  const BlockHeightIndex index = BlockHeightIndex::fromHeights(std::move(heights));
  QRandomGenerator random(3);
  const double total = index.total();
  for (auto _ : state) benchmark::DoNotOptimize(index.blockAt(random.bounded(total)));
}
BENCHMARK(blockAt);

void setHeight(benchmark::State &state) {
  const LineIndex lines{megabyteNote()};
  BlockHeightIndex index = BlockHeightIndex::fromHeights(std::vector<double>(size_t(lines.lineCount()), 24.0));
  QRandomGenerator random(4);
  // New heights run from 24 up to, but not including, 72, and they stay in the index for later
  // passes.
  for (auto _ : state) index.setHeight(random.bounded(int(index.count())), 24.0 + random.bounded(48.0));
}
BENCHMARK(setHeight);

}  // namespace

BENCHMARK_MAIN();
