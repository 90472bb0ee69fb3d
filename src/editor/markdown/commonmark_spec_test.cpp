// The CommonMark conformance examples, read from the pinned spec text of the setup
// step. Prints the pass count of every section; the examples in kDeviations differ on
// purpose and are reported, not failed.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcessEnvironment>

#include <iostream>

namespace tuvo::markdown {
namespace {

// One conformance example: the Markdown input and the exact HTML the renderer must give for it.
struct Example {
  int number;
  QString section;
  QString markdown;
  QString html;
};

QString specPath() {
  QString cache = qEnvironmentVariable("TUVO_NPM_CACHE");
  if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache/tuvo-notes/npm");
  return cache + QStringLiteral("/commonmark-spec_0.31.2/node_modules/commonmark-spec/spec.txt");
}

// Scans the text line by line, keeping the latest heading as the section of the examples that
// follow it.
QList<Example> readExamples(const QString &path) {
  QFile file(path);
  // An unreadable file gives an empty list, which the test turns into a skip instead of a failure.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  // Fences and the lone dot are compared as whole lines, so a leftover carriage return would stop
  // them matching.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const qsizetype endTests = text.indexOf(QStringLiteral("\n<!-- END TESTS -->"));
  // Without the end marker, indexOf gives -1 and the whole text is scanned.
  if (endTests > 0) text.truncate(endTests);
  const QString fence = QString(32, u'`');
  QList<Example> out;
  QString section;
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString &line = lines[i];
    if (line.startsWith(u'#')) {
      qsizetype h = 0;
      while (h < line.size() && line[h] == u'#') ++h;
      // Seven or more marks, or marks with no space after them, leave the section as it was. "##
      // Tabs" has h = 2 and gives "Tabs".
      if (h <= 6 && (h == line.size() || line[h] == u' ')) section = line.mid(h).trimmed();
      continue;
    }
    if (line != fence + QStringLiteral(" example")) continue;
    Example ex;
    // Numbers follow the order in the file, starting at 1; kDeviations is keyed by them.
    ex.number = static_cast<int>(out.size()) + 1;
    ex.section = section;
    bool inHtml = false;
    // Moves the outer index too, so it ends on the closing fence and lines starting with # inside
    // an example are never taken for headings.
    for (++i; i < lines.size() && lines[i] != fence; ++i) {
      // Only the first lone dot separates the halves; a later one belongs to the HTML.
      if (!inHtml && lines[i] == u".") {
        inHtml = true;
        continue;
      }
      (inHtml ? ex.html : ex.markdown) += lines[i] + u'\n';
    }
    // The spec text writes a tab as a visible arrow, in the input and in the expected output
    // alike.
    ex.markdown.replace(QChar(0x2192), u'\t');
    ex.html.replace(QChar(0x2192), u'\t');
    out.append(ex);
  }
  return out;
}

// Examples whose output differs on purpose, with the reason.
const QMap<int, const char *> kDeviations = {};

TEST(CommonMarkSpec, ExamplesPass) {
  const QList<Example> examples = readExamples(specPath());
  if (examples.isEmpty()) GTEST_SKIP() << "spec text not found at " << specPath().toStdString() << " (run scripts/setup.sh)";
  ParseOptions options;
  // The examples describe plain CommonMark, so the extensions that would change their output are
  // off.
  options.tables = false;
  options.taskListItems = false;
  options.strikethrough = false;
  options.extendedAutolinks = false;
  // Passed and total per section. The map sorts its keys, so the separate list keeps the sections
  // in file order for printing.
  QMap<QString, std::pair<int, int>> perSection;
  QStringList sections;
  int failed = 0;
  for (const Example &ex : examples) {
    const QString html = renderHtml(parse(ex.markdown, options));
    if (!sections.contains(ex.section)) sections.append(ex.section);
    auto &count = perSection[ex.section];
    ++count.second;
    if (html == ex.html) {
      ++count.first;
      continue;
    }
    // A listed example still counts in its section's total, so the printed ratio shows it as not
    // passed.
    if (kDeviations.contains(ex.number)) continue;
    ++failed;
    // Does not end the test, so one run reports every mismatch.
    ADD_FAILURE() << "example " << ex.number << " (" << ex.section.toStdString() << ")\n--- markdown\n"
                  << ex.markdown.toStdString() << "--- expected\n" << ex.html.toStdString() << "--- got\n"
                  << html.toStdString();
  }
  int passed = 0;
  for (const QString &section : sections) {
    const auto &c = perSection[section];
    passed += c.first;
    std::cout << "  " << section.toStdString() << ": " << c.first << "/" << c.second << "\n";
  }
  std::cout << "CommonMark examples passed: " << passed << "/" << examples.size() << "\n";
  for (auto it = kDeviations.begin(); it != kDeviations.end(); ++it)
    std::cout << "  deliberate deviation, example " << it.key() << ": " << it.value() << "\n";
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace tuvo::markdown
