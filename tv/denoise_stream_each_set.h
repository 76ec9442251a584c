// The denoising sweep of an image with TV terms, on lanes4: one column per
// step, with the pending blend as a stream ahead of the terms. A kernel
// source (core/kernel_target.h).
//
// Step j of a sweep, row block by row block, forms the terms of column j
// (they read u of columns j and j + 1) and finishes column j: its
// gradient, tmp, acc and all five sums. The pending blend runs ahead of it
// as a stream over the pixels (see blend_lead). The gradient of a pixel
// takes d_col / den of the term to its left from a buffer of one column,
// which the same step then overwrites with column j's, and the d_row / den
// of the term above from the previous row block in a register. So u, f,
// tmp and acc are touched in little more than two columns (j and j + 1),
// and the data of one step are still in cache for the next. The terms of a
// row block are finished a few blocks later (see `lag`), so that the slow
// square roots and divisions overlap the in-order sums of earlier blocks.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_DENOISE_STREAM_EACH_SET)
#define PIXTV_DENOISE_STREAM_EACH_SET
#include <cstddef>
#include <cstdint>

#include "tv/denoise_parts_each_set.h"
#include "tv/tv_terms_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/denoise_stream_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
namespace {

// The terms of a row block are started (up to the square root) in one step,
// divided in the next, and go through a small ring to be finished `lag`
// blocks after they were started, so that neither the divisions nor the
// in-order sums of a block wait for the square roots of the same block.
// Three blocks measured best: more leave more of each column's start and
// end without overlap.
constexpr std::int32_t lag = 3;
constexpr std::int32_t ring_blocks = 8;  // a power of two above lag + 1

struct term_ring {
    alignas(32) double mag[4 * ring_blocks];
    alignas(32) double r[4 * ring_blocks];
    alignas(32) double c[4 * ring_blocks];
};

// The pending blend runs as one stream over the pixels in storage order,
// `blend_lead` pixels ahead of the terms that read its results, so that
// the loads of f, tmp and acc it starts have time to arrive before anything
// waits for them. It may run into later columns: their tmp and acc still
// hold the previous iteration's values until those columns are finished.
constexpr std::ptrdiff_t blend_lead = 64;

// Blends u up to pixel `end` (exclusive) from `cursor` on.
PIXTV_LANES4_INLINE void blend_upto(const sweep_args& a, const sweep_consts& k4,
                                    std::ptrdiff_t& cursor, std::ptrdiff_t end)
{
    for (; cursor + 4 <= end; cursor += 4)
        store4(a.u + cursor, blend4(a.f + cursor, a.tmp + cursor, a.acc + cursor, k4));
    for (; cursor < end; ++cursor)
        a.u[cursor] = denoise_blended(a.f[cursor], a.tmp[cursor], a.acc[cursor], a.blend);
}

// Terms t into ring slot `slot`.
PIXTV_LANES4_INLINE void store_terms(term_ring& ring, std::int32_t slot, const tv_terms4& t)
{
    store4(ring.mag + 4 * slot, t.mag);
    store4(ring.r + 4 * slot, t.r);
    store4(ring.c + 4 * slot, t.c);
}

// The four terms based at rows k .. k + 3 of column j, whose row k + 3 is
// the column's last row, into ring slot `slot`. That row is no term base:
// its lane of the terms becomes 0.0, which the sums and the gradient then
// take as "no contribution" (0.0 added to tv, a sum of non-negative
// magnitudes that starts at +0.0, leaves it unchanged).
PIXTV_LANES4_INLINE void last_terms_block(const sweep_args& a, const sweep_consts& k4,
                                          std::ptrdiff_t here, std::int32_t k, term_ring& ring,
                                          std::int32_t slot)
{
    tv_terms4 t = tv_terms_at(a.u + here + k, a.u + here + a.M + k, k4.eps);
    const mask4 term_base = less4(set4(0.0, 1.0, 2.0, 3.0), splat4(3.0));
    const lanes4 zero = zero4();
    t.mag = select4(term_base, t.mag, zero);
    t.r = select4(term_base, t.r, zero);
    t.c = select4(term_base, t.c, zero);
    store_terms(ring, slot, t);
}

// Rows k .. k + 3 of column j once their terms are in ring slot `slot`:
// tv, the gradient (r_prev: d_row / den of the block above, updated), tmp,
// acc and the four sums; c_left of these rows takes column j's d_col / den.
PIXTV_LANES4_INLINE void finish_block(const sweep_args& a, const sweep_consts& k4,
                                      std::ptrdiff_t here, std::int32_t k, double* c_left,
                                      const term_ring& ring, std::int32_t slot,
                                      lanes4& r_prev, chains& s)
{
    const tv_terms4 t{load4(ring.mag + 4 * slot), load4(ring.r + 4 * slot),
                      load4(ring.c + 4 * slot)};
    const lanes4 left = zero4() + load4(c_left + k);
    const lanes4 u0 = load4(a.u + here + k);
    const lanes4 fv = load4(a.f + here + k);
    const lanes4 acc_old = load4(a.acc + here + k);
    s.tv = add_lanes_in_order(s.tv, t.mag);
    const lanes4 g = tv_gradient4(left, shift_in4(r_prev, t.r), t);
    r_prev = t.r;
    store4(c_left + k, t.c);
    finish4(g, u0, fv, acc_old, a.tmp + here + k, a.acc + here + k, k4, s);
}

// Step j. Blend: the blend stream (at `cursor`) moves on with the step and
// has done column j + 1 when the terms read it. Terms: column j has terms
// (j <= N - 2); the last column only receives from its left.
// c_left holds d_col / den of column j - 1's terms (0.0 in its last row,
// and everywhere for column -1); with Terms each row is read, then
// overwritten by column j's.
template <bool Blend, bool Terms>
void column_step(const sweep_args& a, const sweep_consts& k4, std::int32_t j, double* c_left,
                 std::ptrdiff_t& cursor, chains& s)
{
    const std::int32_t M = a.M;
    const std::ptrdiff_t here = static_cast<std::ptrdiff_t>(j) * M;
    const std::ptrdiff_t next = here + M;
    const double* uj = a.u + here;
    const double* fj = a.f + here;
    double* tmpj = a.tmp + here;
    double* accj = a.acc + here;
    const lanes4 zero = zero4();

    std::int32_t k = 0;
    lanes4 r_prev = zero;  // d_row / den of the previous row block
    if (Terms) {
        // Blocks whose four rows are all term bases; when M is a multiple of
        // 4 the last block, which holds the last row, is done in vector code
        // too.
        const std::int32_t blocks = (M - 1) / 4;
        const bool last_block = M % 4 == 0;
        const std::int32_t all_blocks = blocks + (last_block ? 1 : 0);
        term_ring ring;
        if (Blend)
            blend_upto(a, k4, cursor, next + blend_lead < a.n ? next + blend_lead : a.n);
        tv_terms_started started{};  // block b - 1's, to be divided in step b
        for (std::int32_t b = 0; b < blocks; ++b) {
            if (Blend && cursor + 4 <= a.n) {
                store4(a.u + cursor, blend4(a.f + cursor, a.tmp + cursor, a.acc + cursor, k4));
                cursor += 4;
            }
            const tv_terms_started now = tv_terms_start(uj + 4 * b, uj + M + 4 * b, k4.eps);
            if (b > 0)
                store_terms(ring, (b - 1) % ring_blocks, tv_terms_divide(started));
            started = now;
            if (b >= lag) {
                const std::int32_t d = b - lag;
                finish_block(a, k4, here, 4 * d, c_left, ring, d % ring_blocks, r_prev, s);
            }
        }
        if (blocks > 0)
            store_terms(ring, (blocks - 1) % ring_blocks, tv_terms_divide(started));
        // Near the end of the image the stream has run out of whole blocks.
        if (Blend)
            blend_upto(a, k4, cursor, next + M);
        if (last_block)
            last_terms_block(a, k4, here, 4 * blocks, ring, blocks % ring_blocks);
        for (std::int32_t d = blocks > lag ? blocks - lag : 0; d < all_blocks; ++d)
            finish_block(a, k4, here, 4 * d, c_left, ring, d % ring_blocks, r_prev, s);
        k = 4 * all_blocks;
    } else {
        // No terms: the gradient is what the left term gives, as
        // ((left + 0.0) - 0.0) - 0.0 == left.
        for (; k + 4 <= M; k += 4) {
            const lanes4 g = zero + load4(c_left + k);
            finish4(g, load4(uj + k), load4(fj + k), load4(accj + k), tmpj + k, accj + k, k4, s);
        }
    }
    double above = lane(r_prev, 3);
    for (; k < M; ++k) {
        const double left = 0.0 + c_left[k];
        double r = 0.0, c = 0.0;
        if (Terms) {
            if (k + 1 < M) {
                double mag;
                tv_term_at(uj + k, uj + M + k, a.eps, mag, r, c);
                s.tv = s.tv + mag;
            }
            c_left[k] = c;
        }
        const double g = tv_gradient_at(left, above, r, c);
        above = r;
        finish1(g, uj[k], fj[k], tmpj[k], accj[k], a.L, a.neg_L, a.a_i, s);
    }
}

// `c_left` holds M doubles.
template <bool Blend>
PIXTV_KERNEL_NOINLINE void column_sweep(const sweep_args& args, const sweep_consts& consts, std::int32_t N,
                  double* c_left, chains& sums)
{
    // Local copies: stores into u, tmp and acc could otherwise alias the
    // caller's objects and force every read of them, and every add of the
    // chains, through memory.
    const sweep_args a = args;
    const sweep_consts k4 = consts;
    chains s = sums;

    const std::int32_t M = a.M;
    // Column -1 has no terms: the first column gets nothing from its left.
    for (std::int32_t q = 0; q < M; ++q)
        c_left[q] = 0.0;
    std::ptrdiff_t cursor = 0;  // u is blended up to here
    if (Blend)
        blend_upto(a, k4, cursor, M);
    for (std::int32_t j = 0; j + 1 < N; ++j)
        column_step<Blend, true>(a, k4, j, c_left, cursor, s);
    column_step<false, false>(a, k4, N - 1, c_left, cursor, s);
    sums = s;
}

} // namespace
} // namespace PIXTV_KERNEL_NS
#endif
