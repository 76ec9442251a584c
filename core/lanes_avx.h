// A running sum over the four lanes of an AVX vector, for kernels that form
// four addends at a time but must add them one by one in index order.
//
// Only for inclusion by files whose functions carry target("avx") or a
// superset of it (an AVX2 function may inline this).
#pragma once

#include <immintrin.h>

#define PIXTV_AVX __attribute__((target("avx")))

// s + v[0] + v[1] + v[2] + v[3], one lane at a time, left to right.
PIXTV_AVX inline double add_lanes_in_order(double s, __m256d v)
{
    const __m128d lo = _mm256_castpd256_pd128(v);
    const __m128d hi = _mm256_extractf128_pd(v, 1);
    s = s + _mm_cvtsd_f64(lo);
    s = s + _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
    s = s + _mm_cvtsd_f64(hi);
    s = s + _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
    return s;
}
