// Questions the editor asks of a parsed note: plain reading, styles, fences, visible runs,
// clickable links and which syntax hides for a selection.
#include "editor/markdown/parsed_note_queries.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include <random>


#include "core/regex/regex.h"
#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

// Parses small notes and checks what the query functions return for them, mostly as exact offsets
// or texts. Tests build their input through one parse helper, and a regex detector takes the place
// of real link detection. Offsets count UTF-16 units of the source and ranges exclude their end,
// so changing a note's text shifts the numbers asserted below it. The last test compares range
// merging with a simple reference over generated input.
ParsedNote note(const QString &text) {
  return ParsedNote(text, parseMarkdownSpans(text));
}

// Stands in for the kit's detection: addresses with a scheme, or words with a dot.
LinkList detect(QStringView text) {
  // The dot is required, so "word" and "mailto:me" yield no match, while "b.io" does and gets a
  // scheme added.
  static const Regex kAddress(u"(?:https?://)?[\\w-]+\\.[\\w./-]+");
  LinkList out;
  for (const RegexMatch &m : kAddress.matchAll(text)) {
    const QString t = m.captured(0);
    out.append({m.capturedStart(0), m.capturedEnd(0), t, t.startsWith(u"http") ? t : u"https://"_s + t});
  }
  return out;
}

// Overwrites each hidden unit instead of removing it, so the result keeps the note's length and
// shows at which offsets syntax is concealed.
QString hiddenText(const ParsedNote &n, const ConcealMask &mask) {
  QString shown = n.text();
  for (const TextRange &r : mask.hidden)
    for (qsizetype i = r.start; i < r.end; ++i) shown[i] = u'_';
  return shown;
}

TEST(ParsedNoteQueries, ConcealMaskRevealsNestedMarkersOnlyAfterTheCaretMoved) {
  const ParsedNote n = note(u"***w***"_s);
  const auto never = [](const MarkdownMath &) { return true; };
  // Offset 3 lies between the opening asterisks and the w, touching the markers without selecting
  // anything. Only the last argument then decides whether they show.
  const TextSelection beforeW{3, 3};
  EXPECT_EQ(hiddenText(n, concealMask(n, beforeW, never, true, true)), u"***w***"_s);
  EXPECT_EQ(hiddenText(n, concealMask(n, beforeW, never, true, false)), u"___w___"_s);
  EXPECT_EQ(hiddenText(n, concealMask(n, TextSelection{}, never, false, false)), u"___w___"_s);
  EXPECT_NE(concealMask(n, beforeW, never, true, true).signature,
            concealMask(n, beforeW, never, true, false).signature);
}

TEST(ParsedNoteQueries, ConcealMaskBlocksFormulasTablesAndGlyphs) {
  const ParsedNote n = note(u"```\nx\n```\n\n$y$ z\n\n- a\n\n| h |\n| - |\n| 1 |"_s);
  const auto render = [](const MarkdownMath &) { return true; };
  // The formula "$y$" covers 11 to 14, so a caret at 12 is just past its opening dollar and keeps
  // it as source.
  const ConcealMask away = concealMask(n, TextSelection{12, 12}, render, true, true);
  EXPECT_TRUE(away.hidden.contains(TextRange{0, 3}));  // fence hidden while the selection is elsewhere
  EXPECT_EQ(away.renderedMaths.size(), 0);             // caret at the formula's start, revealed
  // Offset 4 is the x inside the code block. The opening fence shows here even with the last
  // argument false, and the formula, now without the caret, is rendered.
  const ConcealMask inCode = concealMask(n, TextSelection{4, 4}, render, true, false);
  EXPECT_FALSE(inCode.hidden.contains(TextRange{0, 3}));
  EXPECT_EQ(inCode.renderedMaths.size(), 1);
  // 18 to 20 is the "- " before the list item's text.
  EXPECT_EQ(inCode.ornaments, (QList<TextRange>{{18, 20}}));
  const TableSpan &t = n.spans().tables[0];
  // One hidden range must contain the whole span; several that cover it only jointly do not count.
  const auto covered = [&](qsizetype a, qsizetype b) {
    return std::any_of(inCode.hidden.begin(), inCode.hidden.end(),
                       [&](const TextRange &r) { return r.start <= a && b <= r.end; });
  };
  for (const TableRowSpan &r : t.rows) EXPECT_TRUE(covered(r.start, r.end));
  EXPECT_TRUE(covered(t.delimiterStart, t.delimiterEnd));
}

TEST(ParsedNoteQueries, PlainTextKeepsLengthAndLines) {
  const QString plain = u"just text\nhttp://a.io"_s;
  EXPECT_EQ(note(plain).plainText(), plain);
  const ParsedNote n = note(u"> q **b**\n\n```\nc\n```"_s);
  // The quote marker becomes a bullet, while emphasis markers, fences and the code itself become
  // spaces. Line breaks stay, so an offset found in the plain text is also valid in the source.
  EXPECT_EQ(n.plainText(), u"\u2022 q   b  \n\n   \n \n   "_s);
  EXPECT_EQ(n.plainText().size(), n.text().size());
}

TEST(ParsedNoteQueries, HasStyleIn) {
  const ParsedNote n = note(u"a **bold** c"_s);
  // The strong span is 2 to 10, markers included. A caret at its end is outside, one between the
  // opening asterisks is inside. Range 1 to 11 adds only blanks and still counts, but starting at
  // 0 takes in the unstyled "a".
  EXPECT_FALSE(hasStyleIn(n, {10, 10}, MarkdownStyle::Strong));
  EXPECT_TRUE(hasStyleIn(n, {3, 3}, MarkdownStyle::Strong));
  EXPECT_TRUE(hasStyleIn(n, {1, 11}, MarkdownStyle::Strong));
  EXPECT_FALSE(hasStyleIn(n, {0, 11}, MarkdownStyle::Strong));
  EXPECT_FALSE(hasStyleIn(n, {-1, 3}, MarkdownStyle::Strong));
}

TEST(ParsedNoteQueries, CodeFences) {
  const ParsedNote n = note(u"```diagram x\na\n```\n"_s);
  const auto f = codeFences(n, n.spans().blocks[0]);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->language, u"diagram"_s);
  // The opening range includes the info string but not its line break, while the language is only
  // the first word.
  EXPECT_EQ(f->opening, (TextRange{0, 12}));
  EXPECT_EQ(f->closing, (TextRange{15, 18}));
  // Three backticks can't close a fence of four, so the block has no closing range.
  const ParsedNote shortClose = note(u"````\na\n```"_s);
  EXPECT_FALSE(codeFences(shortClose, shortClose.spans().blocks[0])->closing);
  // A lone fence line is the opening and must not be reported as the closing too.
  const ParsedNote one = note(u"```"_s);
  EXPECT_FALSE(codeFences(one, one.spans().blocks[0])->closing);
  const ParsedNote indented = note(u"    code"_s);
  EXPECT_FALSE(codeFences(indented, indented.spans().blocks[0]));
}

TEST(ParsedNoteQueries, SpansInRangeOfTableCells) {
  const ParsedNote n = note(u"| a<br>b | **c** |    |\n| - | - | - |"_s);
  const TableSpan table = n.spans().tables[0];
  const TableRowSpan &row = table.rows[0];
  const TableCellSpan &first = row.cells[0];
  // The break tag comes back as a newline within a single unstyled run.
  EXPECT_EQ(spansInRange(n, first.start, first.end), (QList<StyledRun>{{{}, u"a\nb"_s}}));
  const TableCellSpan &second = row.cells[1];
  EXPECT_EQ(spansInRange(n, second.start, second.end), (QList<StyledRun>{{{MarkdownStyle::Strong}, u"c"_s}}));
  const TableCellSpan &third = row.cells[2];
  EXPECT_TRUE(spansInRange(n, third.start, third.end).isEmpty());
}

TEST(ParsedNoteQueries, LinksInFiltersWhatIsNotClickable) {
  const ParsedNote n = note(u"`http://a.io` http://b.io [w](word) [m](mailto:me) [ok](https://c.io)"_s);
  const LinkList links = linksIn(n, detect(n.plainText()), detect);
  QStringList texts;
  for (const LinkMatch &l : links) texts << l.text;
  // The explicit link is reported by its destination, not its label "ok".
  EXPECT_EQ(texts, (QStringList{u"http://b.io"_s, u"https://c.io"_s}));
  // The detector alone would find "x.io" in this address, so the expected value shows that a mail
  // target is kept whole, with outer blanks trimmed.
  EXPECT_EQ(linkTargetOf(u" mailto:me@x.io "_s, detect), u"mailto:me@x.io"_s);
  EXPECT_FALSE(linkTargetOf(u"   "_s, detect));
}

TEST(ParsedNoteQueries, MergeRangesAndLinePrefix) {
  // Ranges that merely touch are joined: 0 to 2 and 2 to 3 give 0 to 3, which absorbs 1 to 2. The
  // gap before 5 keeps the last one apart.
  EXPECT_EQ(mergeRanges({{5, 6}, {0, 2}, {2, 3}, {1, 2}}), (QList<TextRange>{{0, 3}, {5, 6}}));
  const ParsedNote n = note(u"text\n- item"_s);
  EXPECT_EQ(linePrefixAt(n, 7), (TextRange{5, 7}));
  EXPECT_FALSE(linePrefixAt(n, 2));
}

// Hidden ranges come as a few sorted runs (conceals, formulas, table rows) or in any order.
TEST(ParsedNoteQueries, MergeRangesEqualsSortingAndJoiningOneByOne) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(7);
  const auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 300; ++round) {
    QList<TextRange> ranges;
    const int runs = 1 + below(round % 3 == 0 ? 12 : 4);
    for (int r = 0; r < runs; ++r) {
      // Starts never decrease within a run, but each run begins again below 50, so runs overlap. A
      // run may also be empty.
      qsizetype at = below(50);
      for (int k = below(40); k > 0; --k) {
        at += below(6);
        // Lengths go from 0 to 4, so empty ranges are covered too.
        ranges.append({at, at + below(5)});
      }
    }
    if (round % 5 == 0) std::shuffle(ranges.begin(), ranges.end(), random);
    QList<TextRange> sorted = ranges;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TextRange &x, const TextRange &y) { return x.start < y.start; });
    QList<TextRange> expected;
    for (const TextRange &r : sorted) {
      // The strict comparison joins touching ranges, and taking the larger end stops a contained
      // range from shortening the one before it.
      if (expected.isEmpty() || r.start > expected.last().end)
        expected.append(r);
      else
        expected.last().end = std::max(expected.last().end, r.end);
    }
    ASSERT_EQ(mergeRanges(ranges), expected) << "round " << round;
  }
}

}  // namespace
}  // namespace tuvo::markdown
