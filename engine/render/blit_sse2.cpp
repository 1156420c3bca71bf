// The SSE2 row kernels of the blitters: the baseline every build may assume
// (the AVX2 and AVX-512 rows are in blit_simd.cpp). Bit-exact with the plain
// rules of blit.cpp; whole vectors only: the caller does the rest of a row.
#include <emmintrin.h>

#include "engine/render/blit_simd.h"

namespace {

// mask ? a : b, lane by lane.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

}  // namespace

// One row of BlitAlpha32 without back colour, not over-opaque (full alpha,
// or partial with e8): four pixels a step. The alpha words are spread over
// their pixel's channels by word shuffles of the unpacked source.
int Alpha32RowSse2(uint32_t* d, const uint32_t* s, int n, bool partial, uint32_t e8) {
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i cmask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i ev = _mm_set1_epi16(static_cast<short>(e8));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i sa = _mm_and_si128(sv, amask);
        const __m128i s_zero = _mm_cmpeq_epi32(sa, zero);
        if (_mm_movemask_epi8(s_zero) == 0xFFFF) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i da = _mm_and_si128(dv, amask);
        const __m128i d_zero = _mm_cmpeq_epi32(da, zero);
        const __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
        __m128i flo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF);
        __m128i fhi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF);
        if (partial) {
            flo = _mm_srli_epi16(_mm_mullo_epi16(flo, ev), 8);
            fhi = _mm_srli_epi16(_mm_mullo_epi16(fhi, ev), 8);
        }
        const __m128i rlo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(slo, flo), _mm_mullo_epi16(dlo, _mm_xor_si128(flo, k255))), 8);
        const __m128i rhi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(shi, fhi), _mm_mullo_epi16(dhi, _mm_xor_si128(fhi, k255))), 8);
        const __m128i mixed = _mm_and_si128(_mm_packus_epi16(rlo, rhi), cmask);
        const __m128i f24 = partial ? _mm_and_si128(_mm_packus_epi16(flo, fhi), amask) : sa;
        const __m128i blended = _mm_or_si128(mixed, _mm_max_epu8(da, f24));
        const __m128i onto_clear = partial ? _mm_or_si128(_mm_and_si128(sv, cmask), f24) : sv;
        __m128i out = Select(d_zero, onto_clear, blended);
        out = Select(s_zero, dv, out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    return i;
}

// Masked copy at full alpha: pixels with s.alpha 0 skipped, others copied.
int Masked32RowSse2(uint32_t* d, const uint32_t* s, int n) {
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i s_zero = _mm_cmpeq_epi32(_mm_and_si128(sv, amask), zero);
        const int m = _mm_movemask_epi8(s_zero);
        if (m == 0xFFFF) continue;
        if (m == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Select(s_zero, dv, sv));
    }
    return i;
}
