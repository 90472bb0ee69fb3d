// Bold and italic toggling in markdown mode, at a caret and over selections.
#include "editor/markdown/editing/emphasis_toggle.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include "editor/markdown/editing/marked_text.h"

#include "testing/attachment_text.h"
#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
using test::marked;
using test::shown;
namespace {

// The parse is made from the text without the caret and selection signs, so it passes the text
// comparison in toggleEmphasis().
EditResult toggle(const QString &before, bool strong) {
  const EditorTextValue v = marked(before);
  return toggleEmphasis(v, ParsedNote(v.text, parseMarkdownSpans(v.text)), strong);
}

TEST(EmphasisToggle, Caret) {
  struct Case {
    QString before;
    bool strong;
    QString after;
  };
  // The cases walk through each caret branch: wrapping a word, stepping in from either outer edge,
  // stepping out from either inner edge, and unwrapping. The typographic apostrophe keeps "it’s"
  // one word.
  const Case cases[] = {
      {u"he‸llo"_s, true, u"**he‸llo**"_s},         {u"*word*‸"_s, false, u"*word‸*"_s},
      {u"‸*word*"_s, false, u"*‸word*"_s},          {u"**‸word**"_s, true, u"‸**word**"_s},
      {u"**word‸**"_s, true, u"**word**‸"_s},       {u"**wo‸rd**"_s, true, u"wo‸rd"_s},
      {u"i‸t’s fine"_s, true, u"**i‸t’s** fine"_s},
  };
  for (const Case &c : cases) {
    const EditResult r = toggle(c.before, c.strong);
    EXPECT_EQ(shown(r.value), c.after) << c.before.toStdString();
    EXPECT_FALSE(r.fallback) << c.before.toStdString();
  }
  // Nothing to act on: the editor makes the style pending instead.
  for (const QString &s : {u"a ‸ b"_s, u"end ‸"_s, u"stop.‸"_s, u"it’s‸ fine"_s, u"😀‸😀"_s, u"a😀‸"_s}) {
    // None of these carets has a word character on both sides; the halves of an emoji do not count
    // as such.
    const EditResult r = toggle(s, true);
    EXPECT_TRUE(r.fallback) << s.toStdString();
    EXPECT_EQ(r.value, marked(s));
  }
  const EditResult inWord = toggle(u"he‸llo"_s, true);
  ASSERT_TRUE(inWord.offsetMap);
  // Offset 5 is the end of "hello" and maps behind both inserted markers: 5 + 2 + 2.
  EXPECT_EQ(inWord.mapOffset(5), 9);
}

TEST(EmphasisToggle, Range) {
  struct Case {
    QString before;
    QString after;
  };
  // Markers do not span a line break, so "a\nb" gets two pairs. Blank and attachment-only
  // selections yield no pieces and stay as they are.
  const Case cases[] = {
      {u"⟦wor⟧d"_s, u"**⟦word⟧**"_s},
      {u"⟦- item⟧"_s, u"- **⟦item⟧**"_s},
      {u"⟦a\nb⟧"_s, u"**⟦a**\n**b⟧**"_s},
      {u"⟦x **y** z⟧"_s, u"**⟦x y z⟧**"_s},
      {u"⟦**x** **y**⟧"_s, u"**⟦x y⟧**"_s},
      {u"**⟦a**\n**b⟧**"_s, u"⟦a\nb⟧"_s},
      {u"⟦   ⟧"_s, u"⟦   ⟧"_s},
      {u"⟦▣⟧"_att, u"⟦▣⟧"_att},
      {u"## ⟦Title⟧"_s, u"## **⟦Title⟧**"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(shown(toggle(c.before, true).value), c.after) << c.before.toStdString();
  // Within a line one pair spans the whole selection, spaces included.
  EXPECT_EQ(shown(toggle(u"⟦a b⟧"_s, false).value), u"*⟦a b⟧*"_s);
}

TEST(EmphasisToggle, StaleParseChangesNothing) {
  const EditorTextValue v = marked(u"he‸llo"_s);
  // "other" is as long as "hello", so only comparing the contents can detect the stale parse.
  const EditResult r = toggleEmphasis(v, ParsedNote(u"other"_s, parseMarkdownSpans(u"other")), true);
  EXPECT_EQ(r.value, v);
  EXPECT_FALSE(r.offsetMap);
  EXPECT_FALSE(r.fallback);
}

}  // namespace
}  // namespace tuvo::markdown
