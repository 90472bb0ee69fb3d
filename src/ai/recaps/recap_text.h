#pragma once

// Small text operations the recap answer, record, material and story share.
#include <QString>
#include <QStringView>

namespace tuvo {

// Controls, zero-width characters and direction marks, embeddings, overrides and isolates.
[[nodiscard]] constexpr bool isRecapInvisible(char16_t c) noexcept {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}
// Invisible characters (controls, zero-width and direction marks) as blanks, white-space
// runs as one blank, both ends trimmed.
[[nodiscard]] QString normalizeRecapWhitespace(QStringView text);
// At most `maximum` units: a longer text is cut at a late blank when there is one and ends
// in "…". The cut never keeps the first half of a surrogate pair.
[[nodiscard]] QString clipRecapText(QStringView text, qsizetype maximum);
// Whole user-perceived characters while the UTF-8 form stays within `maxBytes`.
[[nodiscard]] QString cutUtf8Graphemes(QStringView text, qsizetype maxBytes);
// A topic name or tag as a key: cut to 40 bytes of UTF-8, lower-cased.
[[nodiscard]] QString recapTagKey(QStringView name);
inline constexpr qsizetype kRecapNameBytes = 40;
// At most `units` units, never ending on the first half of a surrogate pair.
[[nodiscard]] QString cutWhole(QStringView text, qsizetype units);
// Whether `needle` stands in `haystack` with no letter or digit right before or after it.
[[nodiscard]] bool containsWholeWord(QStringView haystack, QStringView needle);

}  // namespace tuvo
