// The application's own syntaxes: formulas and the word-run shortcut.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

// Offsets count UTF-16 units of the source, end exclusive, and take in the delimiters: "$x$" gives
// 0 to 3 while the content is only "x".
struct Formula {
  Kind kind;
  qsizetype start;
  qsizetype end;
  QString content;  // text contents joined with "\n"
};

// Parses with the own syntaxes on and walks the whole tree in document order, so the first entry
// is the earliest formula in the text.
QList<Formula> formulas(const QString &text) {
  const Document doc = parse(text, ParseOptions::withOwnSyntaxes());
  QList<Formula> out;
  for (NodeId id = doc.root(); id != kNoNode; id = doc.nextInOrder(id, doc.root())) {
    const Node &n = doc.node(id);
    if (n.kind != Kind::Math && n.kind != Kind::DisplayMath) continue;
    QStringList parts;
    // The content is read from the direct children, so the dollar signs never enter it; the join
    // puts back the line ends between children, as in "a\nb\nc".
    for (NodeId c : doc.children(id)) parts << doc.node(c).text;
    out.append({n.kind, n.start, n.end, parts.join(u'\n')});
  }
  return out;
}

// When count is 0 only text and count are read; the kind, offsets and content of such a row are
// fillers.
struct FormulaCase {
  const char16_t *text;
  int count;
  Kind kind;
  qsizetype start;
  qsizetype end;
  const char16_t *content;
};

class FormulaTable : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaTable, Reads) {
  const FormulaCase &c = GetParam();
  const QList<Formula> found = formulas(QString::fromUtf16(c.text));
  // Must be an ASSERT: with a wrong count the test ends here instead of indexing an empty list
  // below.
  ASSERT_EQ(found.size(), c.count) << QString::fromUtf16(c.text).toStdString();
  if (c.count == 0) return;
  EXPECT_EQ(found[0].kind, c.kind);
  EXPECT_EQ(found[0].start, c.start);
  EXPECT_EQ(found[0].end, c.end);
  EXPECT_EQ(found[0].content, QString::fromUtf16(c.content));
}

// Dollars inside a line of text give Math even when doubled, while a "$$" pair that makes up its
// own lines gives DisplayMath. Leading spaces and quote markers stay outside the start but count
// in the offsets: in "> $$\n> y\n> $$" the formula opens at 2, the last line begins at 9 and its
// "$$" ends at 13.
INSTANTIATE_TEST_SUITE_P(
    OwnSyntaxes, FormulaTable,
    ::testing::Values(FormulaCase{u"$x$", 1, Kind::Math, 0, 3, u"x"},
                      FormulaCase{u"$ x$", 0, Kind::Math, 0, 0, u""},
                      FormulaCase{u"$x $", 0, Kind::Math, 0, 0, u""},
                      FormulaCase{u"$x$5", 0, Kind::Math, 0, 0, u""},
                      FormulaCase{u"Costs $5 and $6", 0, Kind::Math, 0, 0, u""},
                      FormulaCase{u"$a\\$b$", 1, Kind::Math, 0, 6, u"a\\$b"},
                      FormulaCase{u"$\\text{a $ b}$", 1, Kind::Math, 0, 14, u"\\text{a $ b}"},
                      FormulaCase{u"so $$x$$ here", 1, Kind::Math, 3, 8, u"x"},
                      FormulaCase{u"$$ $$", 0, Kind::Math, 0, 0, u""},
                      FormulaCase{u"$$\nE=mc^2\n$$", 1, Kind::DisplayMath, 0, 12, u"E=mc^2"},
                      FormulaCase{u"$$\n\n$$", 0, Kind::Math, 0, 0, u""},
                      FormulaCase{u"  $$x$$", 1, Kind::DisplayMath, 2, 7, u"x"},
                      FormulaCase{u"$$a\nb\nc$$", 1, Kind::DisplayMath, 0, 9, u"a\nb\nc"},
                      FormulaCase{u"text\n$$\nx\n$$\nmore", 1, Kind::DisplayMath, 5, 12, u"x"},
                      FormulaCase{u"> $$\n> y\n> $$", 1, Kind::DisplayMath, 2, 13, u"y"},
                      FormulaCase{u"`$x$`", 0, Kind::Math, 0, 0, u""},
                      FormulaCase{u"\\$x$", 0, Kind::Math, 0, 0, u""}));

TEST(OwnSyntaxes, DisplayFormulaNeedsAClosingLineOfItsOwn) {
  // The closing "$$" followed by a word is no display formula.
  for (const Formula &f : formulas(QStringLiteral("$$\nx\n$$ word"))) EXPECT_NE(f.kind, Kind::DisplayMath);
}

TEST(OwnSyntaxes, FormulasAreOffUnlessAsked) {
  // No options are passed, so this pins the defaults: neither the inline nor the display form may
  // appear.
  const Document doc = parse(QStringLiteral("$x$ and\n$$\ny\n$$"));
  for (NodeId id = doc.root(); id != kNoNode; id = doc.nextInOrder(id, doc.root())) {
    EXPECT_NE(doc.node(id).kind, Kind::Math);
    EXPECT_NE(doc.node(id).kind, Kind::DisplayMath);
  }
}

TEST(OwnSyntaxes, WordRunsNeverChangeTheTree) {
  const QStringList samples = {
      QStringLiteral("plain words and more words\nnext line  \nhard break"),
      QStringLiteral("see www.example.com and http://a.b/c or mail me@example.com now"),
      QStringLiteral("a *b* c **d** e_f_ g `h` [i](j) k\\*l &amp; m"),
      QStringLiteral("word1 word2\tword3 ending with spaces   "),
  };
  // Both parses keep the own syntaxes and differ in wordRuns alone, so a differing dump can only
  // come from that shortcut. The samples put links, escapes, entities, tabs and trailing spaces
  // next to plain words, where a run that reads too far would show.
  ParseOptions without = ParseOptions::withOwnSyntaxes();
  without.wordRuns = false;
  for (const QString &s : samples) {
    EXPECT_EQ(parse(s, ParseOptions::withOwnSyntaxes()).debugDump(), parse(s, without).debugDump()) << s.toStdString();
  }
}

TEST(OwnSyntaxes, ProtectedStarsAreNotEmphasis) {
  // The caller replaces intra-word stars by U+E000 before parsing.
  const QString text = QStringLiteral("a\uE000b\uE000c and **y**");
  const Document doc = parse(text, ParseOptions::withOwnSyntaxes());
  int strong = 0;
  int em = 0;
  for (NodeId id = doc.root(); id != kNoNode; id = doc.nextInOrder(id, doc.root())) {
    strong += doc.node(id).kind == Kind::StrongEmphasis;
    em += doc.node(id).kind == Kind::Emphasis;
  }
  EXPECT_EQ(strong, 1);
  EXPECT_EQ(em, 0);
}

}  // namespace
}  // namespace tuvo::markdown
