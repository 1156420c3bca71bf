// Row kernels of the blitters: SSE2, the baseline every build may assume
// (blit_sse2.cpp), and the wide-vector AVX2 and AVX-512 rows chosen at run
// time by CPUID (blit_simd.cpp), with the detection itself. The wide rows are
// only called when the processor and the system run them. No Windows header.
#pragma once

#include <cstdint>

// The best level this processor and system run: 1 SSE2, 2 AVX2, 3 AVX-512
// (F and BW). Detected once.
int BlitCpuLevel();

// One row of BlitAlpha32 without back colour and not over-opaque: for each
// pixel with f = s.alpha (full) or (s.alpha * e8) >> 8 (partial):
//   s.alpha 0: d unchanged; d.alpha 0: d = s.rgb | f << 24;
//   else d.c = (s.c * f + d.c * (255 - f)) >> 8, d.alpha = max(d.alpha, f).
// Each does whole vectors only and returns how many pixels it did (a
// multiple of 4, 8 or 16); the caller does the rest.
int Alpha32RowSse2(uint32_t* d, const uint32_t* s, int n, bool partial, uint32_t e8);
int Alpha32RowAvx2(uint32_t* d, const uint32_t* s, int n, bool partial, uint32_t e8);
int Alpha32RowAvx512(uint32_t* d, const uint32_t* s, int n, bool partial, uint32_t e8);

// One row of the masked copy at full alpha: pixels of s.alpha 0 skipped,
// the others copied. Whole vectors only, as above.
int Masked32RowSse2(uint32_t* d, const uint32_t* s, int n);
int Masked32RowAvx2(uint32_t* d, const uint32_t* s, int n);
int Masked32RowAvx512(uint32_t* d, const uint32_t* s, int n);
