// The AVX2 sweep and blend of the inpainting solver with fixed data; the
// list helpers it shares with the two-balls sweep are in inpaint_lists_avx2.h.
#include "tv/inpaint_sweep.h"

#if defined(PIXTV_HAVE_X86_KERNELS)

#include <cstdint>

#include "tv/inpaint_lists_avx2.h"
#include "tv/inpaint_terms.h"
#include "tv/tv_terms.h"
#include "tv/tv_terms_avx2.h"

namespace {

struct fixed_state {
    const double* u;
    const double* f;
    double* grad;
    double* step;
    double* acc;
    __m256d L, L_centre, a_i;
    double L1, L_centre1, a_i1;
    __m256d region;  // region_sum, region_sq, step_sq, acc_sq
    double inner;
    std::int32_t off;  // the gradient of pixel p is grad[p - off]
};

// The two lists' entries, for take_ready: one(s, j, p) and four(s, j, p)
// for entry j at pixel p (and the three after it).
struct fixed_region_entries {
    PIXTV_AVX2 static void one(fixed_state& s, std::int32_t j, std::int32_t r)
    {
        const double g = s.grad[r - s.off];
        const double t = (s.L1 * s.u[r] - g) - s.L_centre1;
        s.step[j] = t;
        const double a = s.a_i1 * g + s.acc[j];
        s.acc[j] = a;
        s.region = _mm256_add_pd(s.region, _mm256_set_pd(a * a, t * t, g * g, g));
    }
    PIXTV_AVX2 static void four(fixed_state& s, std::int32_t j, std::int32_t r)
    {
        const __m256d g = _mm256_loadu_pd(s.grad + (r - s.off));
        const __m256d u = _mm256_loadu_pd(s.u + r);
        const __m256d t = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(s.L, u), g), s.L_centre);
        _mm256_storeu_pd(s.step + j, t);
        const __m256d a = _mm256_add_pd(_mm256_mul_pd(s.a_i, g), _mm256_loadu_pd(s.acc + j));
        _mm256_storeu_pd(s.acc + j, a);
        s.region = add_in_order(s.region, transpose(g, _mm256_mul_pd(g, g), _mm256_mul_pd(t, t),
                                                    _mm256_mul_pd(a, a)));
    }
};

struct fixed_data_entries {
    PIXTV_AVX2 static void one(fixed_state& s, std::int32_t, std::int32_t d)
    {
        s.inner = s.inner + s.grad[d - s.off] * s.f[d];
    }
    PIXTV_AVX2 static void four(fixed_state& s, std::int32_t, std::int32_t d)
    {
        const __m256d g = _mm256_loadu_pd(s.grad + (d - s.off));
        const __m256d gf = _mm256_mul_pd(g, _mm256_loadu_pd(s.f + d));
        s.inner = add_lanes_in_order(s.inner, gf);
    }
};

struct fixed_blend4_consts {
    __m256d s_y, s_z, tau, complement, centre;
};

PIXTV_AVX2 inline fixed_blend4_consts broadcast(const fixed_blend& b)
{
    return fixed_blend4_consts{_mm256_set1_pd(b.s_y), _mm256_set1_pd(b.s_z),
                               _mm256_set1_pd(b.tau), _mm256_set1_pd(b.complement),
                               _mm256_set1_pd(b.centre)};
}

PIXTV_AVX2 inline __m256d fixed_blend4(const double* step, const double* acc,
                                       const fixed_blend4_consts& b4)
{
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(b4.s_y, _mm256_loadu_pd(step)), b4.centre);
    const __m256d neg_acc = _mm256_xor_pd(_mm256_loadu_pd(acc), sign_bit);
    const __m256d z = _mm256_add_pd(_mm256_mul_pd(b4.s_z, neg_acc), b4.centre);
    const __m256d tau_z = _mm256_mul_pd(b4.tau, z);
    return _mm256_add_pd(_mm256_mul_pd(b4.complement, y), tau_z);
}

// The blend of the cursor's region entries, in list order, while their
// pixel lies below `limit`. Only for strictly increasing lists: then each
// pixel is written once. A run of consecutive pixels is blended four at a
// time with no further look at its indices.
PIXTV_AVX2 inline void fixed_blend_below(double* u, const fixed_work& w, run_cursor& c,
                                         std::int32_t limit, const fixed_blend& b,
                                         const fixed_blend4_consts& b4)
{
    while (c.next < c.count) {
        // Entries j .. stop - 1: consecutive pixels from r on, below limit.
        std::int32_t j = c.next;
        const std::int32_t r = j + c.delta;
        if (r >= limit)
            break;
        const std::int32_t stop = c.run_end - j > limit - r ? j + (limit - r) : c.run_end;
        double* const u_run = u + (r - j);  // the pixel of entry i is u_run[i]
        for (; j + 4 <= stop; j += 4)
            _mm256_storeu_pd(u_run + j, fixed_blend4(w.step + j, w.acc + j, b4));
        for (; j < stop; ++j)
            u_run[j] = fixed_blended(w.step[j], w.acc[j], b);
        c.next = j;
        follow_run(c);
    }
}

// One column's terms, block by block (see terms_in_two_steps): tv, the
// gradient of the block's rows into g and their d_col / den into g_next,
// then up to four ready entries of each list.
struct fixed_column {
    double* g;
    double* g_next;
    __m256d r_prev;  // d_row / den of the previous block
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

    PIXTV_AVX2 inline __attribute__((always_inline)) void use(const tv_terms4& t,
                                                              std::int32_t q)
    {
        if ((q & 7) == 0) {
            prefetch_line(u_ahead + q);
            prefetch_line(f_ahead + q);
            if (q < entries) {
                prefetch_line(step_ahead + q);
                prefetch_line(acc_ahead + q);
            }
        }
        tv = add_lanes_in_order(tv, t.mag);
        const __m256d left = _mm256_loadu_pd(g + q);
        const __m256d above = shift_in_row_above(r_prev, t.r);
        r_prev = t.r;
        _mm256_storeu_pd(g + q, tv_gradient(left, above, t));
        _mm256_storeu_pd(g_next + q, _mm256_add_pd(_mm256_setzero_pd(), t.c));
        take_ready_of_both<fixed_region_entries, fixed_data_entries>(
            s, region, region_end, data, data_end, false);
    }
};

} // namespace

PIXTV_AVX2 void fixed_sweep_avx2(double* u, const double* f, const inpaint_lists& lists,
                                 const fixed_work& work, std::int32_t M, std::int32_t N,
                                 const inpaint_consts& k, const fixed_blend& blend,
                                 fixed_sums& sums)
{
    const bool terms_exist = M >= 2 && N >= 2;
    // The blend in the sweep needs each pixel written once and in pixel
    // order; otherwise it runs first.
    const bool blend_inside = blend.pending && lists.in_order && terms_exist;
    if (blend.pending && !blend_inside)
        fixed_blend_avx2(u, lists, work, blend);
    const fixed_blend4_consts b4 = broadcast(blend);
    run_cursor blending = cursor_over(lists.region_runs, blend_inside ? lists.n_region : 0);
    // The chains live in a local (registers): stores into grad, step and acc
    // could otherwise alias `sums` and force every add through memory.
    fixed_state s{u,
                  f,
                  work.grad,
                  work.step,
                  work.acc,
                  _mm256_set1_pd(k.L),
                  _mm256_set1_pd(k.L_centre),
                  _mm256_set1_pd(k.a_i),
                  k.L,
                  k.L_centre,
                  k.a_i,
                  _mm256_setzero_pd(),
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
        const __m256d eps4 = _mm256_set1_pd(k.eps);
        const __m256d zero = _mm256_setzero_pd();
        // Column -1 has no terms: the first column gets 0.0 from its left.
        for (std::int32_t q = 0; q < M; ++q)
            grad[column(0) + q] = 0.0;
        for (std::int32_t j = 0; j < N - 1; ++j) {
            const std::int32_t base = j * M;
            // The terms of column j read columns j and j + 1.
            if (blending.next < blending.count)
                fixed_blend_below(u, work, blending, base + 2 * M, blend, b4);
            region_end = ready_end(region, region_end, base);
            data_end = ready_end(data, data_end, base);
            // Ready entries lie in column j - 1 when the lists are in order.
            if (work.ring && j > 0)
                s.off = offset_of(j - 1);
            const double* uj = u + base;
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
                             zero,
                             tv,
                             s,
                             region,
                             region_end,
                             data,
                             data_end,
                             u + u_at,
                             f + f_at,
                             work.step + blending.next,
                             work.acc + blending.next,
                             blending.count - blending.next};
            terms_in_two_steps(uj, M, blocks, eps4, col);
            std::int32_t q = 4 * blocks;
            double above = q > 0 ? last_lane(col.r_prev) : 0.0;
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
        }
        // The last column holds its only contributions already.
    } else {
        const std::int32_t n = M * N;
        for (std::int32_t p = 0; p < n; ++p)
            grad[p] = 0.0;
    }
    // Every gradient entry is final now.
    if (blending.next < blending.count)
        fixed_blend_below(u, work, blending, INT32_MAX, blend, b4);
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
    sums = fixed_sums{tv, lane(s.region, 0), lane(s.region, 1), lane(s.region, 2),
                      lane(s.region, 3), s.inner};
}

PIXTV_AVX2 void fixed_blend_avx2(double* u, const inpaint_lists& lists, const fixed_work& work,
                                 const fixed_blend& b)
{
    const fixed_blend4_consts b4 = broadcast(b);
    const std::int32_t* idx = lists.region_idx;
    const std::int32_t n_region = lists.n_region;
    std::int32_t j = 0;
    for (; j + 4 <= n_region; j += 4) {
        const __m256d v = fixed_blend4(work.step + j, work.acc + j, b4);
        if (consecutive4(idx + j)) {
            _mm256_storeu_pd(u + idx[j], v);
        } else {
            alignas(32) double x[4];
            _mm256_store_pd(x, v);
            u[idx[j]] = x[0];
            u[idx[j + 1]] = x[1];
            u[idx[j + 2]] = x[2];
            u[idx[j + 3]] = x[3];
        }
    }
    for (; j < n_region; ++j)
        u[idx[j]] = fixed_blended(work.step[j], work.acc[j], b);
}

#endif
