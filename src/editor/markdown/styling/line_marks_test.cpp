// Per-line marks kept across edits must equal a fresh scan of the new text.
#include "editor/markdown/styling/line_marks.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

// A new LineMarks holds no text, so its update scans everything: the reference for the incremental
// results.
LineMarks freshScan(const QString &text) {
  LineMarks marks;
  marks.update(text);
  return marks;
}

// The done ranges begin after the glyph and its blank: the box at 9 gives [11, 15). The last line
// shows that a box after other text counts for nothing.
TEST(LineMarks, FindsBoxesAndDoneLines) {
  const LineMarks marks = freshScan(u"\u2610 todo\n  \u2611 done\n\t\u2611 tabbed\n\u2611\nx \u2610 no"_s);
  ASSERT_EQ(marks.checkboxes().size(), 2);
  EXPECT_EQ(marks.checkboxes()[0], (InlineGlyphSpan{MarkdownOrnamentKind::Checkbox, 0, 1, 0, false}));
  EXPECT_EQ(marks.checkboxes()[1], (InlineGlyphSpan{MarkdownOrnamentKind::Checkbox, 9, 10, 0, true}));
  // A tab before the box makes a done line but no box; a box alone on its line is neither.
  EXPECT_EQ(marks.doneLines(), (QList<TextRange>{{11, 15}, {19, 25}}));
}

TEST(LineMarks, EditedTextEqualsAFreshScan) {
  static const QStringList kPieces = {u"\u2610 "_s, u"\u2611 "_s, u"\n"_s, u" "_s, u"\t"_s, u"x"_s, u"\u2611 done\n"_s};
  // A fixed seed, so a failing sequence comes back on the next run.
  QRandomGenerator rng(77);
  for (int round = 0; round < 30; ++round) {
    QString text;
    for (int i = 0; i < 40; ++i) text += kPieces[rng.bounded(static_cast<int>(kPieces.size()))];
    // One object lives through all the edits of a round, so a mark wrongly kept or moved shows up
    // later too. No change is told here, which makes update compare the texts.
    LineMarks marks;
    marks.update(text);
    for (int edit = 0; edit < 20; ++edit) {
      // The added 1 lets an insertion land at the very end, and keeps the bound above zero when
      // the text is empty.
      const qsizetype at = rng.bounded(static_cast<int>(text.size()) + 1);
      if (rng.bounded(3) == 0 && at < text.size())
        text.remove(at, 1 + rng.bounded(4));
      else
        text.insert(at, kPieces[rng.bounded(static_cast<int>(kPieces.size()))]);
      marks.update(text);
      const LineMarks fresh = freshScan(text);
      ASSERT_EQ(marks.checkboxes(), fresh.checkboxes()) << text.toStdString();
      ASSERT_EQ(marks.doneLines(), fresh.doneLines()) << text.toStdString();
    }
  }
}

// The same with each edit's range told: several between updates, some unknown.
TEST(LineMarks, ToldChangesEqualAFreshScan) {
  static const QStringList kPieces = {u"\u2610 "_s, u"\u2611 "_s, u"\n"_s, u" "_s, u"x"_s, u"\u2611 done\n"_s};
  QRandomGenerator rng(78);
  for (int round = 0; round < 30; ++round) {
    QString text;
    for (int i = 0; i < 40; ++i) text += kPieces[rng.bounded(static_cast<int>(kPieces.size()))];
    LineMarks marks;
    marks.update(text);
    for (int edit = 0; edit < 30; ++edit) {
      // One to three edits before each update, so that noteChange has to compose ranges.
      for (int told = rng.bounded(1, 4); told > 0; --told) {
        const qsizetype at = rng.bounded(static_cast<int>(text.size()) + 1);
        // Cut to what is left of the text, because the told range must match the removal exactly.
        const qsizetype removed = at < text.size() && rng.bounded(3) == 0
                                      ? 1 + rng.bounded(int(std::min<qsizetype>(4, text.size() - at)))
                                      : 0;
        const QString inserted = removed ? QString() : kPieces[rng.bounded(static_cast<int>(kPieces.size()))];
        // Edited as a copy: `text` has to keep its storage, by which noteChange recognises the
        // text before the edit.
        QString next = text;
        next.replace(at, removed, inserted);
        // About one edit in eight is told as unknown, which breaks the chain and sends the update
        // back to comparing. A known removal of 2 units at 5 is told as {5, 7, 5}.
        const bool known = rng.bounded(8) != 0;
        marks.noteChange(text, next,
                         known ? std::optional(ChangedRange{at, at + removed, at + inserted.size()}) : std::nullopt);
        // Shares the storage noteChange has just seen as `after`, so the next edit continues the
        // chain.
        text = next;
      }
      marks.update(text);
      const LineMarks fresh = freshScan(text);
      ASSERT_EQ(marks.checkboxes(), fresh.checkboxes()) << round << ":" << edit << " " << text.toStdString();
      ASSERT_EQ(marks.doneLines(), fresh.doneLines()) << round << ":" << edit << " " << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace tuvo::markdown
