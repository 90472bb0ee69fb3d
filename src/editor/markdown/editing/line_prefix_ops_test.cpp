// Markdown-mode line commands: headings, list toggles, task boxes and list indentation.
#include "editor/markdown/editing/line_prefix_ops.h"

#include <gtest/gtest.h>

#include "editor/markdown/editing/marked_text.h"

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
using test::marked;
using test::shown;
namespace {

struct PrefixCase {
  QString before;
  QString after;
};

// shown() writes the selection back into the text, so the cases check where the caret lands as
// well as the marks.
TEST(LinePrefixOps, ToggleHeading) {
  struct HeadingCase {
    QString before;
    int level;
    QString after;
  };
  // Marks go behind a list marker or quote, and level 7 ends up as six. Between other selected
  // lines an empty line or a lone ▣ gets no marks, while an empty line on its own does.
  const HeadingCase cases[] = {
      {u"a‸"_s, 7, u"###### a‸"_s},
      {u"## a‸"_s, 0, u"a‸"_s},
      {u"- item‸"_s, 2, u"- ## item‸"_s},
      {u"> ### quote‸"_s, 2, u"> ## quote‸"_s},
      {u"#tag‸"_s, 1, u"# #tag‸"_s},
      {u"⟦a\n\nb⟧"_s, 1, u"# ⟦a\n\n# b⟧"_s},
      {u"‸"_s, 1, u"# ‸"_s},
      {u"| a |‸"_s, 1, u"# | a |‸"_s},
      {u"⟦a\n⟧b"_s, 1, u"# ⟦a\n⟧b"_s},
      {u"⟦a\n▣\nb⟧"_att, 1, u"# ⟦a\n▣\n# b⟧"_att},
  };
  for (const HeadingCase &c : cases)
    EXPECT_EQ(shown(toggleHeading(marked(c.before), c.level).value), c.after) << c.before.toStdString();
  // The line already has level 2, so no edit is made and the result carries no offset map.
  EXPECT_FALSE(toggleHeading(marked(u"## a‸"_s), 2).offsetMap);
}

TEST(LinePrefixOps, ToggleBullets) {
  // A mixed selection just fills in the missing boxes and ticked ones stay ticked; the boxes go
  // away when all lines have one.
  const PrefixCase checklist[] = {
      {u"1. milk‸"_s, u"- [ ] milk‸"_s},
      {u"* milk‸"_s, u"* [ ] milk‸"_s},
      {u"> milk‸"_s, u"> - [ ] milk‸"_s},
      {u"⟦- [x] done\nnew⟧"_s, u"⟦- [x] done\n- [ ] new⟧"_s},
      {u"⟦- [ ] a\n- [x] b\n- [ ] c⟧"_s, u"⟦a\nb\nc⟧"_s},
      {u"• x‸"_s, u"- [ ] x‸"_s},
  };
  for (const PrefixCase &c : checklist)
    EXPECT_EQ(shown(toggleBullets(marked(c.before), NoteLineStyle::Checklist).value), c.after)
        << c.before.toStdString();
  // "***" carries no marker and is treated as text, so a dash goes in front; "  3) x" keeps its
  // indentation and loses the number.
  const PrefixCase bullets[] = {
      {u"- [x] done‸"_s, u"- done‸"_s}, {u"⟦- a\n* b⟧"_s, u"⟦a\nb⟧"_s}, {u"⟦- a\nc⟧"_s, u"⟦- a\n- c⟧"_s},
      {u"***‸"_s, u"- ***‸"_s},         {u"  3) x‸"_s, u"  - x‸"_s},
  };
  for (const PrefixCase &c : bullets)
    EXPECT_EQ(shown(toggleBullets(marked(c.before), NoteLineStyle::Bullet).value), c.after) << c.before.toStdString();
  // An invalid selection works on the last line.
  EditorTextValue invalid{u"a\nb"_s, {}, {-1, -1}};
  EXPECT_EQ(toggleBullets(invalid, NoteLineStyle::Bullet).value.text, u"a\n- b"_s);

  // Glyph markers count like markdown ones, while a checkbox line is not a bullet.
  EXPECT_TRUE(allLinesAre(marked(u"⟦- a\n• b⟧"_s), NoteLineStyle::Bullet));
  EXPECT_FALSE(allLinesAre(marked(u"⟦- a\n- [ ] b⟧"_s), NoteLineStyle::Bullet));
  EXPECT_TRUE(allLinesAre(marked(u"⟦- [ ] a\n☑ b⟧"_s), NoteLineStyle::Checklist));
  // The invalid selection that toggleBullets() accepts above matches no kind here.
  EXPECT_FALSE(allLinesAre(invalid, NoteLineStyle::Bullet));
}

TEST(LinePrefixOps, ToggleTaskBox) {
  EXPECT_EQ(toggleTaskBoxAt(marked(u"- [ ] a‸"_s), 2).text, u"- [x] a"_s);
  EXPECT_EQ(toggleTaskBoxAt(marked(u"- [X] a‸"_s), 2).text, u"- [ ] a"_s);
  EXPECT_EQ(toggleTaskBoxAt(marked(u"- [y] a‸"_s), 2).text, u"- [y] a"_s);
  EXPECT_EQ(toggleTaskBoxAt(marked(u"[ ‸"_s), 0).text, u"[ "_s);
  // The mark is swapped for one of the same length, so a caret inside the box stays put.
  EXPECT_EQ(shown(toggleTaskBoxAt(marked(u"- [ ‸] a"_s), 2)), u"- [x‸] a"_s);
}

TEST(LinePrefixOps, IndentListItems) {
  struct IndentCase {
    QString before;
    bool outdent;
    QString after;
  };
  // An item moves in only with a sibling above to nest under, so a lone item or a first child
  // stays. The step is 2 columns behind "- " and 3 behind "1. ", and with two lines selected the
  // first sets it for both.
  const IndentCase cases[] = {
      {u"- a‸"_s, false, u"- a‸"_s},
      {u"- a\n- b‸"_s, false, u"- a\n  - b‸"_s},
      {u"- a\n  - b‸"_s, false, u"- a\n  - b‸"_s},
      {u"- a‸"_s, true, u"- a‸"_s},
      {u"- a\n  - b‸"_s, true, u"- a\n- b‸"_s},
      {u"1. a\n2. b‸"_s, false, u"1. a\n   2. b‸"_s},
      {u"- a\n⟦- b\n- c⟧"_s, false, u"- a\n  ⟦- b\n  - c⟧"_s},
      // Nesting stops at depth 4.
      {u"- a\n  - b\n    - c\n      - d\n        - e\n        - f‸"_s, false,
       u"- a\n  - b\n    - c\n      - d\n        - e\n        - f‸"_s},
  };
  for (const IndentCase &c : cases) {
    const EditorTextValue v = marked(c.before);
    EXPECT_EQ(shown(indentListItems(v, c.outdent).value), c.after) << c.before.toStdString();
    // A case whose text stays the same must also be reported as not movable, which ties
    // canIndentListItems() to the edit itself.
    EXPECT_EQ(canIndentListItems(v, c.outdent), c.before != c.after) << c.before.toStdString();
  }
  EXPECT_FALSE(firstListLineIsGlyph(marked(u"- a‸"_s)));
  EXPECT_TRUE(firstListLineIsGlyph(marked(u"• a‸"_s)));
  EXPECT_FALSE(firstListLine(marked(u"> - a‸"_s)));
}

TEST(LinePrefixOps, AlignContinuationLine) {
  EXPECT_EQ(shown(*alignContinuationLine(marked(u"- [ ] buy\nmi‸lk"_s), false)), u"- [ ] buy\n      mi‸lk"_s);
  // The four refusals are a task without text, a blank line, a line with its own marker and a line
  // above without a box.
  EXPECT_FALSE(alignContinuationLine(marked(u"- [ ]\nmilk‸"_s), false));
  EXPECT_FALSE(alignContinuationLine(marked(u"- [ ] buy\n‸"_s), false));
  EXPECT_FALSE(alignContinuationLine(marked(u"- [ ] buy\n- b‸"_s), false));
  EXPECT_FALSE(alignContinuationLine(marked(u"a\nb‸"_s), false));
  const auto out = alignContinuationLine(marked(u"- [ ] buy\n      milk‸"_s), true);
  // Stops the test when there is no value, since the next line dereferences it.
  ASSERT_TRUE(out);
  EXPECT_EQ(shown(*out), u"- [ ] buy\nmilk‸"_s);
}

}  // namespace
}  // namespace tuvo::markdown
