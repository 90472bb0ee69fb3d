// Find in note: matching on the shown text, table cells mapped back to their source.
#include "editor/markdown/styling/find_in_note.h"

#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

using namespace Qt::StringLiterals;
using testsupport::makeController;

QList<TextRange> find(const QString &text, const QString &query, qsizetype caret = 0) {
  auto c = makeController(text, caret);
  return findMatches(text, query, c->hiddenRanges(text).toList());
}

TEST(FindInNote, MatchesWhatIsShown) {
  EXPECT_EQ(find(u"t\n**word**"_s, u"word"_s), (QList<TextRange>{{4, 8}}));
  // A hit across hidden markers covers them.
  EXPECT_EQ(findMatches(u"wo**rd"_s, u"WORD"_s, {{2, 4}}), (QList<TextRange>{{0, 6}}));
  EXPECT_EQ(find(u"t\nx `wo`rd"_s, u"word"_s), (QList<TextRange>{{5, 10}}));
  // Hidden stars never match.
  EXPECT_TRUE(find(u"t\n**word**"_s, u"**"_s).isEmpty());
  EXPECT_EQ(findMatches(u"aaa"_s, u"aa"_s, {}), (QList<TextRange>{{0, 2}}));
  EXPECT_TRUE(findMatches(u"abc"_s, QString(), {}).isEmpty());
}

TEST(FindInNote, LengtheningLowerCaseKeepsRangesRight) {
  // "İ" lower-cases to two units; offsets after it must not shift.
  EXPECT_EQ(findMatches(u"\u0130 word"_s, u"word"_s, {}), (QList<TextRange>{{2, 6}}));
  EXPECT_EQ(findMatches(u"x \u0130x"_s, u"\u0130"_s, {}), (QList<TextRange>{{2, 3}}));
  const QString text = u"| \u0130 word | b |\n| - | - |\n| c | d |"_s;
  auto c = makeController(text, 0);
  const qsizetype w = text.indexOf(u"word"_s);
  EXPECT_EQ(tableCellMatches(*c->parsedNote(text), u"word"_s), (QList<TextRange>{{w, w + 4}}));
}

TEST(FindInNote, TableCellHitsMapIntoCellSource) {
  const QString text = u"| a<br>**bold** | b |\n| - | - |\n| c | bold |"_s;
  auto c = makeController(text, 0);
  const ParsedNotePtr parsed = c->parsedNote(text);
  const qsizetype first = text.indexOf(u"bold"_s);
  const qsizetype second = text.lastIndexOf(u"bold"_s);
  EXPECT_EQ(tableCellMatches(*parsed, u"BOLD"_s), (QList<TextRange>{{first, first + 4}, {second, second + 4}}));
  // The line break of "<br>" maps to the tag's start.
  EXPECT_EQ(tableCellMatches(*parsed, u"a\nb"_s), (QList<TextRange>{{2, 10}}));
  // A table shown as text is searched as text; once drawn, its text is hidden from the
  // plain search.
  EXPECT_EQ(findMatches(text, u"bold"_s, c->hiddenRanges(text).toList()).size(), 2);
  QMap<qsizetype, double> heights;
  for (const TableRowSpan &row : parsed->spans().tables[0].rows) heights.insert(row.start, 36);
  c->setTableRowHeights(heights);
  EXPECT_TRUE(findMatches(text, u"bold"_s, c->hiddenRanges(text).toList()).isEmpty());
}

TEST(FindState, RecomputesOnlyOnChangeAndKeepsTheCurrentOccurrence) {
  const QString text = u"t\none two one three one"_s;
  auto c = makeController(text, 0);
  FindState state;
  EXPECT_TRUE(state.update(*c->parsedNote(text), c->hiddenRanges(text).toList(), 0));
  EXPECT_TRUE(state.matches.isEmpty());
  EXPECT_EQ(state.current, -1);

  state.query = u"one"_s;
  ASSERT_TRUE(state.update(*c->parsedNote(text), c->hiddenRanges(text).toList(), 10));
  EXPECT_EQ(state.matches.size(), 3);
  EXPECT_EQ(state.current, 1);
  EXPECT_FALSE(state.update(*c->parsedNote(text), c->hiddenRanges(text).toList(), 0));

  // Typing before the current match: the same occurrence stays current.
  const QString typed = u"t\none one two one three one"_s;
  c->setValue({typed, {6, 6}, {-1, -1}});
  ASSERT_TRUE(state.update(*c->parsedNote(typed), c->hiddenRanges(typed).toList(), 6));
  EXPECT_EQ(state.matches.size(), 4);
  EXPECT_EQ(state.matches[state.current].start, typed.indexOf(u"one three"_s));
}

}  // namespace
}  // namespace tuvo::markdown
