// Hostile inputs finish (the ctest timeout is the guard) without deep recursion, and
// the tree stays consistent.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

QString repeat(const QString &piece, int times) { return piece.repeated(times); }

// Parses once, checks each node, then renders the same document. The ASSERT checks return from
// this helper alone, so after a bad node the calling test still goes on to its next input. This
// works because the function returns void, which the ASSERT macros require.
void expectConsistent(const QString &text, const ParseOptions &options) {
  const Document doc = parse(text, options);
  for (NodeId i = 0; i < doc.nodeCount(); ++i) {
    const Node &n = doc.node(i);
    // Start and end are offsets into the parsed text, with end allowed to equal text.size(); an
    // empty node (start equal to end) passes.
    ASSERT_LE(0, n.start);
    ASSERT_LE(n.start, n.end);
    ASSERT_LE(n.end, text.size());
  }
  // Checks for null rather than empty, so a document that renders to an empty but non-null string
  // passes.
  EXPECT_FALSE(renderHtml(doc).isNull());
}

TEST(Pathological, InputsFinish) {
  QString deepList;
  for (int i = 0; i < 1000; ++i) deepList += QString(i * 2, u' ') + QStringLiteral("* a\n");
  // Entries such as the runs of "[a](" or "<!--" open a construct again and again without closing
  // it. A scanner that ran to the end of the text for each of 30000 openers would take quadratic
  // time, which the timeout would expose.
  const QList<QString> inputs = {
      repeat(QStringLiteral(">"), 100000),
      repeat(QStringLiteral("["), 100000),
      repeat(QStringLiteral("]"), 100000),
      repeat(QStringLiteral("*a "), 50000),
      repeat(QStringLiteral("*a **a "), 20000) + repeat(QStringLiteral(" b** a*"), 20000),
      repeat(QStringLiteral("_a"), 30000) + repeat(QStringLiteral("_"), 30000),
      repeat(QStringLiteral("[a]("), 30000),
      repeat(QStringLiteral("[a](b \""), 30000),
      repeat(QStringLiteral("[ (]("), 30000),
      repeat(QStringLiteral("<!--"), 30000) + repeat(QStringLiteral("<?"), 30000),
      repeat(QStringLiteral("`"), 30000) + u' ' + repeat(QStringLiteral("`a"), 20000),
      repeat(QStringLiteral("- "), 50000) + u'a',
      deepList,
      repeat(QStringLiteral("$a "), 30000) + repeat(QStringLiteral("$$\n"), 20000),
      repeat(QStringLiteral("\\text{"), 20000) + u'$',
      repeat(QStringLiteral("www."), 30000) + repeat(QStringLiteral("a@"), 20000),
      QStringLiteral("| a |\n|") + repeat(QStringLiteral("-|"), 20000) + u'\n' + repeat(QStringLiteral("|x"), 20000),
      repeat(QStringLiteral("a\u0000b\r\n"), 20000),
  };
  // Both option sets run on each input, since the extra syntaxes bring scanners of their own that
  // the default parse may not reach.
  for (const QString &text : inputs) {
    expectConsistent(text, ParseOptions{});
    expectConsistent(text, ParseOptions::withOwnSyntaxes());
  }
}

// Once read past the end or through a moved node; the sanitizer build shows either.
TEST(Pathological, TextEndingInsideAConstruct) {
  // In the first case the first of 20 newlines ends the fence line, so 19 are left as code. In the
  // second the fence line has its own newline, so all 600 after the x stay in the block.
  const QList<std::pair<QString, QString>> cases = {
      {QStringLiteral("```") + QString(20, u'\n'), QStringLiteral("<pre><code>%1</code></pre>\n").arg(QString(19, u'\n'))},
      {QStringLiteral("```js\nx") + QString(600, u'\n'),
       QStringLiteral("<pre><code class=\"language-js\">x%1</code></pre>\n").arg(QString(600, u'\n'))},
      {QStringLiteral("http://"), QStringLiteral("<p>http://</p>\n")},
      {QStringLiteral("[a](http://"), QStringLiteral("<p>[a](http://</p>\n")},
      {QStringLiteral("x https://"), QStringLiteral("<p>x https://</p>\n")},
  };
  for (const auto &[text, html] : cases) {
    expectConsistent(text, ParseOptions{});
    expectConsistent(text, ParseOptions::withOwnSyntaxes());
    // The expected HTML is compared for the default options only; the streamed text shows which
    // case failed.
    EXPECT_EQ(renderHtml(parse(text)), html) << text.toStdString();
  }
}

TEST(Pathological, DeepNestingRendersWithoutRecursion) {
  // The closing x puts content inside the innermost quote, so the renderer has to go down through
  // all 100000 levels and back.
  const Document doc = parse(repeat(QStringLiteral(">"), 100000) + u'x');
  const QString html = renderHtml(doc);
  EXPECT_EQ(html.count(QStringLiteral("<blockquote>")), 100000);
}

}  // namespace
}  // namespace tuvo::markdown
