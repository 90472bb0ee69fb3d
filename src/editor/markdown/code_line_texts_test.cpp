// The lines of a code block share one allocation; each must still behave as a string of
// its own: terminated, outliving its tree, and changed without touching its neighbours.
#include "editor/markdown/markdown_parser.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo::markdown {
namespace {

QStringList codeLines(const Document &doc) {
  QStringList lines;
  for (NodeId id = 0; id < doc.nodeCount(); ++id) {
    const Node &n = doc.node(id);
    if (n.kind != Kind::FencedCodeBlock && n.kind != Kind::IndentedCodeBlock) continue;
    for (NodeId c = n.firstChild; c != kNoNode; c = doc.node(c).next) lines.append(doc.node(c).text);
  }
  return lines;
}

TEST(CodeLineTexts, EachLineIsTerminatedAndHoldsItsOwnText) {
  struct Case {
    QString markdown;
    QStringList lines;
  };
  const QList<Case> cases = {
      {QStringLiteral("```\nfirst\n\nthird\n```\n"), {u"first"_s, QString(), u"third"_s}},
      {QStringLiteral("- a\n\n\t\tcode\n"), {u"  code"_s}},  // a tab partly taken by the item
      {QStringLiteral("    a"), {u"a"_s}},
      {QStringLiteral("~~~\nnul ") + QChar(0) + QStringLiteral(" here\n"), {u"nul \uFFFD here"_s}},
  };
  for (const Case &c : cases) {
    const QStringList lines = codeLines(parse(c.markdown));
    EXPECT_EQ(lines, c.lines) << c.markdown.toStdString();
    for (const QString &line : lines) EXPECT_EQ(line.utf16()[line.size()], 0) << line.toStdString();
  }
}

TEST(CodeLineTexts, CopiesOutliveTheTreeAndChangeAlone) {
  QStringList lines;
  {
    const Document doc = parse(QStringLiteral("```\nalpha\nbeta\ngamma\n```\n"));
    lines = codeLines(doc);
  }
  ASSERT_EQ(lines.size(), 3);
  lines[0].append(QStringLiteral(" and a tail longer than the rest of the block"));
  lines[1][0] = u'B';
  EXPECT_EQ(lines, QStringList({u"alpha and a tail longer than the rest of the block"_s, u"Beta"_s, u"gamma"_s}));
  // The last holder of the block changes it in place.
  QString last = lines[2];
  lines.clear();
  last.append(QStringLiteral("!"));
  last.prepend(QStringLiteral("> "));
  EXPECT_EQ(last, u"> gamma!"_s);
}

}  // namespace
}  // namespace tuvo::markdown
