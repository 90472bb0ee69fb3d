// A very long note's calculations: the editor goes through them a bounded slice of lines at a
// time, with the first screen's results at once, keys taken in between, and in the end the
// results a whole evaluation gives.
#include "testing/calc/calc_notes_testing.h"
#include "testing/editor/note_editor_test_support.h"

#include <gtest/gtest.h>

namespace tuvo::testing {
namespace {

QString longNote(int lines) {
  static const char16_t *const kLines[] = {u"Groceries for the week and the weekend", u"Coffee: 12.40",
                                           u"Meeting notes: plan the trip to the coast", u"5 km to miles",
                                           u"Remember to water the plants on Sunday"};
  QString text = u"Journal"_qs;
  for (int i = 0; i < lines; ++i) text += u'\n' + QString::fromUtf16(kLines[i % 5]);
  return text;
}

TEST(NoteEditorCalcScale, AMillionLineNoteIsCalculatedInBoundedSlicesBetweenFrames) {
  EditorFixture f;
  const QString text = longNote(1'000'000);
  f.open(text);
  auto calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
  f.editor->setCalcEnvironment(calculator);
  // The first screen has its results before anything else runs.
  EXPECT_LE(calculator->linesDone(), NoteEditorCore::kCalcSliceLines);
  EXPECT_EQ(f.editor->calcResult().lines.value(2).display, u"12.40"_qs);
  EXPECT_EQ(f.editor->calcResult().lines.value(4).display, u"3.11 mi"_qs);

  // A key between two slices reaches the note, and the work starts again on the new text.
  f.scheduler.advance(std::chrono::milliseconds(1));
  f.caret(7);
  f.type(u"s"_qs);
  EXPECT_TRUE(f.editor->value().text.startsWith(u"Journals\n"_qs));

  int slices = 0;
  int widest = 0;
  for (int before = calculator->linesDone(); calculator->running() && slices < 5'000; ++slices) {
    f.scheduler.advance(std::chrono::milliseconds(1));
    const int done = calculator->running() ? calculator->linesDone() : 1'000'001;
    widest = std::max(widest, done - before);
    before = done;
  }
  EXPECT_FALSE(calculator->running());
  EXPECT_LE(widest, NoteEditorCore::kCalcSliceLines);
  EXPECT_GE(slices, 1'000'001 / NoteEditorCore::kCalcSliceLines);

  const CalcDocumentResult &shown = f.editor->calcResult();
  Calculator fresh = calctest::pinnedCalculator();
  const CalcDocumentResult whole = fresh.evaluate(f.editor->value().text);
  EXPECT_EQ(shown.lines.size(), whole.lines.size());
  EXPECT_EQ(shown.lines.lastKey(), whole.lines.lastKey());
  EXPECT_EQ(shown.lines.last().display, whole.lines.last().display);
  ASSERT_TRUE(shown.total && whole.total);
  EXPECT_EQ(displayText(*shown.total, shown.grouping), displayText(*whole.total, whole.grouping));
}

}  // namespace
}  // namespace tuvo::testing
