#include "core/regex/regex_case.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <unordered_map>
#include <vector>

namespace tuvo::regex_detail {
namespace {

using icu::UnicodeSet;


struct CaseData {
  UnicodeSet changing;  // code points whose canonical form differs from themselves
  std::unordered_map<UChar32, UChar32> canonical;
  // For each canonical form, the code points that change to it.
  std::unordered_map<UChar32, std::vector<UChar32>> members;
};

// Up to this many code points a set is closed by looking up each member; a larger one by
// one pass over every changing code point.
constexpr int32_t kSmallSet = 256;

CaseData buildCaseData(bool unicode) {
  CaseData d;
  if (unicode) {
    for (UChar32 c = 0; c <= kMaxCodePoint; ++c) {
      const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
      if (folded != c) d.canonical.emplace(c, folded);
    }
  } else {
    for (UChar32 c = 0; c <= 0xFFFF; ++c) {
      if (U_IS_SURROGATE(c) || !u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_UPPERCASED)) continue;
      const UChar source = static_cast<UChar>(c);
      UChar upper[4];
      UErrorCode status = U_ZERO_ERROR;
      const int32_t length = u_strToUpper(upper, 4, &source, 1, "", &status);
      if (U_FAILURE(status) || length != 1 || upper[0] == c || (c >= 128 && upper[0] < 128)) continue;
      d.canonical.emplace(c, upper[0]);
    }
  }
  for (const auto &entry : d.canonical) {
    d.changing.add(entry.first);
    d.members[entry.second].push_back(entry.first);
  }
  return d;
}

const CaseData &caseData(bool unicode) {
  if (unicode) {
    static const CaseData data = buildCaseData(true);
    return data;
  }
  static const CaseData data = buildCaseData(false);
  return data;
}

}  // namespace

UnicodeSet caseClosure(const UnicodeSet &set, bool unicode) {
  const CaseData &d = caseData(unicode);
  UnicodeSet canon(set);
  canon.removeAll(d.changing);
  UnicodeSet changingMembers(set);
  changingMembers.retainAll(d.changing);
  for (int32_t r = 0; r < changingMembers.getRangeCount(); ++r)
    for (UChar32 c = changingMembers.getRangeStart(r); c <= changingMembers.getRangeEnd(r); ++c)
      canon.add(d.canonical.at(c));
  UnicodeSet result(canon);
  result.removeAll(d.changing);
  // A regex of case-free literals closes thousands of one-letter sets while it compiles.
  if (canon.size() <= kSmallSet) {
    for (int32_t r = 0; r < canon.getRangeCount(); ++r)
      for (UChar32 k = canon.getRangeStart(r); k <= canon.getRangeEnd(r); ++k)
        if (const auto it = d.members.find(k); it != d.members.end())
          for (const UChar32 c : it->second) result.add(c);
    return result;
  }
  for (const auto &[c, k] : d.canonical)
    if (canon.contains(k)) result.add(c);
  return result;
}

}  // namespace tuvo::regex_detail
