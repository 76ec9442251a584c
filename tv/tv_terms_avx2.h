// AVX2 building blocks shared by the vectorised TV kernels: four TV terms of
// one column at a time, and in-order accumulation of vector lanes
// (add_lanes_in_order from core/lanes_avx.h, and four chains side by side).
//
// Every lane does the scalar operations of the plain sweep (subtract,
// square, add, sqrt, compare, divide: all exactly rounded in AVX2 as in
// scalar code), so the values are the same. What changes is how a gradient
// entry is assembled. In the plain sweep, pixel p of column j receives, in
// this order, d_col of the term at p - M, d_row of the term at p - 1, then
// minus its own d_row and d_col, all starting from 0.0. Here the same chain
// is evaluated in one go:
//     g[p] = (((0.0 + c_left[p]) + r[p - 1]) - r[p]) - c[p],
// with 0.0 for a contribution that does not exist. Adding or subtracting
// that 0.0 never changes a value: 0.0 + x is never -0.0, and x - 0.0 == x.
//
// Only for inclusion by files whose functions carry target("avx2").
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "core/lanes_avx.h"

#define PIXTV_AVX2 __attribute__((target("avx2")))

// The four terms based at u_col[0..3], with u_next the next column.
struct tv_terms4 {
    __m256d mag;  // unclamped magnitudes, summed into tv
    __m256d r;    // d_row / den
    __m256d c;    // d_col / den
};

// The terms up to their divisions: differences, magnitude and denominator.
// A sweep may start the terms of one block and divide those of an earlier
// one in the same step, so that the divisions never wait for the square
// root just issued and the divider is kept busy.
struct tv_terms_started {
    __m256d d_row, d_col, mag, den;
};

PIXTV_AVX2 inline tv_terms_started tv_terms_start(const double* u_col, const double* u_next,
                                                  __m256d eps)
{
    tv_terms_started t;
    const __m256d u = _mm256_loadu_pd(u_col);
    t.d_row = _mm256_sub_pd(_mm256_loadu_pd(u_col + 1), u);
    t.d_col = _mm256_sub_pd(_mm256_loadu_pd(u_next), u);
    t.mag = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(t.d_row, t.d_row),
                                         _mm256_mul_pd(t.d_col, t.d_col)));
    // den = eps where mag < eps (ordered: false for NaN), else mag.
    const __m256d below = _mm256_cmp_pd(t.mag, eps, _CMP_LT_OQ);
    t.den = _mm256_blendv_pd(t.mag, eps, below);
    return t;
}

PIXTV_AVX2 inline tv_terms4 tv_terms_divide(const tv_terms_started& t)
{
    return tv_terms4{t.mag, _mm256_div_pd(t.d_row, t.den), _mm256_div_pd(t.d_col, t.den)};
}

PIXTV_AVX2 inline tv_terms4 tv_terms_at(const double* u_col, const double* u_next,
                                        __m256d eps)
{
    return tv_terms_divide(tv_terms_start(u_col, u_next, eps));
}

// The row blocks 0 .. blocks - 1 of a column (u_col, next column u_col +
// M), block b at rows 4b .. 4b + 3: each block's terms are started one
// step before they are divided and handed to column.use(terms, first row),
// in block order. Two blocks per turn, so that no started terms are copied.
// `column` is a struct whose use() is always inlined: a lambda would lose
// this function's target.
template <typename Column>
PIXTV_AVX2 inline __attribute__((always_inline)) void
terms_in_two_steps(const double* u_col, std::int32_t M, std::int32_t blocks, __m256d eps,
                   Column& column)
{
    if (blocks <= 0)
        return;
    const double* u_next = u_col + M;
    tv_terms_started started = tv_terms_start(u_col, u_next, eps);
    std::int32_t b = 1;
    for (; b + 1 < blocks; b += 2) {
        const tv_terms_started odd = tv_terms_start(u_col + 4 * b, u_next + 4 * b, eps);
        column.use(tv_terms_divide(started), 4 * (b - 1));
        started = tv_terms_start(u_col + 4 * (b + 1), u_next + 4 * (b + 1), eps);
        column.use(tv_terms_divide(odd), 4 * b);
    }
    if (b < blocks) {
        const tv_terms_started odd = tv_terms_start(u_col + 4 * b, u_next + 4 * b, eps);
        column.use(tv_terms_divide(started), 4 * (b - 1));
        started = odd;
    }
    column.use(tv_terms_divide(started), 4 * (blocks - 1));
}

// (prev[3], cur[0], cur[1], cur[2]): the d_row of the term one row above.
PIXTV_AVX2 inline __m256d shift_in_row_above(__m256d prev, __m256d cur)
{
    const __m256d mid = _mm256_permute2f128_pd(prev, cur, 0x21);  // prev[2..3], cur[0..1]
    return _mm256_shuffle_pd(mid, cur, 0x5);
}

// The final gradient of four pixels whose terms are t, left the
// contributions from the previous column (0.0 + d_col there), above the
// d_row of the terms one row up.
PIXTV_AVX2 inline __m256d tv_gradient(__m256d left, __m256d above, const tv_terms4& t)
{
    return _mm256_sub_pd(_mm256_sub_pd(_mm256_add_pd(left, above), t.r), t.c);
}

PIXTV_AVX2 inline double last_lane(__m256d v)
{
    const __m128d hi = _mm256_extractf128_pd(v, 1);
    return _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
}

// Four chains advanced side by side as the lanes of one vector: the
// addends a, b, c, d of four entries are transposed so that vector e holds
// entry e's addend of each chain, (a[e], b[e], c[e], d[e]), and adding
// e = 0 .. 3 in turn keeps every chain in index order.
struct four_entries {
    __m256d e0, e1, e2, e3;
};

PIXTV_AVX2 inline four_entries transpose(__m256d a, __m256d b, __m256d c, __m256d d)
{
    const __m256d lo_ab = _mm256_unpacklo_pd(a, b);  // a0 b0 a2 b2
    const __m256d hi_ab = _mm256_unpackhi_pd(a, b);  // a1 b1 a3 b3
    const __m256d lo_cd = _mm256_unpacklo_pd(c, d);  // c0 d0 c2 d2
    const __m256d hi_cd = _mm256_unpackhi_pd(c, d);  // c1 d1 c3 d3
    return four_entries{_mm256_permute2f128_pd(lo_ab, lo_cd, 0x20),
                        _mm256_permute2f128_pd(hi_ab, hi_cd, 0x20),
                        _mm256_permute2f128_pd(lo_ab, lo_cd, 0x31),
                        _mm256_permute2f128_pd(hi_ab, hi_cd, 0x31)};
}

PIXTV_AVX2 inline __m256d add_in_order(__m256d quad, const four_entries& e)
{
    quad = _mm256_add_pd(quad, e.e0);
    quad = _mm256_add_pd(quad, e.e1);
    quad = _mm256_add_pd(quad, e.e2);
    return _mm256_add_pd(quad, e.e3);
}
