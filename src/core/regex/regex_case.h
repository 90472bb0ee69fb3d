#pragma once

#include <unicode/uniset.h>

namespace tuvo::regex_detail {

inline constexpr UChar32 kMaxCodePoint = 0x10FFFF;

// Case-insensitive matching compares canonical forms: the simple case folding with the
// u flag, otherwise the single-unit upper case that never maps non-ASCII onto ASCII, as
// ECMAScript's Canonicalize says. ICU's own caseless mode uses full folding (ß ~ "ss") and
// folds the Kelvin sign onto "k" also without u, so the translator resolves case itself.
//
// Returns every code point whose canonical form is the canonical form of a member.
[[nodiscard]] icu::UnicodeSet caseClosure(const icu::UnicodeSet &set, bool unicode);

}  // namespace tuvo::regex_detail
