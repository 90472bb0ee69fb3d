/*
 * Fixes the scoring, the normalisation and the final order with small hand-computed entries. The
 * first tests call the scorer and normaliser directly; the later ones go through the rankFuzzy
 * template with a local entry type. Exact totals are expected, so changing a weight or bonus means
 * reworking the numbers here.
 */
#include "core/text/fuzzy_rank.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

// Mixes plain and optional strings, so that rankFuzzy has to use both textOf overloads.
struct Entry {
  QString title;
  QStringList keywords;
  std::optional<QString> group;
  QString sectionTitle;
  std::optional<QString> description;
};

const FuzzyFields kTheme{u"Theme"_s, {u"dark"_s, u"light"_s, u"colours"_s}, {}, u"Appearance"_s, {}};

// "dark" is a keyword token (15) and a whole keyword (16), giving 31. "the" starts the title's
// token (16) and the title itself (20), giving 36. "em" occurs inside "theme" but is too short to
// count there.
TEST(FuzzyScore, WorkedExample) {
  EXPECT_EQ(fuzzyScore(u"dark"_s, kTheme), 31);
  EXPECT_EQ(fuzzyScore(u"the"_s, kTheme), 36);
  EXPECT_EQ(fuzzyScore(u"em"_s, kTheme), std::nullopt);
  EXPECT_EQ(fuzzyScore(u"theme"_s, kTheme), 24 + 40);
  // Three letters also count inside a token, at the field's weight.
  EXPECT_EQ(fuzzyScore(u"ear"_s, kTheme), 3);
  // Repeated words score twice; one unmatched word fails the entry.
  EXPECT_EQ(fuzzyScore(u"dark dark"_s, kTheme), 30);
  EXPECT_EQ(fuzzyScore(u"dark zebra"_s, kTheme), std::nullopt);
}

TEST(NormalizeForRanking, LettersAndDigitsOnly) {
  EXPECT_EQ(normalizeForRanking(u"  Dark-mode (v2)!  "_s), u"dark mode v2"_s);
  EXPECT_EQ(normalizeForRanking(u"?!…"_s), QString());
  EXPECT_EQ(normalizeForRanking(u"Ελληνικά 😀 ٣"_s), u"ελληνικά ٣"_s);
}

QStringList titles(const QList<Entry> &entries) {
  QStringList out;
  for (const Entry &e : entries) out.append(e.title);
  return out;
}

TEST(RankFuzzy, OrdersByScoreThenInputOrder) {
  const QList<Entry> entries = {
      {u"Spell check"_s, {}, {}, u"Writing"_s, u"Underline misspelt words"_s},
      {u"Font"_s, {u"writing"_s}, {}, u"Writing"_s, {}},
      {u"Theme"_s, {u"dark"_s, u"light"_s}, {}, u"Appearance"_s, {}},
      {u"Dark mode"_s, {}, u"Colours"_s, u"Appearance"_s, {}},
      {u"Night theme"_s, {u"dark"_s}, {}, u"Appearance"_s, {}},
  };
  // Dark mode 24+20, Theme 15+16, Night theme 15+16 (input order kept).
  EXPECT_EQ(titles(rankFuzzy(u"Dark"_s, entries)), (QStringList{u"Dark mode"_s, u"Theme"_s, u"Night theme"_s}));
  // Font scores 15 + 16 = 31 by its keyword and Spell check 9 by its section, so the order is by
  // score, against the input order.
  EXPECT_EQ(titles(rankFuzzy(u"writing"_s, entries)), (QStringList{u"Font"_s, u"Spell check"_s}));
  EXPECT_TRUE(rankFuzzy(u"--!"_s, entries).isEmpty());
  EXPECT_TRUE(rankFuzzy(QString(), entries).isEmpty());
}

TEST(RankFuzzy, KeepsTheBestForty) {
  QList<Entry> entries;
  for (int i = 0; i < 41; ++i) entries.append({u"Option %1"_s.arg(i), {}, {}, u"Section"_s, {}});
  // The last entry scores highest (52 against 44), so the cut drops "Option 39".
  entries[40].title = u"Options"_s;
  // "Options" has "option" only as a prefix: 16 + 20 for the title and 16 for the whole keyword
  // make 52.
  entries[40].keywords = {u"option"_s};
  const auto ranked = rankFuzzy(u"option"_s, entries);
  ASSERT_EQ(ranked.size(), 40);
  EXPECT_EQ(ranked.front().title, u"Options"_s);
  // Options takes the first place, leaving 39 for the tied entries, 0 to 38.
  EXPECT_EQ(ranked.back().title, u"Option 38"_s);
}

}  // namespace
}  // namespace tuvo
