/*
 * Checks the highlighter from loaded grammar data up to coloured runs in a note. Most tests use
 * the shared grammar set, either through treeOf, which gives the engine's bare tree, or through
 * GrammarCodeHighlighter with block spans built by the Highlighter fixture. A small looping
 * grammar provokes a failed run, whose log message is caught by a temporary message handler. The
 * last test compares whole tree dumps with those a node script prints, and is skipped when node or
 * the package is absent.
 */
#include "editor/highlight/code_runs.h"
#include "editor/highlight/grammar_code_highlighter.h"
#include "editor/highlight/grammar_set.h"
#include "editor/highlight/highlight_engine.h"
#include "editor/highlight/highlight_tree.h"
#include "testing/test_environment.h"

#include "core/json/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tuvo::markdown {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// CodeRun. Failures then show the half-open range and the number of the kind.
void PrintTo(const CodeRun &run, std::ostream *os) {
  *os << "[" << run.start << "," << run.end << ") " << int(run.kind);
}
}  // namespace tuvo::markdown

namespace tuvo::highlight {
namespace {

using markdown::CodeBlockSpan;
using markdown::CodeRun;
using markdown::CodeTokenKind;
using markdown::TextRange;
using namespace Qt::StringLiterals;

const GrammarSet &grammars() { return GrammarSet::shared(); }

// The lookup result is dereferenced unchecked, so the language must be a known name or alias.
// Illegal lexemes are ignored, as is the default of highlight.
HighlightTree treeOf(const QString &language, const QString &code) {
  return HighlightEngine(grammars()).highlight(*grammars().lookup(language), code).tree;
}

// The count and version are tied to the exported data and change with it. Regexes otherwise
// compile on first use, so invalidPatterns is what brings up a bad one in a rarely entered mode.
TEST(GrammarSet, LoadsTheLanguagesAndCompilesEveryPattern) {
  const GrammarSet &set = grammars();
  EXPECT_EQ(set.grammars().size(), 35);
  EXPECT_EQ(set.version(), u"11.12.0"_s);
  EXPECT_EQ(set.invalidPatterns(), QStringList());
}

// Covers registered names, aliases and mixed case, and asks for null on an unknown and on an empty
// name.
TEST(GrammarSet, LooksUpNamesAndAliasesWithoutCase) {
  const GrammarSet &set = grammars();
  const struct {
    const char16_t *name;
    const char16_t *grammar;  // null: none
  } cases[] = {
      {u"python", u"python"}, {u"PYTHON", u"python"}, {u"py", u"python"},   {u"zsh", u"bash"},
      {u"shell", u"bash"},    {u"sh", u"bash"},       {u"JSX", u"javascript"}, {u"html", u"xml"},
      {u"c++", u"cpp"},       {u"ts", u"typescript"}, {u"brainfuck", nullptr}, {u"", nullptr},
  };
  for (const auto &c : cases) {
    const Grammar *g = set.lookup(QStringView(c.name));
    if (!c.grammar) {
      EXPECT_EQ(g, nullptr) << QString::fromUtf16(c.name).toStdString();
    } else {
      ASSERT_NE(g, nullptr) << QString::fromUtf16(c.name).toStdString();
      EXPECT_EQ(g->name, QString::fromUtf16(c.grammar));
    }
  }
}

TEST(JoinRules, RenumbersBackReferencesPastEarlierGroups) {
  // The wrappers take groups 1 and 3. In the first source \1 moves by one to \2; in the second \2
  // moves by three to \5.
  EXPECT_EQ(joinRules({u"(a)\\1"_s, u"(b)(c)\\2"_s}, u"|"), u"((a)\\2)|((b)(c)\\5)"_s);
  // Groups inside classes, escaped parentheses and named groups are read as such.
  EXPECT_EQ(joinRules({u"[(]\\((?<n>x)(?:y)"_s, u"(z)\\1"_s}, u"|"), u"([(]\\((?<n>x)(?:y))|((z)\\4)"_s);
}

// Dotted names can map by their full form or by a leading part, as meta.prompt does like meta.
// "titles" gives nothing, so a mere common prefix is not enough.
TEST(TokenKind, MapsClassNames) {
  const struct {
    QString name;
    std::optional<CodeTokenKind> kind;
  } cases[] = {
      {QString(), std::nullopt},
      {u"title.class.inherited"_s, CodeTokenKind::type},
      {u"title.class"_s, CodeTokenKind::type},
      {u"title.function"_s, CodeTokenKind::title},
      {u"built_in"_s, CodeTokenKind::builtIn},
      {u"selector-tag"_s, CodeTokenKind::keyword},
      {u"deletion"_s, CodeTokenKind::keyword},
      {u"regexp"_s, CodeTokenKind::string},
      {u"number"_s, CodeTokenKind::number},
      {u"quote"_s, CodeTokenKind::comment},
      {u"class"_s, CodeTokenKind::type},
      {u"selector-pseudo"_s, CodeTokenKind::attribute},
      {u"template-variable"_s, CodeTokenKind::variable},
      {u"meta"_s, CodeTokenKind::punctuation},
      {u"meta.prompt"_s, CodeTokenKind::punctuation},
      {u"subst"_s, std::nullopt},
      {u"language:xml"_s, std::nullopt},
      {u"titles"_s, std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(tokenKindFor(c.name), c.kind) << c.name.toStdString();
}

TEST(CodeRuns, WalksTheTree) {
  HighlightTree tree;
  tree.openNode(u"keyword"_s);
  tree.addText(u"if"_s);
  tree.closeNode();
  tree.openNode(u"keyword"_s);  // a keyword split in two leaves makes one run
  tree.addText(u"x"_s);
  tree.closeNode();
  tree.addText(u" "_s);
  tree.openNode(u"string"_s);
  tree.openNode(u"subst"_s);  // none inside a string takes the string's kind
  tree.addText(u"${a}"_s);
  tree.closeNode();
  tree.closeNode();
  tree.openNode(QString());
  tree.addText(u"!"_s);
  tree.closeNode();
  // The leaves are "if" 0-2, "x" 2-3, a space 3-4, "${a}" 4-8 and "!" 8-9. The two keywords touch
  // and merge into 0-3; the space and the node without a class give no run.
  const QList<CodeRun> expected{{0, 3, CodeTokenKind::keyword}, {4, 8, CodeTokenKind::string}};
  EXPECT_EQ(codeRunsFromTree(tree, 9), expected);
  EXPECT_TRUE(codeRunsFromTree(tree, 10).isEmpty());  // leaves that do not add up to the code
}

class Highlighter : public ::testing::Test {
protected:
  // Blocks of a note: one block per (language, lines) with each line's text range.
  static CodeBlockSpan block(const QString &text, const QString &language, qsizetype from, int lineCount) {
    // Ranges follow each other and include their line break; a last line without one ends at the
    // text size. "a\nb" cut into two lines gives 0-2 and 2-3.
    CodeBlockSpan span;
    span.language = language;
    qsizetype start = from;
    for (int i = 0; i < lineCount; ++i) {
      qsizetype end = text.indexOf(u'\n', start);
      end = end < 0 ? text.size() : end + 1;
      span.lines.append(TextRange{start, end});
      start = end;
    }
    return span;
  }
};

TEST_F(Highlighter, CapitalisedFenceIsColouredLikeLowerCase) {
  // With this limit the short text is coloured within the call, so the result can be checked at
  // once.
  GrammarCodeHighlighter h(grammars(), GrammarCodeHighlighter::kBackgroundChars);
  const QString text = u"def f(): return 1\n"_s;
  const auto upper = h.colourBlocks(text, {block(text, u"PYTHON"_s, 0, 1)});
  const auto lower = h.colourBlocks(text, {block(text, u"python"_s, 0, 1)});
  EXPECT_FALSE(upper.isEmpty());
  EXPECT_EQ(upper, lower);
  // "def" takes the first three units of the note.
  EXPECT_EQ(upper.first(), (CodeRun{0, 3, CodeTokenKind::keyword}));
  EXPECT_EQ(h.colourBlocks(text, {block(text, u"shell"_s, 0, 1)}),
            h.colourBlocks(text, {block(text, u"bash"_s, 0, 1)}));
}

// Both entry points must answer with no runs for a language without a grammar, and must not throw.
TEST_F(Highlighter, UnknownLanguageStaysUncoloured) {
  GrammarCodeHighlighter h(grammars(), GrammarCodeHighlighter::kBackgroundChars);
  const QString text = u"if x then y\n"_s;
  EXPECT_TRUE(h.colourBlocks(text, {block(text, u"cobol-ish"_s, 0, 1)}).isEmpty());
  EXPECT_TRUE(h.highlight(u"cobol-ish"_s, text).isEmpty());
}

TEST_F(Highlighter, TwoLineStringGivesOneRunPerLine) {
  GrammarCodeHighlighter h(grammars(), GrammarCodeHighlighter::kBackgroundChars);
  // The block's lines sit after a fence line; the string spans both lines.
  const QString text = u"```python\nx = \"\"\"one\ntwo\"\"\"\n```\n"_s;
  // The block starts after the fence line, so this also checks that runs are given in offsets of
  // the note, not of the block.
  const qsizetype first = text.indexOf(u"x =");
  const auto runs = h.colourBlocks(text, {block(text, u"python"_s, first, 2)});
  QList<CodeRun> strings;
  for (const auto &r : runs)
    if (r.kind == CodeTokenKind::string) strings.append(r);
  // One string token in the tree becomes two runs, cut at the line boundary. The first keeps its
  // line break because the line's range includes it.
  ASSERT_EQ(strings.size(), 2);
  EXPECT_EQ(text.mid(strings[0].start, strings[0].end - strings[0].start), u"\"\"\"one\n"_s);
  EXPECT_EQ(text.mid(strings[1].start, strings[1].end - strings[1].start), u"two\"\"\""_s);
}

TEST_F(Highlighter, LargeBlocksAreColouredInTheBackground) {
  // A limit of 10 puts the 25 units of the text over it, which sends the block to the background.
  GrammarCodeHighlighter h(grammars(), 10);
  const QString text = u"int main() { return 0; }\n"_s;
  const auto span = block(text, u"cpp"_s, 0, 1);
  // Set up before the first call, so the signal cannot be emitted unseen.
  QSignalSpy coloured(&h, &GrammarCodeHighlighter::coloured);
  EXPECT_TRUE(h.colourBlocks(text, {span}).isEmpty());
  EXPECT_EQ(h.pendingCount(), 1);
  EXPECT_TRUE(h.colourBlocks(text, {span}).isEmpty());  // not started twice
  // Waiting runs the event loop, for at most five seconds; ASSERT stops here, as the checks below
  // need the finished result.
  ASSERT_TRUE(coloured.wait(5000));
  const auto runs = h.colourBlocks(text, {span});
  // A second highlighter with the larger limit gives the direct result to compare with.
  GrammarCodeHighlighter direct(grammars(), GrammarCodeHighlighter::kBackgroundChars);
  EXPECT_EQ(runs, direct.colourBlocks(text, {span}));
  EXPECT_FALSE(runs.isEmpty());
  EXPECT_EQ(h.pendingCount(), 0);
}

TEST_F(Highlighter, MemoKeepsOnlyTheLatestBlocks) {
  GrammarCodeHighlighter h(grammars(), GrammarCodeHighlighter::kBackgroundChars);
  const QString a = u"x = 1\n"_s;
  const QString b = u"y = 'two'\n"_s;
  const auto first = h.colourBlocks(a, {block(a, u"python"_s, 0, 1)});
  // Same code at another place of another note: the memo answers in the new offsets.
  const QString moved = u"\n\n"_s + a;
  const auto again = h.colourBlocks(moved, {block(moved, u"python"_s, 2, 1)});
  ASSERT_EQ(first.size(), again.size());
  // The block moved two units down the note, so each run must start two units later than before.
  for (qsizetype i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].start, first[i].start + 2);
  EXPECT_FALSE(h.colourBlocks(b, {block(b, u"python"_s, 0, 1)}).isEmpty());
}

TEST(Engine, ShebangAndDocTags) {
  // The dump writes a classed leaf as (class "text"). The closing quote right after sh shows that
  // the line break is outside the meta node.
  EXPECT_TRUE(treeOf(u"bash"_s, u"#!/bin/sh\necho hi\n"_s).dump().startsWith(u"(meta \"#!/bin/sh\")"_s));
  const QString js = treeOf(u"javascript"_s, u"/** @param {string} a */\nf(a);\n"_s).dump();
  EXPECT_TRUE(js.contains(u"(doctag \"@param\")"_s)) << js.toStdString();
}

TEST(Engine, LeavesAlwaysAddUpToTheCode) {
  // Mixes markup, a template with a nested string and regex, CR LF, a no-break space and a line
  // separator. Most grammars are not made for it, yet dropping or doubling a unit would shift all
  // later offsets.
  const QString code = u"<div>{`a ${\"b\" + /c/g}`}</div>\n\r\n\u00a0x\u2028y"_s;
  for (const auto &g : grammars().grammars()) {
    const HighlightResult r = HighlightEngine(grammars()).highlight(g, code);
    EXPECT_EQ(r.tree.text(), code) << g.name.toStdString();
  }
}

// A Qt message handler is a plain function pointer and cannot carry state, so the messages go to a
// global list.
QStringList g_logged;
void capture(QtMsgType, const QMessageLogContext &, const QString &message) { g_logged << message; }

// A grammar whose mode enters itself at the same place without consuming anything.
const char kLoopingGrammar[] = R"json({"version":"test","keywordSets":[],"languages":[{"name":"loop","aliases":[],"root":0}],
  "modes":[{"flags":"m","keywordPattern":"\\w+","rules":[["begin","(?=x)",0,1]],"relevance":1},
           {"flags":"m","keywordPattern":"\\w+","rules":[["begin","(?=x)",0,1]],"relevance":1,"returnBegin":true}]})json";

TEST_F(Highlighter, FailedRunIsReportedOnceAndLeavesTheBlockUncoloured) {
  // Declared before the highlighter that uses it, so it is destroyed after it. At offset 0, (?=x)
  // matches without consuming, and mode 1 enters itself until the engine's iteration limit throws.
  const GrammarSet looping{QByteArray(kLoopingGrammar)};
  GrammarCodeHighlighter h(looping, GrammarCodeHighlighter::kBackgroundChars);
  const QString text = u"x\n"_s;
  // The capital letter is deliberate: the log message checked below has the name in lower case.
  CodeBlockSpan span{u"Loop"_s, {TextRange{0, 2}}};
  g_logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  const auto runs = h.colourBlocks(text, {span});
  // Put back before the assertions, since a failed ASSERT returns at once and would leave the
  // capturing handler installed.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(runs.isEmpty());
  ASSERT_EQ(g_logged.size(), 1);
  EXPECT_TRUE(g_logged[0].contains(u"while colouring loop code"_s)) << g_logged[0].toStdString();
}

TEST(GrammarSet, RefusesBrokenData) {
  // In turn: no text, an array instead of an object, missing tables, a root that points at no
  // mode, and a begin rule entering mode 9 where only mode 0 exists.
  for (const char *bad : {"", "[]", R"json({"languages":[]})json",
                          R"json({"keywordSets":[],"modes":[],"languages":[{"name":"x","root":3}]})json",
                          R"json({"keywordSets":[],"modes":[{"rules":[["begin","a",0,9]]}],"languages":[]})json"}) {
    EXPECT_ANY_THROW(GrammarSet{QByteArray(bad)}) << bad;
  }
}

TEST(Engine, LoneSurrogatesAndDeepNestingAreSafe) {
  // Puts a lone high half inside a string and a lone low half inside a comment, so both kinds of
  // replacement are met.
  QString code = u"const s = \"a"_s + QChar(0xd800) + u"b\"; // "_s + QChar(0xdc00) + u"\n"_s;
  for (int i = 0; i < 2000; ++i) code += u"<div>{`${"_s;
  const auto &js = *grammars().lookup(u"javascript");
  const HighlightResult r = HighlightEngine(grammars()).highlight(js, code);
  // Compares sizes, not text: each lone half comes back as the replacement character, which is
  // also one unit.
  EXPECT_EQ(r.tree.text().size(), code.size());
  const auto &html = *grammars().lookup(u"html");
  QString nested;
  for (int i = 0; i < 200; ++i) nested += u"<script>x = <div><script>"_s;
  // This input has no lone halves, so the full text must come back, including what lies beyond the
  // sub-language depth limit.
  EXPECT_EQ(HighlightEngine(grammars()).highlight(html, nested).tree.text(), nested);
}

// Every sample under testdata/samples/<language>/ is highlighted by node with the pinned
// package and by the engine; the trees must be equal.
TEST(Differential, TreesEqualThePackagesOnEverySample) {
  const QString node = QStringLiteral(TUVO_NODE);
  const QString package = QStringLiteral(TUVO_HIGHLIGHT_PACKAGE);
  if (node.isEmpty() || !QFileInfo::exists(node)) GTEST_SKIP() << "node is not installed";
  if (!QFileInfo::exists(package + u"/lib/core.js"_s))
    GTEST_SKIP() << "highlight.js is not in the npm cache; run scripts/setup.sh";
  const QString samples = QStringLiteral(TUVO_TEST_DATA_DIR) + u"/samples"_s;
  QProcess oracle;
  // The script prints one JSON object that maps each sample's path under samples to the expected
  // dump.
  oracle.start(node, {QStringLiteral(TUVO_HIGHLIGHT_ORACLE), package, samples});
  ASSERT_TRUE(oracle.waitForFinished(120000));
  ASSERT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
  const json::Value expected = json::parseUtf8(oracle.readAllStandardOutput());
  ASSERT_TRUE(expected.isObject());
  QSet<QString> languages;
  int compared = 0;
  for (const auto &[name, dump] : expected.toObject()) {
    // The folder names the language: for "python/a.py" this gives "python", which treeOf must be
    // able to look up.
    const QString language = name.section(u'/', 0, 0);
    languages.insert(language);
    QFile file(samples + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString code = QString::fromUtf8(file.readAll());
    const QString actual = treeOf(language, code).dump();
    // EXPECT rather than ASSERT, so one run lists all samples that differ.
    EXPECT_EQ(actual, dump.toString()) << name.toStdString();
    ++compared;
  }
  // Fails when a language has no sample, which the comparison loop alone would not notice.
  EXPECT_EQ(languages.size(), 35);
  EXPECT_GE(compared, 35);
}

}  // namespace
}  // namespace tuvo::highlight
