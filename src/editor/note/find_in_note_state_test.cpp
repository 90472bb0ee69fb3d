// Find in note: the editor's find state over a real text controller.
#include "editor/note/find_in_note_state.h"

#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;
using markdown::TextRange;
using markdown::testsupport::makeController;

// The editor's side: a controller on a note and a find state that is open.
struct FindFixture : ::testing::Test {
  std::unique_ptr<markdown::NoteTextController> controller;
  FindInNoteState state;

  void note(const QString &text, qsizetype caret = 0) {
    if (!controller)
      controller = makeController(text, caret);
    else
      controller->setValue({text, {caret, caret}, {-1, -1}});
  }
  void edit(const QString &text, qsizetype caret) { controller->setValue({text, {caret, caret}, {-1, -1}}); }
  bool search(const QString &query) {
    state.setQuery(query);
    return state.refresh(*controller);
  }
};

TEST_F(FindFixture, StepsWrapAroundBothWays) {
  note(u"t\none two one three one"_s, 20);
  state.open();
  ASSERT_TRUE(search(u"one"_s));
  ASSERT_EQ(state.matches().size(), 3);
  EXPECT_EQ(state.current(), 2);  // the first match at or after the caret
  EXPECT_EQ(state.countText(), u"3 of 3"_s);
  EXPECT_TRUE(state.step());
  EXPECT_EQ(state.current(), 0);
  EXPECT_TRUE(state.step(true));
  EXPECT_EQ(state.current(), 2);
  EXPECT_TRUE(state.step(true));
  EXPECT_EQ(state.current(), 1);
  EXPECT_EQ(state.currentMatch(), (TextRange{10, 13}));
}

TEST_F(FindFixture, NothingToStepWithoutMatchesOrWhileClosed) {
  note(u"t\nabc"_s);
  EXPECT_FALSE(search(u"abc"_s));  // closed: nothing computed
  EXPECT_TRUE(state.matches().isEmpty());
  state.open();
  ASSERT_TRUE(state.refresh(*controller));
  EXPECT_EQ(state.matches().size(), 1);

  ASSERT_TRUE(search(u"zzz"_s));
  EXPECT_EQ(state.current(), -1);
  EXPECT_EQ(state.countText(), u"No matches"_s);
  EXPECT_FALSE(state.step());
  EXPECT_FALSE(state.step(true));
  EXPECT_EQ(state.current(), -1);

  ASSERT_TRUE(search(QString()));
  EXPECT_EQ(state.countText(), QString());
  EXPECT_FALSE(state.currentMatch());
}

TEST_F(FindFixture, UnchangedInputsDoNotRecompute) {
  note(u"t\nabc abc"_s);
  state.open();
  ASSERT_TRUE(search(u"abc"_s));
  state.step();
  EXPECT_FALSE(state.refresh(*controller));
  EXPECT_EQ(state.current(), 1);  // a rebuild keeps the stepped-to match
}

TEST_F(FindFixture, EditsKeepASaneCurrentMatch) {
  note(u"t\nfoo bar foo baz foo"_s);
  state.open();
  ASSERT_TRUE(search(u"foo"_s));
  state.step();
  ASSERT_EQ(state.currentMatch(), (TextRange{10, 13}));

  struct Case {
    const char16_t *text;
    int current;  // -1: no matches
  };
  const Case cases[] = {
      {u"t\nfoo bar foo baz foo!", 1},  // after the matches: the same one stays
      {u"t\nfoo bar xoo baz foo!", 1},  // the current one is gone: the next after it
      {u"t\nfoo bar xoo baz xoo!", 0},  // nothing after it: back to the first
      {u"t\nxoo", -1},                  // none left
      {u"", -1},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf16(c.text);
    edit(text, 0);
    state.refresh(*controller);
    EXPECT_EQ(state.current(), c.current) << text.toStdString();
    if (c.current >= 0) {
      ASSERT_LT(state.current(), state.matches().size());
      EXPECT_LE(state.currentMatch()->end, text.size());
    }
  }
}

TEST_F(FindFixture, MatchesMapOverHiddenMarkdownAndTableCells) {
  const QString text = u"t\nsome **bold** `wo`rd\n\n| a | **word** |\n| - | - |\n| c | d |"_s;
  note(text);
  state.open();
  ASSERT_TRUE(search(u"BOLD"_s));
  const qsizetype bold = text.indexOf(u"bold"_s);
  EXPECT_EQ(state.matches(), (QList<TextRange>{{bold, bold + 4}}));
  // A word split by hidden code marks matches whole and covers them; the table cell hit
  // points into the cell's source, in text order with the plain hit.
  ASSERT_TRUE(search(u"word"_s));
  const qsizetype split = text.indexOf(u"wo`rd"_s);
  const qsizetype cell = text.lastIndexOf(u"word"_s);
  EXPECT_EQ(state.matches(), (QList<TextRange>{{split, split + 5}, {cell, cell + 4}}));
  EXPECT_TRUE(search(u"**"_s));
  EXPECT_TRUE(state.matches().isEmpty());
}

TEST_F(FindFixture, OpeningTakesAOneLineSelectionAsTheQuery) {
  QSignalSpy queries(&state, &FindInNoteState::queryChanged);
  EXPECT_TRUE(state.open(u"abc"_s));
  EXPECT_TRUE(state.isOpen());
  EXPECT_EQ(state.query(), u"abc"_s);
  EXPECT_FALSE(state.open(u"one\ntwo"_s));  // already open; two lines keep the query
  EXPECT_EQ(state.query(), u"abc"_s);
  EXPECT_FALSE(state.open(u"x\u2029y"_s));
  EXPECT_FALSE(state.open(QString()));
  EXPECT_EQ(state.query(), u"abc"_s);
  EXPECT_FALSE(state.open(u"def"_s));
  EXPECT_EQ(state.query(), u"def"_s);
  EXPECT_EQ(queries.count(), 2);
}

TEST_F(FindFixture, ClosingAnswersTheCurrentMatchOnlyForItsText) {
  note(u"t\nab ab"_s);
  state.open();
  ASSERT_TRUE(search(u"ab"_s));
  state.step(true);
  EXPECT_EQ(state.close(controller->text()), (TextRange{5, 7}));
  EXPECT_FALSE(state.isOpen());
  EXPECT_FALSE(state.close(controller->text()));  // closing twice does nothing

  // The query and matches survive a reopening; a text edited meanwhile selects nothing.
  EXPECT_TRUE(state.open());
  EXPECT_EQ(state.query(), u"ab"_s);
  EXPECT_EQ(state.current(), 1);
  EXPECT_FALSE(state.close(u"t\nab"_s));
}

TEST(FindScrollTarget, CentresOnlyWhatIsOutOfView) {
  struct Case {
    double top, bottom, offset;
    std::optional<double> target;
  };
  // A 400 px view scrolled to 100 of at most 1000.
  const Case cases[] = {
      {0, 20, 100, std::nullopt},     // fully visible at the top edge
      {380, 400, 100, std::nullopt},  // fully visible at the bottom edge
      {390, 410, 100, 300},           // partly below: centred
      {-30, -10, 100, 0},             // above, clamped at the start
      {1500, 1520, 100, 1000},        // far below, clamped at the extent
      {-10, 10.8, 0.5, std::nullopt}, // would move by under a pixel
  };
  for (const Case &c : cases)
    EXPECT_EQ(findScrollTarget(c.top, c.bottom, 400, c.offset, 1000), c.target) << c.top;
}

}  // namespace
}  // namespace tuvo
