// Building blocks of the vectorised TV kernels, on lanes4: four TV terms
// of one column at a time, and the gradient chain of four pixels. A kernel
// source (core/kernel_target.h), which the TV sweeps build on.
//
// Every lane does the scalar operations of tv_term_at and tv_gradient_at
// (tv/tv_terms.h) in the same order, so the values are the same. What
// changes against the plain sweep is how a gradient entry is assembled. In
// the plain sweep, pixel p of column j receives, in this order, d_col of
// the term at p - M, d_row of the term at p - 1, then minus its own d_row
// and d_col, all starting from 0.0. The kernels evaluate that chain in one
// go:
//     g[p] = (((0.0 + c_left[p]) + r[p - 1]) - r[p]) - c[p],
// with 0.0 for a contribution that does not exist. Adding or subtracting
// that 0.0 never changes a value: 0.0 + x is never -0.0, and x - 0.0 == x.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_TV_TERMS_EACH_SET)
#define PIXTV_TV_TERMS_EACH_SET
#include <cstdint>

#include "tv/tv_terms.h"

#define PIXTV_KERNEL_SOURCE "tv/tv_terms_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {
using namespace PIXTV_LANES4_NS;

// The four terms based at u_col[0..3], with u_next the next column.
struct tv_terms4 {
    lanes4 mag;  // unclamped magnitudes, summed into tv
    lanes4 r;    // d_row / den
    lanes4 c;    // d_col / den
};

// The terms up to their divisions: differences, magnitude and denominator.
// A sweep may start the terms of one block and divide those of an earlier
// one in the same step, so that the divisions never wait for the square
// root just issued and the divider is kept busy.
struct tv_terms_started {
    lanes4 d_row, d_col, mag, den;
};

PIXTV_LANES4_INLINE tv_terms_started tv_terms_start(const double* u_col, const double* u_next,
                                                    lanes4 eps)
{
    tv_terms_started t;
    const lanes4 u = load4(u_col);
    t.d_row = load4(u_col + 1) - u;
    t.d_col = load4(u_next) - u;
    t.mag = sqrt4(t.d_row * t.d_row + t.d_col * t.d_col);
    t.den = select4(less4(t.mag, eps), eps, t.mag);
    return t;
}

PIXTV_LANES4_INLINE tv_terms4 tv_terms_divide(const tv_terms_started& t)
{
    return tv_terms4{t.mag, t.d_row / t.den, t.d_col / t.den};
}

PIXTV_LANES4_INLINE tv_terms4 tv_terms_at(const double* u_col, const double* u_next,
                                          lanes4 eps)
{
    return tv_terms_divide(tv_terms_start(u_col, u_next, eps));
}

// The final gradient of four pixels whose terms are t: left the
// contributions from the previous column (0.0 + d_col there), above the
// d_row of the terms one row up (shift_in4 of the block above and t.r).
PIXTV_LANES4_INLINE lanes4 tv_gradient4(lanes4 left, lanes4 above, const tv_terms4& t)
{
    return ((left + above) - t.r) - t.c;
}

// The row blocks 0 .. blocks - 1 of a column (u_col, next column u_col +
// M), block b at rows 4b .. 4b + 3: each block's terms are started one
// step before they are divided and handed to column.use(terms, first row),
// in block order. Two blocks per turn, so that no started terms are copied.
// `column` is a struct whose use() is always inlined.
template <typename Column>
PIXTV_LANES4_INLINE void terms_in_two_steps(const double* u_col, std::int32_t M,
                                            std::int32_t blocks, lanes4 eps, Column& column)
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

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
