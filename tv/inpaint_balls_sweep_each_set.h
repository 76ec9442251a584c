// The sweep and blend of the inpainting solver with two balls, on the
// four-lane type; the list walking it shares with the fixed-data sweep is in
// inpaint_lists_each_set.h. Each four-lane line does the scalar line of
// inpaint_terms.h or tv_terms.h on four entries.
//
// A kernel source (core/kernel_target.h).
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_INPAINT_BALLS_SWEEP_EACH_SET)
#define PIXTV_INPAINT_BALLS_SWEEP_EACH_SET
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tv/inpaint_blends_each_set.h"
#include "tv/inpaint_lists_each_set.h"
#include "tv/inpaint_sweep.h"
#include "tv/inpaint_terms.h"
#include "tv/tv_terms.h"
#include "tv/tv_terms_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/inpaint_balls_sweep_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {
using namespace PIXTV_LANES4_NS;

struct balls_state {
    const double* u;
    const double* f;
    const double* grad;
    const double* acc;
    lanes4 L, L_centre;
    double L1, L_centre1;
    lanes4 region;  // region_sum, region_sq, region_step_sq, region_acc_sq
    lanes4 data;    // inner, data_sq, data_step_sq, data_acc_sq
};

// The two lists' entries, for take_ready: one(s, j, p) and four(s, j, p)
// for entry j at pixel p (and the three after it).
struct balls_region_entries {
    static PIXTV_LANES4_INLINE void one(balls_state& s, std::int32_t, std::int32_t r)
    {
        const double g = s.grad[r];
        const double t = (s.L1 * s.u[r] - g) - s.L_centre1;
        const double a = s.acc[r];
        s.region = s.region + set4(g, g * g, t * t, a * a);
    }
    static PIXTV_LANES4_INLINE void four(balls_state& s, std::int32_t, std::int32_t r)
    {
        const lanes4 g = load4(s.grad + r);
        const lanes4 t = (s.L * load4(s.u + r) - g) - s.L_centre;
        const lanes4 a = load4(s.acc + r);
        s.region = add_in_order(s.region, transpose4(g, g * g, t * t, a * a));
    }
};

struct balls_data_entries {
    static PIXTV_LANES4_INLINE void one(balls_state& s, std::int32_t, std::int32_t d)
    {
        const double g = s.grad[d];
        const double f_d = s.f[d];
        const double t = s.L1 * (s.u[d] - f_d) - g;
        const double a = s.acc[d];
        s.data = s.data + set4(g * f_d, g * g, t * t, a * a);
    }
    static PIXTV_LANES4_INLINE void four(balls_state& s, std::int32_t, std::int32_t d)
    {
        const lanes4 g = load4(s.grad + d);
        const lanes4 f_d = load4(s.f + d);
        const lanes4 t = s.L * (load4(s.u + d) - f_d) - g;
        const lanes4 a = load4(s.acc + d);
        s.data = add_in_order(s.data, transpose4(g * f_d, g * g, t * t, a * a));
    }
};

// The blend over pixels [begin, end), from u_in into u: four at a time
// where none of the four pixels is listed as observed or all are (flag
// bytes 0 or 1), else pixel by pixel.
void balls_blend_range(double* u, const double* u_in, const double* f, const balls_work& w,
                       std::int32_t begin, std::int32_t end, const balls_blend& b,
                       const balls_blend4& b4)
{
    const unsigned char* const in_data = w.in_data;
    std::int32_t p = begin;
    for (; p + 4 <= end; p += 4) {
        std::uint32_t flags;
        std::memcpy(&flags, in_data + p, sizeof flags);
        if (flags == 0) {
            store4(u + p, balls_blended4_region(load4(u_in + p), load4(w.grad + p),
                                                load4(w.acc + p), b4));
        } else if (flags == 0x01010101u) {
            store4(u + p, balls_blended4_data(load4(u_in + p), load4(w.grad + p), load4(f + p),
                                              load4(w.acc + p), b4));
        } else {
            for (std::int32_t q = p; q < p + 4; ++q)
                u[q] = balls_blended(in_data[q] != 0, u_in[q], w.grad[q], f[q], w.acc[q], b);
        }
    }
    for (; p < end; ++p)
        u[p] = balls_blended(in_data[p] != 0, u_in[p], w.grad[p], f[p], w.acc[p], b);
}

// Four pixels whose gradient is final: store it and update the accumulator.
PIXTV_LANES4_INLINE void balls_finish4(double* grad, double* acc, lanes4 g, lanes4 a_i)
{
    store4(grad, g);
    store4(acc, a_i * g + load4(acc));
}

// One column's terms, block by block (see terms_in_two_steps): tv, the
// gradient and acc of the block's rows, d_col / den into c (the next
// column's left contributions), then up to four ready entries of each list.
struct balls_column {
    double* c;
    double* grad;
    double* acc;
    lanes4 a_i;
    lanes4 r_prev;  // d_row / den of the previous block
    double& tv;
    balls_state& s;
    run_cursor& region;
    std::int32_t region_end;
    run_cursor& data;
    std::int32_t data_end;

    // Column j + 2, which the blend of the next step reads: its cache lines
    // are fetched a few at a time while this column's divisions run, so
    // that the blend does not wait for main memory all at once.
    const double* u_ahead;
    const double* grad_ahead;
    const double* f_ahead;
    const double* acc_ahead;

    PIXTV_LANES4_INLINE void use(const tv_terms4& t, std::int32_t q)
    {
        if ((q & 7) == 0) {
            prefetch4(u_ahead + q);
            prefetch4(grad_ahead + q);
            prefetch4(f_ahead + q);
            prefetch4(acc_ahead + q);
        }
        tv = add_lanes_in_order(tv, t.mag);
        const lanes4 left = zero4() + load4(c + q);
        const lanes4 above = shift_in4(r_prev, t.r);
        r_prev = t.r;
        store4(c + q, t.c);
        balls_finish4(grad + q, acc + q, tv_gradient4(left, above, t), a_i);
        take_ready_of_both<balls_region_entries, balls_data_entries>(s, region, region_end,
                                                                     data, data_end, false);
    }
};

// balls_blend_fn: the pending blend alone.
void balls_blend_alone(double* u, const double* u_in, const double* f, const balls_work& work,
                       std::int32_t n, const balls_blend& b)
{
    balls_blend_range(u, u_in, f, work, 0, n, b, four_of(b));
}

// balls_sweep_fn.
void balls_sweep(double* u, const double* u_in, const double* f, const inpaint_lists& lists,
                 const balls_work& work, std::int32_t M, std::int32_t N,
                 const inpaint_consts& k, const balls_blend& blend, balls_sums& sums)
{
    // The iterate this sweep evaluates.
    const double* const v = blend.pending ? u : u_in;
    balls_state s{v,   f,          work.grad, work.acc, splat4(k.L), splat4(k.L_centre),
                  k.L, k.L_centre, zero4(),   zero4()};
    double tv = 0.0;
    double* const grad = work.grad;
    double* const acc = work.acc;
    run_cursor region = cursor_over(lists.region_runs, lists.n_region);
    run_cursor data = cursor_over(lists.data_runs, lists.n_data);
    std::int32_t region_end = 0, data_end = 0;
    const balls_blend4 b4 = four_of(blend);
    const lanes4 a_i = splat4(k.a_i);

    if (M >= 2 && N >= 2) {
        const std::int32_t terms = M - 1;
        const lanes4 eps4 = splat4(k.eps);
        // 0.0 + d_col / den of the previous column's terms; c[M - 1] has none
        // and stays 0.0.
        double* const c = work.columns;
        for (std::int32_t q = 0; q < M; ++q)
            c[q] = 0.0;
        if (blend.pending)
            balls_blend_range(u, u_in, f, work, 0, M, blend, b4);
        for (std::int32_t j = 0; j + 1 < N; ++j) {
            const std::int32_t base = j * M;
            region_end = ready_end(region, region_end, base);
            data_end = ready_end(data, data_end, base);
            // The terms of column j read column j + 1: blend it first. It
            // reads the previous gradient there, which this step leaves.
            if (blend.pending)
                balls_blend_range(u, u_in, f, work, base + M, base + 2 * M, blend, b4);
            const double* uj = v + base;
            // Block b's terms are started in the step before they are
            // divided, so that the divisions never wait for the square root
            // just issued.
            const std::int32_t blocks = terms / 4;
            // The blend of the next step reads column j + 2 (see use()).
            const std::int32_t ahead = j + 2 < N ? base + 2 * M : base;
            balls_column col{c,          grad + base, acc + base,   a_i,       zero4(),
                             tv,         s,           region,       region_end, data,
                             data_end,   u_in + ahead, grad + ahead, f + ahead, acc + ahead};
            terms_in_two_steps(uj, M, blocks, eps4, col);
            std::int32_t q = 4 * blocks;
            double above = q > 0 ? lane(col.r_prev, 3) : 0.0;
            for (; q < terms; ++q) {
                double mag, r, cc;
                tv_term_at(uj + q, uj + M + q, k.eps, mag, r, cc);
                tv = tv + mag;
                const double g = tv_gradient_at(0.0 + c[q], above, r, cc);
                c[q] = cc;
                above = r;
                grad[base + q] = g;
                acc[base + q] = k.a_i * g + acc[base + q];
            }
            // The last row is no term base: it only receives from the term
            // above.
            const double g_last = 0.0 + above;
            grad[base + terms] = g_last;
            acc[base + terms] = k.a_i * g_last + acc[base + terms];
            take_ready_of_both<balls_region_entries, balls_data_entries>(
                s, region, region_end, data, data_end, true);
        }
        // The last column only receives from the terms at its left; its
        // last row receives nothing (0.0 + c[M - 1], which stays 0.0).
        const std::int32_t base = (N - 1) * M;
        region_end = ready_end(region, region_end, base);
        data_end = ready_end(data, data_end, base);
        std::int32_t q = 0;
        for (; q + 4 <= M; q += 4) {
            balls_finish4(grad + base + q, acc + base + q, zero4() + load4(c + q), a_i);
            take_ready_of_both<balls_region_entries, balls_data_entries>(
                s, region, region_end, data, data_end, false);
        }
        for (; q < M; ++q) {
            const double g = 0.0 + c[q];
            grad[base + q] = g;
            acc[base + q] = k.a_i * g + acc[base + q];
        }
    } else {
        // No TV terms: every gradient entry is 0.0.
        const std::int32_t n = M * N;
        if (blend.pending)
            balls_blend_range(u, u_in, f, work, 0, n, blend, b4);
        for (std::int32_t p = 0; p < n; ++p) {
            grad[p] = 0.0;
            acc[p] = k.a_i * 0.0 + acc[p];
        }
    }
    // Every gradient entry is final now.
    take_ready_of_both<balls_region_entries, balls_data_entries>(
        s, region, region.count, data, data.count, true);
    sums = balls_sums{tv,
                      lane(s.region, 0),
                      lane(s.region, 1),
                      lane(s.region, 2),
                      lane(s.region, 3),
                      lane(s.data, 0),
                      lane(s.data, 1),
                      lane(s.data, 2),
                      lane(s.data, 3)};
}

} // namespace PIXTV_KERNEL_NS
#endif
