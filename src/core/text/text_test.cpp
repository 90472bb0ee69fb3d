/*
 * Checks the white-space set member by member, then trimming, then counting and cutting around
 * surrogate pairs, with both well-formed and lone surrogates.
 */
#include "core/text/text.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::text {
namespace {

using namespace Qt::StringLiterals;

TEST(WhiteSpace, MatchesTheConventionSetExactly) {
  const char16_t members[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A,
                              0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
  for (char16_t c : members) EXPECT_TRUE(isWhiteSpace(c)) << std::hex << int(c);
  // Mostly direct neighbours of members: 0x1FFF and 0x200B sit just outside the range 0x2000 to
  // 0x200A.
  const char16_t others[] = {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x9F, 0x180E, 0x1FFF,
                             0x200B, 0x200D, 0x2027, 0x202A, 0x2060, 0xFEFE, 0xFFFD};
  for (char16_t c : others) EXPECT_FALSE(isWhiteSpace(c)) << std::hex << int(c);
}

TEST(WhiteSpace, TrimUsesTheWholeSet) {
  const QString s = QString(QChar(0xFEFF)) + QChar(0x85) + u" a b\u3000"_s + QChar(0x2028);
  EXPECT_EQ(trim(s), u"a b"_s);
  // Three of the eight units are leading blanks; the trailing two stay.
  EXPECT_EQ(trimStart(s).size(), 5);
  EXPECT_EQ(trimEnd(u"  x \t"_s), u"  x"_s);
  EXPECT_TRUE(isBlank(u"\u00A0\u205F\t"_s));
  EXPECT_FALSE(isBlank(u"\u200B"_s));
}

TEST(CodePoints, CountAndCutKeepPairsWhole) {
  const QString emoji = u"a😀b"_s;  // 4 units, 3 code points
  EXPECT_EQ(codePointCount(emoji), 3);
  EXPECT_EQ(cutUnits(emoji, 2).toString(), u"a"_s);
  EXPECT_EQ(cutUnits(emoji, 3).toString(), u"a😀"_s);
  EXPECT_EQ(cutCodePoints(emoji, 2).toString(), u"a😀"_s);
  // Ten is past the three code points, so the offset stops at the size.
  EXPECT_EQ(unitOffsetOfCodePoint(emoji, 10), 4);

  // The high half is followed by "x" and the low half follows "x", so neither finds a partner and
  // each counts alone.
  const QString lone = QString(QChar(0xD800)) + u"x"_s + QChar(0xDC00);
  EXPECT_EQ(codePointCount(lone), 3);
  EXPECT_TRUE(hasLoneSurrogate(lone));
  EXPECT_FALSE(hasLoneSurrogate(emoji));
  const QString fixed = withLoneSurrogatesReplaced(lone);
  EXPECT_EQ(fixed, u"\uFFFDx\uFFFD"_s);
  EXPECT_EQ(withLoneSurrogatesReplaced(emoji), emoji);
}

}  // namespace
}  // namespace tuvo::text
