// Table layouts measured with the toolkit's text layout: the first layout of a 50×6 table
// (goal < 20 ms) and of a 20×2000 table (goal < 500 ms), and one cell edit in a 30×6 table
// laid out again through the registry (goal < 2 ms; one row is measured).
#include "editor/markdown/markdown_span_parse.h"
#include "editor/markdown/table_layout_cache.h"
#include "editor/markdown/views/qt_text_measurer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

using namespace tuvo::markdown;

// Generates Markdown tables, parses them, and times looking up their layout in a registry. A new
// registry in each iteration gives the cost of a first layout, while one kept across iterations
// gives the cost after a small edit. Parsing is kept out of the measured time. One variant swaps
// in a fixed-width measurer, so its result can be compared with the run that uses real text
// layout.
QString tableText(int columns, int rows, int edited = -1) {
  QStringList lines;
  QStringList head, dashes;
  for (int c = 0; c < columns; ++c) {
    head << QStringLiteral("Heading %1").arg(c);
    dashes << QStringLiteral("---");
  }
  lines << QStringLiteral("| ") + head.join(QStringLiteral(" | ")) + QStringLiteral(" |");
  lines << QStringLiteral("| ") + dashes.join(QStringLiteral(" | ")) + QStringLiteral(" |");
  for (int r = 0; r < rows; ++r) {
    QStringList cells;
    for (int c = 0; c < columns; ++c)
      cells << (c == 0 ? QStringLiteral("Item %1 with words").arg(r) : QString::number(r * 31 + c * 7));
    // Changes one cell of the middle row, for 30 rows the one with index 15. It needs at least two
    // columns, and a negative number leaves the table unedited.
    if (r == rows / 2 && edited >= 0) cells[1] = QStringLiteral("edit %1").arg(edited);
    lines << QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
  }
  return QStringLiteral("Intro line\n\n") + lines.join(u'\n') + QStringLiteral("\n\nAfter");
}

ParsedNotePtr parsed(const QString &text) { return std::make_shared<const ParsedNote>(text, parseMarkdownSpans(text)); }

TableLayoutSettings settings() {
  TableLayoutSettings s;
  s.baseStyle.text.fontSize = 15;
  s.baseStyle.text.height = 4.0 / 3;
  s.availableWidth = 680;
  s.minRowHeight = 24;
  return s;
}

void firstLayout(benchmark::State &state, int columns, int rows) {
  const ParsedNotePtr note = parsed(tableText(columns, rows));
  const TableSpan table = note->spans().tables.value(0);
  const auto measurer = std::make_shared<QtTextMeasurer>();
  for (auto _ : state) {
    // Starts empty in each pass, so no earlier layout can be reused. The measurer is shared
    // between passes.
    TableLayoutRegistry registry(measurer, {});
    benchmark::DoNotOptimize(registry.lookup(note, table, settings()));
  }
}

void BM_FirstLayout50x6(benchmark::State &state) { firstLayout(state, 6, 50); }
// The same table size as BM_FirstLayout20x2000 but without real text measuring, so the gap between
// the two is roughly the cost of measuring.
void BM_FixedWidth20x2000(benchmark::State &state) {
  const ParsedNotePtr note = parsed(tableText(20, 2000));
  const TableSpan table = note->spans().tables.value(0);
  const auto measurer = std::make_shared<FixedWidthMeasurer>();
  for (auto _ : state) {
    TableLayoutRegistry registry(measurer, {});
    benchmark::DoNotOptimize(registry.lookup(note, table, settings()));
  }
}
BENCHMARK(BM_FixedWidth20x2000)->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_FirstLayout20x2000(benchmark::State &state) { firstLayout(state, 20, 2000); }

void BM_OneCellEdit30x6(benchmark::State &state) {
  TableLayoutRegistry registry(std::make_shared<QtTextMeasurer>(), {});
  QList<ParsedNotePtr> notes;
  // The two texts differ only in that edited cell, "edit 0" against "edit 1".
  for (int i = 0; i < 2; ++i) notes << parsed(tableText(6, 30, i));
  (void)registry.lookup(notes[0], notes[0]->spans().tables[0], settings());
  int i = 0;
  for (auto _ : state) {
    // A fresh parse each time, as a keystroke makes one: the edited row is measured again.
    state.PauseTiming();
    // The index goes 1, 0, 1 …, so each lookup differs by one cell from the one before it; the
    // first follows the untimed lookup of note 0.
    const ParsedNotePtr next = parsed(notes[++i % 2]->text());
    state.ResumeTiming();
    benchmark::DoNotOptimize(registry.lookup(next, next->spans().tables[0], settings()));
  }
}

BENCHMARK(BM_FirstLayout50x6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLayout20x2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneCellEdit30x6)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  // Must be set before the application object is created, which picks its platform then; offscreen
  // needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's fonts and text layout need this object, so it is created before the benchmarks run and
  // lives until they are done.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
