// A parser kept across parses gives the trees a fresh parse gives, whatever it parsed
// and took back before.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

// The block number goes into the heading and both links, so blocks differ and a leftover from
// another document would show in the dump.
QString bigNote(int blocks) {
  QString out;
  for (int i = 0; i < blocks; ++i)
    out += QStringLiteral("# Head %1\n\nSome *em* and [a link](https://x.org/%1) www.a.b/%1\n\n"
                          "| a | b |\n|---|--:|\n| 1 | 2 |\n\n- [ ] task\n  - nested\n\n")
               .arg(i);
  return out;
}

TEST(KeptParser, SameTreesAsAFreshParseAcrossRecycledDocuments) {
  const ParseOptions own = ParseOptions::withOwnSyntaxes();
  struct Case {
    QString text;
    ParseOptions options;
  };
  // Large, then small, then large again: reused storage must hold no trace of the last tree.
  const QList<Case> cases = {
      {bigNote(400), {}},
      {QStringLiteral("[http://a.b](c) and ![see www.a.b](c)\n"), {}},
      {QString(), {}},
      {bigNote(900), own},
      {QStringLiteral("|\n-|\n\n$x$ and $$\ny\n$$\n"), own},
      {bigNote(50), {}},
  };
  // One parser serves all the cases, while the free parse function supplies the expected trees.
  Parser parser;
  for (const Case &c : cases) {
    const Document expected = parse(c.text, c.options);
    Document fromView = parser.parse(QStringView(c.text), c.options);
    EXPECT_EQ(fromView.debugDump(), expected.debugDump());
    // Hands the storage back, so the second parse of the same text below can run on recycled
    // memory. The document given away must report no nodes.
    parser.recycle(std::move(fromView));
    EXPECT_EQ(fromView.nodeCount(), 0);
    Document shared = parser.parse(c.text, c.options);
    EXPECT_EQ(shared.debugDump(), expected.debugDump());
    EXPECT_EQ(renderHtml(shared), renderHtml(expected));
    EXPECT_EQ(shared.source(), c.text);
    parser.recycle(std::move(shared));
  }
}

TEST(KeptParser, DocumentsKeptWhileParsingAgainStayIntact) {
  Parser parser;
  const QString first = bigNote(300);
  const Document kept = parser.parse(first);
  // Taken before the parser works again, as the reference for the later comparison.
  const QString dump = kept.debugDump();
  // Recycles a larger document while `kept` is still held: the following parse may reuse that
  // storage, but must not touch the nodes of `kept`.
  parser.recycle(parser.parse(bigNote(600)));
  const Document other = parser.parse(bigNote(200));
  EXPECT_EQ(kept.debugDump(), dump);
  EXPECT_EQ(other.debugDump(), parse(bigNote(200)).debugDump());
}

}  // namespace
}  // namespace tuvo::markdown
