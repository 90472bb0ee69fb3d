// The GitHub extensions against cmark-gfm as an oracle, when the program is installed.
// Deliberate difference: a single "~" is plain text here ("~~" only strikes), so the
// corpus has no single-tilde strikethrough.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

struct Case {
  QString name;
  QString markdown;
};

QList<Case> readCases() {
  QFile file(QStringLiteral(TUVO_MARKDOWN_TESTDATA "/gfm_cases.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<Case> out;
  for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("==== "))) {
      out.append({line.mid(5), {}});
    } else if (!out.isEmpty()) {
      out.last().markdown += line + u'\n';
    }
  }
  return out;
}

QString oracle(const QString &program, const QString &markdown) {
  QProcess p;
  p.start(program, {QStringLiteral("-e"), QStringLiteral("table"), QStringLiteral("-e"), QStringLiteral("strikethrough"),
                    QStringLiteral("-e"), QStringLiteral("autolink"), QStringLiteral("-e"), QStringLiteral("tasklist")});
  p.write(markdown.toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(GfmOracle, CorpusAgreesWithCmarkGfm) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("cmark-gfm"));
  if (program.isEmpty()) GTEST_SKIP() << "cmark-gfm not installed";
  const QList<Case> cases = readCases();
  ASSERT_GT(cases.size(), 20);
  for (const Case &c : cases) {
    EXPECT_EQ(renderHtml(parse(c.markdown)), oracle(program, c.markdown)) << c.name.toStdString();
  }
}

struct HtmlCase {
  QString markdown;
  QString html;
};

void expectHtml(const QList<HtmlCase> &cases) {
  for (const HtmlCase &c : cases)
    EXPECT_EQ(renderHtml(parse(c.markdown)), c.html) << c.markdown.toStdString();
}

// cmark-gfm's output for each, kept here so that the cases run without the program.
TEST(Gfm, AddressInsideLinkTextStaysText) {
  expectHtml({
      {QStringLiteral("[http://a.b](c)"), QStringLiteral("<p><a href=\"c\">http://a.b</a></p>\n")},
      {QStringLiteral("[see www.a.b](c)"), QStringLiteral("<p><a href=\"c\">see www.a.b</a></p>\n")},
      {QStringLiteral("![see www.a.b](c)"), QStringLiteral("<p><img src=\"c\" alt=\"see www.a.b\" /></p>\n")},
      {QStringLiteral("[http://a.b c](d)"), QStringLiteral("<p><a href=\"d\">http://a.b c</a></p>\n")},
      {QStringLiteral("[https://example.com](https://example.com)"),
       QStringLiteral("<p><a href=\"https://example.com\">https://example.com</a></p>\n")},
      // An open bracket that never becomes a link still keeps its text plain.
      {QStringLiteral("[x http://a.b] y"), QStringLiteral("<p>[x http://a.b] y</p>\n")},
      {QStringLiteral("[a [www.b.c](e) www.f.g](h)"),
       QStringLiteral("<p>[a <a href=\"e\">www.b.c</a> www.f.g](h)</p>\n")},
      // Once the bracket is closed, addresses are found again.
      {QStringLiteral("[a] www.b.c]"), QStringLiteral("<p>[a] <a href=\"http://www.b.c%5D\">www.b.c]</a></p>\n")},
      {QStringLiteral("![http://a.b](c) www.d.e"),
       QStringLiteral("<p><img src=\"c\" alt=\"http://a.b\" /> <a href=\"http://www.d.e\">www.d.e</a></p>\n")},
  });
}

TEST(Gfm, AddressWithoutDomainIsText) {
  expectHtml({
      {QStringLiteral("http://"), QStringLiteral("<p>http://</p>\n")},
      {QStringLiteral("[a](http://"), QStringLiteral("<p>[a](http://</p>\n")},
      {QStringLiteral("ftp://"), QStringLiteral("<p>ftp://</p>\n")},
      {QStringLiteral("http:// x"), QStringLiteral("<p>http:// x</p>\n")},
      {QStringLiteral("http://-a"), QStringLiteral("<p>http://-a</p>\n")},
      {QStringLiteral("http://a"), QStringLiteral("<p><a href=\"http://a\">http://a</a></p>\n")},
  });
}

// A row that is only a pipe has no cells, so it matches no delimiter row.
TEST(Gfm, LonePipeRowIsNoTableRow) {
  expectHtml({
      {QStringLiteral("|\n-|"), QStringLiteral("<p>|\n-|</p>\n")},
      {QStringLiteral("|\n|-|"), QStringLiteral("<p>|\n|-|</p>\n")},
      {QStringLiteral("| \n|-|"), QStringLiteral("<p>|\n|-|</p>\n")},
      {QStringLiteral("||\n|-|"), QStringLiteral("<table>\n<thead>\n<tr>\n<th></th>\n</tr>\n</thead>\n</table>\n")},
  });
}

TEST(Gfm, SingleTildeIsPlainText) {
  EXPECT_EQ(renderHtml(parse(QStringLiteral("~a~ ~~b~~"))), QStringLiteral("<p>~a~ <del>b</del></p>\n"));
}

}  // namespace
}  // namespace tuvo::markdown
