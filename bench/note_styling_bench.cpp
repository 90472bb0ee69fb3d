// One keystroke in a 100 000-character note through the note text controller: the new
// value, its parse, links and the styling basis, then the styled runs of the 40 lines
// around the caret as the text field lays them out (goal < 2 ms). The whole-text span is
// measured beside it.
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/text_measurer.h"
#include "kit/theme/theme_palettes.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo;
using namespace tuvo::markdown;

// The blocks repeat in order, each followed by a blank line, until the text holds at least 100 000
// UTF-16 units. Size is checked before a block is added, so the last one may run past that mark.
QString largeNote() {
  static const QStringList kBlocks = {
      QStringLiteral("A paragraph with **bold**, *italic*, `code` and a [link](https://example.org) in it."),
      QStringLiteral("- item one\n- item two with ~~struck~~ text\n  - nested [x] item"),
      QStringLiteral("> a quote that runs\n> over two lines, see www.example.com"),
      QStringLiteral("## A heading"),
      QStringLiteral("```js\nconst a = 1;\nconst b = a * 2;\n```"),
      QStringLiteral("| a | b |\n| - | :-: |\n| 1 | $x^2$ |"),
      QStringLiteral("\u2610 a plain box\n\u2611 done line"),
  };
  QString text = QStringLiteral("Title\n\n");
  for (int i = 0; text.size() < 100000; ++i) text += kBlocks[i % kBlocks.size()] + QStringLiteral("\n\n");
  return text;
}

RunStyle bodyStyle(const UiTheme &theme) {
  RunStyle s;
  s.text.colour = theme.text;
  s.text.fontSize = 15;
  s.text.height = 1.6;
  return s;
}

// Members initialise in declaration order: `controller` and `at` both read `text`, so it has to
// stay above them.
struct Fixture {
  QString text = largeNote();
  NoteTextController controller{text,
                                {},
                                nullptr,
                                true,
                                ThemePalettes::riverbankDark(),
                                WritingFont::clean,
                                StylingServices{{}, {}, std::make_shared<FixedWidthMeasurer>(8)}};
  // Four letters into the first "paragraph" past the middle, between "para" and "graph", so typing
  // lands inside a word.
  qsizetype at = text.indexOf(QStringLiteral("paragraph"), text.size() / 2) + 4;
  bool insert = true;

  Fixture() {
    controller.setRevealFlags({true, true});
    controller.setValue({text, {at, at}, {-1, -1}});
    (void)controller.lineLayoutFor(bodyStyle(controller.theme()), 1);
  }
  // Alternates typing and deleting one `x` at `at`, so the note never grows by more than one
  // character however many iterations run.
  void keystroke() {
    if (insert)
      text.insert(at, u'x');
    else
      text.remove(at, 1);
    insert = !insert;
    // `insert` is already flipped here: false means an `x` just went in, and the caret belongs
    // after it.
    const qsizetype caret = insert ? at : at + 1;
    controller.setValue({text, {caret, caret}, {-1, -1}});
  }
};

void keystrokeToVisibleLines(benchmark::State &state) {
  Fixture f;
  const RunStyle style = bodyStyle(f.controller.theme());
  for (auto _ : state) {
    f.keystroke();
    const auto line = f.controller.lineLayoutFor(style, 1);
    qsizetype s = f.text.lastIndexOf(u'\n', f.at) + 1;
    // `s - 1` is the newline ending the line above, so the search starts at `s - 2`. In
    // "ab\ncd\nef", 6 goes to 3. A negative start would count from the string's end, so the caret
    // must lie more than 20 lines down.
    for (int i = 0; i < 20; ++i) s = std::max<qsizetype>(0, f.text.lastIndexOf(u'\n', s - 2) + 1);
    // Twenty lines above the caret's, its own and 19 below; a blank line gives an empty range.
    for (int i = 0; i < 40 && s < f.text.size(); ++i) {
      qsizetype e = f.text.indexOf(u'\n', s);
      if (e < 0) e = f.text.size();
      benchmark::DoNotOptimize(line(s, e));
      s = e + 1;
    }
  }
  state.counters["chars"] = static_cast<double>(f.text.size());
}
BENCHMARK(keystrokeToVisibleLines)->Unit(benchmark::kMicrosecond);

void keystrokeToWholeSpan(benchmark::State &state) {
  Fixture f;
  const RunStyle style = bodyStyle(f.controller.theme());
  for (auto _ : state) {
    // The same edit as in the visible-lines bench, so the two timings differ in what is built
    // after it.
    f.keystroke();
    benchmark::DoNotOptimize(f.controller.buildTextSpan(style, 1, true));
  }
}
BENCHMARK(keystrokeToWholeSpan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
