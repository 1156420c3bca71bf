#include "engine/render/blit_simd.h"

#include <cpuid.h>
#include <immintrin.h>

// The channel mix (s.c * f + d.c * (255 - f)) >> 8 is done with one
// multiply-add of unsigned weights (f, 255 - f) by signed bytes: the
// pixel bytes are moved down by 128, so the pair sums
// f * (s - 128) + (255 - f) * (d - 128) == f * s + (255 - f) * d - 32640 lie in
// [-32640, 32385] and never saturate; adding 32640 back (modulo 2^16) gives
// the exact sum in [0, 65025], shifted right by 8 as an unsigned word.
// (MinGW keeps the stack 16-byte aligned only: this file is assembled with
// every aligned vector move encoded unaligned, see engine/CMakeLists.txt.)

namespace {

int Detect() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 1;
    const bool osxsave = (c & (1u << 27)) != 0, avx = (c & (1u << 28)) != 0;
    if (!osxsave || !avx) return 1;
    unsigned xlo = 0, xhi = 0;
    __asm__ volatile("xgetbv" : "=a"(xlo), "=d"(xhi) : "c"(0));
    if ((xlo & 0x6u) != 0x6u) return 1;  // the system keeps no YMM state
    if (__get_cpuid_max(0, nullptr) < 7) return 1;
    __cpuid_count(7, 0, a, b, c, d);
    const bool avx2 = (b & (1u << 5)) != 0;
    const bool avx512 = (b & (1u << 16)) != 0 && (b & (1u << 30)) != 0;  // F and BW
    if (!avx2) return 1;
    if (avx512 && (xlo & 0xE6u) == 0xE6u) return 3;  // opmask and ZMM state kept too
    return 2;
}

}  // namespace

int BlitCpuLevel() {
    static const int level = Detect();
    return level;
}

// Eight pixels a step, the rules of Alpha32RowSse2: whole vectors of s.alpha
// 0 skipped, of s.alpha 255 at full alpha taken as s.c - 1 but for 0, the
// alpha byte max(d.alpha, f) put in place of the mix's alpha lane, clear
// destination pixels looked for only when not every d.alpha is 255.
namespace {

template <bool kPartial>
__attribute__((target("avx2"))) int Alpha32RowAvx2T(uint32_t* d, const uint32_t* s, int n, uint32_t e8) {
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k80 = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i hi8 = _mm256_set1_epi16(static_cast<short>(0xFF00));
    const __m256i bias = _mm256_set1_epi16(32640);
    // The weight byte of pixels 0, 1 (and 2, 3) of each half, eight times each:
    // s.alpha (byte 3) at full alpha, f (byte 0 of the product) at partial.
    constexpr char b = kPartial ? 0 : 3;
    const __m256i spread_lo =
        _mm256_setr_epi8(b, b, b, b, b, b, b, b, b + 4, b + 4, b + 4, b + 4, b + 4, b + 4, b + 4, b + 4, b, b,
                         b, b, b, b, b, b, b + 4, b + 4, b + 4, b + 4, b + 4, b + 4, b + 4, b + 4);
    const __m256i spread_hi =
        _mm256_setr_epi8(b + 8, b + 8, b + 8, b + 8, b + 8, b + 8, b + 8, b + 8, b + 12, b + 12, b + 12,
                         b + 12, b + 12, b + 12, b + 12, b + 12, b + 8, b + 8, b + 8, b + 8, b + 8, b + 8,
                         b + 8, b + 8, b + 12, b + 12, b + 12, b + 12, b + 12, b + 12, b + 12, b + 12);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(sv, amask)) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i out, onto;
        if (!kPartial && _mm256_testc_si256(sv, amask)) {
            out = _mm256_subs_epu8(sv, _mm256_set1_epi32(0x00010101));
            onto = sv;
        } else {
            const __m256i f =
                kPartial ? _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(sv, 24),
                                                                _mm256_set1_epi32(static_cast<int>(e8))),
                                             8)
                         : sv;
            // s with alpha f: the alpha lane then mixes f and d.alpha.
            onto = kPartial ? _mm256_or_si256(_mm256_andnot_si256(amask, sv), _mm256_slli_epi32(f, 24)) : sv;
            // Byte pairs (f, 255 - f) for the byte pairs (s.c, d.c) below.
            const __m256i wlo = _mm256_xor_si256(_mm256_shuffle_epi8(f, spread_lo), hi8);
            const __m256i whi = _mm256_xor_si256(_mm256_shuffle_epi8(f, spread_hi), hi8);
            const __m256i sx = _mm256_xor_si256(onto, k80), dx = _mm256_xor_si256(dv, k80);
            const __m256i lo = _mm256_maddubs_epi16(wlo, _mm256_unpacklo_epi8(sx, dx));
            const __m256i hi = _mm256_maddubs_epi16(whi, _mm256_unpackhi_epi8(sx, dx));
            const __m256i mixed = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, bias), 8),
                                                      _mm256_srli_epi16(_mm256_add_epi16(hi, bias), 8));
            out = _mm256_blendv_epi8(mixed, _mm256_max_epu8(onto, dv), amask);
        }
        if (!_mm256_testc_si256(dv, amask)) {
            // Onto a clear pixel: s with alpha f (s itself at full alpha).
            out = _mm256_blendv_epi8(out, onto, _mm256_cmpeq_epi32(_mm256_and_si256(dv, amask), zero));
        }
        const __m256i s_zero = _mm256_cmpeq_epi32(_mm256_and_si256(sv, amask), zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(out, dv, s_zero));
    }
    return i;
}

}  // namespace

__attribute__((target("avx2"))) int Alpha32RowAvx2(uint32_t* d, const uint32_t* s, int n, bool partial,
                                                   uint32_t e8) {
    return partial ? Alpha32RowAvx2T<true>(d, s, n, e8) : Alpha32RowAvx2T<false>(d, s, n, e8);
}

__attribute__((target("avx512f,avx512bw"))) int Alpha32RowAvx512(uint32_t* d, const uint32_t* s, int n,
                                                                 bool partial, uint32_t e8) {
    const __m512i amask = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i k80 = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i kff = _mm512_set1_epi8(static_cast<char>(0xFF));
    const __m512i bias = _mm512_set1_epi16(32640);
    const __m512i ev = _mm512_set1_epi32(static_cast<int>(e8));
    const __m512i spread =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
    const __mmask64 alpha_bytes = 0x8888888888888888ull;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i sv = _mm512_loadu_si512(s + i);
        const __m512i sa = _mm512_srli_epi32(sv, 24);
        const __mmask16 drawn = _mm512_test_epi32_mask(sv, amask);  // s.alpha != 0
        if (drawn == 0) continue;
        const __m512i dv = _mm512_loadu_si512(d + i);
        const __mmask16 d_zero = _mm512_testn_epi32_mask(dv, amask);
        const __m512i f = partial ? _mm512_srli_epi32(_mm512_mullo_epi16(sa, ev), 8) : sa;
        const __m512i fb = _mm512_shuffle_epi8(f, spread);
        const __m512i nb = _mm512_xor_si512(fb, kff);
        const __m512i sx = _mm512_xor_si512(sv, k80), dx = _mm512_xor_si512(dv, k80);
        const __m512i lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(fb, nb), _mm512_unpacklo_epi8(sx, dx));
        const __m512i hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(fb, nb), _mm512_unpackhi_epi8(sx, dx));
        const __m512i mixed = _mm512_packus_epi16(_mm512_srli_epi16(_mm512_add_epi16(lo, bias), 8),
                                                  _mm512_srli_epi16(_mm512_add_epi16(hi, bias), 8));
        const __m512i f24 = _mm512_slli_epi32(f, 24);
        const __m512i alpha = _mm512_max_epu8(_mm512_and_si512(dv, amask), f24);
        const __m512i blended = _mm512_mask_blend_epi8(alpha_bytes, mixed, alpha);
        const __m512i onto = partial ? _mm512_mask_blend_epi8(alpha_bytes, sv, f24) : sv;
        const __m512i out = _mm512_mask_blend_epi32(d_zero, blended, onto);
        _mm512_mask_storeu_epi32(d + i, drawn, out);
    }
    return i;
}

__attribute__((target("avx2"))) int Masked32RowAvx2(uint32_t* d, const uint32_t* s, int n) {
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i s_zero = _mm256_cmpeq_epi32(_mm256_and_si256(sv, amask), zero);
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(sv, dv, s_zero));
    }
    return i;
}

__attribute__((target("avx512f"))) int Masked32RowAvx512(uint32_t* d, const uint32_t* s, int n) {
    const __m512i amask = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i sv = _mm512_loadu_si512(s + i);
        _mm512_mask_storeu_epi32(d + i, _mm512_test_epi32_mask(sv, amask), sv);
    }
    return i;
}
