// The markdown reader's document built from the tree against the document the HTML
// parser gives for the rendered HTML: same nodes, same marks, same blocks.
#include "formats/blocks/markdown_dom.h"

#include "formats/html_dom.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <iostream>
#include <vector>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

// Writes one indented entry per node, so two documents can be compared as strings and a mismatch
// can be read in the failure message. It walks with a stack of its own in place of recursion, so a
// deeply nested document does not use up the call stack.
QString domDumpForDiff(const formats::HtmlNode *root) {
  QString out;
  std::vector<std::pair<const formats::HtmlNode *, int>> stack{{root, 0}};
  while (!stack.empty()) {
    const auto [n, depth] = stack.back();
    stack.pop_back();
    out += QString(depth * 2, u' ');
    switch (n->type()) {
      case formats::HtmlNodeType::Document: out += u"#document"_s; break;
      case formats::HtmlNodeType::Comment: out += u"#comment "_s + n->data(); break;
      case formats::HtmlNodeType::Text: out += u"\""_s + n->data() + u'"'; break;
      case formats::HtmlNodeType::Element:
        out += u'<' + n->tagName();
        for (const auto &[name, value] : n->attributes()) out += u' ' + name + u"=\""_s + value + u'"';
        out += u'>';
        break;
    }
    out += u'\n';
    // The stack gives back the last node pushed first, so the children go in backwards to come out
    // in document order.
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.emplace_back(*it, depth + 1);
  }
  return out;
}

// Whether the two ways agree for `markdown`; false when the direct way declines.
// The preparation over the whole text at once, as a reference for the block-wise one.
QString preparedAtOnceForDiff(const QString &text, QList<MathEntry> &entries) {
  // insertMathPlaceholders numbers from the current size of `entries`, so the numbering runs on
  // from stretch to stretch, as it does in prepareMarkdown.
  QString out;
  qsizetype cursor = 0;
  for (const auto &range : scanMarkdownNodes(text).ranges) {
    // A range that starts inside one already copied would put its text in twice.
    if (range.start < cursor) continue;
    out += insertMathPlaceholders(QStringView(text).sliced(cursor, range.start - cursor), entries);
    out += QStringView(text).sliced(range.start, range.end - range.start);
    cursor = range.end;
  }
  out += insertMathPlaceholders(QStringView(text).sliced(cursor), entries);
  // The star marks go over the joined text, protected ranges included, which matches what
  // prepareStretch does.
  return scanInlineMarkers(out, QChar(0xE002));
}

// The result tells whether the direct way built a document; differences are reported through
// EXPECT, so true does not mean agreement. `why` may be null. Otherwise it becomes empty when the
// dumps match and the direct dump when they differ, and it stays untouched when the direct way
// declines.
bool sameAsHtmlWay(const QString &markdown, QString *why) {
  const QString separated = separateListKinds(markdown);
  const PreparedMarkdown prepared = prepareMarkdown(separated);
  QList<MathEntry> entries;
  // Compared before the direct way can decline, so the preparation is covered for declined texts
  // too.
  EXPECT_EQ(prepared.text, preparedAtOnceForDiff(separated, entries)) << markdown.toStdString();
  EXPECT_EQ(prepared.entries.size(), entries.size()) << markdown.toStdString();
  // EXPECT lets the test run on after a size mismatch, so the shorter list bounds the index.
  for (qsizetype i = 0; i < std::min(entries.size(), prepared.entries.size()); ++i)
    EXPECT_EQ(prepared.entries[i].latex, entries[i].latex) << markdown.toStdString();
  HtmlImporter::SourceMarks directMarks;
  std::optional<formats::HtmlDocument> direct = preparedMarkdownDocument(prepared, directMarks);
  if (!direct) return false;
  const QString html = preparedMarkdownHtml(prepared);
  formats::HtmlDocument parsed = formats::HtmlDocument::parse(html);
  const QString want = domDumpForDiff(parsed.document());
  const QString got = domDumpForDiff(direct->document());
  EXPECT_EQ(got, want) << "markdown: " << markdown.toStdString() << "\nhtml: " << html.toStdString();
  HtmlImporter::SourceMarks htmlMarks;
  htmlMarks.scan(html);
  EXPECT_EQ(directMarks.checkbox, htmlMarks.checkbox) << markdown.toStdString();
  EXPECT_EQ(directMarks.msoList, htmlMarks.msoList) << markdown.toStdString();
  EXPECT_EQ(directMarks.docsGuid, htmlMarks.docsGuid) << markdown.toStdString();
  const Blocks viaDom = HtmlImporter().importDocument(*direct, directMarks);
  const Blocks viaHtml = HtmlImporter().importHtml(html);
  // With both ends given, std::equal also fails when one list is longer than the other.
  EXPECT_TRUE(std::equal(viaDom.begin(), viaDom.end(), viaHtml.begin(), viaHtml.end())) << markdown.toStdString();
  if (why) *why = got == want ? QString() : got;
  return true;
}

// The markdown halves of the CommonMark examples, read from a local package cache that
// TUVO_NPM_CACHE can move. The list is empty when the file cannot be opened, and the test then
// runs on the other cases without failing.
QStringList commonMarkExamplesForDiff() {
  QString cache = qEnvironmentVariable("TUVO_NPM_CACHE");
  if (cache.isEmpty()) cache = QDir::homePath() + u"/.cache/tuvo-notes/npm"_s;
  QFile file(cache + u"/commonmark-spec_0.31.2/node_modules/commonmark-spec/spec.txt"_s);
  QStringList out;
  if (!file.open(QIODevice::ReadOnly)) return out;
  const QString fence = QString(32, u'`');
  QString current;
  bool inExample = false;
  bool inHtml = false;
  for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (!inExample) {
      // An example runs from a line of 32 backticks plus " example" to a bare line of 32
      // backticks. The first line holding just "." ends the markdown, and the expected HTML after
      // it is skipped.
      inExample = line == fence + u" example"_s;
      inHtml = false;
      current.clear();
    } else if (line == fence) {
      // The spec text writes a tab as an arrow. The replacement changes `current` in place, which
      // is harmless because the next example clears it.
      out.append(current.replace(u'→', u'\t'));
      inExample = false;
    } else if (!inHtml && line == u"."_s) {
      inHtml = true;
    } else if (!inHtml) {
      current += line + u'\n';
    }
  }
  return out;
}

// These cases are part of the source tree, so a file that cannot be opened is a failure here,
// unlike for the spec examples.
QStringList gfmCasesForDiff() {
  QFile file(QStringLiteral(TUVO_SOURCE_DIR "/src/editor/markdown/testdata/gfm_cases.txt"));
  QStringList out;
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no GFM cases at " << file.fileName().toStdString();
    return out;
  }
  for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    // A "==== " line starts a new case, and lines before the first such line are dropped.
    if (line.startsWith(u"==== "_s)) out.append(QString());
    else if (!out.isEmpty()) out.last() += line + u'\n';
  }
  return out;
}

// Notes made of random pieces of every construct the reader meets.
QStringList generatedNotesForDiff() {
  // The pieces are joined without separators, so a construct that needs a line start may land in
  // the middle of a line, and two inline constructs may touch.
  static const QStringList kPieces = {
      u"# Heading\n"_s, u"## Heading with *em* #\n"_s, u"Setext\n===\n"_s, u"plain text"_s, u"\n"_s, u"\n\n"_s,
      u"**bold**"_s, u"*it*"_s, u"_u_"_s, u"~~del~~"_s, u"`code`"_s, u"`` a ` b ``"_s, u"$x^2$"_s, u"$$\\int x$$"_s,
      u"$a$ and $b$"_s, u"2*3*4"_s, u"a**b**c"_s, u"[link](https://e.org/a*b \"t $x$ i\")"_s, u"[l](u*v)"_s,
      u"<https://auto.link>"_s, u"www.example.com"_s, u"![img](https://e.org/i.png \"ti\")"_s,
      u"![a *b* `c` $d$\nline](x.png)"_s, u"[![i](a.png)](b)"_s, u"&amp; &lt; &copy; &#35; &#xE003; &foo;"_s,
      u"\\* \\_ \\\\ \\|"_s, u"- item\n"_s, u"  - nested\n"_s, u"- [ ] task\n"_s, u"- [x] done checkbox\n"_s,
      u"1. one\n"_s, u"3) three\n"_s, u"> quote\n"_s, u"> > deep\n"_s, u"> - in quote\n"_s,
      u"| a | b |\n| :- | -: |\n| 1 | 2 |\n"_s, u"| x |\n| - |\n| `\\|` |\n"_s, u"```js\nconst a = 2*3;\n```\n"_s,
      u"```\n$x$ **no**\n```\n"_s, u"    indented code\n"_s, u"---\n"_s, u"***\n"_s, u"line  \nbreak"_s,
      u"line\\\nbreak"_s, u"[ref]\n\n[ref]: https://r.org \"title\"\n"_s, u"mso-list docs-internal-guid"_s,
      u"%EE%80%82 100%"_s, u" \t "_s, u"é ü 日本 😀"_s, u"\u00ad"_s, u"<b>raw</b>"_s, u"<div>\nblock\n</div>\n"_s,
      u"\r\n"_s, QString(QChar(1)), u"1. \n"_s, u"- \n"_s, u"  "_s, u"x_y_z"_s, u"***strong em***"_s,
      u"| a | $b|c$ |\n| - | - |\n| $d|e$ | f |\n"_s, u"x | $y|z$\n--|--\n"_s, u"Para $m$\na | $b|c$\n- | -\n"_s,
      u"$x$\n===\n"_s, u"- $a$\n- b*c*d\n"_s, u"> $q$ and 2*3\n"_s, u"$-$\n"_s,
  };
  // A fixed seed gives the same notes on each run, so a failure can be repeated.
  QRandomGenerator random(9);
  QStringList out;
  for (int note = 0; note < 600; ++note) {
    QString text;
    const int count = 1 + int(random.bounded(12));
    for (int i = 0; i < count; ++i) text += kPieces[random.bounded(kPieces.size())];
    out.append(text);
  }
  return out;
}

TEST(MarkdownDom, SameDocumentAsTheHtmlParser) {
  QStringList corpus = commonMarkExamplesForDiff();
  const qsizetype examples = corpus.size();
  corpus += gfmCasesForDiff();
  corpus += generatedNotesForDiff();
  int built = 0;
  int declined = 0;
  for (const QString &markdown : corpus) {
    if (sameAsHtmlWay(markdown, nullptr)) ++built;
    else ++declined;
    // Stops at the first text that fails, so the output shows one difference and not hundreds.
    if (::testing::Test::HasFailure()) break;
  }
  std::cout << "[          ] " << examples << " spec examples, " << built << " built, " << declined << " declined\n";
  // A direct way that declined nearly everything would compare nothing and still pass, so more
  // texts must be built than declined.
  EXPECT_GT(built, declined);
}

// One text per reason to decline: inline raw HTML, an HTML block, a control character, a lone
// surrogate, math in a link title and 300 nested quotes.
TEST(MarkdownDom, DeclinesWhatOnlyTheHtmlParserReadsRight) {
  for (const QString &markdown : {u"a <b>raw</b> c"_s, u"<div>\nblock\n</div>"_s, u"a"_s + QChar(1) + u"b"_s,
                                  u"a "_s + QChar(0xD800) + u" b"_s, u"[l](u \"$x$\") $y$"_s, QString(300, u'>') + u" deep"_s}) {
    HtmlImporter::SourceMarks marks;
    // Some of these texts hold characters that do not print, so the message gives the bytes in
    // hex.
    EXPECT_FALSE(preparedMarkdownDocument(prepareMarkdown(markdown), marks)) << markdown.toUtf8().toHex().toStdString();
    // The HTML way still reads them.
    EXPECT_FALSE(markdownToBlocks(markdown).isEmpty()) << markdown.toStdString();
  }
}

// The top-level blocks are heading 0, paragraph 1, list 2 and code 3. Math changes the heading and
// star marks change the list, while the dollars in the code block lie in a kept range, which
// leaves parts 0 and 2.
TEST(MarkdownDom, OnlyChangedBlocksAreParsedAgain) {
  const PreparedMarkdown prepared = prepareMarkdown(u"# $h$\n\nplain\n\n- a*b*c\n\n```\n$c$\n```\n"_s);
  // ASSERT, because the next lines index into `parts`.
  ASSERT_EQ(prepared.parts.size(), 2u);
  EXPECT_EQ(prepared.parts[0].index, 0);
  EXPECT_EQ(prepared.parts[1].index, 2);
  EXPECT_EQ(prepared.entries.size(), 1);
  EXPECT_EQ(prepared.text, u"# \uE0000\uE001\n\nplain\n\n- a\uE002b\uE002c\n\n```\n$c$\n```\n"_s);
  // Display math can span blocks, and a block that parses differently alone needs the
  // whole text parsed again.
  EXPECT_TRUE(prepareMarkdown(u"a $x$\n\n$$y$$\n"_s).parts.empty());
  // "a | $b|c$" counts three cells before the preparation and two after it, so the two-column row
  // below it can become a table delimiter. The pipe inside the math is what forces the full parse.
  EXPECT_TRUE(prepareMarkdown(u"Para\na | $b|c$\n- | -\n"_s).parts.empty());
  EXPECT_TRUE(sameAsHtmlWay(u"Para\na | $b|c$\n- | -\n"_s, nullptr));
}

// The note must be built directly, not just read alike. Its bullet and numbered lists follow each
// other across blank lines, so the empty-paragraph marks of separateListKinds are covered as well.
TEST(MarkdownDom, LongNoteOfEveryConstruct) {
  QString note;
  for (int i = 0; note.size() < 20000; ++i) {
    note += u"## Section %1\n\nSome **bold** and *italic* text with `code`, $x^%1$ and a [link](https://example.org/%1). "
            u"2*3*4 stays plain.\nA second line.\n\n- item one\n  - nested item\n- item two\n\n3. three\n4. four\n\n"
            u"- [ ] open task\n- [x] done task\n\n| a | b |\n| --- | --: |\n| 1 | 2 |\n\n```js\nconst x = %1;\n```\n\n"_s
                .arg(i);
  }
  EXPECT_TRUE(sameAsHtmlWay(note, nullptr));
}

}  // namespace
}  // namespace tuvo
