#include "tv/denoise_sweep.h"

#if defined(PIXTV_HAVE_AVX2_KERNELS)

#include <cstdint>

#include "tv/tv_terms.h"
#include "tv/tv_terms_avx2.h"

// The sweep is software-pipelined by columns, so that the slow square roots
// and divisions of the terms overlap with the in-order sums instead of
// waiting for each other. Step j of a sweep, row block by row block:
//   1. the terms of column j (they read u of columns j and j + 1): their
//      magnitudes and d_row / den, d_col / den go to column buffers;
//   2. column j - 1 is finished: its magnitudes join tv, its gradient is
//      assembled from the terms of columns j - 2 and j - 1, and from the
//      gradient tmp, acc and the other four sums;
//   3. column j + 2 of u is blended (two ahead: step j + 1 needs it).
//
// Column buffers (M doubles each, r with one more):
//   mag          magnitudes of column j - 1, overwritten by column j's
//   r_old, r_new d_row / den of columns j - 1 and j, at r[k + 1] for row k,
//                with r[0] = r[M] = 0.0 (no term above row 0 / below)
//   c_old        d_col / den of column j - 1 (c[M - 1] = 0.0)
//   c_left_new   d_col / den of column j - 2, overwritten by column j's
// Buffers trade roles from step to step; a row block reads the old values
// of its rows before it writes the new ones.

namespace {

struct sweep_consts {
    __m256d eps, L, neg_L, a_i, s_y, s_z, tau, complement;
};

PIXTV_AVX2 sweep_consts broadcast(double eps, double L, double neg_L, double a_i,
                                  const denoise_blend& b)
{
    return sweep_consts{_mm256_set1_pd(eps),   _mm256_set1_pd(L),
                        _mm256_set1_pd(neg_L), _mm256_set1_pd(a_i),
                        _mm256_set1_pd(b.s_y), _mm256_set1_pd(b.s_z),
                        _mm256_set1_pd(b.tau), _mm256_set1_pd(b.complement)};
}

// The running sums: tv alone, and inner, grad_sq, tmp_sq, acc_sq as the
// four lanes of one vector, so that one vector add advances each of these
// four chains by the same pixel.
struct chains {
    double tv;
    __m256d quad;
};

// u = complement * (s_y tmp + f) + tau * (s_z acc + f), as the plain blend.
PIXTV_AVX2 inline __m256d blend4(const double* f, const double* tmp, const double* acc,
                                 const sweep_consts& k)
{
    const __m256d fv = _mm256_loadu_pd(f);
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(k.s_y, _mm256_loadu_pd(tmp)), fv);
    const __m256d z = _mm256_add_pd(_mm256_mul_pd(k.s_z, _mm256_loadu_pd(acc)), fv);
    const __m256d tau_z = _mm256_mul_pd(k.tau, z);
    return _mm256_add_pd(_mm256_mul_pd(k.complement, y), tau_z);
}

inline double blend1(double f, double tmp, double acc, const denoise_blend& b)
{
    const double y = b.s_y * tmp + f;
    const double z = b.s_z * acc + f;
    const double tau_z = b.tau * z;
    return b.complement * y + tau_z;
}

// Four pixels once their gradient g is final: tmp, acc and the four sums.
// The four product vectors are transposed so that vector p_i holds pixel
// i's addend of each chain; adding p_0 .. p_3 in turn keeps index order.
PIXTV_AVX2 inline void finish4(__m256d g, __m256d u, __m256d fv, __m256d acc_old, double* tmp,
                               double* acc, const sweep_consts& k, chains& s)
{
    const __m256d t = _mm256_add_pd(_mm256_mul_pd(k.L, fv),
                                    _mm256_add_pd(_mm256_mul_pd(k.neg_L, u), g));
    _mm256_storeu_pd(tmp, t);
    const __m256d a = _mm256_add_pd(_mm256_mul_pd(k.a_i, g), acc_old);
    _mm256_storeu_pd(acc, a);
    const __m256d gf = _mm256_mul_pd(g, fv);
    const __m256d gg = _mm256_mul_pd(g, g);
    const __m256d tt = _mm256_mul_pd(t, t);
    const __m256d aa = _mm256_mul_pd(a, a);
    const __m256d lo_01 = _mm256_unpacklo_pd(gf, gg);  // gf0 gg0 gf2 gg2
    const __m256d hi_01 = _mm256_unpackhi_pd(gf, gg);  // gf1 gg1 gf3 gg3
    const __m256d lo_23 = _mm256_unpacklo_pd(tt, aa);  // tt0 aa0 tt2 aa2
    const __m256d hi_23 = _mm256_unpackhi_pd(tt, aa);  // tt1 aa1 tt3 aa3
    s.quad = _mm256_add_pd(s.quad, _mm256_permute2f128_pd(lo_01, lo_23, 0x20));
    s.quad = _mm256_add_pd(s.quad, _mm256_permute2f128_pd(hi_01, hi_23, 0x20));
    s.quad = _mm256_add_pd(s.quad, _mm256_permute2f128_pd(lo_01, lo_23, 0x31));
    s.quad = _mm256_add_pd(s.quad, _mm256_permute2f128_pd(hi_01, hi_23, 0x31));
}

PIXTV_AVX2 inline void finish1(double g, double u, double f, double& tmp, double& acc,
                               double L, double neg_L, double a_i, chains& s)
{
    const double t = L * f + (neg_L * u + g);
    tmp = t;
    const double a = a_i * g + acc;
    acc = a;
    s.quad = _mm256_add_pd(s.quad, _mm256_set_pd(a * a, t * t, g * g, g * f));
}

struct sweep_args {
    double* u;
    const double* f;
    double* tmp;
    double* acc;
    std::int32_t M;
    double eps, L, neg_L, a_i;
    denoise_blend blend;
};

struct column_buffers {
    double* mag;
    double* r_old;
    double* r_new;
    const double* c_old;
    double* c_left_new;
};

// What step j does. Terms: column j has terms (j <= N - 2); Finish: column
// j - 1 exists (j >= 1); FinishTerms: column j - 1 had terms; Blend: column
// j + 2 is blended.
template <bool Terms, bool Finish, bool FinishTerms, bool Blend>
PIXTV_AVX2 void column_step(const sweep_args& a, const sweep_consts& k4, std::int32_t j,
                            const column_buffers& b, chains& s)
{
    const std::int32_t M = a.M;
    const std::ptrdiff_t here = static_cast<std::ptrdiff_t>(j) * M;
    const std::ptrdiff_t prev = here - M;
    const std::ptrdiff_t ahead = here + 2 * static_cast<std::ptrdiff_t>(M);
    const double* u_here = a.u + here;
    const __m256d zero = _mm256_setzero_pd();

    // Every load of a row block comes before its stores. With M a multiple
    // of 512 the columns of all images lie a multiple of 4 KiB apart, and a
    // load behind a store to the same address modulo 4 KiB waits for it.
    std::int32_t k = 0;
    for (; k + 4 <= M - 1; k += 4) {
        __m256d u_ahead = zero;
        if (Blend)
            u_ahead = blend4(a.f + ahead + k, a.tmp + ahead + k, a.acc + ahead + k, k4);
        const __m256d mag_old = _mm256_loadu_pd(b.mag + k);
        const __m256d left = _mm256_add_pd(zero, _mm256_loadu_pd(b.c_left_new + k));
        __m256d g = zero;
        if (Finish)
            g = _mm256_sub_pd(_mm256_sub_pd(_mm256_add_pd(left, _mm256_loadu_pd(b.r_old + k)),
                                            _mm256_loadu_pd(b.r_old + k + 1)),
                              _mm256_loadu_pd(b.c_old + k));
        const __m256d u_prev = Finish ? _mm256_loadu_pd(a.u + prev + k) : zero;
        const __m256d f_prev = Finish ? _mm256_loadu_pd(a.f + prev + k) : zero;
        const __m256d acc_prev = Finish ? _mm256_loadu_pd(a.acc + prev + k) : zero;
        if (Terms) {
            const tv_terms4 t = tv_terms_at(u_here + k, u_here + M + k, k4.eps);
            _mm256_storeu_pd(b.mag + k, t.mag);
            _mm256_storeu_pd(b.r_new + k + 1, t.r);
            _mm256_storeu_pd(b.c_left_new + k, t.c);
        }
        if (Finish) {
            if (FinishTerms)
                s.tv = add_lanes_in_order(s.tv, mag_old);
            finish4(g, u_prev, f_prev, acc_prev, a.tmp + prev + k, a.acc + prev + k, k4, s);
        }
        if (Blend)
            _mm256_storeu_pd(a.u + ahead + k, u_ahead);
    }
    for (; k < M; ++k) {
        const bool last_row = k + 1 == M;
        const double mag_old = b.mag[k];
        const double left = 0.0 + b.c_left_new[k];
        if (Terms) {
            if (last_row) {
                b.mag[k] = 0.0;
                b.c_left_new[k] = 0.0;
            } else {
                double mag, r, c;
                tv_term_at(u_here + k, u_here + M + k, a.eps, mag, r, c);
                b.mag[k] = mag;
                b.r_new[k + 1] = r;
                b.c_left_new[k] = c;
            }
        }
        if (Finish) {
            if (FinishTerms && !last_row)
                s.tv = s.tv + mag_old;
            const double g = tv_gradient_at(left, b.r_old[k], b.r_old[k + 1], b.c_old[k]);
            finish1(g, a.u[prev + k], a.f[prev + k], a.tmp[prev + k], a.acc[prev + k], a.L,
                    a.neg_L, a.a_i, s);
        }
        if (Blend)
            a.u[ahead + k] = blend1(a.f[ahead + k], a.tmp[ahead + k], a.acc[ahead + k], a.blend);
    }
    if (Terms) {
        b.r_new[0] = 0.0;
        b.r_new[M] = 0.0;
    } else {
        // A column without terms passes zeros to the step that finishes it.
        for (std::int32_t q = 0; q <= M; ++q)
            b.r_new[q] = 0.0;
        for (std::int32_t q = 0; q < M; ++q)
            b.c_left_new[q] = 0.0;
    }
}

// An image without terms: every gradient entry is 0.0.
PIXTV_AVX2 void flat_sweep(const sweep_args& a, const sweep_consts& k4, std::int32_t n,
                           chains& s)
{
    const __m256d zero = _mm256_setzero_pd();
    std::int32_t p = 0;
    for (; p + 4 <= n; p += 4) {
        if (a.blend.pending)
            _mm256_storeu_pd(a.u + p, blend4(a.f + p, a.tmp + p, a.acc + p, k4));
        finish4(zero, _mm256_loadu_pd(a.u + p), _mm256_loadu_pd(a.f + p),
                _mm256_loadu_pd(a.acc + p), a.tmp + p, a.acc + p, k4, s);
    }
    for (; p < n; ++p) {
        if (a.blend.pending)
            a.u[p] = blend1(a.f[p], a.tmp[p], a.acc[p], a.blend);
        finish1(0.0, a.u[p], a.f[p], a.tmp[p], a.acc[p], a.L, a.neg_L, a.a_i, s);
    }
}

template <bool Blend>
PIXTV_AVX2 void column_sweep(const sweep_args& a, const sweep_consts& k4, std::int32_t N,
                             double* columns, chains& s)
{
    const std::int32_t M = a.M;
    const std::ptrdiff_t m = M;
    const std::ptrdiff_t gap = denoise_column_gap(M);
    double* const mag = columns;
    double* const r_buf[2] = {columns + m + gap, columns + 2 * m + 1 + 2 * gap};
    double* const c_buf[2] = {columns + 3 * m + 2 + 3 * gap, columns + 4 * m + 2 + 4 * gap};
    // Column -1 has no terms: the first column gets nothing from its left.
    // (The other buffers are cleared too, so that no step reads storage
    // that was never written.)
    const std::ptrdiff_t total = static_cast<std::ptrdiff_t>(denoise_column_doubles(M));
    for (std::ptrdiff_t q = 0; q < total; ++q)
        columns[q] = 0.0;
    if (Blend)
        denoise_blend_avx2(a.u, a.f, a.tmp, a.acc, 2 * M, a.blend);

    for (std::int32_t j = 0; j <= N; ++j) {
        // Column j's terms go to r_buf[j % 2] and c_buf[j % 2], which held
        // column j - 2's; column j - 1's are in the other pair.
        const column_buffers b{mag, r_buf[(j + 1) % 2], r_buf[j % 2], c_buf[(j + 1) % 2],
                               c_buf[j % 2]};
        const bool blend_ahead = Blend && j + 2 < N;
        if (j == 0) {
            if (blend_ahead)
                column_step<true, false, false, true>(a, k4, j, b, s);
            else
                column_step<true, false, false, false>(a, k4, j, b, s);
        } else if (j + 1 < N) {
            if (blend_ahead)
                column_step<true, true, true, true>(a, k4, j, b, s);
            else
                column_step<true, true, true, false>(a, k4, j, b, s);
        } else if (j + 1 == N) {
            column_step<false, true, true, false>(a, k4, j, b, s);
        } else {
            column_step<false, true, false, false>(a, k4, j, b, s);
        }
    }
}

} // namespace

PIXTV_AVX2 void denoise_blend_avx2(double* u, const double* f, const double* tmp,
                                   const double* acc, std::int32_t n, const denoise_blend& b)
{
    const sweep_consts k4 = broadcast(0.0, 0.0, 0.0, 0.0, b);
    std::int32_t p = 0;
    for (; p + 4 <= n; p += 4)
        _mm256_storeu_pd(u + p, blend4(f + p, tmp + p, acc + p, k4));
    for (; p < n; ++p)
        u[p] = blend1(f[p], tmp[p], acc[p], b);
}

PIXTV_AVX2 void denoise_sweep_avx2(double* u, const double* f, const denoise_work& work,
                                   denoise_shape shape, double eps, double L, double neg_L,
                                   double a_i, const denoise_blend& blend, denoise_sums& sums)
{
    const std::int32_t M = shape.rows;
    const std::int32_t N = shape.cols;
    const sweep_args a{u, f, work.tmp, work.acc, M, eps, L, neg_L, a_i, blend};
    const sweep_consts k4 = broadcast(eps, L, neg_L, a_i, blend);
    // The chains live in a local (registers): stores into tmp and acc could
    // otherwise alias `sums` and force every add through memory.
    chains s{0.0, _mm256_setzero_pd()};
    if (M > 0 && N == 1)
        flat_sweep(a, k4, M, s);
    else if (M > 0 && N > 1 && blend.pending)
        column_sweep<true>(a, k4, N, work.columns, s);
    else if (M > 0 && N > 1)
        column_sweep<false>(a, k4, N, work.columns, s);
    alignas(32) double quad[4];
    _mm256_store_pd(quad, s.quad);
    sums = denoise_sums{s.tv, quad[0], quad[1], quad[2], quad[3]};
}

#endif
