/*
 * Table-driven checks of splitting a query into lower-cased terms and of turning terms into
 * highlight runs over a text. Expected highlights are written as the text itself with brackets
 * around the hits, so a case needs no offsets. The second test also walks the raw runs, because
 * bracketed text alone would not show how they are divided.
 */
#include "core/text/search_terms.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

// An unclosed quote holds nothing together, so `"milk and` gives two terms. Quotes inside a word
// just vanish, and a term repeated in another case keeps only its first place.
TEST(SplitSearchTerms, WordsAndQuotedPhrases) {
  const struct {
    QString query;
    QStringList terms;
  } cases[] = {
      {u"buy \"green tea\" Buy"_s, {u"buy"_s, u"green tea"_s}},
      {u"\"milk and"_s, {u"milk"_s, u"and"_s}},
      {u"say \"\" hi"_s, {u"say"_s, u"hi"_s}},
      {u"\"  lots   of\tspace \""_s, {u"lots of space"_s}},
      {u"a\"b\"c"_s, {u"abc"_s}},
      {u"\"A\" a \"a\""_s, {u"a"_s}},
      {u"\u00A0ÉTÉ\u3000x"_s, {u"été"_s, u"x"_s}},
      {u"   "_s, {}},
      {QString(), {}},
  };
  for (const auto &c : cases) EXPECT_EQ(splitSearchTerms(c.query), c.terms) << c.query.toStdString();
}

// Rebuilds the text from the runs alone, so a gap or overlap between runs changes the result.
// `end` is exclusive.
QString marked(const QString &text, const QList<HighlightRun> &runs) {
  QString out;
  for (const HighlightRun &r : runs) {
    const QString piece = text.mid(r.start, r.end - r.start);
    out += r.highlighted ? u'[' + piece + u']' : piece;
  }
  return out;
}

// Overlapping or touching hits join: "aa" is found in "aaa" at 0 and at 1, which makes one run
// from 0 to 3.
TEST(HighlightRuns, MarksEveryOccurrenceIgnoringCase) {
  const struct {
    QString text;
    QStringList terms;
    QString expected;
  } cases[] = {
      {u"aaa"_s, {u"aa"_s}, u"[aaa]"_s},
      {u"Green Tea, green"_s, {u"green"_s}, u"[Green] Tea, [green]"_s},
      {u"abab"_s, {u"ab"_s}, u"[abab]"_s},
      {u"tea cup"_s, {u"tea"_s, u"a c"_s}, u"[tea c]up"_s},
      {u"plain"_s, {u""_s, u"zz"_s}, u"plain"_s},
      {u"plain"_s, {}, u"plain"_s},
      // "İ" lower-cases to two units; the hit after it must not shift.
      {u"İİ note"_s, {u"note"_s}, u"İİ [note]"_s},
      {u"İstanbul"_s, {u"i"_s}, u"[İ]stanbul"_s},
      {u"xİy"_s, {u"i̇y"_s}, u"x[İy]"_s},
      {u"😀 Ab"_s, {u"ab"_s}, u"😀 [Ab]"_s},
  };
  for (const auto &c : cases) {
    const auto runs = highlightRuns(c.text, c.terms);
    EXPECT_EQ(marked(c.text, runs), c.expected) << c.text.toStdString();
    for (qsizetype i = 1; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].start, runs[i - 1].end);
      EXPECT_NE(runs[i].highlighted, runs[i - 1].highlighted) << "runs must be maximal";
    }
  }
  // An empty text gives no runs at all, not one empty run.
  EXPECT_TRUE(highlightRuns(QString(), {u"a"_s}).isEmpty());
}

}  // namespace
}  // namespace tuvo
