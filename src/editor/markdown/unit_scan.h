#pragma once

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tuvo::markdown::detail {

// The first of text[from, n) that is one of `Units`, else n; eight units at a time where
// the processor can.
template <char16_t... Units>
[[nodiscard]] inline qsizetype findFirstOf(const char16_t *text, qsizetype from, qsizetype n) {
  qsizetype i = from;
#if defined(__SSE2__)
  for (; i + 8 <= n; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi16(chunk, _mm_set1_epi16(static_cast<short>(Units))))), ...);
    if (const int mask = _mm_movemask_epi8(hit); mask != 0)
      return i + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
  }
#endif
  for (; i < n; ++i)
    if (((text[i] == Units) || ...)) return i;
  return n;
}

}  // namespace tuvo::markdown::detail
