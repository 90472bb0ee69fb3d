// Formatting commands on a 100 000-character markdown note, from the command to the new
// editing value with the store told (goal < 2 ms a command):
//  - BM_BoldWord: Bold with the caret inside a word in the middle of the note, alternately
//    writing and removing "**";
//  - BM_StrikethroughRange: the "~~" wrap of a selected word, on and off;
//  - BM_BulletLine: the bullet list toggle on one line;
//  - BM_PlainBoldRange: Bold over a range with Markdown off (format spans only);
//  - BM_TypedKey: for scale, a typed key (and its Backspace) through the same pipeline.
#include "testing/editor/formatting_test_support.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo;

QString formattingNote(qsizetype size) {
  static const QStringList kBlocks = {
      QStringLiteral("A paragraph with **bold**, *italic*, `code` and a [link](https://example.org) in it."),
      QStringLiteral("- item one\n- item two with ~~struck~~ text\n  - nested [x] item"),
      QStringLiteral("> a quote that runs\n> over two lines, see www.example.com"),
      QStringLiteral("## A heading"),
      QStringLiteral("```js\nconst a = 1;\n```"),
      QStringLiteral("Coffee: 12.40"),
  };
  QString text = QStringLiteral("Title\n\n");
  for (int i = 0; text.size() < size; ++i) text += kBlocks[i % kBlocks.size()] + QStringLiteral("\n\n");
  return text;
}

// The fixture with the caret placed inside "paragraph" of the block nearest the middle.
struct BenchEditor {
  testing::FormattingFixture f;
  qsizetype word = 0;

  explicit BenchEditor(bool markdown) {
    const QString text = formattingNote(100000);
    word = text.indexOf(QStringLiteral("A paragraph"), text.size() / 2) + 2;
    f.open(text, markdown);
    f.settle();
  }
};

void BM_BoldWord(benchmark::State &state) {
  BenchEditor e(true);
  e.f.caret(e.word + 3);
  for (auto _ : state) {
    e.f.editor->toggleInlineFormat(NoteFormat::bold);
    benchmark::DoNotOptimize(e.f.editor->value().text.size());
  }
}
BENCHMARK(BM_BoldWord)->Unit(benchmark::kMicrosecond);

void BM_StrikethroughRange(benchmark::State &state) {
  BenchEditor e(true);
  e.f.select(e.word, e.word + 9);
  for (auto _ : state) {
    e.f.editor->toggleMarkdownWrap(QStringLiteral("~~"), QStringLiteral("Strikethrough"));
    benchmark::DoNotOptimize(e.f.editor->value().text.size());
  }
}
BENCHMARK(BM_StrikethroughRange)->Unit(benchmark::kMicrosecond);

void BM_BulletLine(benchmark::State &state) {
  BenchEditor e(true);
  e.f.caret(e.word + 3);
  for (auto _ : state) {
    e.f.editor->toggleBulletList();
    benchmark::DoNotOptimize(e.f.editor->value().text.size());
  }
}
BENCHMARK(BM_BulletLine)->Unit(benchmark::kMicrosecond);

void BM_PlainBoldRange(benchmark::State &state) {
  BenchEditor e(false);
  e.f.select(e.word, e.word + 9);
  for (auto _ : state) {
    e.f.editor->toggleInlineFormat(NoteFormat::bold);
    benchmark::DoNotOptimize(e.f.editor->formatSpans().size());
  }
}
BENCHMARK(BM_PlainBoldRange)->Unit(benchmark::kMicrosecond);

// For scale: one typed key and its Backspace through the same pipeline.
void BM_TypedKey(benchmark::State &state) {
  BenchEditor e(true);
  e.f.caret(e.word + 3);
  bool typed = false;
  for (auto _ : state) {
    const EditorTextValue &v = e.f.editor->value();
    QString text = v.text;
    const qsizetype c = v.selection.extent;
    if (typed)
      text.remove(c - 1, 1);
    else
      text.insert(c, u'x');
    e.f.editor->commitEdit(EditorTextValue::withCaret(text, typed ? c - 1 : c + 1));
    typed = !typed;
    benchmark::DoNotOptimize(e.f.editor->value().text.size());
  }
}
BENCHMARK(BM_TypedKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
