/*
 * Pins down how a line's prefix is split into indent, quotes, marker, checkbox and heading, how
 * lines relate as list items, and which lines count as tasks with details. The tests feed literal
 * strings to LinePrefix and the task line parsers and compare UTF-16 offsets, so an edit to a
 * string shifts the numbers expected for it. Tables run in loops, with the failing line added to
 * the message. The line editing rules build on these same offsets.
 */
#include "editor/markdown/lines/line_prefix.h"
#include "editor/markdown/lines/task_lines.h"

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The field order is the order of the numbers in the table below. Offsets count from the start of
// the line, and -1 stands for a missing marker or checkbox.
struct Expect {
  qsizetype indentEnd, quoteEnd, markerStart, markerEnd, checkbox, contentStart;
  int heading;
  qsizetype textStart;
};

TEST(LinePrefix, AnalysesOneLine) {
  // The near misses matter most. Nine digits make a marker and ten do not; "---" and "* * *" are
  // no bullets, while a lone "-" is one; "- [y]" is a plain bullet; seven "#" make no heading. In
  // "-    [ ]  x" the box is at 5 and the content at 9, so one space after the box belongs to the
  // prefix and the second to the text.
  const struct {
    QString line;
    Expect e;
  } cases[] = {
      {u"- [x] text"_s, {0, 0, 0, 1, 2, 6, 0, 6}},
      {u"- [x]"_s, {0, 0, 0, 1, 2, 5, 0, 5}},
      {u"- [y] a"_s, {0, 0, 0, 1, -1, 2, 0, 2}},
      {u"-a"_s, {0, 0, -1, -1, -1, 0, 0, 0}},
      {u"-"_s, {0, 0, 0, 1, -1, 1, 0, 1}},
      {u"123456789) x"_s, {0, 0, 0, 10, -1, 11, 0, 11}},
      {u"1234567890. x"_s, {0, 0, -1, -1, -1, 0, 0, 0}},
      {u"☑ done"_s, {0, 0, 0, 1, -1, 2, 0, 2}},
      {u"---"_s, {0, 0, -1, -1, -1, 0, 0, 0}},
      {u"* * *"_s, {0, 0, -1, -1, -1, 0, 0, 0}},
      {u"> > - a"_s, {0, 4, 4, 5, -1, 6, 0, 6}},
      {u"  > > - a"_s, {2, 6, 6, 7, -1, 8, 0, 8}},
      {u"#a"_s, {0, 0, -1, -1, -1, 0, 0, 0}},
      {u"####### a"_s, {0, 0, -1, -1, -1, 0, 0, 0}},
      {u"## "_s, {0, 0, -1, -1, -1, 0, 2, 3}},
      {u"- # Title"_s, {0, 0, 0, 1, -1, 2, 1, 4}},
      {u"-    [ ]  x"_s, {0, 0, 0, 1, 5, 9, 0, 9}},
      {u"\t- x"_s, {1, 1, 1, 2, -1, 3, 0, 3}},
  };
  for (const auto &c : cases) {
    const LinePrefix p = LinePrefix::analyse(c.line, 0);
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(p.lineStart, 0);
    EXPECT_EQ(p.lineEnd, c.line.size());
    EXPECT_EQ(p.indentEnd, c.e.indentEnd);
    EXPECT_EQ(p.quoteEnd, c.e.quoteEnd);
    EXPECT_EQ(p.markerStart, c.e.markerStart);
    EXPECT_EQ(p.markerEnd, c.e.markerEnd);
    EXPECT_EQ(p.checkboxAt.value_or(-1), c.e.checkbox);
    EXPECT_EQ(p.contentStart, c.e.contentStart);
    EXPECT_EQ(p.headingLevel, c.e.heading);
    EXPECT_EQ(p.textStart, c.e.textStart);
  }
}

// A line with a checkbox counts as neither bullet nor numbered, and its next marker is unticked.
// Numbers are counted up as values, so "007)" gives "8)", but 999999999 stays because ten digits
// would no longer be a marker. The spacing of "2.   " is kept, and a bare "-" gains a space.
TEST(LinePrefix, KindsAndNextMarkers) {
  const struct {
    QString line;
    bool checkbox, bullet, numbered;
    QString next;
  } cases[] = {
      {u"- [x] text"_s, true, false, false, u"- [ ] "_s},
      {u"☑ a"_s, true, false, false, u"☐ "_s},
      {u"• a"_s, false, true, false, u"• "_s},
      {u"999999999. a"_s, false, false, true, u"999999999. "_s},
      {u"007) a"_s, false, false, true, u"8) "_s},
      {u"2.   a"_s, false, false, true, u"3.   "_s},
      {u"-"_s, false, true, false, u"- "_s},
      {u"* [ ]"_s, true, false, false, u"* [ ] "_s},
  };
  for (const auto &c : cases) {
    // Offset 3 lies past the end of "-", so this case also needs the offset to be clamped.
    const LinePrefix p = LinePrefix::analyse(c.line, 3);
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(p.hasCheckbox(), c.checkbox);
    EXPECT_EQ(p.isBullet(), c.bullet);
    EXPECT_EQ(p.isNumbered(), c.numbered);
    EXPECT_EQ(p.nextItemMarker(), c.next);
  }
  // Indent and quotes are carried over, the tick is dropped, and a "•" bullet turns into "☐".
  EXPECT_EQ(LinePrefix::analyse(u"  - [x] a"_s, 0).newChecklistPrefix(), u"  - [ ] "_s);
  EXPECT_EQ(LinePrefix::analyse(u"> • a"_s, 0).newChecklistPrefix(), u"> ☐ "_s);
  EXPECT_TRUE(LinePrefix::analyse(u"☐ a"_s, 0).caretEndsChecklistItem(3));
  // Blank text after the box does not count as an item to end, even with the caret at the line's
  // end.
  EXPECT_FALSE(LinePrefix::analyse(u"☐  "_s, 0).caretEndsChecklistItem(3));
}

// A "\n" belongs to the line it ends: offset 6 is still "- x", and 7 is the empty line. Offsets
// outside the text are clamped, so 99 finds "last" and -5 finds "ab".
TEST(LinePrefix, FindsTheLineOfAnOffset) {
  const QString text = u"ab\n- x\n\nlast"_s;
  EXPECT_EQ(LinePrefix::analyse(text, 3).lineStart, 3);
  EXPECT_EQ(LinePrefix::analyse(text, 6).lineEnd, 6);
  EXPECT_EQ(LinePrefix::analyse(text, 7).lineStart, 7);
  EXPECT_EQ(LinePrefix::analyse(text, 99).lineStart, 8);
  EXPECT_EQ(LinePrefix::analyse(text, -5).lineEnd, 2);
}

TEST(LinePrefix, SelectedLines) {
  const QString text = u"a\n\nb\nc▣\nd"_att;
  const auto starts = [&](qsizetype s, qsizetype e) {
    QList<qsizetype> r;
    for (const auto &p : LinePrefix::forLines(text, s, e)) r.append(p.lineStart);
    return r;
  };
  // The lines start at 0, 2, 3, 5 and 8. A selection that stops right at a line's start does not
  // take in that line.
  EXPECT_EQ(starts(0, 2), (QList<qsizetype>{0}));        // ends just after "\n"
  EXPECT_EQ(starts(0, 3), (QList<qsizetype>{0}));        // ends just after the blank line's "\n"
  EXPECT_EQ(starts(0, 4), (QList<qsizetype>{0, 3}));     // the blank line between is dropped
  EXPECT_EQ(starts(3, 11), (QList<qsizetype>{3, 8}));    // the placeholder line is left out
  EXPECT_EQ(starts(2, 2), (QList<qsizetype>{2}));        // a lone blank line stays
  EXPECT_EQ(starts(1, 2), (QList<qsizetype>{0}));
}

TEST(LinePrefix, ListStructure) {
  const QString text = u"- a\n  - b\n- c"_s;
  const LinePrefix second = LinePrefix::analyse(text, 5);
  ASSERT_TRUE(second.parentItem());
  EXPECT_EQ(second.parentItem()->lineStart, 0);
  EXPECT_EQ(second.nestingDepth(), 1);
  EXPECT_FALSE(second.previousSibling());
  const LinePrefix third = LinePrefix::analyse(text, 11);
  ASSERT_TRUE(third.previousSibling());
  // The nested "b" is passed over on the way back to "a", as it lies deeper.
  EXPECT_EQ(third.previousSibling()->lineStart, 0);
  EXPECT_EQ(third.nestingDepth(), 0);

  // An unindented paragraph line directly under an item is a lazy continuation; after a
  // blank line it ends the walk.
  const QString lazy = u"- a\n    - b\npara\n    - c"_s;
  EXPECT_EQ(LinePrefix::analyse(lazy, lazy.size()).nestingDepth(), 1);
  ASSERT_TRUE(LinePrefix::analyse(lazy, lazy.size()).previousSibling());
  const QString broken = u"- a\n    - b\n\npara\n    - c"_s;
  EXPECT_EQ(LinePrefix::analyse(broken, broken.size()).nestingDepth(), 0);
  EXPECT_FALSE(LinePrefix::analyse(broken, broken.size()).previousSibling());

  // The indents match the parents' content columns, 3 after "1. " and 5 after "   - ", so "c" has
  // two ancestors.
  const QString deep = u"1. a\n   - b\n     - [ ] c"_s;
  EXPECT_EQ(LinePrefix::analyse(deep, deep.size()).nestingDepth(), 2);
}

TEST(LinePrefix, ChecklistNeighbours) {
  const QString text = u"☐ first\n☐ \nnote\n- [x] second\n      details\n      more\nafter"_s;
  const LinePrefix last = LinePrefix::analyse(text, text.size());
  ASSERT_TRUE(last.previousChecklistItem());
  EXPECT_EQ(last.previousChecklistItem()->lineStart, text.indexOf(u"- [x]"));
  const LinePrefix atEmpty = LinePrefix::analyse(text, text.indexOf(u"note"));
  ASSERT_TRUE(atEmpty.previousChecklistItem());
  // The empty "☐ " right above "note" is skipped in favour of "first".
  EXPECT_EQ(atEmpty.previousChecklistItem()->lineStart, 0);

  // Six spaces reach the content column of "- [x] ", which ties the line to that item; the
  // unindented "after" has no owner.
  const LinePrefix details = LinePrefix::analyse(text, text.indexOf(u"more"));
  ASSERT_TRUE(details.ofListItemAt());
  EXPECT_EQ(details.ofListItemAt()->lineStart, text.indexOf(u"- [x]"));
  EXPECT_FALSE(last.ofListItemAt());
}

// This grammar is stricter than LinePrefix: "-  [ ] a" with two spaces, a numbered box and a box
// without text are no tasks here.
TEST(TaskLines, GrammarAndDetails) {
  const struct {
    QString line;
    bool isTask;
    bool checked;
  } lines[] = {
      {u"☐ Buy milk"_s, true, false},   {u"☐\tBuy milk"_s, true, false}, {u"  ☑ Done"_s, true, true},
      {u"- [ ] a"_s, true, false},      {u"* [x] a"_s, true, true},       {u"+ [X] a"_s, true, true},
      {u"☐ "_s, false, false},          {u"☐Buy"_s, false, false},        {u"-  [ ] a"_s, false, false},
      {u"- [] a"_s, false, false},      {u"- [y] a"_s, false, false},     {u"1. [ ] a"_s, false, false},
  };
  for (const auto &c : lines) {
    const auto parsed = parseChecklistLines(c.line);
    // Stops the test before parsed[0] could index an empty list.
    ASSERT_EQ(parsed.size(), c.isTask ? 1 : 0) << c.line.toStdString();
    if (c.isTask) {
      EXPECT_EQ(parsed[0].checked, c.checked) << c.line.toStdString();
    }
  }
  // All three spaces after the box are skipped here, 5 + 3 = 8.
  EXPECT_EQ(parseChecklistLines(u"- [ ]   text"_s).value(0).textStart, 8);

  const QString plan = u"☐ Plan\n  step one\n\n  step two\n\nNext"_s;
  const auto tasks = parseTaskLines(plan);
  ASSERT_EQ(tasks.size(), 1);
  ASSERT_TRUE(tasks[0].details);
  EXPECT_EQ(tasks[0].details->start, 7);
  // The blank line between the two steps is part of the details, the one before "Next" is not.
  EXPECT_EQ(tasks[0].details->end, plan.indexOf(u"\n\nNext"));
  // One space or one tab is too little indent; two tabs are enough, and so are two spaces with
  // nothing after them, the line Shift+Enter adds under a "☐" item.
  EXPECT_FALSE(parseTaskLines(u"☐ Plan\n x"_s)[0].details);
  EXPECT_FALSE(parseTaskLines(u"☐ Plan\n\tstep"_s)[0].details);
  EXPECT_TRUE(parseTaskLines(u"☐ Plan\n\t\tstep"_s)[0].details);
  EXPECT_TRUE(parseTaskLines(u"☐ Plan\n  "_s)[0].details);
}

}  // namespace
}  // namespace tuvo
