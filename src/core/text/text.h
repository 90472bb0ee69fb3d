#pragma once

#include <QString>
#include <QStringView>

namespace tuvo::text {

// The white-space set of the conventions: tab, LF, VT, FF, CR, space, U+0085, U+00A0,
// U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
// QChar::isSpace differs (it leaves out U+FEFF), so everything uses this one.
[[nodiscard]] constexpr bool isWhiteSpace(char16_t c) noexcept {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The same set as the body of a regex character class (no brackets), for the regex layer.
inline constexpr char16_t kWhiteSpaceClassBody[] =
    u"\\t\\n\\u000B\\f\\r \\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF";

[[nodiscard]] bool isBlank(QStringView s) noexcept;
[[nodiscard]] QString trim(QStringView s);
[[nodiscard]] QString trimStart(QStringView s);
[[nodiscard]] QString trimEnd(QStringView s);
// Every run of white space one blank, the ends trimmed.
[[nodiscard]] QString collapseWhiteSpace(QStringView s);

// Code points, counting a well-formed surrogate pair as one and a lone surrogate as one.
[[nodiscard]] qsizetype codePointCount(QStringView s) noexcept;

// The longest prefix of at most `maxUnits` UTF-16 units that does not end between the
// two halves of a surrogate pair.
[[nodiscard]] QStringView cutUnits(QStringView s, qsizetype maxUnits) noexcept;

// The prefix holding at most `maxCodePoints` code points.
[[nodiscard]] QStringView cutCodePoints(QStringView s, qsizetype maxCodePoints) noexcept;

// Moves `index` back by one unit when it points at the low half of a pair, so that a
// cut at the returned index keeps the pair whole.
[[nodiscard]] qsizetype snapToCodePoint(QStringView s, qsizetype index) noexcept;

// True when `index` falls between a high and a low surrogate of one pair.
[[nodiscard]] bool splitsSurrogatePair(QStringView s, qsizetype index) noexcept;

// Code point at `index` (a lone surrogate yields itself) and its length in units.
struct CodePointAt {
  char32_t codePoint;
  int units;
};
[[nodiscard]] CodePointAt codePointAt(QStringView s, qsizetype index) noexcept;

// Offset in UTF-16 units of the `codePoints`-th code point (clamped to the end).
[[nodiscard]] qsizetype unitOffsetOfCodePoint(QStringView s, qsizetype codePoints) noexcept;

// Replaces lone surrogates by U+FFFD, keeping the length in units, for libraries that
// reject ill-formed UTF-16.
[[nodiscard]] QString withLoneSurrogatesReplaced(QStringView s);

[[nodiscard]] bool hasLoneSurrogate(QStringView s) noexcept;

}  // namespace tuvo::text
