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

// One row of BlitAlpha32 without back colour, not over-opaque (full alpha,
// or partial with e8): four pixels a step. The channels are mixed in 16-bit
// lanes, blue and red in the even bytes' words, green (and alpha) in the odd
// ones, each lane weighted by its pixel's f and 255 - f:
//   (s.c * f + d.c * (255 - f)) >> 8
// s.alpha, moved down by one byte, sits in the odd word of each pixel: two
// word shuffles copy it to both words. A pixel of s.alpha 0 takes the
// weights 0 and 256, which give d back unchanged. The alpha byte is
// max(d.alpha, f), from a byte maximum.
// Whole vectors of s.alpha 0 are skipped; at full alpha, whole vectors of
// s.alpha 255 take (s.c * 255) >> 8, which is s.c - 1 but for 0.
template <bool kPartial>
int Alpha32Row(uint32_t* d, const uint32_t* s, int n, uint32_t e8) {
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i gmask = _mm_set1_epi32(0x0000FF00);
    const __m128i lo8 = _mm_set1_epi16(0x00FF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i e8w = _mm_set1_epi16(static_cast<short>(e8));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i so = _mm_srli_epi16(sv, 8);                                     // g, alpha
        const __m128i aw = _mm_shufflehi_epi16(_mm_shufflelo_epi16(so, 0xF5), 0xF5);  // alpha, alpha
        const __m128i s_zero = _mm_cmpeq_epi16(aw, zero);
        if (_mm_movemask_epi8(s_zero) == 0xFFFF) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // (s.alpha * e8) >> 8 stays below 2^16: e8 is at most 256
        const __m128i fw = kPartial ? _mm_srli_epi16(_mm_mullo_epi16(aw, e8w), 8) : aw;
        __m128i out;
        if (!kPartial && _mm_movemask_epi8(_mm_cmpeq_epi16(aw, lo8)) == 0xFFFF) {
            out = _mm_subs_epu8(sv, _mm_set1_epi32(0x00010101));
        } else {
            const __m128i nw = _mm_sub_epi16(_mm_xor_si128(fw, lo8), s_zero);
            const __m128i even = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(sv, lo8), fw),
                                               _mm_mullo_epi16(_mm_and_si128(dv, lo8), nw));
            const __m128i odd =
                _mm_add_epi16(_mm_mullo_epi16(so, fw), _mm_mullo_epi16(_mm_srli_epi16(dv, 8), nw));
            const __m128i alpha = _mm_max_epu8(kPartial ? _mm_slli_epi32(fw, 24) : sv, dv);
            out = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(even, 8), _mm_and_si128(odd, gmask)),
                               _mm_and_si128(alpha, amask));
        }
        // Onto a clear pixel: s with alpha f (s itself at full alpha). Chosen
        // without a branch: one on d's own load stalls a row coming from memory.
        const __m128i onto =
            kPartial ? _mm_or_si128(_mm_andnot_si128(amask, sv), _mm_slli_epi32(fw, 24)) : sv;
        const __m128i d_zero = _mm_cmpeq_epi32(_mm_and_si128(dv, amask), zero);
        out = Select(_mm_andnot_si128(s_zero, d_zero), onto, out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    return i;
}

}  // namespace

int Alpha32RowSse2(uint32_t* d, const uint32_t* s, int n, bool partial, uint32_t e8) {
    return partial ? Alpha32Row<true>(d, s, n, e8) : Alpha32Row<false>(d, s, n, e8);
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
