// Body conversions of a 100 KB note: markdownToBlocks, and convertNoteBody both ways
// (goal < 50 ms each).
#include "formats/blocks/body_conversion.h"
#include "formats/blocks/markdown_reader.h"

#include <benchmark/benchmark.h>

namespace {

// About 100 000 characters of mixed markdown: headings, paragraphs with emphasis, code
// and math, nested lists, tasks, a table and fenced code.
QString markdownNote() {
  QString note;
  int i = 0;
  while (note.size() < 100000) {
    note += QStringLiteral("## Section %1\n\n").arg(i);
    note += QStringLiteral("Some **bold** and *italic* text with `code`, $x^%1$ and a "
                           "[link](https://example.org/%1). 2*3*4 stays plain.\n"
                           "A second line of the same paragraph.\n\n")
                .arg(i);
    note += QStringLiteral("- item one\n  - nested item\n- item two\n\n3. three\n4. four\n\n");
    note += QStringLiteral("- [ ] open task\n- [x] done task\n\n");
    note += QStringLiteral("| a | b |\n| --- | --: |\n| 1 | 2 |\n\n");
    note += QStringLiteral("```js\nconst x = %1;\n```\n\n").arg(i);
    ++i;
  }
  return note;
}

void BM_MarkdownToBlocks(benchmark::State &state) {
  const QString note = markdownNote();
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::markdownToBlocks(note));
}
BENCHMARK(BM_MarkdownToBlocks)->Unit(benchmark::kMillisecond);

void BM_ConvertMarkdownToRich(benchmark::State &state) {
  const QString note = markdownNote();
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::convertNoteBody(note, {}, false));
}
BENCHMARK(BM_ConvertMarkdownToRich)->Unit(benchmark::kMillisecond);

void BM_ConvertRichToMarkdown(benchmark::State &state) {
  const tuvo::ConvertedNoteBody rich = tuvo::convertNoteBody(markdownNote(), {}, false);
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::convertNoteBody(rich.text, rich.formats, true));
}
BENCHMARK(BM_ConvertRichToMarkdown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
