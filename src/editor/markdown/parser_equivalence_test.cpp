// The parser's trees and HTML stay what they were when testdata/parser_digests.txt was
// written: every CommonMark example, every GitHub-extension case, the code-heavy spec text as
// one note, generated notes and thousands of random texts, under each option set, through a
// fresh parse and through a kept parser that takes its documents back. The file holds a
// digest of each case's full tree outline (kinds, block flags, ranges, markers, attributes,
// texts, link reference count) and of its HTML. A change to the parser's speed must leave
// every digest as it is; a deliberate change of output writes the file anew with
// TUVO_WRITE_PARSER_DIGESTS=<path> and shows in the diff.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>

#include <array>
#include <iterator>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace tuvo::markdown {
namespace {

struct TextCase {
  QString name;
  QString text;
};

QString readText(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The markdown of every example of the spec text, in order.
QList<TextCase> specExamples(const QString &spec) {
  QList<TextCase> out;
  const QString fence = QString(32, u'`') + QStringLiteral(" example\n");
  const QString close = QString(32, u'`') + u'\n';
  for (qsizetype at = spec.indexOf(fence); at >= 0; at = spec.indexOf(fence, at)) {
    at += fence.size();
    const qsizetype end = spec.indexOf(close, at);
    if (end < 0) break;
    QString body = spec.mid(at, end - at);
    const qsizetype dot = body.startsWith(QStringLiteral(".\n")) ? 0 : body.indexOf(QStringLiteral("\n.\n"));
    QString markdown = dot < 0 ? body : body.left(dot == 0 ? 0 : dot + 1);
    markdown.replace(QChar(0x2192), u'\t');
    out.append({QStringLiteral("spec-example-%1").arg(out.size() + 1), markdown});
    at = end + close.size();
  }
  return out;
}

QList<TextCase> gfmCases(const QString &corpus) {
  QList<TextCase> out;
  for (const QString &line : corpus.split(u'\n')) {
    if (line.startsWith(QStringLiteral("==== "))) out.append({QStringLiteral("gfm-") + line.mid(5), {}});
    else if (!out.isEmpty()) out.last().text += line + u'\n';
  }
  return out;
}

// splitmix64: the same numbers on every platform and standard library.
class Random {
public:
  explicit Random(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
  std::uint64_t m_state;
};

// Pieces that open, close and nest every construct, with the characters that decide them.
const char16_t *const kPieces[] = {
    u"word", u"x", u"a b", u" ", u"  ", u"   ", u"    ", u"\t", u"\n", u"\n", u"\n\n", u"\r\n", u"\r",
    u"*", u"**", u"***", u"_", u"__", u"~", u"~~", u"`", u"``", u"```", u"~~~", u"\n```\n", u"\n```js\n",
    u"[", u"]", u"(", u")", u"![", u"](", u"<", u">", u"\"", u"'", u"\\", u"\\*", u"&amp;", u"&#35;", u"&#x1F600;",
    u"&nbsp", u"&bogus;", u"#", u"# ", u"\n## ", u"###### ", u"\n- ", u"\n* ", u"\n+ ", u"\n1. ", u"\n2) ", u"\n> ",
    u"> ", u"\n    ", u"|", u" | ", u"\n| a | b |\n|---|:-:|\n", u"\n|-|\n", u"---", u"\n***\n", u"===", u"\n- [ ] ",
    u"\n- [x] ", u"http://a.b/c", u"https://x.org/p?q=1", u"www.ex.com.", u"a@b.co", u"mailto:m@n.o", u"$", u"$$",
    u"\n$$\n", u"<div>", u"</div>", u"<!--", u"-->", u"<?x ?>", u"<a href=\"u\">", u"</a>", u"\n[r]: /u \"t\"\n",
    u"[r]", u"é", u"😀", u"\u00a0", u"\u0000"};

QString randomText(Random &random, int pieces) {
  QString out;
  for (int i = 0; i < pieces; ++i) out += QString::fromUtf16(kPieces[random.below(static_cast<int>(std::size(kPieces)))]);
  return out;
}

// A note of `blocks` blocks mixing what people write (the benchmark's kind of note).
QString generatedNote(int blocks) {
  QString out;
  for (int i = 0; i < blocks; ++i) {
    out += QStringLiteral(
               "# Weekly notes %1\n\nSome *emphasis*, **strong words**, a `code span` and a "
               "[link](https://example.com/%1 \"title\"), numbers like 3*4, $5 and $6 and $E=mc^2$.\n"
               "A second line with ~~struck~~ text and www.example.org/page.\n\n"
               "- [ ] open task %1\n- [x] done task\n- item with _underscores_\n  - nested item\n\n1. first\n2. second\n\n"
               "> A quote with **bold**\n> over two lines.\n\n```cpp\nint main() { return %1; }\n```\n\n"
               "| Name | Value |\n|:-----|------:|\n| a | 1 |\n\n$$\n\\sum_{i=0}^{n} i\n$$\n\n"
               "Mail someone@example.com or <https://example.net>.\n\n---\n\n")
               .arg(i);
  }
  return out;
}

// Texts aimed at the paths that texts are built by: code span contents (line endings as
// spaces, one space stripped), info strings with and without escapes, plain texts joined
// as they are read, delimiter runs partly taken by emphasis, blanks before a line break,
// code lines and texts that fill one arena allocation and start the next, tiny notes.
QList<TextCase> textBuildingCases() {
  const QString longLine = QString(9000, u'x');
  QString manyBlocks;
  for (int i = 0; i < 300; ++i) manyBlocks += QStringLiteral("```c%1\nline %1\n\n\tindented\n```\n\n    code %1\n\n").arg(i);
  QString longParagraph;
  for (int i = 0; i < 2500; ++i) longParagraph += QStringLiteral("word%1 *a [b <c ").arg(i);
  const QString texts[] = {
      u"`` foo ` bar ``"_s, u"`\nfoo\n`"_s, u"` `"_s, u"`  `"_s, u"``\nfoo\nbar  \nbaz\n``"_s, u"a `b\nc` d"_s,
      u"` a`"_s, u"`\n`"_s, u"> `a\n> b`"_s, u"- `x\n  y`"_s,
      u"```  ruby startline=3 $%@#$\n1\n```\n"_s, u"~~~ aa ``` ~~~\nfoo\n~~~\n"_s, u"```\\{a\\} b\n```\n"_s,
      u"```&ouml;x y\n```\n"_s, u"``` \t\n```\n"_s, u"```\u65e5\u672c x\n```\n"_s, u"```a&b c\n```\n"_s,
      u"foo*bar"_s, u"a [b c"_s, u"x <y z"_s, u"ab \\q cd"_s, u"!x !y"_s, u"a ] b ] c"_s, u"x &bogus; y &amp; z"_s,
      u"*****a*"_s, u"****a**"_s, u"***a***"_s, u"**a*"_s, u"_____a__"_s, u"~~a~~"_s, u"~~~~a~~"_s, u"*a**"_s,
      u"******a***"_s, u"*******a*"_s, u"a ***b** c*"_s,
      u"a  \nb"_s, u"a \nb"_s, u"a&#32;\nb"_s, u"a&#32;&#32;\nb"_s, u"a\\\nb"_s, u"`x`  \ny"_s, u"*a*  \nb"_s,
      u"a    \n  b"_s, u"  \n"_s,
      u"```\n"_s + longLine + u"\n```\nafter\n\n```\nsmall\n```\n"_s, manyBlocks, longParagraph,
      u"- a\n\n\t\tcode\n"_s, u"    a\n\n\n    b\n"_s, u"```\nnul "_s + QChar(0) + u" x\n```\n"_s,
      u"`a`"_s, u"a"_s, u"```\n```"_s, u"*"_s, u"``"_s,
  };
  QList<TextCase> out;
  for (const QString &text : texts) out.append({QStringLiteral("texts-%1").arg(out.size() + 1), text});
  return out;
}

QList<TextCase> allCases() {
  QList<TextCase> out;
  const QString spec = readText(QStringLiteral(TUVO_SOURCE_DIR "/bench/data/commonmark-spec/spec.txt"));
  out += specExamples(spec);
  out.append({QStringLiteral("spec-text"), spec});
  out += gfmCases(readText(QStringLiteral(TUVO_TEST_DATA_DIR "/gfm_cases.txt")));
  out.append({QStringLiteral("note-300"), generatedNote(300)});
  out += textBuildingCases();
  Random random(143);
  for (int i = 0; i < 3000; ++i) {
    const int pieces = i < 2000 ? 1 + random.below(40) : 40 + random.below(400);
    out.append({QStringLiteral("random-%1").arg(i), randomText(random, pieces)});
  }
  return out;
}

struct OptionSet {
  const char *name;
  ParseOptions options;
};

std::array<OptionSet, 3> optionSets() {
  ParseOptions commonMark;
  commonMark.tables = false;
  commonMark.taskListItems = false;
  commonMark.strikethrough = false;
  commonMark.extendedAutolinks = false;
  return {{{"default", ParseOptions{}}, {"commonmark", commonMark}, {"own", ParseOptions::withOwnSyntaxes()}}};
}

// Everything a reader of the tree can see, node by node in document order.
QString outline(const Document &doc) {
  QString out = QStringLiteral("refs %1\n").arg(doc.linkReferenceCount());
  for (NodeId cur = doc.root(); cur != kNoNode; cur = doc.nextInOrder(cur, doc.root())) {
    int depth = 0;
    for (NodeId p = doc.node(cur).parent; p != kNoNode; p = doc.node(p).parent) ++depth;
    const Node &n = doc.node(cur);
    out += QString(depth, u' ') + kindName(n.kind) + (n.isBlock ? u'B' : u'I') +
           QStringLiteral(" %1 %2").arg(n.start).arg(n.end);
    for (const Range &m : n.markers) out += QStringLiteral(" m%1,%2").arg(m.start).arg(m.end);
    for (const auto &a : n.attributes) out += QStringLiteral(" %1=%2").arg(a.first, a.second);
    if (n.kind == Kind::Text) out += QStringLiteral(" \"%1\"").arg(n.text);
    out += u'\n';
  }
  return out;
}

QByteArray digest(const QString &s) {
  return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
}

QByteArray digests(const Document &doc) { return digest(outline(doc)) + ' ' + digest(renderHtml(doc)); }

QMap<QByteArray, QByteArray> readDigests() {
  QMap<QByteArray, QByteArray> out;
  QFile file(QStringLiteral(TUVO_TEST_DATA_DIR "/parser_digests.txt"));
  if (!file.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray &line : file.readAll().split('\n')) {
    const qsizetype space = line.indexOf(' ');
    if (space > 0 && !line.startsWith('#')) out.insert(line.left(space), line.mid(space + 1));
  }
  return out;
}

TEST(ParserEquivalence, TreesAndHtmlMatchTheStoredDigests) {
  const QList<TextCase> cases = allCases();
  ASSERT_GT(cases.size(), 3600) << "the spec text or the GitHub cases were not found";
  const QString writeTo = qEnvironmentVariable("TUVO_WRITE_PARSER_DIGESTS");
  const QMap<QByteArray, QByteArray> expected = readDigests();
  if (writeTo.isEmpty()) {
    ASSERT_FALSE(expected.isEmpty());
  }
  QByteArray written = "# case/options dumpDigest htmlDigest, written by parser_equivalence_test\n";
  int differing = 0;
  for (const OptionSet &set : optionSets()) {
    // One kept parser per option set, fed every case in turn, each document handed back.
    Parser kept;
    for (qsizetype i = 0; i < cases.size(); ++i) {
      const TextCase &c = cases[i];
      const QByteArray key = c.name.toUtf8().replace(' ', '_') + '/' + set.name;
      // Both ways in here too: the text shared, and a view of it copied.
      const Document fresh = i % 2 == 0 ? parse(c.text, set.options) : parse(QStringView(c.text), set.options);
      const QByteArray got = digests(fresh);
      written += key + ' ' + got + '\n';
      // Both ways in: the text shared, and a view of it copied.
      Document reused = i % 2 == 0 ? kept.parse(c.text, set.options) : kept.parse(QStringView(c.text), set.options);
      const QByteArray gotKept = digests(reused);
      kept.recycle(std::move(reused));
      if (!writeTo.isEmpty()) continue;
      const QByteArray want = expected.value(key);
      if (got == want && gotKept == want) continue;
      if (++differing > 5) continue;
      ADD_FAILURE() << key.toStdString() << ": fresh " << got.toStdString() << ", kept " << gotKept.toStdString()
                    << ", stored " << want.toStdString() << "\n--- text\n"
                    << c.text.left(2000).toStdString() << "\n--- tree\n"
                    << outline(fresh).left(4000).toStdString() << "--- html\n"
                    << renderHtml(fresh).left(2000).toStdString();
    }
  }
  if (!writeTo.isEmpty()) {
    QFile out(writeTo);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(written);
    GTEST_SKIP() << "digests written to " << writeTo.toStdString();
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tuvo::markdown
