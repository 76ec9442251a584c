// The AVX2 sweep and blend of the inpainting solver with two balls; the
// list helpers it shares with the fixed-data sweep are in inpaint_lists_avx2.h.
#include "tv/inpaint_sweep.h"

#if defined(PIXTV_HAVE_X86_KERNELS)

#include <cstdint>
#include <cstring>

#include "tv/inpaint_lists_avx2.h"
#include "tv/inpaint_terms.h"
#include "tv/tv_terms.h"
#include "tv/tv_terms_avx2.h"

namespace {

struct balls_state {
    const double* u;
    const double* f;
    const double* grad;
    const double* acc;
    __m256d L, L_centre;
    double L1, L_centre1;
    __m256d region;  // region_sum, region_sq, region_step_sq, region_acc_sq
    __m256d data;    // inner, data_sq, data_step_sq, data_acc_sq
};

// The two lists' entries, for take_ready: one(s, j, p) and four(s, j, p)
// for entry j at pixel p (and the three after it).
struct balls_region_entries {
    PIXTV_AVX2 static void one(balls_state& s, std::int32_t, std::int32_t r)
    {
        const double g = s.grad[r];
        const double t = (s.L1 * s.u[r] - g) - s.L_centre1;
        const double a = s.acc[r];
        s.region = _mm256_add_pd(s.region, _mm256_set_pd(a * a, t * t, g * g, g));
    }
    PIXTV_AVX2 static void four(balls_state& s, std::int32_t, std::int32_t r)
    {
        const __m256d g = _mm256_loadu_pd(s.grad + r);
        const __m256d u = _mm256_loadu_pd(s.u + r);
        const __m256d t = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(s.L, u), g), s.L_centre);
        const __m256d a = _mm256_loadu_pd(s.acc + r);
        s.region = add_in_order(s.region, transpose(g, _mm256_mul_pd(g, g), _mm256_mul_pd(t, t),
                                                    _mm256_mul_pd(a, a)));
    }
};

struct balls_data_entries {
    PIXTV_AVX2 static void one(balls_state& s, std::int32_t, std::int32_t d)
    {
        const double g = s.grad[d];
        const double f_d = s.f[d];
        const double t = s.L1 * (s.u[d] - f_d) - g;
        const double a = s.acc[d];
        s.data = _mm256_add_pd(s.data, _mm256_set_pd(a * a, t * t, g * g, g * f_d));
    }
    PIXTV_AVX2 static void four(balls_state& s, std::int32_t, std::int32_t d)
    {
        const __m256d g = _mm256_loadu_pd(s.grad + d);
        const __m256d u = _mm256_loadu_pd(s.u + d);
        const __m256d f_d = _mm256_loadu_pd(s.f + d);
        const __m256d t = _mm256_sub_pd(_mm256_mul_pd(s.L, _mm256_sub_pd(u, f_d)), g);
        const __m256d a = _mm256_loadu_pd(s.acc + d);
        s.data = add_in_order(s.data, transpose(_mm256_mul_pd(g, f_d), _mm256_mul_pd(g, g),
                                                _mm256_mul_pd(t, t), _mm256_mul_pd(a, a)));
    }
};

struct balls_consts4 {
    __m256d s_y_region, s_y_data, s_z_region, s_z_data, tau, complement, centre, L, L_centre;
};

PIXTV_AVX2 balls_consts4 broadcast(const balls_blend& b)
{
    return balls_consts4{_mm256_set1_pd(b.s_y_region), _mm256_set1_pd(b.s_y_data),
                         _mm256_set1_pd(b.s_z_region), _mm256_set1_pd(b.s_z_data),
                         _mm256_set1_pd(b.tau),        _mm256_set1_pd(b.complement),
                         _mm256_set1_pd(b.centre),     _mm256_set1_pd(b.L),
                         _mm256_set1_pd(b.L_centre)};
}

// All ones in the lanes of pixels listed as observed.
PIXTV_AVX2 inline __m256d in_data4(const unsigned char* flags)
{
    std::int32_t bits;
    std::memcpy(&bits, flags, sizeof bits);
    const __m256i wide = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(bits));
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(wide, _mm256_setzero_si256()));
}

// balls_blended for four pixels: the region ball's points where no pixel
// is listed as observed, the data ball's where all are, else both and each
// pixel's own.
PIXTV_AVX2 inline __m256d balls_blend4(const double* u, const double* grad, const double* f,
                                       const double* acc, const unsigned char* flags,
                                       const balls_consts4& b)
{
    const __m256d u_p = _mm256_loadu_pd(u);
    const __m256d g = _mm256_loadu_pd(grad);
    const __m256d neg_acc = _mm256_xor_pd(_mm256_loadu_pd(acc), sign_bit);
    const __m256d data = in_data4(flags);
    if (_mm256_testz_pd(data, data)) {
        // No observed pixel among the four: f is not needed (nor read).
        const __m256d t_region =
            _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(b.L, u_p), g), b.L_centre);
        const __m256d y_region = _mm256_add_pd(_mm256_mul_pd(b.s_y_region, t_region), b.centre);
        const __m256d z_region = _mm256_add_pd(_mm256_mul_pd(b.s_z_region, neg_acc), b.centre);
        const __m256d tau_z = _mm256_mul_pd(b.tau, z_region);
        return _mm256_add_pd(_mm256_mul_pd(b.complement, y_region), tau_z);
    }
    const __m256d f_p = _mm256_loadu_pd(f);
    const __m256d t_data = _mm256_sub_pd(_mm256_mul_pd(b.L, _mm256_sub_pd(u_p, f_p)), g);
    const __m256d y_data = _mm256_add_pd(_mm256_mul_pd(b.s_y_data, t_data), f_p);
    const __m256d z_data = _mm256_add_pd(f_p, _mm256_mul_pd(b.s_z_data, neg_acc));
    // testc(data, all ones): no lane of data is clear.
    if (_mm256_testc_pd(data, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)))) {
        const __m256d tau_z = _mm256_mul_pd(b.tau, z_data);
        return _mm256_add_pd(_mm256_mul_pd(b.complement, y_data), tau_z);
    }
    const __m256d t_region = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(b.L, u_p), g), b.L_centre);
    const __m256d y_region = _mm256_add_pd(_mm256_mul_pd(b.s_y_region, t_region), b.centre);
    const __m256d z_region = _mm256_add_pd(_mm256_mul_pd(b.s_z_region, neg_acc), b.centre);
    const __m256d y = _mm256_blendv_pd(y_region, y_data, data);
    const __m256d z = _mm256_blendv_pd(z_region, z_data, data);
    const __m256d tau_z = _mm256_mul_pd(b.tau, z);
    return _mm256_add_pd(_mm256_mul_pd(b.complement, y), tau_z);
}

// The blend over pixels [begin, end).
PIXTV_AVX2 void balls_blend_range(double* u, const double* f, const balls_work& w,
                                  std::int32_t begin, std::int32_t end, const balls_blend& b,
                                  const balls_consts4& b4)
{
    std::int32_t p = begin;
    for (; p + 4 <= end; p += 4)
        _mm256_storeu_pd(u + p, balls_blend4(u + p, w.grad + p, f + p, w.acc + p,
                                             w.in_data + p, b4));
    for (; p < end; ++p)
        u[p] = balls_blended(w.in_data[p] != 0, u[p], w.grad[p], f[p], w.acc[p], b);
}

// Four pixels whose gradient is final: store it and update the accumulator.
PIXTV_AVX2 inline void balls_finish4(double* grad, double* acc, __m256d g, __m256d a_i)
{
    _mm256_storeu_pd(grad, g);
    _mm256_storeu_pd(acc, _mm256_add_pd(_mm256_mul_pd(a_i, g), _mm256_loadu_pd(acc)));
}

// One column's terms, block by block (see terms_in_two_steps): tv, the
// gradient and acc of the block's rows, d_col / den into c (the next
// column's left contributions), then up to four ready entries of each list.
struct balls_column {
    double* c;
    double* grad;
    double* acc;
    __m256d a_i;
    __m256d r_prev;  // d_row / den of the previous block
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

    PIXTV_AVX2 inline __attribute__((always_inline)) void use(const tv_terms4& t,
                                                              std::int32_t q)
    {
        if ((q & 7) == 0) {
            prefetch_line(u_ahead + q);
            prefetch_line(grad_ahead + q);
            prefetch_line(f_ahead + q);
            prefetch_line(acc_ahead + q);
        }
        tv = add_lanes_in_order(tv, t.mag);
        const __m256d left = _mm256_add_pd(_mm256_setzero_pd(), _mm256_loadu_pd(c + q));
        const __m256d above = shift_in_row_above(r_prev, t.r);
        r_prev = t.r;
        _mm256_storeu_pd(c + q, t.c);
        balls_finish4(grad + q, acc + q, tv_gradient(left, above, t), a_i);
        take_ready_of_both<balls_region_entries, balls_data_entries>(
            s, region, region_end, data, data_end, false);
    }
};

} // namespace

PIXTV_AVX2 void balls_blend_avx2(double* u, const double* f, const balls_work& work,
                                 std::int32_t n, const balls_blend& b)
{
    balls_blend_range(u, f, work, 0, n, b, broadcast(b));
}

PIXTV_AVX2 void balls_sweep_avx2(double* u, const double* f, const inpaint_lists& lists,
                                 const balls_work& work, std::int32_t M, std::int32_t N,
                                 const inpaint_consts& k, const balls_blend& blend,
                                 balls_sums& sums)
{
    balls_state s{u,
                  f,
                  work.grad,
                  work.acc,
                  _mm256_set1_pd(k.L),
                  _mm256_set1_pd(k.L_centre),
                  k.L,
                  k.L_centre,
                  _mm256_setzero_pd(),
                  _mm256_setzero_pd()};
    double tv = 0.0;
    double* const grad = work.grad;
    double* const acc = work.acc;
    run_cursor region = cursor_over(lists.region_runs, lists.n_region);
    run_cursor data = cursor_over(lists.data_runs, lists.n_data);
    std::int32_t region_end = 0, data_end = 0;
    const balls_consts4 b4 = broadcast(blend);
    const __m256d a_i = _mm256_set1_pd(k.a_i);
    const __m256d zero = _mm256_setzero_pd();

    if (M >= 2 && N >= 2) {
        const std::int32_t terms = M - 1;
        const __m256d eps4 = _mm256_set1_pd(k.eps);
        // 0.0 + d_col / den of the previous column's terms; c[M - 1] has none
        // and stays 0.0.
        double* const c = work.columns;
        for (std::int32_t q = 0; q < M; ++q)
            c[q] = 0.0;
        if (blend.pending)
            balls_blend_range(u, f, work, 0, M, blend, b4);
        for (std::int32_t j = 0; j + 1 < N; ++j) {
            const std::int32_t base = j * M;
            region_end = ready_end(region, region_end, base);
            data_end = ready_end(data, data_end, base);
            // The terms of column j read column j + 1: blend it first. It
            // reads the previous gradient there, which this step leaves.
            if (blend.pending)
                balls_blend_range(u, f, work, base + M, base + 2 * M, blend, b4);
            const double* uj = u + base;
            // Block b's terms are started in the step before they are
            // divided, so that the divisions never wait for the square root
            // just issued.
            const std::int32_t blocks = terms / 4;
            // The blend of the next step reads column j + 2 (see use()).
            const std::int32_t ahead = j + 2 < N ? base + 2 * M : base;
            balls_column col{c,  grad + base, acc + base, a_i,       zero, tv,
                             s,  region,      region_end, data, data_end,
                             u + ahead, grad + ahead, f + ahead, acc + ahead};
            terms_in_two_steps(uj, M, blocks, eps4, col);
            std::int32_t q = 4 * blocks;
            double above = q > 0 ? last_lane(col.r_prev) : 0.0;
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
            balls_finish4(grad + base + q, acc + base + q,
                          _mm256_add_pd(zero, _mm256_loadu_pd(c + q)), a_i);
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
            balls_blend_range(u, f, work, 0, n, blend, b4);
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

#endif
