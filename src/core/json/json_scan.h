#pragma once

// Block scans over UTF-16 shared by the parser and the encoder: almost all of a JSON text is
// plain string content, so finding its end eight units at a time is where the time goes.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tuvo::json::scan {

enum Stop : unsigned {
  kStopSurrogates = 1,  // also stop at U+D800–U+DFFF
  kStopNonAscii = 2,    // also stop at U+0080 and above
};

[[nodiscard]] constexpr bool isStop(char16_t c, unsigned stops) noexcept {
  return c < 0x20 || c == u'"' || c == u'\\' || ((stops & kStopSurrogates) && (c & 0xF800) == 0xD800) ||
         ((stops & kStopNonAscii) && c >= 0x80);
}

// The first unit in [p, end) that is a control, a quote, a backslash or one of `stops`.
template <unsigned stops>
[[nodiscard]] inline const char16_t *skipPlain(const char16_t *p, const char16_t *end) noexcept {
#if defined(__SSE2__)
  const __m128i below20 = _mm_set1_epi16(0x1F);
  const __m128i quote = _mm_set1_epi16(0x22);
  const __m128i backslash = _mm_set1_epi16(0x5C);
  const __m128i surrogateMask = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  const __m128i asciiMax = _mm_set1_epi16(0x7F);
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i hit = _mm_cmpeq_epi16(_mm_subs_epu16(v, below20), zero);
    hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, quote));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, backslash));
    if constexpr ((stops & kStopSurrogates) != 0) {
      hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_and_si128(v, surrogateMask), surrogate));
    }
    if constexpr ((stops & kStopNonAscii) != 0) {
      hit = _mm_or_si128(hit, _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, asciiMax), zero),
                                            _mm_cmpeq_epi16(zero, zero)));
    }
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return p + __builtin_ctz(mask) / 2;
    p += 8;
  }
#endif
  while (p < end && !isStop(*p, stops)) ++p;
  return p;
}

}  // namespace tuvo::json::scan
