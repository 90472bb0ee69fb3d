// Long plain paragraphs split and joined again by Enter and Backspace: the incremental parse
// reads on from the cut before the edit and still equals a whole parse.
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

QString plainLines(int lines, int from) {
  static const QStringList kLines = {u"Groceries for the week and the weekend"_s,
                                     u"Meeting notes: plan the trip to the coast"_s,
                                     u"Remember to water the plants on Sunday"_s};
  QStringList out;
  for (int i = from; i < from + lines; ++i) out << u"%1 line %2"_s.arg(kLines[i % 3]).arg(i);
  return out.join(u'\n');
}

// The parse of `edited` after that of `text`, the edit noted or not: equal to a whole parse,
// with a fresh parse's chunks; the lines between the start of what it made anew and `at`.
qsizetype linesReadBefore(const QString &text, const QString &edited, ChangedRange edit, bool noted,
                          const char *name) {
  MarkdownParseCache cache;
  (void)cache.parse(text);
  if (noted) cache.noteChange(text, edited, edit);
  EXPECT_TRUE(cache.parse(edited)->spans().sameLists(*parseMarkdownSpans(edited))) << name;
  MarkdownParseCache fresh;
  (void)fresh.parse(edited);
  EXPECT_EQ(cache.chunkCount(), fresh.chunkCount()) << name;
  const qsizetype from = cache.lastReparse().stretch.start;
  return from > edit.start ? 0 : QStringView(edited).mid(from, edit.start - from).count(u'\n');
}

// Backspace at the start of a paragraph joins it to the one above: the cuts of the upper one
// hold unless a line of the lower one may restyle the lines above it (an underline, a table's
// delimiter row), and then the scan starts over at the upper one's first line.
TEST(MarkdownParseCacheScale, JoiningParagraphsScansFromTheCutBeforeTheJoin) {
  const QString upper = u"Budget\n"_s + plainLines(3000, 0);
  const struct {
    const char *name;
    QString lower;
    bool nearTheEdit;
  } cases[] = {
      {"a plain paragraph", plainLines(3000, 3000), true},
      {"a short plain paragraph", u"the end"_s, true},
      {"an empty last line", QString(), true},
      {"a paragraph with an opener", u"a *b\n"_s + plainLines(40, 0), true},
      {"a heading", u"# Heading\n"_s + plainLines(40, 0), true},
      {"an underlined paragraph", plainLines(40, 0) + u"\n==="_s, false},
      {"a table under it", plainLines(40, 0) + u"\n| a |\n| - |"_s, false},
      {"a plain paragraph, then an underlined one", plainLines(40, 0) + u"\n\nnext\n---"_s, true},
  };
  for (const bool noted : {false, true}) {
    for (const auto &c : cases) {
      const QString text = upper + u"\n\n"_s + c.lower;
      const qsizetype at = upper.size() + 1;
      QString joined = text;
      joined.remove(at, 1);
      const qsizetype lines = linesReadBefore(text, joined, ChangedRange{at, at + 1, at}, noted, c.name);
      if (c.nearTheEdit)
        EXPECT_LE(lines, 17) << c.name << (noted ? " noted" : "");
      else
        EXPECT_GE(lines, 3000) << c.name << (noted ? " noted" : "");
    }
  }
}

// Enter at the end of a line of a long paragraph, then Backspace joining the two lines again,
// anywhere in notes of one or more such paragraphs: after each key the cached parse equals a
// whole one and has a fresh parse's chunks.
TEST(MarkdownParseCacheScale, EnterAndBackspaceInLongParagraphsEqualWholeParse) {
  static const QStringList kLower = {QString(), u"==="_s, u"-|-"_s, u"a *b"_s, u"- item"_s, u"```"_s, u"  "_s};
  QRandomGenerator rng(142);
  for (int round = 0; round < 10; ++round) {
    QStringList blocks;
    const int count = 1 + rng.bounded(3);
    for (int i = 0; i < count; ++i) blocks << plainLines(40 + rng.bounded(200), rng.bounded(100));
    QString text = blocks.join(rng.bounded(2) == 0 ? u"\n\n"_s : u"\n"_s);
    MarkdownParseCache cache;
    (void)cache.parse(text);
    for (int key = 0; key < 40; ++key) {
      const QString before = text;
      // A line's end, or the start of the note or its end.
      qsizetype at = text.indexOf(u'\n', rng.bounded(static_cast<int>(text.size()) + 1));
      if (at < 0) at = text.size();
      ChangedRange edit{at, at, at + 1};
      if (key % 2 == 0) {
        // Enter, now and then with something on the new line.
        const QString inserted = u"\n"_s + (rng.bounded(3) == 0 ? kLower[rng.bounded(int(kLower.size()))] : QString());
        text.insert(at, inserted);
        edit.newEnd = at + inserted.size();
      } else if (at < text.size()) {
        // Backspace at the start of the next line.
        text.remove(at, 1);
        edit = {at, at + 1, at};
      } else {
        continue;
      }
      if (rng.bounded(2) == 0) cache.noteChange(before, text, edit);
      ASSERT_TRUE(cache.parse(text)->spans().sameLists(*parseMarkdownSpans(text))) << text.toStdString();
      MarkdownParseCache fresh;
      (void)fresh.parse(text);
      ASSERT_EQ(cache.chunkCount(), fresh.chunkCount()) << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace tuvo::markdown
