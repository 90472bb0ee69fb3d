/*
 * Checks the three helpers at their limits: heights outside the margin's range, letters of several
 * scripts, and empty or capitalised terms.
 */
#include "kit/shared_predicates.h"

#include "core/regex/regex.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

TEST(PaletteTopMargin, TenthOfHeightWithinBounds) {
  // A tenth of 120 is 12, raised to 16; a tenth of 1200 is 120, cut to 88. A default QSizeF has
  // height -1 and so gets the lower bound.
  EXPECT_DOUBLE_EQ(paletteTopMargin(QSizeF(800, 120)), 16);
  EXPECT_DOUBLE_EQ(paletteTopMargin(QSizeF(800, 600)), 60);
  EXPECT_DOUBLE_EQ(paletteTopMargin(QSizeF(800, 1200)), 88);
  EXPECT_DOUBLE_EQ(paletteTopMargin(QSizeF()), 16);
}

TEST(FirstLetterPattern, LetterOfAnyScript) {
  // The bold 𝐀 takes two UTF-16 units, so it matches only if the pattern reads whole code points.
  for (const QString &s : {u"élan"_s, u"Ωmega"_s, u"日記"_s, u"𝐀bc"_s, u"a"_s}) {
    EXPECT_TRUE(firstLetterPattern().test(s)) << s.toStdString();
  }
  for (const QString &s : {u"1st"_s, u"#tag"_s, QString(), u" a"_s, u"😀a"_s}) {
    EXPECT_FALSE(firstLetterPattern().test(s)) << s.toStdString();
  }
}

TEST(LineMentionsAny, LowerCasedLineAgainstTermsAsGiven) {
  EXPECT_FALSE(lineMentionsAny(u"anything"_s, {u""_s, QString()}));
  EXPECT_FALSE(lineMentionsAny(u"anything"_s, {}));
  EXPECT_TRUE(lineMentionsAny(u"Ask BOB today"_s, {u""_s, u"bob"_s}));
  EXPECT_FALSE(lineMentionsAny(u"Ask BOB today"_s, {u"Bob"_s}));
}

}  // namespace
}  // namespace tuvo
