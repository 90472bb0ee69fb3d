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

// Up to this many code points a set is closed member by member; a larger one by one pass
// over every changing code point.
constexpr int32_t kSmallSet = 256;

CaseData buildCaseData(bool unicode) {
  CaseData d;
  if (unicode) {
    // A letter whose simple folding moves it changes when case-folded or case-mapped (the
    // properties look at the decomposed form, so a singleton like U+1FBE only counts as
    // changing when upper-cased): only those, some 3,000 code points, need a look.
    UErrorCode status = U_ZERO_ERROR;
    UnicodeSet folding(icu::UnicodeString(u"[[:CWCF:][:CWCM:]]"), status);
    for (int32_t r = 0; U_SUCCESS(status) && r < folding.getRangeCount(); ++r)
      for (UChar32 c = folding.getRangeStart(r); c <= folding.getRangeEnd(r); ++c) {
        const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (folded != c) d.canonical.emplace(c, folded);
      }
    if (U_FAILURE(status))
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
  // A regex of case-free literals closes thousands of one-letter sets while it compiles:
  // those look up each member instead of working over the whole set of changing letters.
  if (set.size() <= kSmallSet) {
    UnicodeSet result;
    const auto addForm = [&](UChar32 form) {
      if (!d.changing.contains(form)) result.add(form);
      if (const auto it = d.members.find(form); it != d.members.end())
        for (const UChar32 c : it->second) result.add(c);
    };
    for (int32_t r = 0; r < set.getRangeCount(); ++r)
      for (UChar32 c = set.getRangeStart(r); c <= set.getRangeEnd(r); ++c) {
        const auto it = d.canonical.find(c);
        addForm(it == d.canonical.end() ? c : it->second);
      }
    return result;
  }
  UnicodeSet canon(set);
  canon.removeAll(d.changing);
  UnicodeSet changingMembers(set);
  changingMembers.retainAll(d.changing);
  for (int32_t r = 0; r < changingMembers.getRangeCount(); ++r)
    for (UChar32 c = changingMembers.getRangeStart(r); c <= changingMembers.getRangeEnd(r); ++c)
      canon.add(d.canonical.at(c));
  UnicodeSet result(canon);
  result.removeAll(d.changing);
  for (const auto &[c, k] : d.canonical)
    if (canon.contains(k)) result.add(c);
  return result;
}

}  // namespace tuvo::regex_detail
