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

__attribute__((target("avx2"))) int Alpha32RowAvx2(uint32_t* d, const uint32_t* s, int n, bool partial,
                                                   uint32_t e8) {
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k80 = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i kff = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i bias = _mm256_set1_epi16(32640);
    const __m256i ev = _mm256_set1_epi32(static_cast<int>(e8));
    // Byte 0 of each 32-bit lane to all four bytes of it.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4,
                                            4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i sa = _mm256_srli_epi32(sv, 24);
        const __m256i s_zero = _mm256_cmpeq_epi32(sa, zero);
        if (_mm256_movemask_epi8(s_zero) == -1) continue;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i da = _mm256_and_si256(dv, amask);
        const __m256i d_zero = _mm256_cmpeq_epi32(da, zero);
        const __m256i f = partial ? _mm256_srli_epi32(_mm256_mullo_epi16(sa, ev), 8) : sa;
        const __m256i fb = _mm256_shuffle_epi8(f, spread);
        const __m256i nb = _mm256_xor_si256(fb, kff);
        const __m256i sx = _mm256_xor_si256(sv, k80), dx = _mm256_xor_si256(dv, k80);
        const __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(fb, nb), _mm256_unpacklo_epi8(sx, dx));
        const __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(fb, nb), _mm256_unpackhi_epi8(sx, dx));
        const __m256i mixed = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, bias), 8),
                                                  _mm256_srli_epi16(_mm256_add_epi16(hi, bias), 8));
        const __m256i f24 = _mm256_slli_epi32(f, 24);
        const __m256i alpha = _mm256_max_epu8(da, f24);
        const __m256i blended = _mm256_blendv_epi8(mixed, alpha, amask);
        const __m256i onto = partial ? _mm256_blendv_epi8(sv, f24, amask) : sv;
        __m256i out = _mm256_blendv_epi8(blended, onto, d_zero);
        out = _mm256_blendv_epi8(out, dv, s_zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    return i;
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
