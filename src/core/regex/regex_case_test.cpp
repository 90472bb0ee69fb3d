/*
 * Checks caseClosure against a slow closure worked out straight from the canonical form of each
 * code point. canonicalOf gives that form, closureByDefinition collects the forms of the set and
 * then scans every code point for the same forms, and the first test compares both results with
 * and without the u flag. The second test guards the property filter that the folding table is
 * built on.
 */
#include "core/regex/regex_case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <gtest/gtest.h>

namespace tuvo::regex_detail {
namespace {

// The canonical form straight from its definition, one code point at a time.
UChar32 canonicalOf(UChar32 c, bool unicode) {
  if (unicode) return u_foldCase(c, U_FOLD_CASE_DEFAULT);
  if (c > 0xFFFF || U_IS_SURROGATE(c)) return c;
  const UChar source = static_cast<UChar>(c);
  UChar upper[4];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strToUpper(upper, 4, &source, 1, "", &status);
  // A letter without a usable single-unit upper case stays itself: U+00DF gives "SS", length 2,
  // and U+017F gives "S", which is ASCII.
  if (U_FAILURE(status) || length != 1 || (c >= 128 && upper[0] < 128)) return c;
  return upper[0];
}

icu::UnicodeSet closureByDefinition(const icu::UnicodeSet &set, bool unicode) {
  icu::UnicodeSet forms;
  for (int32_t r = 0; r < set.getRangeCount(); ++r)
    for (UChar32 c = set.getRangeStart(r); c <= set.getRangeEnd(r); ++c) forms.add(canonicalOf(c, unicode));
  icu::UnicodeSet out;
  for (UChar32 c = 0; c <= kMaxCodePoint; ++c)
    if (forms.contains(canonicalOf(c, unicode))) out.add(c);
  return out;
}

// Small sets take the per-member path, large ones the pass over every changing code point.
TEST(RegexCase, ClosureEqualsTheDefinition) {
  // caseClosure switches paths above 256 members: U+0041 to U+017F holds 319 code points, so that
  // row and "all but a" take the large path.
  const struct {
    const char *name;
    icu::UnicodeSet set;
  } cases[] = {
      {"one ASCII letter", icu::UnicodeSet(u'k', u'k')},
      {"a digit", icu::UnicodeSet(u'7', u'7')},
      {"sharp s", icu::UnicodeSet(0xDF, 0xDF)},
      {"Kelvin sign", icu::UnicodeSet(0x212A, 0x212A)},
      {"Greek sigma forms", icu::UnicodeSet(0x3C2, 0x3C3)},
      {"Greek iota, also the prosgegrammeni", icu::UnicodeSet(0x3B9, 0x3B9)},
      {"Cyrillic range", icu::UnicodeSet(0x410, 0x44F)},
      {"Devanagari letters", icu::UnicodeSet(0x915, 0x939)},
      {"Deseret capital", icu::UnicodeSet(0x10400, 0x10400)},
      {"Latin-1 and more", icu::UnicodeSet(0x41, 0x17F)},
      {"all but a", [] {
         icu::UnicodeSet s(u'a', u'a');
         s.complement();
         return s;
       }()},
  };
  for (const auto &c : cases) {
    for (const bool unicode : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (unicode ? " (u)" : ""));
      EXPECT_EQ(caseClosure(c.set, unicode), closureByDefinition(c.set, unicode));
    }
  }
}

// The folding table is built from the letters that change when case-folded or case-mapped.
TEST(RegexCase, EverySimplyFoldedLetterChangesWhenCaseFoldedOrMapped) {
  for (UChar32 c = 0; c <= kMaxCodePoint; ++c) {
    // A folding letter with neither property would never enter the table, and caseClosure would
    // treat it as caseless.
    if (u_foldCase(c, U_FOLD_CASE_DEFAULT) == c) continue;
    ASSERT_TRUE(u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED) ||
                u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEMAPPED))
        << c;
  }
}

}  // namespace
}  // namespace tuvo::regex_detail
