// The sweep and blend of the inpainting solver with fixed data, on the
// four-lane type; the list walking it shares with the two-balls sweep is in
// inpaint_lists_each_set.h. Each four-lane line does the scalar line of
// inpaint_terms.h or tv_terms.h on four entries.
//
// A kernel source (core/kernel_target.h).
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_INPAINT_FIXED_SWEEP_EACH_SET)
#define PIXTV_INPAINT_FIXED_SWEEP_EACH_SET
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tv/inpaint_blends_each_set.h"
#include "tv/inpaint_lists_each_set.h"
#include "tv/inpaint_sweep.h"
#include "tv/inpaint_terms.h"
#include "tv/tv_terms.h"
#include "tv/tv_terms_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/inpaint_fixed_sweep_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
using namespace PIXTV_LANES4_NS;

struct fixed_state {
    const double* u;
    const double* f;
    double* grad;
    double* step;
    double* acc;
    lanes4 L, L_centre, a_i;
    double L1, L_centre1, a_i1;
    lanes4 region;  // region_sum, region_sq, step_sq, acc_sq
    double inner;
    std::int32_t off;  // the gradient of pixel p is grad[p - off]
};

// The two lists' entries, for take_ready: one(s, j, p) and four(s, j, p)
// for entry j at pixel p (and the three after it).
struct fixed_region_entries {
    static PIXTV_LANES4_INLINE void one(fixed_state& s, std::int32_t j, std::int32_t r)
    {
        const double g = s.grad[r - s.off];
        const double t = (s.L1 * s.u[r] - g) - s.L_centre1;
        s.step[j] = t;
        const double a = s.a_i1 * g + s.acc[j];
        s.acc[j] = a;
        s.region = s.region + set4(g, g * g, t * t, a * a);
    }
    static PIXTV_LANES4_INLINE void four(fixed_state& s, std::int32_t j, std::int32_t r)
    {
        const lanes4 g = load4(s.grad + (r - s.off));
        const lanes4 t = (s.L * load4(s.u + r) - g) - s.L_centre;
        store4(s.step + j, t);
        const lanes4 a = s.a_i * g + load4(s.acc + j);
        store4(s.acc + j, a);
        s.region = add_in_order(s.region, transpose4(g, g * g, t * t, a * a));
    }
};

struct fixed_data_entries {
    static PIXTV_LANES4_INLINE void one(fixed_state& s, std::int32_t, std::int32_t d)
    {
        s.inner = s.inner + s.grad[d - s.off] * s.f[d];
    }
    static PIXTV_LANES4_INLINE void four(fixed_state& s, std::int32_t, std::int32_t d)
    {
        s.inner = add_lanes_in_order(s.inner, load4(s.grad + (d - s.off)) * load4(s.f + d));
    }
};

// One column's terms, block by block (see terms_in_two_steps): tv, the
// gradient of the block's rows into g and their d_col / den into g_next,
// then up to four ready entries of each list.
struct fixed_column {
    double* g;
    double* g_next;
    lanes4 r_prev;  // d_row / den of the previous block
    double& tv;
    fixed_state& s;
    run_cursor& region;
    std::int32_t region_end;
    run_cursor& data;
    std::int32_t data_end;

    // What the next steps read first: u of column j + 2 (the next step's
    // blend and terms), f of column j + 1 (the data entries of the step
    // after), and step and acc from the blend's next entry on (`entries`
    // of them are left). Their cache lines are fetched a few at a time
    // while this column's divisions run, so that those steps do not wait
    // for main memory all at once.
    const double* u_ahead;
    const double* f_ahead;
    const double* step_ahead;
    const double* acc_ahead;
    std::int32_t entries;

    PIXTV_LANES4_INLINE void use(const tv_terms4& t, std::int32_t q)
    {
        if ((q & 7) == 0) {
            prefetch4(u_ahead + q);
            prefetch4(f_ahead + q);
            if (q < entries) {
                prefetch4(step_ahead + q);
                prefetch4(acc_ahead + q);
            }
        }
        tv = add_lanes_in_order(tv, t.mag);
        const lanes4 left = load4(g + q);
        const lanes4 above = shift_in4(r_prev, t.r);
        r_prev = t.r;
        store4(g + q, tv_gradient4(left, above, t));
        store4(g_next + q, zero4() + t.c);
        take_ready_of_both<fixed_region_entries, fixed_data_entries>(s, region, region_end,
                                                                     data, data_end, false);
    }
};

// fixed_blend_fn: the pending blend alone, in list order.
void fixed_blend_alone(double* u, const inpaint_lists& lists, const fixed_work& work,
                       const fixed_blend& b)
{
    run_cursor c = cursor_over(lists.region_runs, lists.n_region);
    fixed_blend_below(u, work.step, work.acc, c, INT32_MAX, b, four_of(b));
}

// fixed_sweep_fn.
void fixed_sweep(double* u, const double* u_in, const double* f, const inpaint_lists& lists,
                 const fixed_work& work, std::int32_t M, std::int32_t N,
                 const inpaint_consts& k, const fixed_blend& blend, fixed_sums& sums)
{
    const bool terms_exist = M >= 2 && N >= 2;
    // Column c of u_in into u, once the sweep has read it for the last time
    // (its terms and those of column c - 1 are done).
    const bool copy = u_in != u;
    const auto copy_column = [&](std::int32_t c) {
        std::memcpy(u + static_cast<std::size_t>(c) * static_cast<std::size_t>(M),
                    u_in + static_cast<std::size_t>(c) * static_cast<std::size_t>(M),
                    static_cast<std::size_t>(M) * sizeof(double));
    };
    // The blend in the sweep needs each pixel written once and in pixel
    // order; otherwise it runs first.
    const bool blend_inside = blend.pending && lists.in_order && terms_exist;
    if (blend.pending && !blend_inside)
        fixed_blend_alone(u, lists, work, blend);
    const fixed_blend4 b4 = four_of(blend);
    run_cursor blending = cursor_over(lists.region_runs, blend_inside ? lists.n_region : 0);
    // The chains live in a local (registers): stores into grad, step and acc
    // could otherwise alias `sums` and force every add through memory.
    fixed_state s{u_in,
                  f,
                  work.grad,
                  work.step,
                  work.acc,
                  splat4(k.L),
                  splat4(k.L_centre),
                  splat4(k.a_i),
                  k.L,
                  k.L_centre,
                  k.a_i,
                  zero4(),
                  0.0,
                  0};
    double tv = 0.0;
    double* const grad = work.grad;
    // Where column c of the gradient lies, and the offset for its entries.
    const auto column = [&](std::int32_t c) {
        return work.ring ? (c % 3) * work.ring_stride : c * M;
    };
    const auto offset_of = [&](std::int32_t c) { return c * M - column(c); };
    run_cursor region = cursor_over(lists.region_runs, lists.n_region);
    run_cursor data = cursor_over(lists.data_runs, lists.n_data);
    std::int32_t region_end = 0, data_end = 0;

    if (terms_exist) {
        const std::int32_t terms = M - 1;
        const lanes4 eps4 = splat4(k.eps);
        // Column -1 has no terms: the first column gets 0.0 from its left.
        for (std::int32_t q = 0; q < M; ++q)
            grad[column(0) + q] = 0.0;
        for (std::int32_t j = 0; j < N - 1; ++j) {
            const std::int32_t base = j * M;
            // The terms of column j read columns j and j + 1.
            if (blending.next < blending.count)
                fixed_blend_below(u, work.step, work.acc, blending, base + 2 * M, blend, b4);
            region_end = ready_end(region, region_end, base);
            data_end = ready_end(data, data_end, base);
            // Ready entries lie in column j - 1 when the lists are in order.
            if (work.ring && j > 0)
                s.off = offset_of(j - 1);
            const double* uj = u_in + base;
            double* gj = grad + column(j);
            double* gn = grad + column(j + 1);
            // Block b's terms are started in the step before they are
            // divided, so that the divisions never wait for the square root
            // just issued.
            const std::int32_t blocks = terms / 4;
            const std::int32_t u_at = j + 2 < N ? base + 2 * M : base;
            const std::int32_t f_at = base + M;
            fixed_column col{gj,
                             gn,
                             zero4(),
                             tv,
                             s,
                             region,
                             region_end,
                             data,
                             data_end,
                             u_in + u_at,
                             f + f_at,
                             work.step + blending.next,
                             work.acc + blending.next,
                             blending.count - blending.next};
            terms_in_two_steps(uj, M, blocks, eps4, col);
            std::int32_t q = 4 * blocks;
            double above = q > 0 ? lane(col.r_prev, 3) : 0.0;
            for (; q < terms; ++q) {
                double mag, r, c;
                tv_term_at(uj + q, uj + M + q, k.eps, mag, r, c);
                tv = tv + mag;
                const double left = gj[q];
                gj[q] = tv_gradient_at(left, above, r, c);
                gn[q] = 0.0 + c;
                above = r;
            }
            // The last row is no term base: it only receives from the term above.
            gj[terms] = 0.0 + above;
            gn[terms] = 0.0;
            take_ready_of_both<fixed_region_entries, fixed_data_entries>(
                s, region, region_end, data, data_end, true);
            if (copy)
                copy_column(j);
        }
        // The last column holds its only contributions already.
        if (copy)
            copy_column(N - 1);
    } else {
        const std::int32_t n = M * N;
        for (std::int32_t p = 0; p < n; ++p)
            grad[p] = 0.0;
        if (copy && n > 0)
            std::memcpy(u, u_in, static_cast<std::size_t>(n) * sizeof(double));
    }
    // Every gradient entry is final now.
    if (blending.next < blending.count)
        fixed_blend_below(u, work.step, work.acc, blending, INT32_MAX, blend, b4);
    if (work.ring) {
        // Left: the entries of the last two columns.
        const std::int32_t last = (N - 1) * M;
        s.off = offset_of(N - 2);
        region_end = ready_end(region, region_end, last);
        data_end = ready_end(data, data_end, last);
        take_ready_of_both<fixed_region_entries, fixed_data_entries>(
            s, region, region_end, data, data_end, true);
        s.off = offset_of(N - 1);
    }
    take_ready_of_both<fixed_region_entries, fixed_data_entries>(
        s, region, region.count, data, data.count, true);
    sums = fixed_sums{tv,           lane(s.region, 0), lane(s.region, 1), lane(s.region, 2),
                      lane(s.region, 3), s.inner};
}

} // namespace PIXTV_KERNEL_NS
#endif
