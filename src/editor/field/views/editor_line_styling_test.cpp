// The line infos the field keeps across edits, caret moves, selections and compositions
// equal infos made afresh, on a note with every kind of block.
#include "editor/field/line_index.h"
#include "editor/field/views/controller_line_source.h"
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/code_highlighter.h"
#include "editor/markdown/styling/formula_renderer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <random>

#include "editor/field/views/testdata/field_views_test_support.h"
#include "testing/editor/styling_test_support.h"

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;
using markdown::EditorSelection;

// Every formula renders as a box as wide as its source, unless it holds "bad".
class BoxFormulas final : public markdown::FormulaRenderer {
public:
  bool canRender(const QString &latex) override { return !latex.contains(u"bad"_s); }
  markdown::RenderedFormula render(const QString &latex, const Colour &, int, bool, double, double) override {
    return {1, 6.0 * double(latex.size()), 14, 10};
  }
  void dispose() override {}
};

using markdown::testsupport::FirstWordColours;

// Three rounds, because handling one posted event can post another: an edit posts a caret reveal,
// which may scroll and post the next attempt.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Each step applies one random change through the field, lets it settle and repaint, then compares
// the info kept for every shown line with one asked directly from a new source. A kept line that
// should have been asked again shows up as a difference.
TEST(FieldLineStyling, KeptLineInfosEqualFreshOnesUnderRandomEditsAndCaretMoves) {
  QString text = markdown::testsupport::richNote(12'000);
  markdown::StylingServices services;
  services.measurer = std::make_shared<markdown::FixedWidthMeasurer>(8);
  services.formulas = std::make_shared<BoxFormulas>();
  services.highlighter = std::make_shared<FirstWordColours>();
  const UiThemePtr theme = ThemePalettes::riverbankDark();
  markdown::NoteTextController controller(text, {}, nullptr, true, theme, WritingFont::clean, services);
  controller.setRevealFlags({true, true});
  controller.setValue({text, {0, 0}, {-1, -1}});
  const markdown::RunStyle base = markdown::testsupport::bodyStyle(*theme);

  EditorTextField field;
  EditorTextFieldStyle style;
  style.font = testing::fixtureFont();
  field.setFieldStyle(style);
  field.setFocusPolicy(Qt::NoFocus);
  field.setController(&controller);
  const LineStylingSource source = controllerLineSource(controller, base);
  qint64 asked = 0;
  // The wrapper counts the questions the field puts to the styling. The damage source is passed on
  // with it, as without one every change would ask every line again.
  field.setLineInfoSource({[&asked, info = source.info](qsizetype start, qsizetype end) {
                             ++asked;
                             return info(start, end);
                           },
                           source.damage});
  field.resize(520, 640);
  field.show();
  settle();

  // The fixed seed repeats the same sequence of steps on every run, so a failing step can be
  // reached again.
  std::mt19937 random(29);
  const auto below = [&random](qsizetype n) {
    // An empty range yields 0, since a distribution from 0 to -1 would be invalid; otherwise the
    // result lies in 0 to n - 1.
    return n <= 0 ? 0 : std::uniform_int_distribution<qsizetype>(0, n - 1)(random);
  };
  // Mostly fragments of markup rather than whole constructs: a single fence line, for one, can
  // restyle every line after it.
  static const QStringList kInserts = {u"a"_s, u" "_s,    u"\n"_s,          u"- "_s,      u"> "_s,
                                       u"`"_s, u"**"_s,   u"```\n"_s,       u"$"_s,       u"# "_s,
                                       u"|"_s, u"[ ] "_s, u" www.a.org "_s, u"\u2610 "_s, u"| x | y |\n| - | - |\n"_s};
  qint64 compared = 0;
  qint64 askedTotal = 0;
  for (int step = 0; step < 160; ++step) {
    const auto [first, last] = field.visibleLines();
    const LineIndex &lines = field.lineIndex();
    const qsizetype from = lines.lineStart(first);
    const qsizetype to = std::min(lines.lineEnd(std::max(first, last)), text.size());
    // Mostly near the viewport, where kept lines can go stale; now and then anywhere.
    const qsizetype at = below(8) == 0 ? below(text.size() + 1) : from + below(to - from + 1);
    EditorTextField::Value next = field.value();
    const int kind = int(below(8));
    // Of the eight kinds, 0 to 2 insert, 3 deletes, 4 moves the caret, 5 selects a range, 6
    // inserts text under composition and 7 ends a composition. A deletion in an empty text falls
    // through to the caret move.
    if (kind <= 2) {
      const QString insert = kInserts[below(kInserts.size())];
      next.text.insert(at, insert);
      next.selection = EditorSelection::caret(at + insert.size());
    } else if (kind == 3 && !next.text.isEmpty()) {
      const qsizetype start = std::min(at, next.text.size() - 1);
      // Removes 1 to 3 units, or in one case of four 1 to 60, which can join several lines.
      next.text.remove(start, 1 + below(below(4) == 0 ? 60 : 3));
      next.selection = EditorSelection::caret(start);
    } else if (kind == 4 || kind == 3) {
      next.selection = EditorSelection::caret(at);
    } else if (kind == 5) {
      next.selection = EditorSelection::range(at, std::min(text.size(), at + below(200)));
    } else if (kind == 6) {
      next.text.insert(at, u"ka"_s);
      next.selection = EditorSelection::caret(at + 2);
      next.composing = {at, at + 2};
    } else {
      next.composing = {-1, -1};
      next.selection = EditorSelection::caret(at);
    }
    field.applyEditingValue(next, SelectionCause::keyboard);
    text = field.text();
    // Counting starts once the value is applied, so the total holds the questions asked while
    // settling and repainting.
    asked = 0;
    settle();
    field.viewport()->repaint();
    askedTotal += asked;

    const auto [top, bottom] = field.visibleLines();
    // The new source is asked without the counting wrapper, so the comparison adds nothing to the
    // total.
    const LineStylingSource fresh = controllerLineSource(controller, base);
    for (qsizetype line = top; line <= bottom && line < lines.lineCount(); ++line) {
      SCOPED_TRACE(::testing::Message() << "step " << step << " line " << line);
      ASSERT_EQ(field.lineLayout().lineInfo(line), fresh.info(lines.lineStart(line), lines.lineEnd(line)));
      ++compared;
    }
  }
  // Guards against a loop that compares next to nothing: over 160 steps this needs about 19 lines
  // a step.
  EXPECT_GT(compared, 3000);
  // Most shown lines kept their infos: the field asked again for a small share of them.
  EXPECT_LT(askedTotal * 3, compared);
}

}  // namespace
}  // namespace tuvo
